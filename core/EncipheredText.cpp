/*
 * Converts between plain text and the hex form used for texts kept enciphered. EncipherText
 * zero-pads the plain bytes to whole 16-byte blocks, runs them through RunCipher with AES-128-ECB
 * and padding off, and puts the hex of the plain length in front. DecipherText checks the shape of
 * the text, reads that length back, deciphers the blocks and cuts the zero padding off at the
 * stated length.
 */
#include "core/EncipheredText.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/AsciiText.h"

namespace core {

namespace {

// The AES block size, which is also the key length AesKey produces.
constexpr size_t BlockSize = 16;
// The 8 length bytes written as 2 hex digits each.
constexpr size_t LengthDigits = 16;

// A three-byte phrase "abc" gives its three bytes followed by 13 zero bytes. Bytes past the
// sixteenth are dropped.
std::array<unsigned char, BlockSize> AesKey(std::string_view passPhrase) {
    std::array<unsigned char, BlockSize> key{};
    for (size_t i = 0; i < key.size() && i < passPhrase.size(); ++i) {
        key[i] = static_cast<unsigned char>(passPhrase[i]);
    }
    return key;
}

std::string RunCipher(std::string_view input, std::string_view passPhrase, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    const auto key = AesKey(passPhrase);
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt) != 1) {
        throw std::runtime_error("AES initialisation failed");
    }
    // The input is always whole blocks, so padding is switched off and the output is exactly as
    // long as the input. With padding on, enciphering would add an extra block and deciphering
    // would expect one.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // The extra block of room covers anything EVP_CipherFinal_ex might write.
    std::string output(input.size() + BlockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        throw std::runtime_error("AES failed");
    }
    // The string shrinks to the byte count OpenSSL reports across both calls.
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high nibble is written first, as an uppercase digit.
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

int HexValue(char c) {
    const int value = HexDigitValue(c);
    if (value >= 0)
        return value;
    throw std::invalid_argument("Enciphered text holds a character that is not a hex digit");
}

std::string FromHex(std::string_view hex) {
    std::string bytes;
    // The loop stops before a lone final digit. DecipherText's even-length check means that case
    // does not reach here.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
    }
    return bytes;
}

}  // namespace

std::string EncipherText(std::string_view plain, std::string_view passPhrase) {
    std::string padded(plain);
    // For example, 20 plain bytes round up to (20 + 15) / 16 * 16 = 32, and 32 stay 32.
    padded.resize((plain.size() + BlockSize - 1) / BlockSize * BlockSize, '\0');
    std::string length(8, '\0');
    std::uint64_t size = plain.size();
    // The lowest byte is written first, so a length of 20 becomes hex "1400000000000000".
    for (auto& byte : length) {
        byte = static_cast<char>(size & 0xFF);
        size >>= 8;
    }
    return ToHex(length) + ToHex(RunCipher(padded, passPhrase, true));
}

std::string DecipherText(std::string_view enciphered, std::string_view passPhrase) {
    // For 20 plain bytes, the text is 16 + 64 = 80 digits long: even, and (80 - 16) % 32 = 0. A
    // shorter or ragged text is rejected before any hex is read.
    if (enciphered.size() < LengthDigits || enciphered.size() % 2 != 0 ||
        (enciphered.size() - LengthDigits) % (BlockSize * 2) != 0) {
        throw std::invalid_argument("Enciphered text has a wrong length");
    }
    const std::string lengthBytes = FromHex(enciphered.substr(0, LengthDigits));
    std::uint64_t length = 0;
    // The bytes are read from last to first so that the little-endian value is rebuilt high byte
    // first.
    for (size_t i = lengthBytes.size(); i-- > 0;) {
        length = (length << 8) | static_cast<unsigned char>(lengthBytes[i]);
    }
    std::string plain = RunCipher(FromHex(enciphered.substr(LengthDigits)), passPhrase, false);
    // A stated length beyond the deciphered bytes means the prefix does not belong to this
    // ciphertext. A shorter length drops the zero padding.
    if (length > plain.size()) {
        throw std::invalid_argument("Enciphered text is shorter than its stated length");
    }
    plain.resize(length);
    return plain;
}

}  // namespace core
