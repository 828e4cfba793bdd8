/*
 * Gives tests folders and environment settings that undo themselves when their objects go. Folders
 * whose objects are never destroyed can instead be put on a list shared by the process, guarded by
 * a mutex and emptied by one exit handler.
 */
#include "testing/tempdir.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qarn-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in tmpl, so the path is taken from it afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failures there instead of throwing from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// Never freed: the exit handler below reads it after static objects of this
// file may already be gone.
std::vector<std::filesystem::path>* LeftAtExit() {
  static auto* folders = new std::vector<std::filesystem::path>;
  return folders;
}

std::mutex& LeftAtExitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void RemoveLeftFolders() {
  std::lock_guard<std::mutex> hold(LeftAtExitLock());
  for (const auto& folder : *LeftAtExit()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  LeftAtExit()->clear();
}

}  // namespace

void TempDir::RemoveAtExit() const {
  std::lock_guard<std::mutex> hold(LeftAtExitLock());
  // An empty list means no handler is pending, so many folders share one registration.
  if (LeftAtExit()->empty()) std::atexit(&RemoveLeftFolders);
  LeftAtExit()->push_back(path_);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* v = std::getenv(name_.c_str())) {
    // Tells a variable that was set but empty from one that was absent, which the destructor must
    // unset.
    had_ = true;
    old_ = v;
  }
  setenv(name_.c_str(), value.c_str(), 1);
}

// Objects for the same name must go in reverse order of creation, or an older value ends up in
// place.
ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

}  // namespace testing_support
