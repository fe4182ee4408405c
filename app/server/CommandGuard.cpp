/*
 * Runs a command and turns any exception it throws into one line on err and exit status 2.
 * bad_alloc is caught before std::exception, which would otherwise match it too, and it prints a
 * fixed text.
 */
#include "app/server/CommandGuard.h"

#include <exception>
#include <new>

namespace app {

int RunGuarded(const std::function<int()>& command, std::ostream& err) {
    constexpr int BadInput = 2;
    try {
        return command();
    } catch (const std::bad_alloc&) {
        err << "questionnaire-server: out of memory" << std::endl;
    } catch (const std::exception& error) {
        err << "questionnaire-server: " << error.what() << std::endl;
    } catch (...) {
        err << "questionnaire-server: unexpected error" << std::endl;
    }
    return BadInput;
}

}  // namespace app
