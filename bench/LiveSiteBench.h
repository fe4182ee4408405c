#pragma once
// The live site under load: page requests per second and their 99th percentile while every topic's
// questionnaire is changed and rebuilt one after another, against the same load without changes; the
// cost of one change check; the time from a publish by another connection to the page being served.

#include "core/LogFile.h"
#include "core/ProgramPaths.h"

namespace bench {

int MeasureLiveSite(const core::ProgramPaths& paths, core::TLogFile& log, const char* key, int topics);

}  // namespace bench
