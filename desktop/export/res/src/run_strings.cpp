// The export run's strings.
#include "export/res/resource.h"

void AddKelvoExportRunStrings(platform::ui::ResourceModule& module) {
  // The map data's licence asks for its attribution on every copy, so the
  // notice names it.
  module.AddString(IDS_MAP_NOTICE, u"Map data (c) OpenStreetMap contributors, ODbL");
  module.AddString(IDS_EXPORTING_MAP, u"Exporting map. This may take several minutes...");
  module.AddString(IDS_REPLACE_FILE, u"The file %s already exists. Would you like to replace it?");
  module.AddString(IDS_BAD_FILE_NAME,
                   u"The file name \"%s\" is invalid.  Please change the file name and press \"Save\" to continue.");
}
