#pragma once
// The fuzz targets' invariant check: a broken invariant prints the input, escaped, and aborts, so
// libFuzzer records the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "invariant broken: %s; input \"", what);
    for (unsigned char c : input) {
        std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    }
    std::fprintf(stderr, "\"\n");
    std::abort();
}

}  // namespace fuzz

#define CHECK(condition, input)              \
    do {                                     \
        if (!(condition)) {                  \
            fuzz::Fail(#condition, (input)); \
        }                                    \
    } while (0)
