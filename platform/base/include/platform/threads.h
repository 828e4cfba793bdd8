// Threads, events and the waits, in the shape the system's code calls them.
//
// Every wait here (Sleep, WaitForSingleObject, WaitForMultipleObjects) and
// the window stand-in's message waits go through one engine, WaitUntil: it
// reads the clock of platform/clock.h, and while it waits it calls the serve
// hook each time the thread is woken. The window stand-in installs that hook
// to carry out messages that other threads send to this thread's windows, so
// a user-interface thread that sleeps or joins a worker never deadlocks with
// a worker that sends to it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/wintypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 4;  // not supported: CreateThread fails with it

// Starts `start(parameter)` on a new thread. The handle is signalled when
// the thread ends; close it with CloseHandle (platform/files.h) or
// platform::base::CloseWaitable. Closing a running thread's handle lets it
// run on to its end.
HANDLE CreateThread(void* security, DWORD stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
// The exit code of an ended thread, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Small numbers, 1 for the first thread that asks, never reused.
DWORD GetCurrentThreadId();

// Events. An auto-reset event lets one wait through per SetEvent.
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT, or WAIT_FAILED for an unknown
// handle. Timeouts are in the current clock's milliseconds.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

namespace platform::base {

// Closes a thread or event handle; false for any other handle.
bool CloseWaitable(HANDLE handle);

// The wait engine. Returns true once `ready()` holds, false when the
// clock reaches `deadlineTicks` first (kNoDeadline: never). `ready` is
// called on this thread, after the serve hook, and again after every wake.
constexpr std::uint64_t kNoDeadline = ~std::uint64_t{0};
// A wait with `idle` false (waiting for another thread's answer that is on
// its way) never counts as blocked for IsThreadBlocked.
bool WaitUntil(const std::function<bool()>& ready, std::uint64_t deadlineTicks, bool idle = true);
// Deadline `ms` from now on the current clock (INFINITE: none).
std::uint64_t DeadlineAfter(DWORD milliseconds);

// Wakes the thread so that a WaitUntil of it looks again; call after
// changing what its `ready` reads. WakeAll wakes every waiting thread.
void WakeThread(DWORD threadId);
void WakeAll();

// True while the thread is blocked in WaitUntil and nothing has woken it
// since it blocked: it has nothing to do until another thread or the clock
// gives it something. Test drivers read it to know a thread went idle.
bool IsThreadBlocked(DWORD threadId);

// Called on the waiting thread before each look at `ready`. One hook for
// the process (the window stand-in's); null removes it.
using ServeHook = void (*)();
void SetServeHook(ServeHook hook);

}  // namespace platform::base
