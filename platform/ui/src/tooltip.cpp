// Tooltips: a topmost window that shows a tool's text beside the pointer
// once it has rested on the tool for the initial delay (platform/desktopctl.h).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "platform/desktopctl.h"
#include "platform/ui_screen.h"
#include "text.h"

namespace platform::ui {
namespace {

constexpr UINT_PTR kShowTimer = 1;   // the initial delay
constexpr UINT_PTR kWatchTimer = 2;  // while shown: is the pointer still on the tool?
constexpr UINT kWatchMs = 100;
constexpr int kDefaultDelay = 500;

// One registered tool, identified by owner and id together. Its text comes from one of three
// sources: stringId when it is not negative, the owner when callback is set, otherwise the stored
// text.
struct Tool {
  UINT flags = 0;
  HWND owner = nullptr;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::u16string text;
  int stringId = -1;  // a string of `instance`
  bool callback = false;
  LPARAM param = 0;
};

// The state of one tooltip window. current indexes tools, so whatever removes a tool must adjust
// it. It is set as soon as the pointer moves onto a tool, before the tip appears; shown tells
// whether the tip is actually up.
struct Tips {
  std::vector<Tool> tools;
  int delay = kDefaultDelay;
  int current = -1;  // the tool the pointer rests on
  bool shown = false;
  bool active = true;
  HFONT font = nullptr;   // its own, made at creation
  HFONT given = nullptr;  // WM_SETFONT's, when given
  HFONT Shown() const { return given ? given : font; }
};

std::map<HWND, Tips>& States() { return ControlStates<Tips>(); }

// With TTF_IDISHWND the id is itself the window handle; without it, the tool is the owner's whole
// window.
HWND ToolWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.owner; }

int FindTool(const Tips& tips, HWND owner, UINT_PTR id) {
  for (std::size_t i = 0; i < tips.tools.size(); ++i)
    if (tips.tools[i].owner == owner && tips.tools[i].id == id) return static_cast<int>(i);
  return -1;
}

// The first match wins, so tools that stand for the same window all resolve to the one added
// earliest. A null handle matches nothing.
int ToolOfWindow(const Tips& tips, HWND h) {
  for (std::size_t i = 0; i < tips.tools.size(); ++i)
    if (h && ToolWindow(tips.tools[i]) == h) return static_cast<int>(i);
  return -1;
}

// A child window under the pointer counts as part of the tool. A null tool gives false, which the
// watch timer relies on when current names no tool.
bool PointerOn(HWND tool) {
  const POINT p = Screen::Pointer();
  HWND under = Screen::WindowAt(p.x, p.y);
  return tool && under && (under == tool || IsChild(tool, under));
}

// Clears the flag under the lock but hides the window after releasing it. It leaves the show timer
// and current alone, so callers that must also cancel a pending tip kill kShowTimer themselves.
void Hide(HWND hwnd) {
  KillTimer(hwnd, kWatchTimer);
  bool was = false;
  {
    UI_LOCK();
    Tips& t = States()[hwnd];
    was = t.shown;
    t.shown = false;
  }
  if (was) ShowWindow(hwnd, SW_HIDE);
}

// The tool's text: its own, a string of its module, or the owner's answer
// to TTN_NEEDTEXT (8-bit when the tooltip or the owner is an 8-bit window).
std::u16string TextOf(HWND hwnd, const Tool& tool) {
  if (tool.stringId >= 0) {
    char16_t buffer[512];
    LoadStringW(tool.instance, static_cast<UINT>(tool.stringId), buffer, 512);
    return buffer;
  }
  if (!tool.callback) return tool.text;
  if (IsAnsi(hwnd) || IsAnsi(tool.owner)) {
    // Zeroed, so an owner that does not answer leaves an empty text, and Show then puts up
    // nothing.
    NMTTDISPINFOA info{};
    info.hdr = {hwnd, tool.id, TTN_NEEDTEXTA};
    info.uFlags = tool.flags;
    info.lParam = tool.param;
    SendMessageW(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    std::u16string out;
    // The owner may answer with a string id instead of a pointer; it is then loaded from the
    // module the owner put in hinst.
    if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
      char16_t buffer[512];
      LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(info.lpszText)), buffer, 512);
      return buffer;
    }
    // An owner either points lpszText at its own string or fills szText in place. A null pointer
    // or the callback marker means szText is the one to read.
    const char* p = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA ? info.lpszText : info.szText;
    for (std::size_t i = 0; p[i] && (p != info.szText || i < sizeof info.szText); ++i)
      out.push_back(static_cast<unsigned char>(p[i]));
    return out;
  }
  NMTTDISPINFOW info{};
  info.hdr = {hwnd, tool.id, TTN_NEEDTEXTW};
  info.uFlags = tool.flags;
  info.lParam = tool.param;
  SendMessageW(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
    char16_t buffer[512];
    LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(info.lpszText)), buffer, 512);
    return buffer;
  }
  const char16_t* p = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW ? info.lpszText : info.szText;
  std::u16string out;
  for (std::size_t i = 0; p[i] && (p != info.szText || i < 80); ++i) out.push_back(p[i]);
  return out;
}

