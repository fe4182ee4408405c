/*
 * Helps tests check QR codes. DecodeQrImage runs the zbarimg program on an image file and returns
 * each decoded text. ModulesFromHalfBlocks turns a code drawn with Unicode half-block characters
 * into a grid of dark modules, and WriteModulesPbm draws such a grid as a plain PBM image.
 * Chaining those two and then DecodeQrImage lets a test read back a code that was printed as text.
 */
#include "tests/support/QrDecoder.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace testsupport {

std::vector<std::string> DecodeQrImage(const std::string& imagePath) {
    // --raw prints each code's text alone; the path comes from the test, never from outside.
    // Its complaints (it asks D-Bus about the session, which a test machine may not have) go to a
    // file, read only when it fails.
    const std::string errors = imagePath + ".zbarimg-errors";
    const std::string command =
        "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + imagePath + "' 2>'" + errors + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("zbarimg cannot be started");
    }
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        output.append(buffer.data(), read);
    }
    const int status = ::pclose(pipe);
    // zbarimg ends with 4 when the picture holds no code; 127 means the shell found no zbarimg.
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 4)) {
        std::ifstream in(errors);
        const std::string complaint((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        throw std::runtime_error("zbarimg failed (install zbar-tools): " + complaint);
    }
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        // Empty lines are skipped, so a trailing newline adds no empty text.
        if (end > start) {
            texts.push_back(output.substr(start, end - start));
        }
        start = end + 1;
    }
    return texts;
}

std::vector<std::vector<bool>> ModulesFromHalfBlocks(const std::string& text) {
    std::vector<std::vector<bool>> dark;
    std::vector<bool> upper;
    std::vector<bool> lower;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            // Each text line holds two module rows, upper halves then lower halves, and every line
            // must be as wide as the first.
            if (!dark.empty() && upper.size() != dark.front().size()) {
                throw std::runtime_error("half-block lines of different widths");
            }
            dark.push_back(upper);
            dark.push_back(lower);
            upper.clear();
            lower.clear();
            ++i;
            continue;
        }
        struct Glyph {
            const char* text;
            bool upperLight;
            bool lowerLight;
        };
        static const Glyph glyphs[] = {
            {" ", false, false}, {"\u2588", true, true}, {"\u2580", true, false}, {"\u2584", false, true}};
        bool matched = false;
        for (const Glyph& glyph : glyphs) {
            const std::string_view candidate(glyph.text);
            if (text.compare(i, candidate.size(), candidate) == 0) {
                upper.push_back(!glyph.upperLight);
                lower.push_back(!glyph.lowerLight);
                i += candidate.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            throw std::runtime_error("not a half block at byte " + std::to_string(i));
        }
    }
    if (!upper.empty()) {
        throw std::runtime_error("the last half-block line has no line break");
    }
    return dark;
}

void WriteModulesPbm(const std::string& path, const std::vector<std::vector<bool>>& dark, int scale) {
    const int rows = static_cast<int>(dark.size());
    const int columns = rows == 0 ? 0 : static_cast<int>(dark.front().size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // P1 is the ASCII bitmap format in which 1 is black; each module becomes a scale-by-scale
    // square, so a 21-module grid at scale 4 gives an 84 by 84 image.
    out << "P1\n" << columns * scale << " " << rows * scale << "\n";
    for (int y = 0; y < rows * scale; ++y) {
        for (int x = 0; x < columns * scale; ++x) {
            out << (dark[y / scale][x / scale] ? "1 " : "0 ");
        }
        out << "\n";
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace testsupport
