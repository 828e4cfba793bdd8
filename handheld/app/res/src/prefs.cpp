// Preferences: five drop-down lists with their labels at their left. The
// voice list and its label start hidden; the dialog shows them.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

// Lays out one row per preference, label then list, and registers the template under IDD_PREFS.
void QarnHHResources_prefs(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Preferences";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  // Leaves out WS_VISIBLE, unlike kChild, so that the voice list can start hidden; the other four
  // lists add it themselves. The voice label has an id of its own, where the other labels have -1,
  // so that it can be found and shown too. The overlap test passes over hidden controls, so it
  // does not check the voice row.
  constexpr DWORD kList = WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST;
  t.items = {
      {u"STATIC", u"POI Labels:", -1, 5, 17, 52, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_PREFS_POI, 59, 15, 52, 63, kList | WS_VISIBLE},
      {u"STATIC", u"Map Font:", -1, 5, 40, 52, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_PREFS_FONT, 59, 38, 52, 63, kList | WS_VISIBLE},
      {u"STATIC", u"Orientation:", -1, 5, 62, 52, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_PREFS_ORIENTATION, 59, 60, 52, 86, kList | WS_VISIBLE},
      {u"STATIC", u"Coordinates:", -1, 5, 85, 52, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_PREFS_FORMAT, 59, 83, 52, 30, kList | WS_VISIBLE},
      {u"STATIC", u"Voice Output:", IDC_PREFS_VOICE_LABEL, 5, 106, 52, 8, WS_CHILD | SS_LEFT},
      {u"COMBOBOX", u"", IDC_PREFS_VOICE, 59, 104, 52, 63, kList},
  };
  module.AddDialog(IDD_PREFS, t);
}
