// The command dispatch of the menus and the toolbar buttons.
#include "datadlg/datadlg.h"
#include "internal.h"
#include "mapview/interact.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "routes/trackdlg.h"
#include "shell/gpsapi.h"
#include "shell/help.h"
#include "shell/shell.h"

namespace {

using qarnhh::shell::S;

// The receiver the program uses.
constexpr std::uint32_t kReceiver = 1;

// Does nothing when receiver 1 is already connected or the link does not start, so the bar keeps
// its state then. Otherwise the GPS-on bar must exist before the rest: the submenu handle is
// fetched from it, and its status buttons are all added hidden until ToolbarSetGpsState shows one.
void ConnectGps(HWND hwnd) {
  if (g_GPSapi.ChkConnection(kReceiver)) return;
  if (!GpsConnect()) return;
  MenuBarCreate(hwnd, 1);
  S().gpsMenu = qarnhh::shell::MenuBarGpsMenu(S().menuBar);
  GpsMenuEnable(S().gpsMenu, 1);
  ToolbarSetGpsState(GpsStatusIconId());
}

// The link is closed before the bar changes. The GPS-off bar has no status buttons, so unlike
// ConnectGps none is shown here. The submenu handle is fetched again because the old one belonged
// to the previous bar.
void DisconnectGps(HWND hwnd) {
  GpsDisconnect();
  MenuBarCreate(hwnd, 0);
  S().gpsMenu = qarnhh::shell::MenuBarGpsMenu(S().menuBar);
  GpsMenuEnable(S().gpsMenu, 0);
  MsgPanelShow(u"GPS Disconnected", nullptr, kMsgPanelOpen);
}

void ShowStatus(int command) {
  char16_t text[80] = {};
  GpsStatusText(command, text);
  MsgPanelShow(text, nullptr, kMsgPanelOpen);
}

}  // namespace

// Only the low word names the command; the high word can carry a notification code and is dropped.
// Related commands share a case and pass their id on, so the called function tells them apart.
BOOL OnMainCommand(HWND hwnd, WPARAM wParam, LPARAM) {
  const int command = LOWORD(wParam);
  auto& s = S();
  switch (command) {
    case IDM_DATA_MAPS:
    case IDM_DATA_ROUTES:
    case IDM_DATA_WPTS:
    case IDM_DATA_LOGS:
      qarnhh::DataDialogRun(command);
      return TRUE;
    case IDM_GPS_SETTINGS:
    case IDM_GPS_LOGGING:
    case IDM_GPS_MONITOR:
    case IDM_GPS_SKYVIEW:
    case IDM_GPS_CHANNELS:
    case IDM_GPS_SUNMOON:
      GpsDialogRun(command);
      return TRUE;
    case IDM_TOOLS_ADDWPT:
    case IDM_TOOLS_FIND:
    case IDM_TOOLS_DISTANCE:
    case IDM_TOOLS_DIRECTRTE:
    case IDM_TOOLS_ROADRTE:
    case IDM_TOOLS_TRACKING:
      MapCommand(command);
      return TRUE;
    case IDM_OPTIONS_PREFS:
      DialogBoxParamW(s.instance, MAKEINTRESOURCE(IDD_PREFS), hwnd, &qarnhh::PreferencesDialogProc, 0);
      return TRUE;
    case IDM_OPTIONS_HELP:
      // Topic 12 is the contents page.
      ShowHelpTopic(hwnd, 12);
      return TRUE;
    case IDM_OPTIONS_ABOUT:
      DialogBoxParamW(s.instance, MAKEINTRESOURCE(IDD_ABOUT), hwnd, &qarnhh::shell::AboutDialogProc, 0);
      return TRUE;
    case IDM_OPTIONS_LICENSE:
      DialogBoxParamW(s.instance, MAKEINTRESOURCE(IDD_LICENSE), hwnd, &qarnhh::shell::LicenseDialogProc, 0);
      return TRUE;
    case IDM_GPS_CONNECT:
      // The menu items are passed on as the toolbar buttons' commands, so both ways in run the
      // same code. The send comes back through MainWndProc into this function and has finished
      // when it returns.
      SendMessageW(hwnd, WM_COMMAND, IDT_CONNECT, 0);
      return TRUE;
    case IDM_GPS_DISCONNECT:
      SendMessageW(hwnd, WM_COMMAND, IDT_DISCONNECT, 0);
      return TRUE;
    case IDT_TRACKING:
      TrackingDialogRun();
      return TRUE;
    case IDT_CONNECT:
      ConnectGps(hwnd);
      return TRUE;
    case IDT_DISCONNECT:
      DisconnectGps(hwnd);
      return TRUE;
    case IDT_EXIT:
      // The handle is cleared along with the bar, so the shut-down that follows the window's
      // WM_DESTROY does not destroy it a second time.
      if (s.menuBar) {
        DestroyWindow(s.menuBar);
        s.menuBar = nullptr;
      }
      DestroyWindow(hwnd);
      return TRUE;
    case IDT_STATUS_NONE:
    case IDT_STATUS_ACQUIRING_A:
    case IDT_STATUS_ACQUIRING_B:
    case IDT_STATUS_ACQUIRING_C:
    case IDT_STATUS_2D:
    case IDT_STATUS_3D:
      ShowStatus(command);
      return TRUE;
    default:
      // Tells MainWndProc to hand the message to the default window procedure.
      return FALSE;
  }
}
