#include "app/server/ReportCommand.h"

#include <ctime>
#include <filesystem>
#include <ostream>

#include "app/server/CommandExitCode.h"
#include "core/ConfigStore.h"
#include "core/InstanceLock.h"
#include "core/NumberText.h"
#include "core/ServiceAddressFile.h"
#include "core/SqliteConnection.h"
#include "core/sheet/WorkbookFile.h"
#include "core/stats/ReportCatalogue.h"
#include "core/stats/UserStatistics.h"

namespace app {

namespace {

using namespace command_exit;

// A report waits this long for a service that is storing a post to release the file.
constexpr int ReportBusyTimeoutMs = 10000;

bool ParseId(const std::string& text, std::int64_t& id) {
    const auto parsed = core::ParseInteger(text);
    id = parsed.value_or(0);
    return id > 0;
}

// The server sheet's service line: the address and port a running service left in the folder, else
// the configured ones with the service stopped (an empty address: "::", every address of both
// families, as the service binds it). The address file counts only while a program holds
// the folder's instance lock: one left by a program that died is stale.
core::ServerState ReadServerState(const core::ProgramPaths& paths) {
    const core::ServiceConfig config = core::ConfigStore(paths.ConfigPath()).Read();
    core::ServerState state{config.ip.empty() ? "::" : config.ip, std::to_string(config.port),
                            config.templateName, false};
    core::InstanceLock probe(paths.LockFilePath());
    if (!probe.TryAcquire()) {
        if (const auto running = core::ReadServiceAddress(paths.ServiceAddressPath())) {
            state.address = running->ip;
            state.port = std::to_string(running->port);
            state.running = true;
        }
    }
    return state;
}

}  // namespace

int RunReportCommand(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                     std::ostream& out, std::ostream& err) {
    const std::string& name = *options.report;
    const core::ReportKind* kind = core::FindReport(name);
    if (kind == nullptr) {
        err << "questionnaire-server: unknown report \"" << name << "\" (" << core::ReportNames(" or ") << ")"
            << std::endl;
        return BadInput;
    }
    const bool topicKind = kind->subject == core::ReportSubject::Topic;
    const bool userKind = kind->subject == core::ReportSubject::User;
    if (!core::IsWritableWorkbookName(options.output)) {
        err << "questionnaire-server: --report needs --output FILE ending in .csv or .xlsx" << std::endl;
        return BadInput;
    }
    std::int64_t topicId = 0;
    if (topicKind && !ParseId(options.reportTopic, topicId)) {
        err << "questionnaire-server: the report \"" << name << "\" needs --topic with a topic number"
            << std::endl;
        return BadInput;
    }
    std::int64_t userId = 0;
    if (userKind && !options.reportUser.empty() && !ParseId(options.reportUser, userId)) {
        err << "questionnaire-server: --user needs a user number, not \"" << options.reportUser << "\""
            << std::endl;
        return BadInput;
    }
    if (!std::filesystem::exists(paths.DatabasePath())) {
        err << "questionnaire-server: no database at " << paths.DatabasePath() << std::endl;
        return BadInput;
    }
    try {
        core::TSqliteConnection connection(paths.DatabasePath(), ReportBusyTimeoutMs, key);
        if (topicKind && !core::TopicExists(connection, topicId)) {
            err << "questionnaire-server: no topic with the number " << topicId << std::endl;
            return BadInput;
        }
        if (userId != 0 && !core::UserExists(connection, userId)) {
            err << "questionnaire-server: no user with the number " << userId << std::endl;
            return BadInput;
        }
        const core::Report report = kind->build({connection, topicKind ? topicId : userId, std::time(nullptr),
                                                 [&paths] { return ReadServerState(paths); }});
        try {
            core::WriteWorkbook(report.sheet, options.output, report.format);
        } catch (const core::SheetError& error) {
            err << "questionnaire-server: " << error.what() << std::endl;
            return BadInput;
        }
        out << "Wrote " << report.title << " (" << report.sheet.RowCount() << " rows) to " << options.output
            << std::endl;
        return Success;
    } catch (const std::exception& error) {
        // Anything unforeseen (a damaged database, memory running out) is one line and status 2,
        // like every command.
        err << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
}

}  // namespace app
