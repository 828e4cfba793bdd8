// GPS Settings: three drop-down lists with their labels at their left (the
// receiver model, the serial port, the start area), then the start position
// on a button across the dialog (the text of a position needs the width)
// that opens the coordinates entry.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_gpssettings(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 100;
  t.caption = u"GPS Settings";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kList = kChild | WS_TABSTOP | CBS_DROPDOWNLIST;
  t.items = {
      {u"STATIC", u"Device:", -1, 5, 10, 34, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_GPSSET_DEVICE, 42, 8, 90, 75, kList},
      {u"STATIC", u"Comport:", -1, 5, 30, 34, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_GPSSET_PORT, 42, 28, 90, 75, kList},
      {u"STATIC", u"State:", -1, 5, 50, 34, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_GPSSET_STATE, 42, 48, 60, 90, kList},
      {u"STATIC", u"Coords:", -1, 5, 70, 34, 8, kChild | SS_LEFT},
      {u"BUTTON", u"", IDC_GPSSET_COORDS, 5, 81, 127, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
  };
  module.AddDialog(IDD_GPS_SETTINGS, t);
}
