// The strings of the exchanges with a handheld through its synchronised
// files.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {

void AddHandheldStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_NO_HANDHELD_WAYPOINTS,
              u"No waypoints were found.  Please synchronize your handheld device and try to import the file again.");
}

}  // namespace wizard
