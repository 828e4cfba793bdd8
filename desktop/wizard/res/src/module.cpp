// The module of Swapkit's resources. It is made on the heap and registered
// with the window system, so a handle given out stays valid whatever becomes
// of the library that made it.
#include "res.h"
#include "wizard/resources.h"

namespace wizard {

platform::ui::ResourceModule& Resources() {
  static platform::ui::ResourceModule* module = [] {
    auto* m = new platform::ui::ResourceModule("Swapkit");
    AddStrings(*m);
    AddFrameTemplate(*m);
    AddPageTemplates(*m);
    AddReceiveGpsLogResources(*m);
    AddHandheldStrings(*m);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

HINSTANCE Instance() { return Resources().instance(); }

}  // namespace wizard
