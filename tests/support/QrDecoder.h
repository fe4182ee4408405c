#pragma once
// Reads QR codes back with zbarimg (Debian's zbar-tools), so tests check what a scanner sees.

#include <string>
#include <vector>

namespace testsupport {

// The texts of the codes zbarimg finds in an image file (PNG, PBM, ...), one per code; empty when it
// finds none. Throws std::runtime_error when zbarimg cannot be run.
std::vector<std::string> DecodeQrImage(const std::string& imagePath);

// The modules of a code printed in half blocks (true: dark), read the way a light-on-dark terminal
// shows them: a block is light, the background dark. Throws std::runtime_error on any other
// character or on lines of different widths.
std::vector<std::vector<bool>> ModulesFromHalfBlocks(const std::string& text);

// Writes a plain PBM picture of a square of modules (true: dark), each module scale pixels wide,
// with no border of its own.
void WriteModulesPbm(const std::string& path, const std::vector<std::vector<bool>>& dark, int scale);

}  // namespace testsupport
