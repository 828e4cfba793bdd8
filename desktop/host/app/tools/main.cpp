// qarn_desktop [EXTRACT...]: the stand-in host program on a desktop screen
// of 1280 x 800, in a real window (the presenter's options apply:
// --screenshot FILE.png). Without extracts it shows Liechtenstein. The
// export component's tab is there when the desktop root has it installed
// (qarn_desktop_root).
#include <string>
#include <vector>

#include "hostapp/desktop_root.h"
#include "hostapp/hostapp.h"
#include "platform/present.h"
#include "platform/registry.h"
#include "platform/ui_screen.h"

int main(int argc, char** argv) {
  // The extracts, as given (paths may hold spaces); the presenter takes its
  // own options out of argv again.
  std::vector<std::string> extracts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--screenshot") {
      ++i;
      continue;
    }
    if (a.rfind("--", 0) == 0) continue;
    extracts.push_back(a);
  }
  hostapp::SetExtracts(extracts);
  hostapp::SetDefaultExtract(QARN_DEFAULT_EXTRACT);
  // The export component, when the desktop root has it installed.
  hostapp::SetComponents({hostapp::kExportComponent});
  // A desktop process: the desktop's hives and screen.
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  platform::ui::Screen::UseDesktop(1280, 800);
  return platform::present::Main(argc, argv, &HostWinMain, nullptr);
}
