#include "web/http/ProcessLimits.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace web {

namespace {

// Descriptors kept back from the connections for the database, the log, files sent and the threads.
constexpr rlim_t ReservedDescriptors = 256;

// Raises the soft limit of open files to the hard one (each connection takes a descriptor) and returns
// the limit in force.
rlim_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur;
}

}  // namespace

unsigned ConnectionLimit(unsigned wanted) {
    const rlim_t files = RaiseOpenFileLimit();
    const rlim_t usable = files > 2 * ReservedDescriptors ? files - ReservedDescriptors : files / 2;
    return static_cast<unsigned>(std::min<rlim_t>(wanted, usable));
}

// The polling threads only copy finished pages: a few are enough.
unsigned PollingThreadCount(unsigned configured) {
    if (configured > 0) {
        return configured;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 2;
    return static_cast<unsigned>(std::clamp(count, 1, 8));
}

}  // namespace web
