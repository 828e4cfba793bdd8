// The Directions dialog: the route's name, its directions as a list (road
// routes) or a tree (direct routes) in the same place, and under the list the
// trip read-out and the next leg.
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_directions(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Directions";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kPane = kChild | WS_BORDER | ES_LEFT | ES_MULTILINE | ES_READONLY;
  t.items = {
      {u"BUTTON", u"Find File", IDC_DIRECTIONS_FINDFILE, 3, 3, 42, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
      {u"EDIT", u"", IDC_DIRECTIONS_NAME, 48, 4, 86, 12, kChild | WS_BORDER | ES_LEFT | ES_READONLY},
      {WC_LISTVIEW, u"", IDC_DIRECTIONS_LIST, 3, 20, 131, 68,
       kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
      {WC_TREEVIEW, u"", IDC_DIRECTIONS_TREE, 3, 20, 131, 106,
       kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
      {u"EDIT", u"", IDC_DIRECTIONS_TRIP, 3, 90, 131, 17, kPane},
      {u"EDIT", u"", IDC_DIRECTIONS_LEG, 3, 109, 131, 17, kPane},
  };
  module.AddDialog(IDD_DIRECTIONS, t);
}
