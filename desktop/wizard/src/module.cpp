// Swapkit.dll: the library's three exports, and nothing else (its version
// script hides every other symbol, so the 8-bit route class inside it never
// meets another of a process that holds both).
#include "wizard/entry.h"

#define SWAPKIT_ENTRY extern "C" __attribute__((visibility("default")))

SWAPKIT_ENTRY int RunSwapkitard(IUnknown* host) { return wizard::RunWizard(host, wizard::StateOfRunSwapkitard()); }

SWAPKIT_ENTRY int RunSwapkitard2(IUnknown* host, int type, int objectId) {
  return wizard::RunWizard(host, wizard::StateOfRunSwapkitard2(type, objectId));
}

SWAPKIT_ENTRY int RunSwapkitard3(IUnknown* host, int deviceKind, int direction, int object, int saveAs,
                                 int objectId) {
  return wizard::RunWizard(host, wizard::StateOfRunSwapkitard3(deviceKind, direction, object, saveAs, objectId));
}
