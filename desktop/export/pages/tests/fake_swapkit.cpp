// A stand-in transfer wizard library for the export page's tests: its third
// entry point appends its arguments, as one line, to the file that
// QARN_FAKE_SWAPKIT_LOG names, and counts its calls.
#include <cstdio>
#include <cstdlib>

// The host's interface as the caller's pointer type names it.
struct IUnknown;

extern "C" __attribute__((visibility("default"))) int RunSwapkitard3(IUnknown* host, int device, int direction,
                                                                     int object, int saveAs, int objectId) {
  static int calls = 0;
  ++calls;
  if (const char* path = std::getenv("QARN_FAKE_SWAPKIT_LOG")) {
    if (std::FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s %d %d %d %d %d call %d\n", host ? "host" : "null", device, direction, object, saveAs,
                   objectId, calls);
      std::fclose(f);
    }
  }
  return 1;
}
