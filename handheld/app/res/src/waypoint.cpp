// Wpt Info (210): a waypoint's name, close-to text and comment, the
// "Coords:" button that shows its position and opens the coordinates entry,
// Ok and Cancel.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_waypoint(platform::ui::ResourceModule& module) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Wpt Info";
  t.items = {
      {u"STATIC", u"Name:", -1, 3, 7, 36, 8, kLabel},
      {u"EDIT", u"", IDC_WPT_NAME, 40, 5, 94, 12, kEdit},
      {u"STATIC", u"Close To:", -1, 3, 24, 36, 8, kLabel},
      {u"EDIT", u"", IDC_WPT_CLOSETO, 40, 22, 94, 12, kEdit},
      {u"STATIC", u"Comment:", -1, 3, 41, 36, 8, kLabel},
      {u"EDIT", u"", IDC_WPT_COMMENT, 3, 51, 131, 30, kChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE},
      {u"STATIC", u"Coords:", -1, 3, 90, 26, 8, kLabel},  // ends before the button
      {u"BUTTON", u"", IDC_WPT_COORDS, 30, 87, 104, 14, kButton},
      {u"BUTTON", u"Ok", IDOK, 20, 110, 44, 14, kButton | BS_DEFPUSHBUTTON},
      {u"BUTTON", u"Cancel", IDCANCEL, 73, 110, 44, 14, kButton},
  };
  module.AddDialog(IDD_WPT_INFO, t);
}
