// The export component's dialog templates. The control's own window (105)
// has no controls; the device page (213) and the alternate export page
// (228) have theirs; the export page (216) is a frame here, which its own
// template file replaces. All Arial 8, children that the dialog keys walk
// into.
//
// Positions are where the controls start: the pages lay most of them out
// again when they are sized, but the select column of 228 keeps its own.
// At Arial 8 a dialog unit is 1.5 pixels across, so 436 units are the 654
// pixels the pages' layout never goes below.
#include "export/res/resource.h"
#include "platform/desktopctl.h"

namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate Child(int cx, int cy) {
  DialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = cx;
  t.cy = cy;
  t.fontName = u"Arial";
  t.pointSize = 8;
  return t;
}

DialogTemplate DevicePage() {
  DialogTemplate t = Child(392, 59);
  constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
  constexpr DWORD kReadOnly = kChild | ES_READONLY | ES_AUTOHSCROLL;
  t.items = {
      DialogItem{u"BUTTON", u"Options", IDC_DEVICE_OPTIONS, 4, 2, 150, 54, kChild | BS_GROUPBOX},
      DialogItem{u"BUTTON", u"Sync GPS Log", IDC_DEVICE_SYNC_GPS_LOG, 10, 14, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Sync Marks", IDC_DEVICE_SYNC_MARKS, 10, 28, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Use Color", IDC_DEVICE_USE_COLOR, 10, 42, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Export to...", IDC_DEVICE_EXPORT_TO, 84, 14, 64, 14,
                 kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"EDIT", u"", IDC_DEVICE_FOLDER, 160, 6, 228, 12, kReadOnly, WS_EX_CLIENTEDGE},
      DialogItem{u"EDIT", u"", IDC_DEVICE_INFORMATION, 160, 22, 228, 33,
                 kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_EX_CLIENTEDGE},
  };
  return t;
}

// The alternate export page: a select column (the level, the area and the
// select tool over the grid), a file column (the map name with the saved
// files, the folder, Save, New, Delete, Exchange and Browse) and the
// information box. Its tab stops run in the order the page walks them:
// 228, 214, 216, 250, 254, 235, 234, 255, 215.
DialogTemplate AltExportPage() {
  DialogTemplate t = Child(436, 57);
  constexpr DWORD kOwnerDrawn = kChild | WS_TABSTOP | BS_OWNERDRAW;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  t.items = {
      // Select column.
      DialogItem{u"BUTTON", u"Select", IDC_ALT_SELECT_GROUP, 1, 0, 110, 56, kChild | BS_GROUPBOX},
      DialogItem{u"STATIC", u"Select Data at Zoom Level:", IDC_ALT_LEVEL_LABEL, 5, 8, 100, 8, kLabel},
      DialogItem{WC_COMBOBOXEX, u"", IDC_ALT_LEVEL, 5, 17, 100, 60, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
      DialogItem{u"STATIC", u"Export Area: 6 mi X 6 mi", IDC_ALT_AREA_SIZE, 5, 31, 100, 8, kLabel},
      // The select tool and Clear All side by side, the pair centred.
      DialogItem{u"BUTTON", u"Button1", IDC_ALT_SELECT_TOOL, 22, 41, 14, 13, kOwnerDrawn},
      DialogItem{u"BUTTON", u"Clear All", IDC_ALT_CLEAR_ALL, 37, 41, 50, 13, kOwnerDrawn},
      // File column.
      DialogItem{u"BUTTON", u"File", IDC_ALT_FILE_GROUP, 113, 0, 173, 56, kChild | BS_GROUPBOX},
      DialogItem{WC_COMBOBOXEX, u"", IDC_ALT_MAP_NAME, 117, 8, 102, 60, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN},
      DialogItem{u"STATIC", u"Zoom Level: 12-0", IDC_ALT_FILES_LEVEL, 117, 24, 102, 12, kLabel},
      DialogItem{u"EDIT", u"", IDC_ALT_FOLDER, 117, 40, 102, 12, kChild | ES_READONLY | ES_AUTOHSCROLL,
                 WS_EX_CLIENTEDGE},
      DialogItem{u"BUTTON", u"Save", IDC_ALT_SAVE, 222, 8, 14, 13, kOwnerDrawn},
      DialogItem{u"BUTTON", u"New", IDC_ALT_NEW, 238, 8, 14, 13, kOwnerDrawn},
      DialogItem{u"BUTTON", u"Delete", IDC_ALT_DELETE, 254, 8, 14, 13, kOwnerDrawn},
      DialogItem{u"BUTTON", u"Exchange", IDC_ALT_EXCHANGE, 222, 24, 46, 13, kOwnerDrawn},
      DialogItem{u"BUTTON", u"Browse...", IDC_ALT_BROWSE, 222, 40, 46, 13, kOwnerDrawn},
      // Information column.
      DialogItem{u"STATIC", u"Info", IDC_ALT_INFO_CAPTION, 292, 0, 20, 8, kLabel},
      DialogItem{u"EDIT", u"", IDC_ALT_INFORMATION, 288, 6, 145, 50,
                 kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_EX_CLIENTEDGE},
  };
  return t;
}

}  // namespace

void AddKelvoExportDialogs(platform::ui::ResourceModule& module) {
  // The control's window: the host sizes it to its tab area.
  DialogTemplate control = Child(436, 57);
  control.style = WS_CHILD | DS_SETFONT;  // extended, no controls
  module.AddDialog(IDD_KELVOEXPORT_CONTROL, control);
  module.AddDialog(IDD_DEVICE_PAGE, DevicePage());
  module.AddDialog(IDD_EXPORT_PAGE, Child(436, 57));
  module.AddDialog(IDD_ALT_EXPORT_PAGE, AltExportPage());
}
