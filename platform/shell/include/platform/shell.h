// The handheld shell's pieces the program calls: full-screen dialogs, the
// input panel, key events, and the menu bar with its toolbar buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// Sizes the dialog to the area between the navigation bar and the
// menu-bar strip (SHIDIF_SIZEDLGFULLSCREEN, or with SHIDIF_SIZEDLG the
// area above the input panel when it is up; SHIDIF_FULLSCREENNOMENUBAR
// takes the strip too), lowers the input panel for SHIDIF_SIPDOWN and
// gives the navigation bar an "ok" for SHIDIF_DONEBUTTON, which sends the
// dialog IDOK. FALSE for a dead window or a mask without SHIDIM_FLAGS.
BOOL SHInitDialog(PSHINITDLGINFO info);
// Records the window's bar and input-panel button state; TRUE.
BOOL SHFullScreen(HWND hwnd, DWORD state);

// The input panel: 80 pixels above the menu-bar strip when up.
struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  // Below the navigation bar: down to the panel when it is up (0, 26 to
  // 240, 214), else to the bottom of the screen (0, 26 to 240, 320), the
  // menu-bar strip included, so that a window with a menu bar subtracts
  // the bar's 26 pixels itself.
  RECT rcVisibleDesktop;
  RECT rcSipRect;  // where the panel shows
  DWORD dwImDataSize;
  void* pvImData;
};
constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;
constexpr int kInputPanelHeight = 80;
BOOL SipGetInfo(SIPINFO* info);
// Raises (SIPF_ON) or lowers the panel. A change is told to every top-level
// window: WM_SETTINGCHANGE with SPI_SETSIPINFO, posted.
BOOL SipShowIM(DWORD flags);
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT SPI_SETSIPINFO = 224;

// What the shell keeps for a window across its activations.
struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp : 1;              // the panel's state as the window last saw it
  UINT fSipOnDeactivation : 1;  // the panel's state when the window last lost the activation
  UINT fActive : 1;
  UINT fReserved : 29;
};
using PSHACTIVATEINFO = SHACTIVATEINFO*;
constexpr DWORD SHA_INPUTDIALOG = 0x00000001;
// For WM_ACTIVATE: losing the activation records the panel's state and the
// focus; gaining it raises or lowers the panel as it was then and resizes
// the window for it, as SHHandleWMSettingChange does. FALSE for a dead
// window or no record.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// For WM_SETTINGCHANGE: with SPI_SETSIPINFO, a top-level window keeps its
// top and width and is made to reach down to the panel when it is up, or to
// the menu-bar strip when it is down; other settings change nothing.
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// Key events go to the focus window of the foreground window's thread, as
// WM_KEYDOWN, or WM_KEYUP with KEYEVENTF_KEYUP.
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, std::uintptr_t extra);

// --- The menu bar ---------------------------------------------------------------
// The strip at the bottom of the screen (0, 294 to 240, 320) for one
// top-level window, shown while that window is the foreground window. From
// the left: the drop-down buttons of its menu-bar resource, each a text that
// opens its sub-menu above the strip (an item tapped there is WM_COMMAND to
// the bar's parent); then the toolbar buttons added with TB_ADDBUTTONS,
// 16 x 16 images on 23-pixel buttons with 6-pixel separators, where a tap on
// an enabled button is WM_COMMAND (id, BN_CLICKED; lParam the bar) to the
// parent; and at the right edge the input-panel button, which raises or
// lowers the input panel, unless SHCMBF_HIDESIPBUTTON hides it. Hidden
// buttons take no room; a disabled one is drawn faded and takes no taps.
// The bar is an owned top-level window: DestroyWindow ends it (its menu and
// bitmaps go with it), and so does destroying its parent.
struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;      // the menu-bar resource (platform::ui::MenuBarTemplate)
  HINSTANCE hInstRes;   // the module that holds it
  int nBmpId;           // 0, or a bitmap added first, as TB_ADDBITMAP does
  int cBmpImages;
  HWND hwndMB;          // out: the bar
};
using PSHMENUBARINFO = SHMENUBARINFO*;
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;       // no resource: a bar without drop-down buttons
constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004;
// FALSE (with hwndMB null) for a missing parent, module, menu-bar resource
// or menu.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// Messages to the bar.
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;  // lParam: a drop-down button's command; answers its HMENU

