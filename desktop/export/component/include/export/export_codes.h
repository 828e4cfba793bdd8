// The export's result codes that the component, the control and the pages
// pass around (besides 0 and the platform's COM codes such as 0x80004005).
#pragma once

#include "platform/com.h"

// A host or COM call failed (also: a request whose call to the component
// failed).
inline constexpr LONG kExportHostFailure = -10010;
// An export was asked for while no current device is set.
inline constexpr LONG kExportNoDevice = -10005;
