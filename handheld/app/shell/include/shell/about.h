// The About box's build line, from the program file's last-write time.
#pragma once

#include <cstddef>

#include "platform/systemtime.h"

namespace qarnhh {

// The version shown at the end of the build line.
inline constexpr const char16_t* kVersionText = u"v1.4(RS)";

// "Build: <month> <day>, <year> hh:mm:ss v1.4(RS)" with the month's short
// name ("Jan." ... "Dec.", "May " and "Sept."); an empty text when `time`
// is null or its month is not 1 to 12. `out` holds `count` characters.
void FormatBuildLine(const SYSTEMTIME* time, char16_t* out, std::size_t count);

// The last-write time of the module's file in local time; false when the
// module or its file cannot be read.
bool ModuleFileTime(const char16_t* moduleName, SYSTEMTIME* local);

}  // namespace qarnhh
