#pragma once
// Cached pages sent gzip-compressed: bytes on the wire of a topic page plain and gzipped, the page
// rate with gzip accepted against the plain rate (rounds taking turns), the memory the compressed
// copies add once every topic page was asked for with gzip, and the service's start against a raw
// read of the rows it reads.

#include <functional>

#include "core/LogFile.h"
#include "core/ProgramPaths.h"

namespace bench {

int MeasureCompressedPages(const core::ProgramPaths& paths, core::TLogFile& log, const char* key,
                           const std::function<double()>& rawRead);

}  // namespace bench
