#pragma once
// An open file that a response sends from disk instead of from memory. Owns the descriptor.

#include <cstdint>
#include <string>

namespace web {

class FileBody {
public:
    // Opens a regular file for reading; throws std::runtime_error when it cannot.
    explicit FileBody(const std::string& path);
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;

    int Descriptor() const { return m_fd; }
    std::uint64_t Size() const { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

}  // namespace web
