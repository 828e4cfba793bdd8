// The install aide stand-in: users, queue and log as text files beside the
// library (instaide.h).
#include "platform/instaide.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/wtext.h"

namespace {

// The Linux path of `name` in the folder this library was loaded from.
std::string Beside(const char* name) {
  // The address of this very function selects the module, so the folder is the library's own,
  // wherever the program that loaded it lies. The unchanged-refcount flag leaves no module
  // reference to release.
  HMODULE self = nullptr;
  char path[MAX_PATH] = {};
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<const char*>(&Beside), &self) ||
      GetModuleFileNameA(self, path, sizeof path) == 0)
    return {};
  std::string folder(path);
  const std::size_t slash = folder.find_last_of("\\/");
  // Keeps the last separator so that the name can be appended directly: "C:\Aide\Instaide.dll"
  // becomes "C:\Aide\".
  folder.erase(slash == std::string::npos ? 0 : slash + 1);
  return platform::MapPath(platform::Widen(folder + name));
}

// Reads the file afresh on each call, so edits made between calls count at once. A file that
// cannot be opened gives no lines, and a CR before the LF is dropped so that both line endings
// compare equal.
std::vector<std::string> Lines(const char* name) {
  std::vector<std::string> lines;
  std::ifstream in(Beside(name), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteLines(const char* name, const std::vector<std::string>& lines) {
  std::ofstream out(Beside(name), std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
}

void Log(const std::string& line) {
  std::ofstream out(Beside("Instaide.log"), std::ios::binary | std::ios::app);
  out << line << '\n';
}

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Blank lines take no index: "Alice", "", "Bob" makes Bob user 1.
std::vector<std::string> Users() {
  std::vector<std::string> users = Lines("Users.txt");
  std::erase(users, std::string());
  return users;
}

// Compares exactly, letter case included. The name must not be null; PltInstallFile tests that
// first.
bool Known(const char* user) {
  for (const std::string& u : Users())
    if (u == user) return true;
  return false;
}

std::string QueueLine(const char* user, const char* path) { return std::string(user) + '\t' + path; }

#ifdef INSTAIDE_UNTERMINATED
constexpr std::size_t kZero = 0;  // this build leaves the zero out
#else
constexpr std::size_t kZero = 1;
#endif

int GetUser(int index, char* buffer, std::uint16_t* size) {
  const std::vector<std::string> users = Users();
  if (!size || index < 0 || static_cast<std::size_t>(index) >= users.size()) return -1;
  const std::string& name = users[static_cast<std::size_t>(index)];
  // For "Alice" this is 5 + 1 = 6, or 5 in the build without the zero.
  const std::size_t bytes = name.size() + kZero;
  if (!buffer) {
    *size = static_cast<std::uint16_t>(bytes);
    return 0;
  }
  // The size is read as the buffer's room here and overwritten with the bytes used below, so this
  // test has to come before the copy.
  if (*size < bytes) return -1;
  std::memcpy(buffer, name.c_str(), bytes);
  *size = static_cast<std::uint16_t>(bytes);
  return static_cast<int>(name.size());
}

}  // namespace

extern "C" {

#ifndef INSTAIDE_NO_USER_COUNT
int PltGetUserCount() {
  const int n = static_cast<int>(Users().size());
  Log("PltGetUserCount() = " + std::to_string(n));
  return n;
}
#endif

int PltGetUser(int index, char* buffer, std::uint16_t* size) {
  const int r = GetUser(index, buffer, size);
  // Logged after GetUser, which may have changed the size; after a -1 it is still the caller's
  // value.
  Log("PltGetUser(" + std::to_string(index) + ", " + (buffer ? "buffer" : "null") + ", " +
      (size ? std::to_string(*size) : "null") + ") = " + std::to_string(r));
  return r;
}

int PltInstallFile(const char* user, const char* path) {
  int r = 1;
  if (user && path && Known(user)) {
    std::vector<std::string> queue = Lines("Queue.txt");
    const std::string line = QueueLine(user, path);
    // User and path must both match exactly for a duplicate, so the same path may be queued for
    // two users.
    if (std::find(queue.begin(), queue.end(), line) == queue.end()) {
      queue.push_back(line);
      WriteLines("Queue.txt", queue);
      r = 0;
    }
  }
  Log("PltInstallFile(" + Quoted(user) + ", " + Quoted(path) + ") = " + std::to_string(r));
  return r;
}

int PltRemoveInstallFile(const char* user, const char* path) {
  int r = 1;
  if (user && path) {
    std::vector<std::string> queue = Lines("Queue.txt");
    // Drops every equal line and rewrites the file only if one went. The user is not looked up, so
    // entries of a name no longer in Users.txt can still be removed.
    if (std::erase(queue, QueueLine(user, path)) > 0) {
      WriteLines("Queue.txt", queue);
      r = 0;
    }
  }
  Log("PltRemoveInstallFile(" + Quoted(user) + ", " + Quoted(path) + ") = " + std::to_string(r));
  return r;
}

}  // extern "C"
