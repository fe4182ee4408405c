#pragma once
// A QR code drawn as a picture: black modules on white, with the quiet zone scanners need.

#include <QImage>

#include "core/QrCode.h"

namespace console {

// modulePixels wide per module, so the picture is (size + 2 * quiet zone) * modulePixels square.
QImage DrawQr(const core::QrMatrix& matrix, int modulePixels);

// The largest whole number of pixels per module that fits the code into side pixels (at least 1).
int ModulePixelsFor(const core::QrMatrix& matrix, int side);

}  // namespace console
