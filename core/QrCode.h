#pragma once
// QR codes of short texts (the service's address), from libqrencode, as a square of modules that
// each program draws its own way.

#include <string>
#include <vector>

namespace core {

struct QrMatrix {
    int size = 0;            // modules per side, without the quiet zone
    std::vector<bool> dark;  // row by row, size * size

    bool Dark(int row, int column) const {
        return row >= 0 && column >= 0 && row < size && column < size &&
               dark[static_cast<std::size_t>(row) * size + column];
    }
};

// The modules sit this many modules inside the light border scanners need around a code.
inline constexpr int QrQuietZone = 4;

// The smallest code for the text at error correction level M (a code on a projector survives a
// glare spot). Throws std::runtime_error when the text does not fit into a QR code.
QrMatrix EncodeQr(const std::string& text);

// The code as terminal text with the quiet zone: one line per two rows of modules, drawn with the
// half blocks "▀", "▄", "█" and spaces. Terminals draw text light on dark, so the blocks stand for
// the light modules and the terminal's dark background for the dark ones.
std::string QrHalfBlocks(const QrMatrix& matrix);

}  // namespace core
