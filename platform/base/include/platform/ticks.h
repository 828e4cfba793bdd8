// The tick count and Sleep, as the system's code calls them.
#pragma once

#include <cstdint>

// Milliseconds since the process started; wraps after 49.7 days like the
// original.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t milliseconds);
