// Program entry and the main window: the single-instance rule, the window
// class, the creation and shut-down sequences and the message table.
#include <cstring>

#include "catalog/catalog.h"
#include "datadlg/datadlg.h"
#include "find/find.h"
#include "internal.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"
#include "shell/help.h"
#include "shell/shell.h"

namespace qarnhh::shell {

// The one record behind all the shell's files. It is made on the first call, so it does not depend
// on the order in which static objects are built.
State& S() {
  static State state;
  return state;
}

namespace {

// The menu bar's height, which the main window leaves free below it while
// the input panel is down.
constexpr int kMenuBarHeight = 26;

// Activation by a tap, and the range of key messages that a key-up drops
// from the queue (key-down to the last key message).
constexpr WORD kClickActive = 2;
// The range also covers key-up and character messages, not just key-down.
constexpr UINT kFirstKeyMessage = WM_KEYDOWN;
constexpr UINT kLastKeyMessage = 0x0108;

// Shared by the WM_ACTIVATE and WM_SETTINGCHANGE handling: the platform keeps its input-panel
// state here between calls, so it must outlive each message.
SHACTIVATEINFO g_activateInfo{sizeof(SHACTIVATEINFO)};

// The instance is stored first because WM_CREATE runs inside CreateWindowW, and the menu bar made
// there reads it. The main handle is stored only after that call returns, so code that tests it
// can tell that creation is still going on.
BOOL InitInstance(HINSTANCE instance, int showCommand) {
  State& s = S();
  s.instance = instance;
  SIPINFO sip{};
  sip.cbSize = sizeof sip;
  SipGetInfo(&sip);
  const RECT& desk = sip.rcVisibleDesktop;
  int height = desk.bottom - desk.top;
  // With the input panel down, a visible area from 26 to 294 gives 268, less 26 for the menu bar:
  // 242. With the panel up the area is used as it is.
  if (!(sip.fdwFlags & SIPF_ON)) height -= kMenuBarHeight;
  HWND hwnd = CreateWindowW(s.className, s.title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            desk.right - desk.left, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return FALSE;
  s.main = hwnd;
  ShowWindow(hwnd, showCommand);
  UpdateWindow(hwnd);
  return TRUE;
}

// Builds the window's parts in dependency order: the menu bar, the message panel, the settings,
// and then the modules started after them. Returning -1 for a missing bar makes CreateWindowW
// return null, which ends the program through InitInstance.
LRESULT OnCreate(HWND hwnd) {
  State& s = S();
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_DATE_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&icc);

  HWND bar = s.failMenuBar ? nullptr : MenuBarCreate(hwnd, 0);
  if (!bar) {
    MessageBoxW(hwnd, u"SHCreateMenuBar Failed", u"Error", MB_OK);
    return -1;
  }
  s.gpsMenu = MenuBarGpsMenu(bar);
  GpsMenuEnable(s.gpsMenu, s.gpsMenuState);

  RECT client;
  GetClientRect(hwnd, &client);
  s.panel = s.failPanel ? nullptr : MsgPanelCreate(hwnd, &client);
  if (!s.panel) {
    MessageBoxW(hwnd, u"Error initializing", u"Fatal Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  ShowWindow(s.panel, SW_SHOW);
  UpdateWindow(s.panel);

  SettingsLoad();
  // Set straight after the load, since ShutDown writes the settings back only when this is true.
  s.settingsLoaded = true;
  // Needs the loaded settings, so it follows SettingsLoad.
  PrefsApply();
  // Routes opened from outside the Data dialog get its Go To.
  CatalogSetRouteGoTo(DataGoToRoute);
  CatalogsInit();
  GpsInit(hwnd);
  FindSettingsReset();
  MapViewCreate(hwnd);
  // Comes last because it takes the panel's handle and the view made on the line before.
  MapViewLayout(hwnd, s.panel, kMenuBarHeight);
  return 0;
}

// Reached from both WM_CLOSE and WM_DESTROY, so only the first call does the work. The flag is set
// before any step, because destroying windows can send further messages: from then on
// MenuBarRecreate and MenuBarRebuild return at once and no new bar appears.
void ShutDown() {
  State& s = S();
  if (s.shutDown) return;
  s.shutDown = true;
  ++s.shutdownCount;
  CatalogsShutdown();
  CatalogSetRouteGoTo(nullptr);
  GpsShutdown();
  MapViewDestroy();
  if (s.settingsLoaded) {
    FindSettingsSave();
    SettingsSave(kSectionAll);
  }
  if (s.menuBar) {
    DestroyWindow(s.menuBar);
    s.menuBar = nullptr;
  }
  s.gpsMenu = nullptr;
  if (s.panel) {
    DestroyWindow(s.panel);
    s.panel = nullptr;
  }
  // Makes GetMessageW return zero, which ends the loop in WinMain with code 0.
  PostQuitMessage(0);
}

// The main window and the windows it owns come forward, the last of them
// on top, as a tap on the program in the task list brings them.
void BringForward(HWND hwnd) {
  SetForegroundWindow(hwnd);
  for (HWND w : platform::ui::Screen::ZOrder()) {
    // The owner test picks out this window's own dialogs and leaves other top-level windows where
    // they are.
    if (w != hwnd && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == hwnd) SetForegroundWindow(w);
  }
}

}  // namespace
}  // namespace qarnhh::shell

using qarnhh::shell::S;

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  switch (msg) {
    case WM_CREATE:
      return qarnhh::shell::OnCreate(hwnd);
    case WM_ACTIVATE: {
      const WORD state = LOWORD(wParam);
      if (state == WA_INACTIVE) {
        MenuBarRecreate(hwnd, TRUE);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
      }
      if (state == WA_ACTIVE || state == qarnhh::shell::kClickActive) {
        // During creation the main handle is still null, and the default handling is enough:
        // OnCreate makes the first bar itself.
        if (!s.main) return DefWindowProcW(hwnd, msg, wParam, lParam);
        SHHandleWMActivate(hwnd, wParam, lParam, &qarnhh::shell::g_activateInfo, FALSE);
        qarnhh::shell::BringForward(hwnd);
        MenuBarRecreate(hwnd, FALSE);
        return 0;
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      // The map is drawn only while this window is in front, but BeginPaint and EndPaint run
      // regardless: they mark the area as painted, without which the system would keep sending
      // WM_PAINT.
      if (GetForegroundWindow() == hwnd && MapViewExists()) MapViewRedraw(MapViewGet());
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, so it is not filled with white before the map is drawn
      // over it.
      return 1;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETSIPINFO) SHHandleWMSettingChange(hwnd, wParam, lParam, &qarnhh::shell::g_activateInfo);
      return 0;
    case WM_CLOSE:
    case WM_DESTROY:
      // WM_CLOSE does not reach the default procedure, so it destroys no main window here; the
      // posted quit message ends the program.
      qarnhh::shell::ShutDown();
      return 0;
    case WM_HELP:
      ShowHelpTopic(s.main, 0);
      return 0;
    case WM_KEYUP: {
      if (wParam == 132) return 0;
      MSG pending;
      // Throws away this window's key messages that queued up before the release was handled, so
      // held-down repeats do not run on after it. The loop body is empty because removal is the
      // whole work.
      while (PeekMessageW(&pending, hwnd, qarnhh::shell::kFirstKeyMessage, qarnhh::shell::kLastKeyMessage, PM_REMOVE)) {
      }
      // Only the low eight bits of the view's answer are returned, so 256 would come back as 0.
      return static_cast<BYTE>(MapViewKeyUp(static_cast<int>(wParam)));
    }
    case WM_COMMAND:
      if (OnMainCommand(hwnd, wParam, lParam)) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_TIMER:
      GpsOnTimer();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return MapViewPen(msg, lParam);
    case 1023:
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// The class name and title are loaded first because the search for a running instance, the class
// registration and the window creation all use them. The search must come before this instance
// makes its own window, or it would find itself.
int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  auto& s = S();
  LoadStringW(instance, IDS_APP_CLASS, s.className, 80);
  LoadStringW(instance, IDS_APP_TITLE, s.title, 80);

  if (HWND running = FindWindowW(s.className, s.title)) {
    SetForegroundWindow(running);
    return 0;
  }

  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCE(IDI_QARNHH));
  wc.hCursor = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = s.className;
  if (!RegisterClassW(&wc)) return 0;

  if (!qarnhh::shell::InitInstance(instance, showCommand)) return 0;

  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCE(IDM_MAIN));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    // A translated accelerator has already been sent as a command, so it must not also be
    // dispatched as a key.
    if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The last message is WM_QUIT, whose wParam holds the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

HINSTANCE ShellInstance() { return S().instance; }
HWND ShellMainWindow() { return S().main; }
HWND ShellMenuBar() { return S().menuBar; }
HMENU ShellGpsMenu() { return S().gpsMenu; }
HWND ShellPanel() { return S().panel; }
std::int16_t ShellGpsMenuState() { return S().gpsMenuState; }
int ShellGpsStatusShown() { return S().statusShown; }

namespace qarnhh::shell_test {
void FailMenuBar(bool fail) { S().failMenuBar = fail; }
void FailPanel(bool fail) { S().failPanel = fail; }
int ShutdownCount() { return S().shutdownCount; }
// Replaces the values only: windows still open are not destroyed, and the activation record stays
// as it is.
void Reset() { S() = qarnhh::shell::State{}; }
}  // namespace qarnhh::shell_test
