#pragma once
// One running copy per program folder: an exclusive lock on a file in the folder, held for the
// life of this object and released by the system even when the process dies.

#include <string>

namespace core {

class InstanceLock {
public:
    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock (or the file cannot be opened).
    bool TryAcquire();
    bool Held() const { return m_fd >= 0; }

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace core
