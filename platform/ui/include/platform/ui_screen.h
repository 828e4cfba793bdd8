// The screen a process shows its windows on. By default the handheld's:
// 240 x 320 pixels, a 26-pixel navigation bar on top (the foreground
// window's title, and "ok" for a full-screen dialog with a done button,
// which sends it IDOK), a 26-pixel menu-bar strip at the bottom, the
// top-level windows between in their z-order, and the input panel's
// state. A desktop process chooses a desktop screen of its size instead,
// once, before its first window (UseDesktop). Also the way input reaches
// windows (taps, drags, the mouse, keys) and the composite that
// screenshots are made of.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

class Screen {
 public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;
  static constexpr int kBarHeight = 26;

  // A desktop screen of the given size: no bars, 32-bit window surfaces,
  // the whole screen as the work area, top-level dialogs and message boxes
  // centred on their owner (on the screen without one), and dialog base
  // units of 6 pixels across per 4 units and 13 down per 8. The choice is
  // made while no window exists: false (and nothing changes) once one does,
  // or for a size outside 64..8192. UseHandheld goes back to the handheld's
  // screen under the same rule (tests of both kinds share a process).
  static bool UseDesktop(int width, int height);
  static bool UseHandheld();
  static bool Desktop();
  // The screen's size: kWidth x kHeight for the handheld's.
  static int Width();
  static int Height();

  // Top-level windows, bottom first (hidden ones too).
  static std::vector<HWND> ZOrder();
  static HWND Foreground();
  static bool InputPanelUp();
  static void SetInputPanelUp(bool up);
  // Whether the navigation bar shows "ok" for the window (the shell sets
  // it for full-screen dialogs with a done button).
  static void SetDoneButton(HWND hwnd, bool done);
  static bool HasDoneButton(HWND hwnd);

  // Everything the screen shows, as a new bitmap of the screen's size
  // (free it with DeleteObject): the windows' surfaces laid over each other
  // in z-order, each child over its parent, then, on the handheld, the two
  // bars. The handheld's is 16-bit; a desktop's is a 32-bit top-down DIB
  // section, whose pixels GetObject (DIBSECTION) hands out.
  static HBITMAP Composite();
  static bool SaveScreenshot(const char* path);

  // Input. A tap or drag point on the navigation bar's "ok" sends IDOK;
  // elsewhere it goes, as WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP in
  // client coordinates, to the capture window or the enabled window under
  // it. Keys go to the focus of the foreground window's thread. All post
  // to the window's thread and return at once.
  static void TapDown(int x, int y);
  static void TapMove(int x, int y);
  static void TapUp(int x, int y);
  static void Key(int virtualKey, bool up);

  // The desktop's mouse. Each call posts to the window's thread and returns
  // at once. A button going down goes, as WM_LBUTTONDOWN or WM_RBUTTONDOWN
  // in client coordinates, to the capture window or the enabled window
  // under the point, its moves and release to the same window; a second
  // left button within 500 ms (on the clock) and 4 pixels of the first, on
  // the same window of a class with CS_DBLCLKS, is WM_LBUTTONDBLCLK. `keys`
  // are the MK_SHIFT and MK_CONTROL bits held; the buttons held are added.
  // Every move and button going down is first told to the window under the
  // pointer as WM_SETCURSOR (HTCLIENT and the mouse message), unless a
  // window holds the capture. A move with no button down goes to the
  // capture or the window under the pointer. The wheel goes as
  // WM_MOUSEWHEEL (the delta in the high word, screen coordinates) to the
  // capture or the window under the pointer; DefWindowProc passes it on to
  // the parent.
  enum class Button { Left, Right };
  static void MouseButton(Button button, bool down, int x, int y, WPARAM keys);
  static void MouseMove(int x, int y, WPARAM keys);
  static void Wheel(int x, int y, int delta, WPARAM keys);
  // Where the mouse or the pen was last.
  static POINT Pointer();
  // The deepest visible, enabled window under a screen point.
  static HWND WindowAt(int x, int y);

  // Marks a top-level window as its owner's menu bar: it shows (and takes
  // taps) only while its owner is the foreground window, so the strip
  // belongs to the window in front.
  static void SetMenuBar(HWND bar);
};

// Drop-down menus, shown over the screen and worked with the pen. While
// one is open it takes every tap: a tap outside it closes it and goes no
// further; a pen lifted on an item closes it and posts WM_COMMAND (the
// item's id) to the owner; on a cascade it opens the sub-menu beside the
// item (right, or left when there is no room); separators and greyed
// items do nothing. The drop-down never takes the foreground.
// Opens the menu with its bottom-left corner at (left, bottom), kept on the
// screen; it replaces any drop-down already open. False for a dead menu or
// owner.
bool OpenDropDown(HMENU menu, HWND owner, int left, int bottom);
void CloseDropDowns();
// The menus open now, outermost first.
std::vector<HMENU> OpenDropDowns();
// The screen rectangle of an open menu's item: by command (text empty) or
// by its text (a cascade's item, say), innermost menu first.
bool DropDownItemRect(int command, const std::u16string& text, RECT* rect);

// What the test driver reads of a modal dialog or message box.
struct ModalInfo {
  HWND hwnd = nullptr;
  bool messageBox = false;
  std::u16string caption;
  std::u16string text;  // a message box's message; empty for dialogs
};
// Modal dialogs and message boxes now running, innermost last.
std::vector<ModalInfo> RunningModals();

// The presenter's event pump: called on `thread` at every look of its
// waits (GetMessage, PeekMessage, modal loops, message boxes, Sleep and the
// other waits), before the queue is read, so that input it posts is seen
// by that very look and a draw that peeks the queue sees a tap. The pump
// may post messages but must not wait. Null removes it.
using EventPump = void (*)();
void SetEventPump(DWORD thread, EventPump pump);
// Called on the window's thread once another process has brought this
// one's window to the front (FindWindow and SetForegroundWindow across
// processes, as a second start does): the presenter raises its desktop
// window and gives it the keyboard. Null removes it.
using FrontHook = void (*)();
void SetBroughtToFrontHook(FrontHook hook);
// True when the thread has nothing to do now: no posted or sent message,
// no WM_QUIT, no visible window waiting to be painted and no timer due
// within `soonMs` milliseconds of the clock.
bool QueueIdle(DWORD thread, DWORD soonMs);

// A combo box's message of the stand-in's own: chooses entry wParam as a
// tap in the open list does, closing the list and telling the parent
// CBN_SELCHANGE. The test driver chooses entries with it.
constexpr UINT kComboChoose = WM_USER + 0x3C0;
// The folder browser's message of the stand-in's own (platform/shellfolders.h):
// opens the folder named by lParam (a wide desktop path, "C:\Maps"); the
// driver answers the browser with it.
constexpr UINT kFolderGo = WM_USER + 0x3C1;

}  // namespace platform::ui

HWND WindowFromPoint(POINT point);
