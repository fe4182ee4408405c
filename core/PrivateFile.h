#pragma once
// Files the programs write for the administrator (reports, questionnaire exports): they hold names,
// scores and answer keys, so they are created for their owner only (0600), in a fresh file beside
// the target that nothing planted in the folder can redirect, and renamed over the target only once
// complete. A symlink standing at the target is replaced, never written through.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class PrivateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the file `path`. Throws PrivateFileError, leaving nothing behind.
void WritePrivateFile(const std::string& path, std::string_view bytes);

// For a writer that wants a file name of its own (libxlsxwriter opens its output by name): `write`
// gets a path inside a fresh private folder beside `path`, and what it wrote there becomes `path`.
// Exceptions of `write` pass through; the private folder is removed in every case.
void WritePrivateFileVia(const std::string& path, const std::function<void(const std::string&)>& write);

}  // namespace core
