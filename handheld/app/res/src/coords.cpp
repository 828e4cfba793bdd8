// Select Location: the starting position in a read-only edit, the row
// labels of both kinds of form (the dialog hides those of the other
// kind), and the scroll bar that steps the focused cell. The cells
// themselves are a CoordsClass window the dialog makes at opening, 10
// pixels below the edit and down to OK, with its rows placed in pixels.
// Every control here lies above that window, so each is kept off the rows
// (at 16 pixels per 8 units down): a label sits in the space above its
// row, the first row's label (5 units high, no room for more) between the
// edit and the cells, and the scroll bar between the latitude and
// longitude rows, where the longitude's last digits would be beneath it.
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
      {u"SCROLLBAR", u"", IDC_COORDS_SCROLL, 121, 50, 10, 18, kChild | SBS_VERT},
      {u"STATIC", u"Latitude:", IDC_COORDS_LATITUDE, 38, 30, 40, 5, kChild | SS_LEFT},
      {u"STATIC", u"Longitude:", IDC_COORDS_LONGITUDE, 33, 61, 40, 8, kChild | SS_LEFT},
      {u"STATIC", u"Zone:", IDC_COORDS_ZONE, 48, 30, 30, 5, kChild | SS_LEFT},
      {u"STATIC", u"Easting:", IDC_COORDS_EASTING, 41, 48, 36, 8, kChild | SS_LEFT},
      {u"STATIC", u"Northing:", IDC_COORDS_NORTHING, 37, 70, 40, 8, kChild | SS_LEFT},
  };
  module.AddDialog(IDD_COORDS, t);
}
