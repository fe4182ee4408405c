#include "core/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace core {

QrMatrix EncodeQr(const std::string& text) {
    // Version 0: the smallest that holds the text; 8-bit mode keeps the text's bytes as they are.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        throw std::runtime_error("The text does not fit into a QR code: " + text);
    }
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) {
        // Bit 0 of each byte is the module's colour; the other bits describe its role.
        matrix.dark[i] = (code->data[i] & 1) != 0;
    }
    return matrix;
}

std::string QrHalfBlocks(const QrMatrix& matrix) {
    const int first = -QrQuietZone;
    const int last = matrix.size + QrQuietZone;  // one past the last row and column
    auto light = [&](int row, int column) { return row < last && !matrix.Dark(row, column); };
    std::string text;
    for (int row = first; row < last; row += 2) {
        for (int column = first; column < last; ++column) {
            const bool upper = light(row, column);
            const bool lower = light(row + 1, column);
            text += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace core