// Runs when the initial delay is over. The tool and font are copied under the lock and used after
// it is released, because TextOf may send a message to the owner, whose handler can change the
// tool list meanwhile.
void Show(HWND hwnd) {
  Tool tool;
  HFONT font = nullptr;
  {
    UI_LOCK();
    Tips& t = States()[hwnd];
    if (!t.active || t.current < 0 || t.current >= static_cast<int>(t.tools.size())) return;
    tool = t.tools[static_cast<std::size_t>(t.current)];
    font = t.Shown();
  }
  // The pointer may have left during the delay without any message being relayed, so its place is
  // checked again.
  if (!PointerOn(ToolWindow(tool))) return;
  const std::u16string text = TextOf(hwnd, tool);
  if (text.empty()) return;
  // WM_PAINT draws the window's text, so it has to be set before the window is shown.
  SetWindowTextW(hwnd, text.c_str());
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, font);
  SIZE size{};
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  // Below and right of the pointer, kept on the screen.
  const POINT p = Screen::Pointer();
  // The margins match WM_PAINT: the text starts 4 pixels in, leaving 4 on the right, and is
  // centred with 2 above and below.
  const int width = size.cx + 8, height = size.cy + 4;
  const int x = std::clamp(static_cast<int>(p.x), 0, std::max(0, Screen::Width() - width));
  int y = p.y + 20;
  // If there is no room below, the tip goes above the pointer. With the pointer at 300 on a screen
  // 320 high, a tip of height 18 would end at 338, so it is placed at 300 - 18 - 4 = 278.
  if (y + height > Screen::Height()) y = std::max(0, static_cast<int>(p.y) - height - 4);
  {
    UI_LOCK();
    States()[hwnd].shown = true;
  }
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Relayed messages stop once the pointer is over a window the owner does not watch, so a timer
  // checks for that every kWatchMs.
  SetTimer(hwnd, kWatchTimer, kWatchMs, nullptr);
}

