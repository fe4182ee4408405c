#pragma once
// The address a running service listens on, left in a small file of the program folder while it
// runs, so a report run beside it (another process) can name the real address and port instead of
// the configured ones. The file is believed only while the folder's instance lock is held.

#include <optional>
#include <string>

namespace core {

struct ServiceAddress {
    std::string ip;  // as bound: "::" (every address of both families), "0.0.0.0", or one address
    int port = 0;
};

// Writes the file (owner-only, never through a symbolic link, replacing an older one); throws
// std::runtime_error when it cannot.
void WriteServiceAddress(const std::string& path, const ServiceAddress& address);
// Removes the file; quiet when there is none.
void RemoveServiceAddress(const std::string& path) noexcept;
// The address in the file; nothing when there is no file or it does not hold an address (reads at
// most a few hundred bytes whatever the file's size).
std::optional<ServiceAddress> ReadServiceAddress(const std::string& path);

}  // namespace core
