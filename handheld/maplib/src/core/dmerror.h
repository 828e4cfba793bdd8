// The last error of the database and memory calls (DmGetLastErr). It is kept
// per thread, so that a caller that sees a failure reads its own code even
// while other threads use the library.
#pragma once

#include "map/types.h"

namespace maplib {

void SetDmLastErr(Err code);
Err DmLastErr();

}  // namespace maplib
