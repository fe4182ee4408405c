/*
 * Sends printer output and PNG pictures through core::WritePrivateFileVia, which hands the
 * callback the path to write to. A printer without an output file name prints directly.
 */
#include "ui/PrivatePrinting.h"

#include <QPixmap>
#include <QPrinter>

#include "core/PrivateFile.h"

namespace ui {

void PrintPrivately(QPrinter& printer, const std::function<void(QPrinter&)>& print) {
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        print(printer);
        return;
    }
    core::WritePrivateFileVia(target.toStdString(), [&](const std::string& inside) {
        printer.setOutputFileName(QString::fromStdString(inside));
        print(printer);
        // QPrinter writes the file when the painter ends; a painter still open would leave it empty.
    });
    // The printer gets its target name back once the write returns.
    printer.setOutputFileName(target);
}

bool SavePicturePrivately(const QPixmap& picture, const std::string& path) {
    try {
        core::WritePrivateFileVia(path, [&](const std::string& inside) {
            if (!picture.save(QString::fromStdString(inside), "PNG")) {
                throw core::PrivateFileError("Cannot write " + path);
            }
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ui
