/*
 * Returns the QN_VERSION the build defines; a build without it fails.
 */
#include "core/ProgramVersion.h"

#ifndef QN_VERSION
#error "QN_VERSION is set by core/CMakeLists.txt"
#endif

namespace core {

std::string ProgramVersion() {
    return QN_VERSION;
}

}  // namespace core
