// Internal state of the window stand-in: windows behind the handles, the
// per-thread queues, timers, and the one lock that guards them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/ui.h"

namespace platform::ui {

// GetDesktopWindow's handle: slot part 0, which no window's handle has.
inline HWND const kDesktopWindow = reinterpret_cast<HWND>(std::uintptr_t{0x10000});

std::recursive_mutex& Lock();
#define UI_LOCK() std::lock_guard<std::recursive_mutex> ui_lock_guard_(::platform::ui::Lock())

struct Class {
  std::u16string name;
  WNDCLASSW wc{};
  bool system = false;  // the stand-in's own controls; never unregistered
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<Class> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // parent of a child, owner of a top-level window
  std::vector<HWND> children;  // bottom of the z-order first
  RECT rect{};                 // parent's client coordinates, or screen ones
  std::u16string text;
  int id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::map<int, LONG_PTR> extra;  // cbWndExtra words by offset
  DWORD thread = 0;
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  HBITMAP surface = nullptr;
  bool dirty = false;
  bool erase = false;
  RECT dirtyRect{};
  HFONT font = nullptr;
  // Dialogs.
  bool dialog = false;
  DLGPROC dlgProc = nullptr;
  DLGPROCPTR dlgProcPtr = nullptr;  // or this kind
  LONG_PTR dlgUser = 0;
  LONG_PTR msgResult = 0;
  bool ended = false;
  INT_PTR result = 0;
  HFONT ownFont = nullptr;  // the template's font, deleted with the dialog
  bool doneButton = false;  // the navigation bar shows "ok" for it
  // The control inside this top-level window that had the focus when the
  // focus left for another top-level window: a dialog gives it back when
  // it is active again.
  HWND lastFocus = nullptr;
  // Made by an 8-bit call: the controls' notifications to it are 8-bit.
  bool ansi = false;
  // Message boxes: what the test driver reads.
  bool messageBox = false;
  std::u16string boxText;
  // Per-control state (push buttons: pressed, checked).
  int state = 0;
  HGDIOBJ image = nullptr;  // a picture static's bitmap (not owned)
  bool menuBar = false;     // shown only while its owner is in front (Screen::SetMenuBar)
  // The part of the client area the window leaves clear, so the siblings
  // beneath it show through (a group box's inside, set as it paints).
  RECT hole{};
};
using WindowPtr = std::shared_ptr<Window>;

// Null for a stale or unknown handle.
WindowPtr Get(HWND hwnd);
bool IsChild(const Window& w);
// The top-level window a window belongs to.
HWND TopLevelOf(HWND hwnd);
// Every live window, in no order.
std::vector<WindowPtr> AllWindows();
// Top-level windows, bottom of the z-order first.
std::vector<HWND>& ZOrder();
HWND& Foreground();
// Screen rectangle of a window.
RECT ScreenRect(const Window& w);
// Invalidates a window and its descendants.
void InvalidateTree(HWND hwnd);

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> run;  // a function carried to the thread, in place of a message
  DWORD sender = 0;
  bool notify = false;        // nobody waits for the result
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  DWORD thread = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
};

struct Queue {
  DWORD thread = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> inbox;
  bool quit = false;
  int quitCode = 0;
  HWND focus = nullptr;
  HWND capture = nullptr;
  MSG current{};
  // GetKeyState: bit 0x80 down, 0x01 toggled, as the key messages taken left them.
  std::uint8_t keys[256] = {};
};

// The calling thread's queue, made on first use.
Queue& ThisQueue();
// Another thread's queue; null when it has none or it ended.
std::shared_ptr<Queue> QueueOf(DWORD thread);
std::vector<Timer>& Timers();
// Calls the window's procedure on this thread; 0 for a dead window.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Carries a function to the thread's queue without waiting (false when the
// thread has no live queue).
bool RunOnThread(DWORD thread, std::function<void()> fn);
// Kills every timer of the window.
void KillWindowTimers(HWND hwnd);
// The earliest due time of the thread's timers (kNoDeadline: none).
std::uint64_t NextTimerDue(DWORD thread);
void WakeOwner(const Window& w);
// Carries out the calling thread's inbox of sent messages.
void ServeInboxNow();
// Posts a message with its point (taps).
BOOL PostWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt);
void RegisterSystemClass(const char16_t* name, WNDPROC proc, HBRUSH background);

// The dialog window class's procedure and the system controls.
void RegisterSystemClasses();
LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
extern const char16_t kDialogClass[];
extern const char16_t kMessageBoxClass[];

// Modal dialogs running now, innermost last.
std::vector<HWND>& ModalStack();

// Set while the 8-bit calls make windows: those windows are 8-bit.
bool& CreatingAnsi();
// Dialogs made from templates by either form of the calls.
// A dialog procedure of either kind.
struct DialogProc {
  DLGPROC proc = nullptr;
  DLGPROCPTR procPtr = nullptr;
};
HWND MakeDialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DialogProc proc, LPARAM param, bool ansi);
INT_PTR RunDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DialogProc proc, LPARAM param, bool ansi);
// Whether the window is an 8-bit one.
bool IsAnsi(HWND hwnd);
// Sets the context's defaults for a control, asks the parent `msg`
// (WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLOREDIT...) and answers the
// brush it gave (null: the control's own look). The text and background
// colours the parent set stay in the context.
HBRUSH AskColours(HWND control, UINT msg, HDC hdc, COLORREF ink, COLORREF back);
// The dialog base units of the screen chosen: 7 and 16 on the handheld,
// 6 and 13 on a desktop.
int BaseUnitX();
int BaseUnitY();
// Places a top-level window of the given size centred on its owner's
// top-level window (on the screen without one), kept on the screen.
RECT CentredOn(HWND owner, int width, int height);

// Fills a box with a brush without touching the context's selection.
void FillBox(HDC hdc, const RECT& r, HBRUSH brush);
void FillBoxColor(HDC hdc, const RECT& r, COLORREF color);
// An icon's transparency, one byte a pixel (LoadIcon, LoadImage); false for
// anything that is no icon.
bool IconAlphaOf(HICON icon, std::vector<std::uint8_t>* alpha);
// The pixel size of dialog units.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);
HFONT DialogFontFor(const DialogTemplate& t);

}  // namespace platform::ui
