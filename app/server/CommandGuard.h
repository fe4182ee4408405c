#pragma once
// The last line of defence of the headless program: whatever a command lets out (a file system
// error on a hostile path, memory running out) becomes one line on standard error and exit
// status 2, never an abort.

#include <functional>
#include <ostream>

namespace app {

int RunGuarded(const std::function<int()>& command, std::ostream& err);

}  // namespace app
