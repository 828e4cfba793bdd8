// Manage Maps: the folders of the handheld as a tree with a check box on
// every folder below the root.
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_managemaps(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Manage Maps";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  t.items = {
      {u"STATIC", u"Select Directories of Maps", -1, 2, 4, 133, 8, kChild | SS_LEFT},
      {WC_TREEVIEW, u"", IDC_MANAGEMAPS_TREE, 2, 16, 133, 94,
       kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
  };
  module.AddDialog(IDD_MANAGEMAPS, t);
}
