// Menu-bar resource 102: menu 102 and its three drop-down buttons, Data,
// GPS and Tools, whose captions are strings 40004, 40017 and 40018.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_menubar(platform::ui::ResourceModule& module) {
  platform::ui::MenuBarTemplate bar;
  bar.menu = IDM_MAIN;
  bar.buttons = {
      {IDM_DATA, IDS_MENU_DATA, 0, true},
      {IDM_GPS, IDS_MENU_GPS, 1, true},
      {IDM_TOOLS, IDS_MENU_TOOLS, 2, true},
  };
  module.AddMenuBar(IDM_MAIN, bar);
  // The main window's accelerator table: empty, though offered every
  // message.
  module.AddAccelerators(IDM_MAIN);
}
