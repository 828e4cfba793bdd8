// Select Location: the starting position in a read-only edit, the row
// labels of both kinds of form (the dialog hides those of the other
// kind), and the scroll bar that steps the focused cell. The cells
// themselves are a CoordsClass window the dialog makes at opening.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_coords(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Select Location";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  t.items = {
      {u"BUTTON", u"OK", IDOK, 10, 108, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
      {u"BUTTON", u"Cancel", IDCANCEL, 71, 108, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
      {u"STATIC", u"Current Coordinates:", -1, 37, 7, 69, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_COORDS_CURRENT, 26, 18, 101, 12, kChild | ES_CENTER | ES_READONLY},
      {u"SCROLLBAR", u"", IDC_COORDS_SCROLL, 121, 60, 10, 18, kChild | SBS_VERT},
      {u"STATIC", u"Latitude:", IDC_COORDS_LATITUDE, 38, 32, 40, 8, kChild | SS_LEFT},
      {u"STATIC", u"Longitude:", IDC_COORDS_LONGITUDE, 33, 67, 40, 8, kChild | SS_LEFT},
      {u"STATIC", u"Zone:", IDC_COORDS_ZONE, 48, 31, 30, 8, kChild | SS_LEFT},
      {u"STATIC", u"Easting:", IDC_COORDS_EASTING, 41, 55, 36, 8, kChild | SS_LEFT},
      {u"STATIC", u"Northing:", IDC_COORDS_NORTHING, 37, 80, 40, 8, kChild | SS_LEFT},
  };
  module.AddDialog(IDD_COORDS, t);
}
