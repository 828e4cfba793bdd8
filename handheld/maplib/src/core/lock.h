// The library-wide lock. The handheld program calls the library from its
// main thread, its search worker threads and its GPS tick, so every exported
// entry point holds this recursive lock for its whole call (calls nest, and
// SysQSort calls back into its caller, who may call the library again).
#pragma once

#include <mutex>

namespace maplib {

std::recursive_mutex& LibraryMutex();

// Holds the library lock for the current scope: `MAP_LOCK();` as the first
// statement of every exported function.
#define MAP_LOCK() std::lock_guard<std::recursive_mutex> map_lock_guard_(::maplib::LibraryMutex())

}  // namespace maplib
