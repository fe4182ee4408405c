/*
 * Turns a QR module matrix into a square white image. Each dark module is painted as a black
 * square modulePixels wide, shifted by the quiet zone on every side. ModulePixelsFor picks the
 * scale that fits a given side.
 */
#include "console/QrImage.h"

#include <QPainter>
#include <algorithm>

namespace console {

QImage DrawQr(const core::QrMatrix& matrix, int modulePixels) {
    // The quiet zone is counted twice, once on each side of the modules.
    const int side = (matrix.size + 2 * core::QrQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) {
            if (matrix.Dark(row, column)) {
                painter.fillRect((column + core::QrQuietZone) * modulePixels,
                                 (row + core::QrQuietZone) * modulePixels, modulePixels, modulePixels,
                                 Qt::black);
            }
        }
    }
    return image;
}

int ModulePixelsFor(const core::QrMatrix& matrix, int side) {
    // Whole pixels per module keep every module the same size, which scanners rely on.
    return std::max(1, side / (matrix.size + 2 * core::QrQuietZone));
}

}  // namespace console
