// One instance per handheld root, across processes: FindWindowW finds
// another process's top-level window of a class through a lock file in the
// handheld root's \Windows folder, and SetForegroundWindow on it sends that
// process one bring-to-front request over a local socket beside the lock.
//
// A process looks for a class first; from then on, while it has a
// top-level window of that class, it holds "<class>.lock" (an exclusive
// advisory lock, with the window's title inside) and serves
// "<class>.sock". The kernel drops the lock of a process that dies, so a
// lock file or socket left behind never blocks a new start: the next owner
// removes the old socket before it binds its own.
//
// The socket is served off the user-interface thread, one peer at a time,
// each given a short deadline; only a well-formed request for the owner's
// class has an effect, which is posted to the window's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui.h"

namespace platform::ui::instance {

// The request a peer sends: "FRONT <class>\n", the class in 7-bit text,
// printable, at most kMaxClass characters.
constexpr std::size_t kMaxClass = 80;
constexpr std::size_t kMaxRequest = 6 + kMaxClass + 1;

enum class Request {
  Incomplete,  // a prefix of a valid request: read on (up to kMaxRequest bytes)
  Front,       // complete; `className` holds the class
  Invalid,     // anything else: drop the peer
};
// Reads what a peer has sent so far. Pure: no state, no allocation beyond
// the output text.
Request ReadRequest(std::string_view bytes, std::string* className);
std::string FormatRequest(std::string_view className);

// Called by the window calls.
HWND FindRemote(LPCWSTR className, LPCWSTR title);
bool IsRemote(HWND hwnd);
BOOL BringRemoteToFront(HWND hwnd);
void TopLevelCreated(HWND hwnd);
void TopLevelDestroyed(HWND hwnd);

}  // namespace platform::ui::instance
