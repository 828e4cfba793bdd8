// Monitor GPS: the compass, speed and position panes (placed by the dialog
// when it opens), the speed caption, the heading and elevation texts, and
// the two-line packet text at the bottom.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_monitor(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 150;
  t.caption = u"Monitor GPS";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kField = kChild | ES_LEFT | ES_READONLY;
  t.items = {
      {u"STATIC", u"", IDC_MONITOR_COMPASS, 3, 2, 68, 58, kChild},
      {u"STATIC", u"Speed in mph", -1, 82, 12, 48, 8, kChild | SS_CENTER},
      {u"STATIC", u"", IDC_MONITOR_SPEED, 82, 22, 45, 16, kChild},
      {u"STATIC", u"Heading:", -1, 72, 38, 34, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_MONITOR_HEADING, 72, 47, 60, 12, kField},
      {u"STATIC", u"Elevation:", -1, 72, 61, 36, 8, kChild | SS_LEFT},
      {u"EDIT", u"", IDC_MONITOR_ELEVATION, 72, 70, 60, 12, kField},
      {u"STATIC", u"", IDC_MONITOR_POSITION, 3, 95, 130, 16, kChild},
      {u"STATIC", u"", IDC_MONITOR_PACKET, 3, 120, 131, 22, kChild | SS_LEFT},
  };
  module.AddDialog(IDD_GPS_MONITOR, t);
}
