// Sun/Moon: the date, the zone with its up-down bar and the two flags, the
// place on the "Coords:" button, then the results: rise and set of the sun
// and the moon, the phase with its picture, the lit percentage and trend.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_sunmoon(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 134;
  t.caption = u"Sun/Moon";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kField = kChild | ES_CENTER | ES_READONLY;
  t.items = {
      {u"STATIC", u"Date:", -1, 5, 6, 26, 8, kChild | SS_LEFT},
      {u"SysDateTimePick32", u"", IDC_SUNMOON_DATE, 36, 3, 70, 13, kChild | WS_TABSTOP},
      {u"STATIC", u"Zone:", -1, 5, 22, 26, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_SUNMOON_ZONE, 36, 19, 16, 13, kChild | ES_CENTER | WS_TABSTOP},
      {u"SCROLLBAR", u"", IDC_SUNMOON_ZONE_SCROLL, 52, 19, 9, 13, kChild | SBS_VERT},
      {u"BUTTON", u"DST", IDC_SUNMOON_DST, 66, 20, 27, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
      {u"BUTTON", u"Behind GMT", IDC_SUNMOON_BEHIND, 66, 31, 60, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
      {u"STATIC", u"Coords:", -1, 5, 47, 30, 8, kChild | SS_LEFT},
      {u"BUTTON", u"", IDC_SUNMOON_COORDS, 36, 44, 96, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
      {u"STATIC", u"Rise", -1, 36, 61, 44, 8, kChild | SS_CENTER},
      {u"STATIC", u"Set", -1, 86, 61, 44, 8, kChild | SS_CENTER},
      {u"STATIC", u"Sun:", -1, 5, 73, 30, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_SUNMOON_SUNRISE, 36, 70, 44, 13, kField},
      {u"EDIT", u"", IDC_SUNMOON_SUNSET, 86, 70, 44, 13, kField},
      {u"STATIC", u"Moon:", -1, 5, 88, 30, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_SUNMOON_MOONRISE, 36, 85, 44, 13, kField},
      {u"EDIT", u"", IDC_SUNMOON_MOONSET, 86, 85, 44, 13, kField},
      {u"STATIC", u"Phase:", -1, 5, 104, 30, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_SUNMOON_PHASE, 36, 101, 66, 13, kField},
      {u"STATIC", u"", IDC_SUNMOON_PICTURE, 110, 99, 20, 16, kChild | SS_BITMAP},  // 32 pixels: the bitmap
      {u"STATIC", u"Ilumination:", -1, 5, 121, 46, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_SUNMOON_PERCENT, 52, 118, 26, 13, kField},
      {u"EDIT", u"", IDC_SUNMOON_TREND, 80, 118, 52, 13, kField},
  };
  module.AddDialog(IDD_SUNMOON, t);
}
