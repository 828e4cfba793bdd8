// GPS Channel Info: the column header, the satellite list (tab stops set by
// the dialog) and the PDOP. GPS Sky View: the plot pane is made by the
// dialog and the key painted under it, so its template holds no control.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_satellites(platform::ui::ResourceModule& module) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 134;
    t.caption = u"GPS Channel Info";
    t.items = {
        {u"STATIC", u"Sat      El         Az      SNR     Stat", -1, 5, 6, 120, 8, kChild | SS_LEFT},
        {u"LISTBOX", u"", IDC_CHANNELS_LIST, 3, 16, 131, 96, kChild | WS_BORDER | LBS_USETABSTOPS | WS_TABSTOP},
        {u"STATIC", u"PDOP:", -1, 5, 118, 24, 8, kChild | SS_LEFT},
        {u"EDIT", u"", IDC_CHANNELS_PDOP, 32, 116, 30, 12, kChild | ES_CENTER | ES_READONLY},
    };
    module.AddDialog(IDD_GPS_CHANNELS, t);
  }
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 134;
    t.caption = u"GPS Sky View";
    module.AddDialog(IDD_GPS_SKYVIEW, t);
  }
}
