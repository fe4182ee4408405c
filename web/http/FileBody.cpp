/*
 * Opens a file read-only with close-on-exec and takes its size from fstat. The descriptor is
 * closed again by the destructor.
 */
#include "web/http/FileBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace web {

FileBody::FileBody(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    // Only a regular file has a st_size that is its byte count.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throw std::runtime_error("not a regular file: " + path);
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
}

FileBody::~FileBody() {
    ::close(m_fd);
}

}  // namespace web
