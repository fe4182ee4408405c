#pragma once
// The file dialogs of the program: choose a file to write or to read.

#include <optional>
#include <string>

namespace ui {

struct FileDialogRequest {
    std::string title;
    std::string folder;    // where the dialog starts
    std::string fileName;  // proposed name, may be empty
    std::string filter;    // Qt form: "备份文件 (*.bak)"
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
};

}  // namespace ui
