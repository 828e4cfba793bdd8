// The export component's string table.
#include "export/res/resource.h"

// Puts the class descriptions and the host tab's caption into the module, one AddString call each.
void AddKelvoExportStrings(platform::ui::ResourceModule& module) {
  module.AddString(IDS_KELVOEXPORT_COMPONENT, u"Component");
  module.AddString(IDS_KELVOEXPORT_CONTROL, u"Control");
  module.AddString(IDS_KELVOEXPORT_TAB_CAPTION, u"Handheld Export");
}
