/*
 * Writes, removes and reads a one-line file "ip port\n" holding the address the service bound.
 * Writing replaces the file by unlinking it and then creating it exclusively. Reading accepts the
 * content only when it trims to an IP address, one space and a port from 1 to 65535, and returns
 * nothing otherwise.
 */
#include "core/ServiceAddressFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/AddressText.h"
#include "core/AsciiText.h"
#include "core/NumberText.h"

namespace core {

namespace {

// "ffff:...:255.255.255.255 65535\n" and room to spare; a longer file is not ours.
constexpr std::size_t MostBytes = 256;

}  // namespace

void WriteServiceAddress(const std::string& path, const ServiceAddress& address) {
    const std::string text = address.ip + " " + std::to_string(address.port) + "\n";
    // A fresh file each time: O_EXCL with O_NOFOLLOW never writes through a link left in its place.
    ::unlink(path.c_str());
    // The unlink's result is ignored: a missing file is fine, and any other obstacle makes this
    // open fail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    // A single write call; a short write counts as failure and removes the partial file.
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

void RemoveServiceAddress(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

std::optional<ServiceAddress> ReadServiceAddress(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char buffer[MostBytes + 1];
    // One byte more than MostBytes is read, so a file longer than the limit shows as such and is
    // refused.
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count <= 0 || static_cast<std::size_t>(count) > MostBytes) {
        return std::nullopt;
    }
    const std::string text = Trim(std::string(buffer, static_cast<std::size_t>(count)));
    const auto space = text.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    const auto port = ParseInteger(text.substr(space + 1));
    const std::string ip = text.substr(0, space);
    if (!port || *port < 1 || *port > 65535 || !IsIPAddress(ip)) {
        return std::nullopt;
    }
    return ServiceAddress{ip, static_cast<int>(*port)};
}

}  // namespace core
