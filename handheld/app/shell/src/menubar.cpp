// The menu bar: three drop-down buttons from menu-bar resource 102 and the
// toolbar buttons of the GPS state, the GPS submenu's two items, and the
// one GPS status button shown at a time.
#include <array>

#include "internal.h"
#include "platform/shell.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "shell/shell.h"

namespace qarnhh::shell {
namespace {

struct Button {
  int image;    // -1: a separator
  int command;
  const char16_t* tip;
  bool hidden;
};

// GPS off: bitmap 108, three images.
constexpr std::array<Button, 6> kOffButtons{{
    {-1, 0, u"", false},
    {0, IDT_CONNECT, u"Connect GPS", false},
    {-1, 0, u"", false},
    {1, IDT_TRACKING, u"Tracking", false},
    {-1, 0, u"", false},
    {2, IDT_EXIT, u"Exit", false},
}};

// GPS on: bitmap 112 with nine images, of which the status buttons use 3-8.
constexpr std::array<Button, 13> kOnButtons{{
    {-1, 0, u"", false},
    {0, IDT_DISCONNECT, u"Disconnect GPS", false},
    {-1, 0, u"", false},
    {1, IDT_TRACKING, u"Tracking", false},
    {-1, 0, u"", false},
    {2, IDT_EXIT, u"Exit", false},
    {-1, 0, u"", false},
    {3, IDT_STATUS_NONE, u"GPS Status", true},
    {4, IDT_STATUS_ACQUIRING_A, u"GPS Status", true},
    {5, IDT_STATUS_ACQUIRING_C, u"GPS Status", true},
    {6, IDT_STATUS_ACQUIRING_B, u"GPS Status", true},
    {7, IDT_STATUS_2D, u"GPS Status", true},
    {8, IDT_STATUS_3D, u"GPS Status", true},
}};

// The tooltip list has one entry per position, separators included, but
// the GPS-on bar gives twelve for its thirteen positions: the last status
// button (3D) goes without one.
template <std::size_t N>
void AddButtons(HWND bar, const std::array<Button, N>& buttons, std::size_t tipCount) {
  std::array<LPCWSTR, N> tips{};
  std::array<TBBUTTON, N> made{};
  for (std::size_t i = 0; i < N; ++i) {
    const Button& b = buttons[i];
    tips[i] = b.tip;
    TBBUTTON& t = made[i];
    t.iBitmap = b.image < 0 ? 0 : b.image;
    t.idCommand = b.command;
    t.fsState = b.hidden ? TBSTATE_HIDDEN : TBSTATE_ENABLED;
    t.fsStyle = b.image < 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    t.dwData = 0;
    t.iString = 0;
  }
  SendMessageW(bar, TB_SETTOOLTIPS, tipCount, reinterpret_cast<LPARAM>(tips.data()));
  SendMessageW(bar, TB_ADDBUTTONS, N, reinterpret_cast<LPARAM>(made.data()));
}

}  // namespace

HWND MenuBarMake(HWND parent, int gpsState, DWORD flags) {
  State& s = S();
  if (gpsState != s.gpsMenuState && s.menuBar) {
    DestroyWindow(s.menuBar);
    s.menuBar = nullptr;
  }
  if (s.failMenuBar) return nullptr;
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = parent;
  info.dwFlags = flags;
  info.nToolBarId = IDM_MAIN;
  info.hInstRes = s.instance;
  info.nBmpId = 0;
  info.cBmpImages = 0;
  if (!SHCreateMenuBar(&info)) return nullptr;
  HWND bar = info.hwndMB;

  // Bitmap 112 holds nine images but is added with the count 4: the bar
  // still serves the status images past that count by their index.
  TBADDBITMAP bitmap{s.instance, static_cast<UINT_PTR>(gpsState ? IDB_TOOLBAR_GPS_ON : IDB_TOOLBAR_GPS_OFF)};
  if (gpsState) {
    SendMessageW(bar, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&bitmap));
    AddButtons(bar, kOnButtons, 12);
  } else {
    SendMessageW(bar, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&bitmap));
    AddButtons(bar, kOffButtons, kOffButtons.size());
  }
  s.menuBar = bar;
  s.gpsMenuState = static_cast<std::int16_t>(gpsState);
  SendMessageW(parent, WM_PAINT, 0, 0);
  return bar;
}

HMENU MenuBarGpsMenu(HWND menuBar) {
  if (!menuBar) return nullptr;
  return reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GPS));
}

}  // namespace qarnhh::shell

using qarnhh::shell::S;

HWND MenuBarCreate(HWND parent, int gpsState) {
  return qarnhh::shell::MenuBarMake(parent, gpsState, SHCMBF_HIDESIPBUTTON);
}

void GpsMenuEnable(HMENU gpsMenu, int gpsState) {
  EnableMenuItem(gpsMenu, IDM_GPS_CONNECT, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(gpsMenu, IDM_GPS_DISCONNECT, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(gpsMenu, gpsState ? IDM_GPS_DISCONNECT : IDM_GPS_CONNECT, MF_BYCOMMAND | MF_ENABLED);
}

void MenuBarRebuild(int gpsState) {
  auto& s = S();
  if (s.shutDown || !s.main) return;
  if (s.menuBar) {
    DestroyWindow(s.menuBar);
    s.menuBar = nullptr;
  }
  MenuBarCreate(s.main, gpsState);
  s.gpsMenu = qarnhh::shell::MenuBarGpsMenu(s.menuBar);
  GpsMenuEnable(s.gpsMenu, gpsState);
}

void MenuBarRecreate(HWND hwnd, BOOL inputPanelButtonShown) {
  auto& s = S();
  // Once shut down the program keeps no bar, whatever activation follows.
  if (s.shutDown) return;
  if (s.menuBar) {
    DestroyWindow(s.menuBar);
    s.menuBar = nullptr;
  }
  qarnhh::shell::MenuBarMake(hwnd, s.gpsMenuState, inputPanelButtonShown ? 0 : SHCMBF_HIDESIPBUTTON);
  // A new bar loads its menu afresh, with every item enabled: the GPS
  // items are greyed again to match the state, or both would stay usable.
  s.gpsMenu = qarnhh::shell::MenuBarGpsMenu(s.menuBar);
  GpsMenuEnable(s.gpsMenu, s.gpsMenuState);
  s.statusShown = -1;
  ToolbarSetGpsState(s.gpsMenuState ? GpsStatusIconId() : 0);
}

void ToolbarSetGpsState(int statusCommand) {
  auto& s = S();
  if (s.statusShown != -1) SendMessageW(s.menuBar, TB_HIDEBUTTON, s.statusShown, MAKELPARAM(TRUE, 0));
  SendMessageW(s.menuBar, TB_HIDEBUTTON, statusCommand, MAKELPARAM(FALSE, 0));
  SendMessageW(s.menuBar, TB_ENABLEBUTTON, statusCommand, MAKELPARAM(TRUE, 0));
  s.statusShown = statusCommand;
}
