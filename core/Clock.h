#pragma once
// Source of "now", injectable so tests can move the time (for example across midnight).

#include <ctime>
#include <functional>

namespace core {

using Clock = std::function<std::time_t()>;

inline std::time_t SystemNow() {
    return std::time(nullptr);
}

}  // namespace core
