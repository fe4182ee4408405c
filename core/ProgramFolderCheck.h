#pragma once
// Whether this user may work on a program folder at all, asked before anything reads in it, so that
// a folder of another user is one clear sentence rather than the first file error met on the way.

#include <string>

#include "core/ProgramPaths.h"

namespace core {

enum class FolderProblem { None, Missing, NoRight };

// Missing: the program folder does not exist. NoRight: it, its Database/ folder or its Config.ini
// cannot be read and written by this user.
FolderProblem CheckProgramFolder(const ProgramPaths& paths);
// One line for the administrator, naming the folder and what to do.
std::string FolderProblemText(FolderProblem problem, const ProgramPaths& paths);
std::string FolderProblemTextZh(FolderProblem problem, const ProgramPaths& paths);

}  // namespace core
