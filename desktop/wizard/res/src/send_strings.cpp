// The send pages' and the handheld route send's strings, and their joining of
// the module.
#include "wizard/resources.h"
#include "wizard/send_resources.h"

namespace wizard {
namespace {

void AddSendStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_ROUTE_EXISTS,
              u"A route with this name already exists in the sync directory.  Would you like to overwrite this file?");
  m.AddString(IDS_ROUTE_SEND_FAILED, u"An error occurred sending the route to the device.");
  m.AddString(IDS_ROUTE_SENT, u"The route was successfully sent to the device.");
  m.AddString(IDS_ROUTE_HOTSYNC, u"The route will be sent to your device during your next HotSync operation.");
}

}  // namespace

platform::ui::ResourceModule& SendResources() {
  static platform::ui::ResourceModule& module = []() -> platform::ui::ResourceModule& {
    platform::ui::ResourceModule& m = Resources();
    AddSendStrings(m);
    return m;
  }();
  return module;
}

}  // namespace wizard
