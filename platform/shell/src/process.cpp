// Process start: the help viewer, logged, and in a presented run the page
// opened with the desktop's viewer (or, when asked, a word to the user on
// why it would not open).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/lasterror.h"
#include "platform/shell.h"
#include "platform/wtext.h"

namespace platform::shell {
namespace {

std::atomic<bool> g_presented{false};
std::atomic<bool> g_tellFailures{false};

struct Log {
  std::mutex mutex;
  std::vector<ProcessRequest> requests;
  std::string viewer = "xdg-open";
};
Log& L() {
  static auto* l = new Log;
  return *l;
}

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

bool IsHelpViewer(const std::u16string& image) {
  std::u16string name = Lower(image);
  const std::size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  return name == u"peghelp" || name == u"peghelp.exe";
}

// The page a command line names: "file:" and the anchor stripped; a plain
// file name only, never a path.
std::u16string PageOf(const std::u16string& commandLine) {
  std::u16string page = commandLine;
  if (Lower(page.substr(0, 5)) == u"file:") page = page.substr(5);
  page = page.substr(0, page.find(u'#'));
  if (page.empty() || page.find_first_of(u"\\/") != std::u16string::npos || page == u"." || page == u"..") return {};
  return page;
}

// The program's path: as given when it holds a '/', else the first
// executable of that name on PATH.
std::string Resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// How a start of the desktop's viewer ended.
enum class ViewerStart { kStarted, kNotFound, kWouldNotRun, kFailed };

std::uint32_t ErrorOf(ViewerStart start) {
  switch (start) {
    case ViewerStart::kStarted: return ERROR_SUCCESS;
    case ViewerStart::kNotFound:
    case ViewerStart::kWouldNotRun: return ERROR_FILE_NOT_FOUND;
    case ViewerStart::kFailed: break;
  }
  return ERROR_GEN_FAILURE;
}

// Starts the viewer on the file, detached (a grandchild that nobody waits
// for), and tells whether it started: the exec's failure comes back
// through a pipe that a successful exec closes.
ViewerStart StartViewer(const std::string& viewer, const std::string& file) {
  const std::string program = Resolve(viewer);
  if (program.empty()) return ViewerStart::kNotFound;
  std::vector<std::string> args{program, file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return ViewerStart::kFailed;
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    if (devnull >= 0) close(devnull);
    return ViewerStart::kFailed;
  }
  if (child == 0) {
    // Only calls safe after fork in a threaded process from here on.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execv(argv[0], argv.data());
    const int e = errno;
    (void)!write(fds[1], &e, sizeof(e));
    _exit(127);
  }
  close(fds[1]);
  if (devnull >= 0) close(devnull);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int e = 0;
  ssize_t n;
  while ((n = read(fds[0], &e, sizeof(e))) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ViewerStart::kFailed;
  return n == static_cast<ssize_t>(sizeof(e)) ? ViewerStart::kWouldNotRun : ViewerStart::kStarted;
}

// The handheld's own viewer always opens a page or shows why not, so the
// program never reports a failed start itself. Ours stands on the desktop's
// viewer, which may be missing: the person who asked for help is told here
// instead of being left with nothing, in a box over the window they asked
// from, and the terminal gets the page's full path.
void TellWhyNot(const std::u16string& page, const std::string& file, const std::string& viewer, ViewerStart start) {
  const std::u16string name = page.empty() ? std::u16string(u"(none)") : page;
  std::u16string why;
  std::string log;
  if (file.empty()) {
    why = u"The page is not in the \\Windows folder.";
    log = "no such page in the root's Windows folder";
  } else if (start == ViewerStart::kNotFound) {
    why = u"The desktop viewer " + platform::FromUtf8(viewer) + u" was not found.";
    log = viewer + " not found";
  } else if (start == ViewerStart::kWouldNotRun) {
    why = u"The desktop viewer " + platform::FromUtf8(viewer) + u" would not run.";
    log = viewer + " would not run";
  } else {
    why = u"The desktop viewer " + platform::FromUtf8(viewer) + u" did not start.";
    log = viewer + " did not start";
  }
  std::fprintf(stderr, "help page %s: %s\n", file.empty() ? platform::ToUtf8(name).c_str() : file.c_str(),
               log.c_str());
  const std::u16string text = u"Can not open help page " + name + u".\n" + why;
  MessageBoxW(GetForegroundWindow(), text.c_str(), u"Help", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

std::vector<ProcessRequest> ProcessRequests() {
  std::lock_guard<std::mutex> lock(L().mutex);
  return L().requests;
}

void ClearProcessRequests() {
  std::lock_guard<std::mutex> lock(L().mutex);
  L().requests.clear();
}

void SetPresented(bool presented) { g_presented.store(presented); }
bool IsPresented() { return g_presented.load(); }

void SetTellViewerFailures(bool tell) { g_tellFailures.store(tell); }

void SetPageViewer(const std::string& program) {
  std::lock_guard<std::mutex> lock(L().mutex);
  L().viewer = program;
}

}  // namespace platform::shell

BOOL CreateProcessW(LPCWSTR imageName, LPCWSTR commandLine, void*, void*, BOOL, DWORD, void*, LPCWSTR, void*,
                    PROCESS_INFORMATION* processInfo) {
  using namespace platform::shell;
  ProcessRequest request{imageName ? imageName : u"", commandLine ? commandLine : u"", false};
  std::uint32_t error = ERROR_SUCCESS;
  if (!IsHelpViewer(request.image)) {
    error = ERROR_FILE_NOT_FOUND;
  } else if (IsPresented()) {
    const std::u16string page = PageOf(request.commandLine);
    std::string file = page.empty() ? std::string() : platform::MapPath(u"\\Windows\\" + page);
    struct stat st;
    if (!file.empty() && (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) file.clear();
    std::string viewer;
    {
      std::lock_guard<std::mutex> lock(L().mutex);
      viewer = L().viewer;
    }
    const ViewerStart start = file.empty() ? ViewerStart::kNotFound : StartViewer(viewer, file);
    error = ErrorOf(start);
    if (start != ViewerStart::kStarted && g_tellFailures.load()) TellWhyNot(page, file, viewer, start);
  }
  request.started = error == ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().requests.push_back(request);
  }
  if (processInfo) *processInfo = PROCESS_INFORMATION{nullptr, nullptr, 0, 0};
  if (!request.started) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
