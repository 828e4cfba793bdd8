// Process start: the help viewer, logged, and in a presented run the page
// opened in the viewer of our own (or, when asked, a word to the user on
// why it would not open).
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "helpwindow.h"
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

// The handheld's own viewer always opens a page or shows why not, so the
// program never reports a failed start itself: the person who asked for
// help is told here instead of being left with nothing, in a box over the
// window they asked from, and the terminal gets a line too.
void TellWhyNot(const std::u16string& page, bool missing) {
  const std::u16string name = page.empty() ? std::u16string(u"(none)") : page;
  const std::u16string why = missing ? u"The page is not in the \\Windows folder." : u"The viewer did not start.";
  std::fprintf(stderr, "help page %s: %s\n", platform::ToUtf8(name).c_str(),
               missing ? "no such page in the root's Windows folder" : "the viewer's window could not be made");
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
    const bool missing = HelpPageFile(page).empty();
    if (missing) error = ERROR_FILE_NOT_FOUND;
    else if (!OpenHelpViewer(page)) error = ERROR_GEN_FAILURE;
    if (error != ERROR_SUCCESS && g_tellFailures.load()) TellWhyNot(page, missing);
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
