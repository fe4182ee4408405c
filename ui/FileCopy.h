#pragma once
// Byte-for-byte file copy in blocks of 2048 bytes with the progress dialog cycling, so the window
// stays live while a large database file is copied.

#include <string>

#include "ui/ProgressDialog.h"

namespace ui {

inline constexpr int CopyBlockSize = 2048;

// Overwrites the destination. A read or write error throws std::runtime_error naming the file; a
// partly written destination is then removed, so a failed copy never looks like a whole one. The
// progress dialog is hidden afterwards on every path.
// The file and its folder entry are flushed to the disk before it returns.
void CopyFileWithProgress(const std::string& source, const std::string& destination,
                          IProgressDialog& progress);

// Flushes a folder's entries (a new, renamed or removed file) to the disk; false when it could not.
bool SyncFolderOf(const std::string& path);

}  // namespace ui
