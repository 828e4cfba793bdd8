// qarn_desktop_root ROOT EXTRACT [--grid]: prepares the demo's desktop root
// (hostapp/desktop_root.h) and installs the export component, the wizard,
// the GPS component and ActiveSync there (hostapp/device_hosts.h).
#include <cstdio>
#include <cstring>

#include "hostapp/desktop_root.h"
#include "hostapp/device_hosts.h"
#include "hostapp/exchange_button.h"

int main(int argc, char** argv) {
  if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--grid") != 0) || argc > 4) {
    std::fprintf(stderr, "usage: %s ROOT EXTRACT [--grid]\n", argv[0]);
    return 2;
  }
  std::string error = hostapp::PrepareDesktopRoot(argv[1], argv[2], argc == 4);
  if (error.empty()) error = hostapp::InstallSwapkit(argv[1]);
  if (error.empty()) error = hostapp::InstallDeviceSupport(argv[1]);
  if (error.empty()) error = hostapp::InstallComponent(argv[1], QARN_KELVOEXPORT_MODULE);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
