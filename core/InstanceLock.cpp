/*
 * Keeps one exclusive, non-blocking flock on a file, holding the descriptor until the object is
 * destroyed.
 */
#include "core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {

InstanceLock::InstanceLock(std::string path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool InstanceLock::TryAcquire() {
    // A second call after success does nothing more and keeps the same descriptor.
    if (m_fd >= 0) {
        return true;
    }
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

}  // namespace core
