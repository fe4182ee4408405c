#include "app/server/ChangeKeyCommand.h"

#include <string>

#include "app/server/CommandExitCode.h"
#include "core/DatabaseKeyChange.h"
#include "core/InstanceLock.h"

namespace app {

using namespace command_exit;

namespace {

// A key is a line of text; more than this is not a key typed or generated for the purpose.
constexpr std::size_t MaxKeyBytes = 4096;

// The new key as the key file rules read it: without a final line break.
std::string ReadKeyFrom(std::istream& in) {
    std::string key(MaxKeyBytes + 1, '\0');
    in.read(key.data(), static_cast<std::streamsize>(key.size()));
    key.resize(static_cast<std::size_t>(in.gcount()));
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    return key;
}

int ExitStatusOf(core::KeyChangeError::Reason reason) {
    switch (reason) {
        case core::KeyChangeError::Reason::BadInput:
            return BadInput;
        case core::KeyChangeError::Reason::InUse:
            return InUse;
        case core::KeyChangeError::Reason::Failed:
            return Refused;
    }
    return BadInput;
}

}  // namespace

int RunChangeKey(const ServerOptions& options, const core::ProgramPaths& paths,
                 const core::TDatabaseKeyChoice& oldKey, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    std::string newKey;
    if (options.newKeyFile) {
        try {
            newKey = core::ChooseDatabaseKey(*options.newKeyFile).key;
        } catch (const std::runtime_error& error) {
            err << "questionnaire-server: " << error.what() << std::endl;
            return BadInput;
        }
    } else {
        newKey = ReadKeyFrom(in);
    }
    if (newKey.size() > MaxKeyBytes) {
        err << "questionnaire-server: the new key is longer than " << MaxKeyBytes << " bytes" << std::endl;
        return BadInput;
    }
    core::InstanceLock instance(paths.LockFilePath());
    if (!instance.TryAcquire()) {
        err << "questionnaire-server: another questionnaire program runs on " << paths.ProgramFolder()
            << "; stop it before changing the key" << std::endl;
        return InUse;
    }
    // Both files are read twice and written once: about 7 s for a 200 MB database.
    err << "re-encrypting the database files under the new key" << std::endl;
    try {
        const std::string keyFile = core::ChangeDatabaseKey(paths, oldKey.key, newKey);
        out << "数据库密钥已更换。The database key is now read from " << keyFile << std::endl;
        return Success;
    } catch (const core::KeyChangeError& error) {
        err << "questionnaire-server: the key was not changed: " << error.what() << std::endl;
        return ExitStatusOf(error.WhatFailed());
    }
}

}  // namespace app
