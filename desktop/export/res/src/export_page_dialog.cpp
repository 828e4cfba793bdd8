// Dialog 216, the export page: 436 x 57 dialog units, Arial 8. The page
// lays out the file and information columns itself at every size; the
// select column's controls stay where they stand here. Both layouts'
// controls are in the template, and each layout hides the other's.
#include "export/res/export_page.h"
#include "platform/desktopctl.h"

// Builds the export page's full template and registers it, together with the page's strings, in
// the module it is given. AddExportPageResources is the way in: it first calls the string function
// declared here, which is defined in another source file, and then adds the template that
// ExportPage returns by value. It has to run after AddKelvoExportDialogs, which puts an empty
// frame under the same id.
void AddExportPageStrings(platform::ui::ResourceModule& module);

namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

// Two items spell out WS_CHILD without WS_VISIBLE and so start hidden: the zoom level label, which
// lies on the same spot (6, 32) as the export area label, and the saved files list.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// For what Tab stops at. Group boxes, labels and the read-only edits take plain kChild, so Tab
// passes them by.
constexpr DWORD kTab = kChild | WS_TABSTOP;

DialogTemplate ExportPage() {
  DialogTemplate t;
  // DS_CONTROL and WS_EX_CONTROLPARENT let the page sit inside another dialog with Tab reaching
  // its controls.
  t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = 436;
  t.cy = 57;
  t.fontName = u"Arial";
  t.pointSize = 8;
  constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
  // The parent paints these on WM_DRAWITEM; the system draws nothing for them.
  constexpr DWORD kOwnerDraw = kTab | BS_OWNERDRAW;
  // A drop-down's height includes its open list, so the level box may reach 18 + 80 = 98 in a
  // dialog 57 high.
  constexpr DWORD kDropList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
  // The order here is also the tab order. WS_GROUP on Create New opens a new group, so its
  // automatic switching with View Saved stays apart from the controls before it.
  t.items = {
      // The select column.
      DialogItem{u"BUTTON", u"Select", IDC_EXPORT_SELECT_GROUP, 1, 0, 119, 56, kChild | BS_GROUPBOX},
      DialogItem{u"STATIC", u"Select Data at Zoom Level:", IDC_EXPORT_LEVEL_LABEL, 6, 9, 108, 8, kChild | SS_LEFT},
      DialogItem{WC_COMBOBOXEX, u"", IDC_EXPORT_LEVEL, 6, 18, 108, 80, kDropList},
      DialogItem{u"STATIC", u"Export Area: 6 mi X 6 mi", IDC_EXPORT_AREA_SIZE, 6, 32, 108, 8, kChild | SS_LEFT},
      DialogItem{u"STATIC", u"Zoom Level: 12-0", IDC_EXPORT_ZOOM_LEVEL, 6, 32, 108, 8, WS_CHILD | SS_LEFT},
      DialogItem{u"BUTTON", u"Center Export Area", IDC_EXPORT_CENTER, 6, 42, 72, 12, kTab | BS_PUSHBUTTON},
      DialogItem{u"BUTTON", u"Button1", IDC_EXPORT_SELECT_TOOL, 84, 42, 12, 12, kOwnerDraw},
      DialogItem{u"BUTTON", u"Delete", IDC_EXPORT_DELETE, 100, 42, 12, 12, kOwnerDraw},
      // The file column (the page places these).
      DialogItem{u"BUTTON", u"File", IDC_EXPORT_FILE_GROUP, 122, 0, 164, 56, kChild | BS_GROUPBOX},
      DialogItem{u"BUTTON", u"Map:", IDC_EXPORT_MAP_CHECK, 128, 10, 30, 10, kCheck | WS_GROUP},
      DialogItem{WC_COMBOBOXEX, u"", IDC_EXPORT_MAP_NAME, 160, 9, 80, 80, kTab | CBS_DROPDOWN | WS_VSCROLL},
      DialogItem{u"BUTTON", u"Route:", IDC_EXPORT_ROUTE_CHECK, 128, 24, 30, 10, kCheck},
      DialogItem{WC_COMBOBOXEX, u"", IDC_EXPORT_ROUTE, 160, 23, 80, 80, kDropList},
      DialogItem{u"BUTTON", u"User:", IDC_EXPORT_USER_CHECK, 128, 38, 30, 10, kCheck},
      DialogItem{WC_COMBOBOXEX, u"", IDC_EXPORT_USER, 160, 37, 80, 80, kDropList},
      DialogItem{u"BUTTON", u"Save", IDC_EXPORT_SAVE, 244, 9, 38, 12, kOwnerDraw},
      DialogItem{u"BUTTON", u"Location...", IDC_EXPORT_LOCATION, 244, 23, 38, 12, kOwnerDraw},
      DialogItem{u"BUTTON", u"Create New", IDC_EXPORT_CREATE_NEW, 128, 10, 50, 10,
                 kTab | BS_AUTORADIOBUTTON | WS_GROUP},
      DialogItem{u"BUTTON", u"View Saved", IDC_EXPORT_VIEW_SAVED, 128, 24, 50, 10, kTab | BS_AUTORADIOBUTTON},
      DialogItem{u"EDIT", u"", IDC_EXPORT_FOLDER, 128, 38, 112, 12, kChild | ES_READONLY | ES_AUTOHSCROLL,
                 WS_EX_CLIENTEDGE},
      DialogItem{u"EDIT", u"", IDC_EXPORT_SAVED_NAME, 182, 9, 58, 12, kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
      DialogItem{u"COMBOBOX", u"", IDC_EXPORT_SAVED_FILES, 182, 23, 58, 80,
                 WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL},
      DialogItem{u"BUTTON", u"Exchange", IDC_EXPORT_EXCHANGE, 244, 37, 38, 12, kOwnerDraw},
      // The information column.
      DialogItem{u"STATIC", u"Info", IDC_EXPORT_INFO_CAPTION, 292, 0, 16, 8, kChild | SS_LEFT},
      DialogItem{u"EDIT", u"", IDC_EXPORT_INFO, 290, 5, 144, 51,
                 kChild | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE},
  };
  return t;
}

}  // namespace

void AddExportPageResources(platform::ui::ResourceModule& module) {
  AddExportPageStrings(module);
  // The same number as IDD_EXPORT_PAGE; were they to differ, the empty frame would stay in place.
  module.AddDialog(216, ExportPage());
}
