#pragma once
// Moving a program folder's two database files (the questionnaire database and the template store)
// from one key to another, and writing the new key where every program looks for it.

#include <stdexcept>
#include <string>

#include "core/ProgramPaths.h"

namespace core {

class KeyChangeError : public std::runtime_error {
public:
    enum class Reason {
        BadInput,  // no database, an empty new key, the key in use, a key that opens nothing
        InUse,     // another program holds a file
        Failed,    // a file could not be written; everything was put back
    };
    KeyChangeError(Reason reason, const std::string& message)
        : std::runtime_error(message), m_reason(reason) {}
    Reason WhatFailed() const { return m_reason; }

private:
    Reason m_reason;
};

// The key file a key change writes: the one Config.ini names, else "db.key" in the program folder
// (which Config.ini is then made to name).
std::string KeyChangeTarget(const ProgramPaths& paths);

// Re-encrypts Questionnaire.db (which must open with oldKey) and Misc.db (with oldKey, else the
// build's key; left alone when missing) under newKey, and writes newKey to KeyChangeTarget (0600,
// replacing a link rather than writing through it, keeping the owner of the file it replaces).
// The caller holds the folder's instance lock. Each file is exported under the new key into a copy
// beside it; the old file stays as a safety copy ("<file>.oldkey") until the new key, read back
// from the key file, opened both copies, and is put back, with the old key file and Config.ini,
// when anything fails. Returns the key file written; throws KeyChangeError.
std::string ChangeDatabaseKey(const ProgramPaths& paths, const std::string& oldKey,
                              const std::string& newKey);

// The suffixes of the files a key change leaves beside a database while it runs.
inline constexpr const char* SafetyCopySuffix = ".oldkey";
inline constexpr const char* NewCopySuffix = ".newkey";

}  // namespace core
