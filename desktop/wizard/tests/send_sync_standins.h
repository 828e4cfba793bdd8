// The handheld's desktop companions as the wizard's tests meet them:
//   - ActiveSync: "syncmgr.exe" answers as told, and each start mirrors the
//     Pocket PC's synchronised folder and the handheld's "\My Documents"
//     both ways (a file one side lacks, or holds otherwise, is copied from
//     the side that started it: the desktop's first);
//   - HotSync: the install aide stand-in's queue ("Queue.txt", one
//     "user<TAB>path" a line) goes onto the handheld and is emptied, and the
//     handheld's route databases come back into the route transfer folder.
// Folders are the Linux folders behind the desktop and handheld paths.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/classlib/file.h"
#include "platform/files.h"
#include "platform/shellexecute.h"

namespace sync_standins {

namespace fs = std::filesystem;

inline std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies every file of `from` that `to` lacks or holds otherwise.
inline void CopyChanged(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return;
  fs::create_directories(to, ec);
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file()) continue;
    const fs::path there = to / e.path().filename();
    if (!fs::exists(there) || FileBytes(there) != FileBytes(e.path()))
      fs::copy_file(e.path(), there, fs::copy_options::overwrite_existing, ec);
  }
}

class ActiveSync {
 public:
  ActiveSync(fs::path desktopFolder, fs::path handheldFolder, int answer = 42)
      : desktop_(std::move(desktopFolder)), handheld_(std::move(handheldFolder)), answer_(answer) {
    platform::shell::RegisterShellHandler("syncmgr.exe", [this](const platform::shell::ShellRequest& r) {
      if (r.parameters != "/syncnow" || answer_ <= 32) return answer_;
      ++runs_;
      CopyChanged(desktop_, handheld_);
      CopyChanged(handheld_, desktop_);
      return answer_;
    });
  }
  ~ActiveSync() { platform::shell::UnregisterShellHandler("syncmgr.exe"); }
  ActiveSync(const ActiveSync&) = delete;
  ActiveSync& operator=(const ActiveSync&) = delete;

  // The shell's answer from now on (2: the sync manager is not there).
  void SetAnswer(int answer) { answer_ = answer; }
  int runs() const { return runs_; }

 private:
  fs::path desktop_, handheld_;
  int answer_;
  int runs_ = 0;
};

// One HotSync: the queued files onto the handheld, the queue emptied, and
// the handheld's route databases ('RteS', 'RteP') into `routeFolder`.
inline void HotSync(const fs::path& aideFolder, const fs::path& handheldFolder, const fs::path& routeFolder) {
  std::ifstream queue(aideFolder / "Queue.txt");
  std::error_code ec;
  fs::create_directories(handheldFolder, ec);
  for (std::string line; std::getline(queue, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const fs::path file = platform::MapPath(classlib::DesktopPath(line.substr(tab + 1)));
    fs::copy_file(file, handheldFolder / file.filename(), fs::copy_options::overwrite_existing, ec);
  }
  queue.close();
  std::ofstream(aideFolder / "Queue.txt", std::ios::trunc);
  fs::create_directories(routeFolder, ec);
  for (const auto& e : fs::directory_iterator(handheldFolder, ec)) {
    const std::string bytes = FileBytes(e.path());
    const bool route =
        bytes.size() > 68 && (bytes.compare(60, 8, "RteSQarn") == 0 || bytes.compare(60, 8, "RtePQarn") == 0);
    if (route) fs::copy_file(e.path(), routeFolder / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace sync_standins
