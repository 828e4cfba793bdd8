// The export component's string table.
#include "export/res/resource.h"

void AddKelvoExportStrings(platform::ui::ResourceModule& module) {
  module.AddString(IDS_KELVOEXPORT_COMPONENT, u"Component");
  module.AddString(IDS_KELVOEXPORT_CONTROL, u"Control");
  module.AddString(IDS_KELVOEXPORT_TAB_CAPTION, u"Handheld Export");
  module.AddString(IDS_ERROR_CAPTION, u"Error");
  module.AddString(IDS_ERROR_WRITING_FILE, u"Error writing file.  Please ensure there is enough disk space.");
  module.AddString(IDS_LARGE_MAP_NOTE,
                   u"Note: Synchronizing multiple large maps could cause performance issues on devices with limited "
                   u"available memory.");
  module.AddString(IDS_MAG12_ROUTING_NOTE,
                   u"Continuous map coverage at zoom level 12-0 is required for street routing on the handheld "
                   u"device.");
  module.AddString(IDS_HANDHELD_EXPORT_CAPTION, u"Handheld Export");
  module.AddString(IDS_DO_NOT_SHOW_AGAIN, u"Do not show this message again.");
}
