/*
 * Keeps the texts, fonts and geometry of a single status panel in one shared record and paints
 * them into its window. New text is stored first and then drawn according to the mode, so text
 * that could not be drawn at once appears with a later paint. Collapsing changes only the window
 * sizes and the map's share of the screen; the record keeps the expanded geometry for the way
 * back. Creation has to come first, because it resets the record and makes the fonts.
 */
#include "qarnhh/msgpanel.h"

#include <algorithm>
#include <string>

#include "mapview/mapview.h"
#include "qarnhh/resources.h"

namespace {

constexpr int kHeight = 30;
constexpr int kButtonWidth = 24;
constexpr int kLineSize = 80;  // characters with the terminating zero
constexpr int kJoinLimit = 64;

struct Panel {
  BYTE expanded = 1;
  BYTE secondLine = 0;
  BYTE modes[2] = {0, 0};
  int left = 0, top = 0, width = 0, height = kHeight;        // expanded geometry
  // The button's place while expanded; a collapsed panel puts it at 0, 0 instead.
  int buttonLeft = 0, buttonTop = 0, buttonWidth = kButtonWidth, buttonHeight = kHeight;
  WCHAR first[kLineSize] = {};
  WCHAR second[kLineSize] = {};
  HFONT large = nullptr;
  HFONT small = nullptr;
  HWND hwnd = nullptr;
  HWND main = nullptr;
};

Panel g_panel;
qarnhh::panel::Drawn g_drawn;

// Copies at most 79 characters and terminates; null copies as empty.
void CopyLine(WCHAR* out, const WCHAR* in) {
  int n = 0;
  if (in)
    while (n < kLineSize - 1 && in[n]) {
      out[n] = in[n];
      ++n;
    }
  out[n] = 0;
}

int Width(HDC hdc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

HFONT MakeFont(int height) {
  LOGFONTW lf{};
  // A positive height asks for a cell height, not a character height.
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Arial";
  // The array's end lies past its terminating zero, so the zero is copied too.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

void Text(HDC hdc, int x, int y, const std::u16string& s) {
  ExtTextOutW(hdc, x, y, 0, nullptr, s.c_str(), static_cast<UINT>(s.size()), nullptr);
}

// Tries the large font, then the small one, and only then splits the first line in two. Once
// split, the second text is shown only if it can be joined to the remainder.
void DrawLines(HDC hdc) {
  Panel& p = g_panel;
  int usable = p.width - kButtonWidth;
  std::u16string first = p.first;
  std::u16string second = p.secondLine ? std::u16string(p.second) : std::u16string();
  std::u16string third;
  bool split = false;
  bool small = false;
  HGDIOBJ old = SelectObject(hdc, p.large);
  if (Width(hdc, first) > usable) {
    SelectObject(hdc, p.small);
    small = true;
    if (Width(hdc, first) > usable) {
      TEXTMETRICW tm{};
      GetTextMetricsW(hdc, &tm);
      // With 216 usable pixels and an average width of 5, fit is 36 and the cut falls after 34
      // characters.
      int fit = usable / (tm.tmAveCharWidth + 1);
      // The cut stays inside the line whatever the glyphs measure, and
      // leaves room for "..." within the 80 characters.
      int cut = std::clamp(fit - 2, 0, std::min(static_cast<int>(first.size()), kLineSize - 4));
      third = first.substr(static_cast<std::size_t>(cut));
      first = first.substr(0, static_cast<std::size_t>(cut)) + u"...";
      split = true;
      if (p.secondLine) {
        std::u16string joined = third + u": " + second;
        if (joined.size() < kJoinLimit && Width(hdc, joined) <= usable) third = joined;
      }
    }
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  g_drawn = {true, small, split, first, {}, 1, 0};
  if (split) {
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    Text(hdc, 5, 1, first);
    Text(hdc, 5, 1 + tm.tmHeight, third);
    g_drawn.second = third;
    g_drawn.secondY = 1 + tm.tmHeight;
  } else if (p.secondLine) {
    Text(hdc, 5, 1, first);
    // The first line may have switched to the small font; the second is drawn in the large one
    // regardless.
    SelectObject(hdc, p.large);
    Text(hdc, 5, p.height - 15, second);
    g_drawn.second = second;
    g_drawn.secondY = p.height - 15;
  } else {
    Text(hdc, 5, p.height - 21, first);
    g_drawn.firstY = p.height - 21;
  }
  // Takes the panel's font out of the context, since a font must not be deleted while selected.
  SelectObject(hdc, old);
}

void Toggle() {
  Panel& p = g_panel;
  HWND button = GetDlgItem(p.hwnd, IDC_MSGPANEL_TOGGLE);
  if (p.expanded) {
    p.expanded = 0;
    MoveWindow(p.hwnd, p.left, p.top, kButtonWidth, p.height, TRUE);
    MoveWindow(button, 0, 0, kButtonWidth, p.height, TRUE);
    SetWindowTextW(button, u">>");
    MapViewGrowDisplayArea(p.height);
  } else {
    p.expanded = 1;
    MoveWindow(p.hwnd, p.left, p.top, p.width, p.height, TRUE);
    MoveWindow(button, p.buttonLeft, p.buttonTop, p.buttonWidth, p.buttonHeight, TRUE);
    SetWindowTextW(button, u"<<");
    MapViewGrowDisplayArea(-p.height);
  }
}

void Refresh(int mode) {
  Panel& p = g_panel;
  if (!IsWindow(p.hwnd) || mode == 0) return;
  if (mode == 1 && !p.expanded) return;
  // Expanding comes before the foreground check, so mode 2 opens the panel even when nothing may
  // be drawn yet.
  if (mode == 2 && !p.expanded) Toggle();
  if (GetForegroundWindow() != p.main) return;
  HDC hdc = GetDC(p.hwnd);
  // One pixel is left on each side so that the fill keeps the frame drawn by WM_PAINT.
  RECT inside{1, 1, p.width - 1, p.height - 1};
  FillRect(hdc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawLines(hdc);
  ReleaseDC(p.hwnd, hdc);
}

BOOL PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  Panel& p = g_panel;
  switch (msg) {
    case WM_DESTROY:
      DeleteObject(p.large);
      DeleteObject(p.small);
      p.large = p.small = nullptr;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RoundRect(hdc, 0, 0, p.width, p.height, 5, 5);
      EndPaint(hwnd, &ps);
      // Mode 2 would reopen a collapsed panel, hence the test. Refresh gets its own device
      // context, which is not clipped to the update region.
      if (p.expanded) Refresh(2);
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_MSGPANEL_TOGGLE) {
        Toggle();
        // Clicking gives the button the keyboard focus; this hands it back to the main window.
        SetFocus(p.main);
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

HWND MsgPanelCreate(HWND mainWindow, const RECT* clientRect) {
  if (!clientRect) return nullptr;
  Panel& p = g_panel;
  // The reset precedes creation because PanelProc already receives messages during it; hwnd is
  // null until then, so Refresh draws nothing. Destroy an earlier panel first, as its font handles
  // are dropped here.
  p = Panel{};
  p.main = mainWindow;
  HWND hwnd = CreateDialogParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_MSGPANEL), mainWindow, &PanelProc, 0);
  if (!hwnd) return nullptr;
  p.hwnd = hwnd;
  p.left = clientRect->left;
  // For a client area 240 wide and 268 high, the panel's top is 238 and the button's left edge is
  // 216.
  p.top = clientRect->bottom - kHeight;
  p.width = clientRect->right - clientRect->left;
  p.height = kHeight;
  MoveWindow(hwnd, p.left, p.top, p.width, p.height, TRUE);
  p.buttonLeft = p.width - kButtonWidth;
  p.buttonTop = 0;
  p.buttonWidth = kButtonWidth;
  p.buttonHeight = p.height;
  MoveWindow(GetDlgItem(hwnd, IDC_MSGPANEL_TOGGLE), p.buttonLeft, p.buttonTop, p.buttonWidth, p.buttonHeight, TRUE);
  CopyLine(p.first, u"Welcome to QarnHH for Pocket PC!");
  CopyLine(p.second, nullptr);
  p.expanded = 1;
  p.secondLine = 0;
  p.large = MakeFont(14);
  p.small = MakeFont(12);
  return hwnd;
}

void MsgPanelShow(const WCHAR* firstLine, const WCHAR* secondLine, int mode) {
  Panel& p = g_panel;
  CopyLine(p.first, firstLine);
  CopyLine(p.second, secondLine);
  p.secondLine = secondLine && secondLine[0] ? 1 : 0;
  Refresh(mode);
}

void MsgPanelRedraw() { Refresh(1); }

void MsgPanelSetMode(int mode) {
  g_panel.modes[0] = static_cast<BYTE>(mode);
  g_panel.modes[1] = static_cast<BYTE>(mode);
}

// Stays 30 while collapsed, so callers that need the space really taken must also ask
// MsgPanelIsExpanded.
int MsgPanelGetHeight() { return g_panel.height; }
BOOL MsgPanelIsExpanded() { return g_panel.expanded ? TRUE : FALSE; }

namespace qarnhh::panel {
Drawn LastDrawn() { return g_drawn; }
// Clears the drawn flag too, so a test can tell whether a later call drew anything.
void ForgetDrawn() { g_drawn = {}; }
}  // namespace qarnhh::panel
