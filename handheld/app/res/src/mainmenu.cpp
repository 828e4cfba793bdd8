// Menu 102: the Data, GPS and Tools menus that the menu bar's drop-down
// buttons open, with the cascading Options menu at the end of Tools.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

// Builds the tree of menus as nested initializer lists and registers it under IDM_MAIN. An entry
// with children opens a further menu and has the id 0; an entry with a command id has no children.
void QarnHHResources_mainmenu(platform::ui::ResourceModule& module) {
  using platform::ui::MenuItem;
  // No text, no id and no children: used twice to split the GPS menu into connection, setup and
  // viewing commands.
  const MenuItem separator{u"", 0, 0, {}};
  platform::ui::MenuTemplate menu;
  menu.items = {
      {u"Data", 0, 0,
       {{u"Maps...", IDM_DATA_MAPS, 0, {}},
        {u"Routes...", IDM_DATA_ROUTES, 0, {}},
        {u"Wpts...", IDM_DATA_WPTS, 0, {}},
        {u"GPS Logs...", IDM_DATA_LOGS, 0, {}}}},
      {u"GPS", 0, 0,
       {{u"Connect", IDM_GPS_CONNECT, 0, {}},
        {u"Disconnect", IDM_GPS_DISCONNECT, 0, {}},
        separator,
        {u"Settings...", IDM_GPS_SETTINGS, 0, {}},
        {u"Logging...", IDM_GPS_LOGGING, 0, {}},
        separator,
        {u"Monitor...", IDM_GPS_MONITOR, 0, {}},
        {u"Sky View...", IDM_GPS_SKYVIEW, 0, {}},
        {u"Channel View...", IDM_GPS_CHANNELS, 0, {}},
        {u"Sun/Moon...", IDM_GPS_SUNMOON, 0, {}}}},
      {u"Tools", 0, 0,
       {{u"Add Wpt", IDM_TOOLS_ADDWPT, 0, {}},
        {u"Create Direct Rte", IDM_TOOLS_DIRECTRTE, 0, {}},
        {u"Create Road Rte", IDM_TOOLS_ROADRTE, 0, {}},
        {u"Find...", IDM_TOOLS_FIND, 0, {}},
        {u"Tracking...", IDM_TOOLS_TRACKING, 0, {}},
        {u"Distance", IDM_TOOLS_DISTANCE, 0, {}},
        {u"Options", 0, 0,
         {{u"Preferences...", IDM_OPTIONS_PREFS, 0, {}},
          {u"Help", IDM_OPTIONS_HELP, 0, {}},
          {u"About...", IDM_OPTIONS_ABOUT, 0, {}},
          {u"License...", IDM_OPTIONS_LICENSE, 0, {}}}}}},
  };
  // The menu bar in menubar.cpp names this menu by the same id, and its buttons carry 0, 1 and 2
  // in the order Data, GPS, Tools, so a change of order here has to be matched there.
  module.AddMenu(IDM_MAIN, menu);
}
