// platform::present::Main: the program's WinMain under the presenter.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/present.h"
#include "platform/shell.h"
#include "presenter.h"

namespace platform::present {
namespace {

void OnSignal(int) { Presenter::RaiseClose(); }

// SIGINT and SIGTERM close the program as the window's close box does, on
// the main thread: the handler only raises a flag that the next pump reads.
class CloseSignals {
 public:
  CloseSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~CloseSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  CloseSignals(const CloseSignals&) = delete;
  CloseSignals& operator=(const CloseSignals&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

int Main(int argc, char** argv, int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int), HINSTANCE instance) {
  const char* self = argc > 0 && argv && argv[0] ? argv[0] : "program";
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\nusage: %s [--screenshot FILE.png]\n", self, error.c_str(), self);
    return 2;
  }
  const bool shoot = !options.screenshot.empty();
  if (shoot && !CanWrite(options.screenshot)) {
    std::fprintf(stderr, "%s: cannot write the screenshot %s\n", self, options.screenshot.c_str());
    return 2;
  }
  Presenter presenter(instance);
  if (!presenter.Open(shoot || !HaveDisplay(), &error)) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", self, error.c_str());
    return 1;
  }
  if (shoot) presenter.ShootWhenIdle(options.screenshot);
  int result;
  {
    CloseSignals signals;
    // The program is on the desktop now: the help viewer opens pages for
    // real, and says so when one will not open.
    platform::shell::SetPresented(true);
    platform::shell::SetTellViewerFailures(true);
    std::u16string line = CommandLine(options.words);
    result = winMain(instance, nullptr, line.data(), SW_SHOW);
    platform::shell::SetTellViewerFailures(false);
    platform::shell::SetPresented(false);
  }
  presenter.Close();
  if (shoot && !presenter.ShotTaken()) {
    std::fprintf(stderr, "%s: the program ended before it went idle: no screenshot\n", self);
    return 1;
  }
  if (shoot && presenter.ShotFailed()) return 1;
  return result;
}

}  // namespace platform::present
