/*
 * Opens Qt's save and open dialogs from a request, starting at its folder and proposed name, and
 * returns the chosen path or nothing on cancel.
 */
#include "ui/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace ui {

namespace {

// QDir::filePath joins folder and name, e.g. "/home/a" and "r.pdf" give "/home/a/r.pdf"; an
// absolute name is kept as is.
QString StartPath(const FileDialogRequest& request) {
    return QDir(QString::fromStdString(request.folder)).filePath(QString::fromStdString(request.fileName));
}

// Qt returns an empty string when the dialog is cancelled.
std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

}  // namespace

std::optional<std::string> TQtFileDialogs::SaveFile(const FileDialogRequest& request) {
    return Chosen(QFileDialog::getSaveFileName(m_parent, QString::fromStdString(request.title),
                                               StartPath(request), QString::fromStdString(request.filter)));
}

std::optional<std::string> TQtFileDialogs::OpenFile(const FileDialogRequest& request) {
    return Chosen(QFileDialog::getOpenFileName(m_parent, QString::fromStdString(request.title),
                                               StartPath(request), QString::fromStdString(request.filter)));
}

}  // namespace ui
