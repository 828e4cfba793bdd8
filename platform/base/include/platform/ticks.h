// The tick count and Sleep, as the system's code calls them. Both read the
// clock of platform/clock.h.
#pragma once

#include <cstdint>

// Milliseconds of the clock's tick count (since the process started for the
// real clock); wraps after 49.7 days, as the platform's tick count does.
std::uint32_t GetTickCount();
// Waits `milliseconds` of the clock. On a thread with windows it carries
// out the messages other threads send meanwhile (platform/threads.h).
void Sleep(std::uint32_t milliseconds);
