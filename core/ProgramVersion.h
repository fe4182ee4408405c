#pragma once
// The version of the programs: the package's when a package is built, else the project's.

#include <string>

namespace core {

std::string ProgramVersion();

}  // namespace core
