// The string table: the main window's title and class, and the captions of
// the menu bar's three drop-down buttons.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_strings(platform::ui::ResourceModule& module) {
  module.AddString(IDS_APP_TITLE, u"QarnHH");
  module.AddString(IDS_APP_CLASS, u"QARNHH");
  module.AddString(IDS_MENU_DATA, u"Data");
  module.AddString(IDS_MENU_GPS, u"GPS");
  module.AddString(IDS_MENU_TOOLS, u"Tools");
}
