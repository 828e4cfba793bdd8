/*
 * Keeps one error code per thread, zero until that thread sets it.
 */
#include "platform/lasterror.h"

namespace {
thread_local std::uint32_t g_last_error = 0;
}

std::uint32_t GetLastError() { return g_last_error; }
void SetLastError(std::uint32_t code) { g_last_error = code; }
