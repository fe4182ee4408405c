#pragma once
// Printing and pictures that end up as files: a PDF, "print to file", a saved chart. Such a file
// holds answers and scores, so it is made for its owner only (0600) and never written through a
// link, as every other file the program writes.

#include <QString>
#include <functional>
#include <string>

class QPixmap;
class QPrinter;

namespace ui {

// Runs `print` on the printer. When the printer writes a file (its output file name is set), the
// file is written in a private folder beside it and moved into place afterwards. Throws
// core::PrivateFileError when the file cannot be written.
void PrintPrivately(QPrinter& printer, const std::function<void(QPrinter&)>& print);

// The picture as a PNG file for its owner only; false when it could not be written.
bool SavePicturePrivately(const QPixmap& picture, const std::string& path);

}  // namespace ui
