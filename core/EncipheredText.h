#pragma once
// Texts kept enciphered in the program: hex text whose first 16 hex digits give the plain length
// (little-endian 64-bit), then AES-128-ECB ciphertext of the zero-padded plain bytes. The AES key
// is the pass phrase's bytes, zero-filled or cut to 16 bytes.

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

std::string EncipherText(std::string_view plain, std::string_view passPhrase);
// Throws std::invalid_argument for text that is not in this form.
std::string DecipherText(std::string_view enciphered, std::string_view passPhrase);

}  // namespace core
