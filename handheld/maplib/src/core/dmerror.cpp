/*
 * Stores the last error in a thread-local that starts as errNone.
 */
#include "core/dmerror.h"

namespace maplib {
namespace {
thread_local Err t_last_err = errNone;
}

void SetDmLastErr(Err code) { t_last_err = code; }
Err DmLastErr() { return t_last_err; }

}  // namespace maplib
