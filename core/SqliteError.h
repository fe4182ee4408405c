#pragma once
// The one error of the database layer: a message text, and beside it SQLite's result codes, so a
// caller can tell a busy database from a full disk without reading the message.

#include <stdexcept>
#include <string>

namespace core {

class SqliteError : public std::runtime_error {
public:
    // code 0: an error of ours (a closed connection, a statement that returned rows), not SQLite's.
    explicit SqliteError(const std::string& message, int code = 0, int extendedCode = 0)
        : std::runtime_error(message),
          m_code(code),
          m_extendedCode(extendedCode == 0 ? code : extendedCode) {}

    // The primary result code (SQLITE_BUSY, SQLITE_FULL, ...), 0 when SQLite gave none.
    int Code() const { return m_code; }
    // The extended result code (SQLITE_IOERR_WRITE, ...); the primary one when there is none.
    int ExtendedCode() const { return m_extendedCode; }
    // Another connection holds the file (SQLITE_BUSY) or a table of this one (SQLITE_LOCKED).
    bool IsBusy() const;
    // The disk or the file's size limit is full (SQLITE_FULL).
    bool IsFull() const;

private:
    int m_code;
    int m_extendedCode;
};

}  // namespace core
