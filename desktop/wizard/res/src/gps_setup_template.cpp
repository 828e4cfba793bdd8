// Dialog 10100: GPS Device Setup.
#include "wizard/gps_resources.h"

namespace wizard {

// Registers the GPS setup dialog, in which the user picks a device and a port from fixed lists and
// can edit the port settings and the number of waypoints per route.
void AddGpsSetupTemplate(platform::ui::ResourceModule& m) {
  using platform::ui::DialogItem;
  using platform::ui::DialogTemplate;
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  // CBS_SORT is left out, so devices and ports appear in the order they are added.
  constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  // The style stops other characters from being typed, but it sets no range and allows an empty
  // field, so the reader of the field still has to check the value.
  constexpr DWORD kNumbersOnly = 0x2000;  // ES_NUMBER: digits only
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = 230;
  t.cy = 170;
  t.caption = u"GPS Device Setup";
  t.fontName = u"Arial";
  t.pointSize = 8;
  // The four captions have id 0 because nothing needs to look them up. A combo box's height
  // includes its dropped list, hence 80 units for a field that shows one line.
  t.items = {
      DialogItem{u"EDIT", u"", IDC_GPS_HELP, 8, 8, 214, 48,
                 kChild | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL},
      DialogItem{u"STATIC", u"Device:", 0, 8, 66, 70, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_GPS_DEVICE, 82, 64, 140, 80, kList},
      DialogItem{u"STATIC", u"Com Port:", 0, 8, 84, 70, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_GPS_PORT, 82, 82, 140, 80, kList},
      DialogItem{u"STATIC", u"Settings:", 0, 8, 102, 70, 8, kLabel},
      DialogItem{u"EDIT", u"", IDC_GPS_SETTINGS, 82, 100, 140, 12, kEdit},
      DialogItem{u"STATIC", u" Waypoints per Route:", 0, 8, 120, 74, 8, kLabel},
      DialogItem{u"EDIT", u"", IDC_GPS_WAYPOINTS, 82, 118, 40, 12, kEdit | kNumbersOnly},
      DialogItem{u"BUTTON", u"OK", IDOK_GPS, 114, 148, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"BUTTON", u"Cancel", IDCANCEL_GPS, 172, 148, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
  };
  m.AddDialog(IDD_GPS_SETUP, t);
}

}  // namespace wizard
