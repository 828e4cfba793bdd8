// A library loaded from disk by the resource tests: a string table, an
// icon and a cursor found through its handle.
#include "platform/resources.h"

void AddModuleImages(platform::ui::ResourceModule& module);

namespace {

void AddResources(platform::ui::ResourceModule& module) {
  module.AddString(17, u"Handheld Export");
  module.AddString(18, u"Caf\u00e9 \u0141\u00f3d\u017a");  // characters past 255 keep their low byte
  AddModuleImages(module);
}

}  // namespace

QARN_MODULE_RESOURCES("strings", AddResources)
