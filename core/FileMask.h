#pragma once
// Deleting the files of a folder that a wildcard mask names.

#include <string>

namespace core {

// Deletes every file in folder whose name matches the wildcard mask (* and ?); failures are ignored.
void DeleteFilesByMask(const std::string& folder, const std::string& mask);

}  // namespace core
