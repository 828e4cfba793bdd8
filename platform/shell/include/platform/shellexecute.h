// ShellExecute: asks the desktop shell to run or open a file. Nothing is
// started here: each request is recorded for tests, and a handler that a
// test (or a stand-in, such as the sync manager's) registered for the file
// name runs in its place and gives the answer.
//
// The answer is the shell's: above 32 when started, otherwise an error
// (2, file not found, when no handler is registered for the name).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/ui.h"

// 8-bit texts, as the desktop code passes them; null texts are empty.
HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show);

namespace platform::shell {

struct ShellRequest {
  HWND owner;
  std::string verb, file, parameters, directory;
  int show;
};

// Runs for a request whose file name equals `file` (letter case ignored);
// its result (above 32 for success) is ShellExecute's answer.
using ShellHandler = std::function<int(const ShellRequest&)>;
void RegisterShellHandler(const std::string& file, ShellHandler handler);
void UnregisterShellHandler(const std::string& file);

// The requests made so far, oldest first; and forgetting them.
std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();

}  // namespace platform::shell
