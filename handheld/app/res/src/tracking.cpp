// Select Track (211): the source and its items, the start/stop button, the
// direction along a direct route, and the distance from the screen centre
// to a location. The dialog hides or disables what a source does not use.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_tracking(platform::ui::ResourceModule& module) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Select Track";
  t.items = {
      {u"STATIC", u"Source:", -1, 3, 6, 30, 8, kLabel},
      {u"COMBOBOX", u"", IDC_TRACK_SOURCE, 34, 3, 100, 64, kChild | WS_TABSTOP | CBS_DROPDOWNLIST},
      {u"LISTBOX", u"", IDC_TRACK_LIST, 3, 19, 131, 62, kChild | WS_TABSTOP | WS_BORDER | LBS_NOTIFY},
      {u"BUTTON", u"Start Tracking", IDC_TRACK_BUTTON, 3, 87, 62, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
      {u"STATIC", u"Track towards:", IDC_TRACK_TOWARDS, 72, 84, 62, 8, kLabel},
      {u"BUTTON", u"Start", IDC_TRACK_START, 72, 94, 30, 10, kRadio | WS_GROUP},
      {u"BUTTON", u"Finish", IDC_TRACK_FINISH, 104, 94, 30, 10, kRadio},
      {u"STATIC", u"Screen Center to Destination:", IDC_TRACK_DISTANCE_LABEL, 3, 106, 131, 8, kLabel},
      {u"EDIT", u"", IDC_TRACK_DISTANCE, 3, 116, 62, 12, kChild | WS_BORDER | ES_READONLY},
  };
  module.AddDialog(IDD_SELECT_TRACK, t);
}