// Toolbar buttons of the bar.
struct TBBUTTON {
  int iBitmap;        // image index over every bitmap added, in order
  int idCommand;
  BYTE fsState;       // TBSTATE_*
  BYTE fsStyle;       // TBSTYLE_*
  std::uintptr_t dwData;
  INT_PTR iString;
};
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
// TB_ENABLEBUTTON, TB_HIDEBUTTON: wParam the command, lParam enable or hide;
// FALSE for no such button. TB_ISBUTTONENABLED, TB_ISBUTTONHIDDEN: non-zero
// when so. TB_ADDBITMAP: wParam the image count, lParam a TBADDBITMAP naming
// a PNG bitmap resource (16 x 16 images side by side; transparent pixels show
// the bar); answers the index of its first image, -1 when it cannot load.
// The count places the next bitmap's images, but the bitmap still serves
// every image it holds: an index past the count reaches its later images
// when no later bitmap claims that index. TB_ADDBUTTONS: wParam the count,
// lParam the TBBUTTON array. TB_SETTOOLTIPS: wParam the count, lParam an
// array of texts (null: empty), kept (platform::shell::MenuBarTooltips).
// TB_GETRECT: wParam the command, lParam a RECT in the bar's coordinates;
// FALSE when hidden or absent. TB_BUTTONCOUNT: drop-down and toolbar
// buttons, separators included.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_GETRECT = WM_USER + 51;
constexpr UINT TB_SETTOOLTIPS = WM_USER + 81;

// --- Process start ------------------------------------------------------------------
// The one program the handheld code starts is the help viewer, "peghelp"
// (any letter case, ".exe" optional), with a command line naming a page of
// the \Windows folder: "file:qn_map.htm#Main_Contents". Every request is
// logged (platform::shell::ProcessRequests). Headless, the viewer counts as
// started; in a presented run the page, when it exists under the handheld
// root's \Windows folder, opens in the viewer window of our own
// (platform/helpview.h), and a page that is missing is a failed start
// (FALSE, ERROR_FILE_NOT_FOUND); with
// SetTellViewerFailures on, such a failure is also told to the user (a
// message box naming the page and the reason, over the foreground window,
// before the call returns) and written to stderr. Any other program is not
// found. The process and thread handles are null: there is
// nothing to wait on or close.
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
BOOL CreateProcessW(LPCWSTR imageName, LPCWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                    void* startupInfo, PROCESS_INFORMATION* processInfo);
inline BOOL CreateProcess(LPCWSTR imageName, LPCWSTR commandLine, void* processAttributes, void* threadAttributes,
                          BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                          void* startupInfo, PROCESS_INFORMATION* processInfo) {
  return CreateProcessW(imageName, commandLine, processAttributes, threadAttributes, inheritHandles, creationFlags,
                        environment, currentDirectory, startupInfo, processInfo);
}

namespace platform::shell {
// The last SHFullScreen state given for the window (0 for none).
DWORD FullScreenState(HWND hwnd);

// Test aids for the menu bar. The screen rectangle of a button by command
// (drop-down or toolbar), false when it is hidden or absent; the
// input-panel button's rectangle, false when the bar hides it.
bool MenuBarButtonRect(HWND bar, int command, RECT* screen);
bool MenuBarSipButtonRect(HWND bar, RECT* screen);
// The tooltip texts the bar keeps, in order.
std::vector<std::u16string> MenuBarTooltips(HWND bar);
// The image a toolbar button shows: which bitmap resource and which
// 16 x 16 cell of it; false for a button without an image.
bool MenuBarButtonImage(HWND bar, int command, int* bitmapId, int* cell);

// Process starts, oldest first: what was asked and whether it started.
struct ProcessRequest {
  std::u16string image;
  std::u16string commandLine;
  bool started = false;
};
std::vector<ProcessRequest> ProcessRequests();
void ClearProcessRequests();
// Whether the program shows itself on the desktop (the presenter sets it):
// only then does the help viewer open pages for real.
void SetPresented(bool presented);
bool IsPresented();
// Whether a presented run's failed page is told to the user (off unless
// set; the presenter sets it for the program's run). The handheld's own
// viewer shows why a page will not open, so the program says nothing
// itself; this stands in for that.
void SetTellViewerFailures(bool tell);
}  // namespace platform::shell
