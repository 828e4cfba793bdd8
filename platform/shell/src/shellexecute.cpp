/*
 * Answers ShellExecute without starting a program: the call is logged, and its result comes from a
 * handler registered for that file name, or is 2 when there is none. The names are lower-cased on
 * registering, removing and lookup, so the three agree whatever the case. Handlers and log share
 * one registry behind one mutex.
 */
#include "platform/shellexecute.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>

namespace platform::shell {
namespace {

// ShellExecute reports success with a value above 32, so a caller reads this one as a failure.
constexpr int kFileNotFound = 2;

std::string Lower(std::string s) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, ShellHandler> handlers;
  std::vector<ShellRequest> requests;
};
Registry& Shell() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

void RegisterShellHandler(const std::string& file, ShellHandler handler) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().handlers[Lower(file)] = std::move(handler);
}

void UnregisterShellHandler(const std::string& file) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().handlers.erase(Lower(file));
}

std::vector<ShellRequest> ShellRequests() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().requests;
}

void ClearShellRequests() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().requests.clear();
}

}  // namespace platform::shell

HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show) {
  using namespace platform::shell;
  const ShellRequest request{owner, verb ? verb : "", file ? file : "", parameters ? parameters : "",
                             directory ? directory : "", show};
  ShellHandler handler;
  {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    Shell().requests.push_back(request);
    auto it = Shell().handlers.find(Lower(request.file));
    // Copied under the lock, so it stays callable even if another thread unregisters it before the
    // call below.
    if (it != Shell().handlers.end()) handler = it->second;
  }
  // The handler runs outside the lock: it may ask the shell again.
  const int answer = handler ? handler(request) : kFileNotFound;
  return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(answer));
}
