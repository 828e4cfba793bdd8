// Prepares the demo's handheld root: qarnhh_demo_root ROOT [HELP_DIR].
#include <cstdio>

#include "demo_root.h"

// Exit status 2 means ROOT was not given, 1 that PrepareRoot returned an error text, and 0 that
// the root is ready.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qarnhh_demo_root ROOT [HELP_DIR]\n");
    return 2;
  }
  const std::string error = qarnhh_demo::PrepareRoot(argv[1], argc > 2 ? argv[2] : "");
  if (!error.empty()) {
    std::fprintf(stderr, "qarnhh_demo_root: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
