// A library on disk that brings a built-in module along, registered from
// its static initialiser, as the platform's own shared libraries do.
#include "platform/module.h"

namespace {

int FortyTwo() { return 42; }

const bool registered = [] {
  platform::RegisterModule("registered-by-library.dll", {{"FortyTwo", platform::ToProc(&FortyTwo)}});
  return true;
}();

}  // namespace
