/*
 * Builds the refusals the desktop start can meet and says them. FolderRefusal, FolderInUse and
 * KeyRefusal each fill a TStartRefusal with both languages, an exit status and whether to log.
 * Refuse writes it to standard error, to the log and to a message box, and returns the status for
 * main to return.
 */
#include "app/desktop/StartRefusal.h"

#include "core/LogFile.h"
#include "core/ProgramFolderCheck.h"

namespace app {

std::optional<TStartRefusal> FolderRefusal(const core::ProgramPaths& paths) {
    const core::FolderProblem problem = core::CheckProgramFolder(paths);
    if (problem == core::FolderProblem::None) {
        return std::nullopt;
    }
    return TStartRefusal{core::FolderProblemText(problem, paths), core::FolderProblemTextZh(problem, paths),
                         2, problem != core::FolderProblem::Missing};
}

// Exit status 3, logged, since the folder exists and is held.
TStartRefusal FolderInUse(const core::ProgramPaths& paths) {
    return {"another questionnaire program (the service) runs on " + paths.ProgramFolder() +
                "; stop it to administer the folder here",
            "另一个问卷程序（问卷服务）正在使用程序文件夹 " + paths.ProgramFolder() +
                "，请先停止它再用本程序管理该文件夹。",
            3, true};
}

TStartRefusal KeyRefusal(const std::string& message) {
    // The key message is used for both languages, with exit status 1.
    return {message, message, 1, true};
}

int Refuse(const TStartRefusal& refusal, const core::ProgramPaths& paths, ui::IMessageBox& messages,
           std::ostream& err) {
    err << "questionnaire: " << refusal.english << std::endl;
    if (refusal.logged) {
        core::TLogFile(paths.LogFolder()).Log(refusal.english);
    }
    messages.Tell(core::MessageKind::Error, refusal.chinese);
    return refusal.exitStatus;
}

}  // namespace app