// A mouse message of a window the owner watches.
void Relay(HWND hwnd, const MSG& m) {
  int tool = -1, current = -1, delay = 0;
  bool shown = false;
  {
    UI_LOCK();
    Tips& t = States()[hwnd];
    tool = ToolOfWindow(t, m.hwnd);
    current = t.current;
    shown = t.shown;
    delay = t.delay;
  }
  // Any message other than a move ends up here, releases included. Resetting current makes the
  // next move count as entering the tool anew.
  if (m.message != WM_MOUSEMOVE) {
    // A press takes the tip away; the next rest shows it again.
    KillTimer(hwnd, kShowTimer);
    Hide(hwnd);
    UI_LOCK();
    States()[hwnd].current = -1;
    return;
  }
  if (tool < 0) {
    KillTimer(hwnd, kShowTimer);
    Hide(hwnd);
    UI_LOCK();
    States()[hwnd].current = -1;
    return;
  }
  // A tip already up for this tool stays as it is. Until then each move restarts the delay: with
  // 500 ms, moves at 0 and 300 bring the tip at 800.
  if (tool == current && shown) return;
  if (tool != current) Hide(hwnd);
  {
    UI_LOCK();
    States()[hwnd].current = tool;
  }
  // The pointer rests from this move on: the delay starts again.
  SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(1, delay)), nullptr);
}

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CREATE: {
      // Over everything, and never the foreground window.
      SetWindowLongW(hwnd, GWL_EXSTYLE, w->exStyle | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
      LOGFONTW lf{};
      // A negative height asks for the character height, 11 pixels here, rather than the height of
      // the whole cell.
      lf.lfHeight = -11;
      const char16_t face[] = u"Arial";
      std::copy(std::begin(face), std::end(face), lf.lfFaceName);
      UI_LOCK();
      States()[hwnd].font = CreateFontIndirectW(&lf);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillBoxColor(hdc, r, GetSysColor(COLOR_INFOBK));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      // The null brush leaves the background just filled visible inside the border.
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      HFONT font = nullptr;
      std::u16string text;
      {
        UI_LOCK();
        font = States()[hwnd].Shown();
        text = w->text;
      }
      HGDIOBJ oldFont = SelectObject(hdc, font);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
      DrawOneLine(hdc, text, RECT{r.left + 4, r.top, r.right, r.bottom}, 0, true);
      SelectObject(hdc, oldFont);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kShowTimer) {
        // SetTimer repeats until killed, and the tip should be tried only once per rest.
        KillTimer(hwnd, kShowTimer);
        Show(hwnd);
      } else if (wParam == kWatchTimer) {
        // Stays at its defaults if current names no tool; its window is then null, PointerOn fails
        // and the tip is hidden.
        Tool tool;
        {
          UI_LOCK();
          Tips& t = States()[hwnd];
          if (t.current >= 0 && t.current < static_cast<int>(t.tools.size())) tool = t.tools[static_cast<std::size_t>(t.current)];
        }
        if (!PointerOn(ToolWindow(tool))) {
          Hide(hwnd);
          UI_LOCK();
          States()[hwnd].current = -1;
        }
      }
      return 0;
    case TTM_ADDTOOLW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (!info) return FALSE;
      Tool t;
      t.flags = info->uFlags;
      t.owner = info->hwnd;
      t.id = info->uId;
      t.instance = info->hinst;
      t.param = info->lParam;
      // The marker is compared first because it is not a real address and must not reach the
      // branch that reads a string. Literal text is copied, so the caller's buffer may go away
      // afterwards.
      if (info->lpszText == LPSTR_TEXTCALLBACKW) {
        t.callback = true;
      } else if (info->lpszText && IS_INTRESOURCE(info->lpszText)) {
        t.stringId = static_cast<int>(reinterpret_cast<std::uintptr_t>(info->lpszText));
      } else if (info->lpszText) {
        t.text = info->lpszText;
      }
      UI_LOCK();
      Tips& tips = States()[hwnd];
      const int at = FindTool(tips, t.owner, t.id);
      if (at >= 0) {
        // Adding a known owner and id again replaces the tool in place, so indexes, current among
        // them, stay valid.
        tips.tools[static_cast<std::size_t>(at)] = t;
      } else {
        tips.tools.push_back(t);
      }
      return TRUE;
    }
    case TTM_DELTOOLW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (!info) return 0;
      bool hide = false;
      {
        UI_LOCK();
        Tips& tips = States()[hwnd];
        const int at = FindTool(tips, info->hwnd, info->uId);
        if (at < 0) return 0;
        tips.tools.erase(tips.tools.begin() + at);
        if (tips.current == at) {
          tips.current = -1;
          hide = true;
        } else if (tips.current > at) {
          // Later tools move down by one: with current at 3, deleting tool 1 makes it 2.
          --tips.current;
        }
      }
      if (hide) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd);
      }
      return 0;
    }
    case WM_SETFONT: {
      // The font given is the caller's; the tooltip's own stays for its end.
      UI_LOCK();
      States()[hwnd].given = reinterpret_cast<HFONT>(wParam);
      return 0;
    }
    case TTM_GETTOOLCOUNT: {
      UI_LOCK();
      return static_cast<LRESULT>(States()[hwnd].tools.size());
    }
    case TTM_SETDELAYTIME: {
      if (wParam != TTDT_INITIAL && wParam != TTDT_AUTOMATIC) return 0;
      // The low word is read as signed, so -1 restores the default delay.
      const int ms = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      UI_LOCK();
      States()[hwnd].delay = ms < 0 ? kDefaultDelay : ms;
      return 0;
    }
    case TTM_RELAYEVENT:
      if (lParam) Relay(hwnd, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_ACTIVATE: {
      {
        UI_LOCK();
        States()[hwnd].active = wParam != 0;
      }
      // Turning the tooltip off also cancels a pending tip. Turning it on only sets the flag; a
      // tip still waits for the show timer.
      if (!wParam) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd);
      }
      return 0;
    }
    case TTM_POP:
      // current is kept, so the next move over the same tool starts the delay again.
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd);
      return 0;
    case WM_NCDESTROY: {
      HFONT font = nullptr;
      {
        UI_LOCK();
        // Only the font made in WM_CREATE is deleted, as the one from WM_SETFONT belongs to the
        // caller. The handle is read before the state that holds it is dropped.
        font = States()[hwnd].font;
      }
      if (font) DeleteObject(font);
      return DropControlState<Tips>(hwnd, msg, wParam, lParam);
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterTooltipClass() { RegisterSystemClass(TOOLTIPS_CLASS, &TooltipProc, nullptr); }

// Gives the text of the first visible tooltip window in Screen::ZOrder, or an empty string when
// none is up.
std::u16string ShownTooltip() {
  for (HWND h : Screen::ZOrder()) {
    WindowPtr w = Get(h);
    if (!w || !w->visible || !w->cls || w->cls->name != TOOLTIPS_CLASS) continue;
    UI_LOCK();
    return w->text;
  }
  return {};
}

}  // namespace platform::ui
