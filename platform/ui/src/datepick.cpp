// The date picker: a date shown as month/day/year in a box with a step
// box at its right (upper half up, lower half down). A tap on a field
// selects it; the step box and the up and down keys step the selected
// field (the day wraps within its month, the month within the year and
// keeps the day inside the new month, the year stops at its range). Every
// change the user makes tells the parent DTN_DATETIMECHANGE.
#include <algorithm>
#include <cstdio>
#include <map>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "platform/datepick.h"
#include "text.h"

namespace platform::ui {

namespace {

// Width in pixels, shared by the painting and the hit test in WM_LBUTTONDOWN, so that taps land on
// what is drawn.
constexpr int kStepBox = 16;

struct Picker {
  SYSTEMTIME date{};
  int field = 1;  // 0 month, 1 day, 2 year
  bool focused = false;
};

// Call it with the UI lock held, and keep no reference to an entry after the lock is released.
std::map<HWND, Picker>& Pickers() { return ControlStates<Picker>(); }

// A month outside 1 to 12 has 0 days. By the leap rule February has 29 days in 2000 and 2024 but
// 28 in 1900.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

WORD DayOfWeek(int year, int month, int day) {
  // Sakamoto's method; 0 is Sunday.
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as part of the year before, so a leap day falls at that year's end.
  // For 29 February 2024: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and the remainder by 7 is 4, a
  // Thursday.
  if (month < 3) year -= 1;
  return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7);
}

// The weekday is always worked out afresh and the time of day stays zero, so neither is carried
// over from a date handed in.
SYSTEMTIME MakeDate(int year, int month, int day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wDayOfWeek = DayOfWeek(year, month, day);
  return st;
}

// The three field texts and their widths in the control's font.
struct Layout {
  std::u16string parts[3];
  RECT boxes[3]{};
};

std::u16string Digits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Painting and hit testing both use this, so the control's font must be selected into the DC first
// or the two disagree. With digits 6 wide, a slash 4 wide and r.left 0, 3/14/2024 gets boxes at 3
// to 11, 15 to 29 and 33 to 59.
Layout LayOut(HDC hdc, const SYSTEMTIME& d, const RECT& r) {
  Layout l;
  l.parts[0] = Digits(d.wMonth);
  l.parts[1] = Digits(d.wDay);
  l.parts[2] = Digits(d.wYear);
  SIZE slash{};
  GetTextExtentPoint32W(hdc, u"/", 1, &slash);
  int x = r.left + 3;
  for (int i = 0; i < 3; ++i) {
    SIZE s{};
    GetTextExtentPoint32W(hdc, l.parts[i].c_str(), static_cast<int>(l.parts[i].size()), &s);
    l.boxes[i] = RECT{x, r.top + 2, x + s.cx + 2, r.bottom - 2};
    x += s.cx + 2 + slash.cx;
  }
  return l;
}

void Notify(HWND hwnd, const Window& w, const SYSTEMTIME& date) {
  NMDATETIMECHANGE change{};
  change.nmhdr.hwndFrom = hwnd;
  change.nmhdr.idFrom = static_cast<UINT_PTR>(w.id);
  change.nmhdr.code = DTN_DATETIMECHANGE;
  change.dwFlags = GDT_VALID;
  change.st = date;
  SendMessageW(w.parent, WM_NOTIFY, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(&change));
}

// Steps the selected field by +1 or -1; false when the year is at its end.
bool Step(Picker& p, int direction) {
  int year = p.date.wYear, month = p.date.wMonth, day = p.date.wDay;
  switch (p.field) {
    case 0:
      // Adding 12 keeps the remainder from going negative: January stepped down gives (1 - 1 - 1 +
      // 12) % 12 + 1 = 12. The year does not change.
      month = (month - 1 + direction + 12) % 12 + 1;
      break;
    case 1: {
      // The stored month has to be valid, since 0 days would mean a division by zero in the next
      // line. WM_CREATE and the set messages store only real dates.
      const int n = DaysInMonth(year, month);
      day = (day - 1 + direction + n) % n + 1;
      break;
    }
    default:
      year += direction;
      // Leaves before anything is stored, so the date at the end of the range stays as it was.
      if (year < 1601 || year > 9999) return false;
      break;
  }
  // Shortens the day to fit the new month or year: 31 January 2024 stepped by month becomes 29
  // February, and that stepped up by year becomes 28 February 2025.
  day = std::min(day, DaysInMonth(year, month));
  p.date = MakeDate(year, month, day);
  return true;
}

// The date is changed and copied under the lock, but the parent is told after the lock is
// released, as its handler may call back into the control. A refused step neither repaints nor
// notifies.
void UserStep(HWND hwnd, const WindowPtr& w, int direction) {
  SYSTEMTIME date{};
  {
    UI_LOCK();
    Picker& p = Pickers()[hwnd];
    if (!Step(p, direction)) return;
    date = p.date;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, *w, date);
}

LRESULT PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CREATE: {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      UI_LOCK();
      Pickers()[hwnd].date = MakeDate(now.wYear, now.wMonth, now.wDay);
      return 0;
    }
    case WM_GETDLGCODE:
      // Asks the dialog to leave the arrow keys to this control; otherwise they would move the
      // focus and never reach WM_KEYDOWN.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      Picker p;
      HFONT font = nullptr;
      {
        UI_LOCK();
        p = Pickers()[hwnd];
        font = w->font;
      }
      FillBoxColor(hdc, r, w->enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_STATIC));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      // The step box: an up and a down triangle.
      const int sx = r.right - kStepBox;
      Rectangle(hdc, sx, r.top, r.right, r.bottom);
      const int mid = (r.top + r.bottom) / 2;
      MoveToEx(hdc, sx, mid, nullptr);
      LineTo(hdc, r.right, mid);
      // The brush returned here is dropped on purpose: oldBrush already holds the DC's own, which
      // is put back after the triangles.
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      const int cx = sx + kStepBox / 2;
      const POINT up[3] = {{cx - 4, mid - 3}, {cx + 4, mid - 3}, {cx, mid - 7}};
      const POINT down[3] = {{cx - 4, mid + 3}, {cx + 4, mid + 3}, {cx, mid + 7}};
      Polygon(hdc, up, 3);
      Polygon(hdc, down, 3);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      const Layout l = LayOut(hdc, p.date, r);
      for (int i = 0; i < 3; ++i) {
        const bool selected = p.focused && i == p.field;
        if (selected) FillBoxColor(hdc, l.boxes[i], GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                   : (w->enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_BTNSHADOW)));
        RECT box = l.boxes[i];
        // The highlight fills the box as laid out, while the text gets the control's full height,
        // as the slashes do, so that all of them sit on one line.
        box.top = r.top;
        box.bottom = r.bottom;
        box.left += 1;
        DrawOneLine(hdc, l.parts[i], box, 0, true);
        if (i < 2) {
          SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
          RECT slash{l.boxes[i].right, r.top, l.boxes[i + 1].left, r.bottom};
          DrawOneLine(hdc, u"/", slash, 0, true);
        }
      }
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!w->enabled) return 0;
      SetFocus(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
      if (x >= r.right - kStepBox) {
        UserStep(hwnd, w, y < (r.top + r.bottom) / 2 ? 1 : -1);
        return 0;
      }
      // The font is selected here as in WM_PAINT, so the measured boxes match the ones on the
      // screen.
      HDC hdc = GetDC(hwnd);
      HGDIOBJ old = w->font ? SelectObject(hdc, w->font) : nullptr;
      SYSTEMTIME date{};
      {
        UI_LOCK();
        date = Pickers()[hwnd].date;
      }
      const Layout l = LayOut(hdc, date, r);
      if (old) SelectObject(hdc, old);
      ReleaseDC(hwnd, hdc);
      int field = 2;
      for (int i = 0; i < 2; ++i) {
        // A tap on a slash counts for the field at its left, and anything past the day is the
        // year. With boxes starting at 3, 15 and 33, x = 13 selects the month, x = 31 the day and
        // x = 40 the year.
        if (x < l.boxes[i + 1].left) {
          field = i;
          break;
        }
      }
      {
        UI_LOCK();
        Pickers()[hwnd].field = field;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!w->enabled) return 0;
      const int key = static_cast<int>(wParam);
      if (key == VK_UP || key == VK_DOWN) {
        UserStep(hwnd, w, key == VK_UP ? 1 : -1);
      } else if (key == VK_LEFT || key == VK_RIGHT) {
        UI_LOCK();
        Picker& p = Pickers()[hwnd];
        // The selection stops at the month and at the year and does not wrap round.
        p.field = std::clamp(p.field + (key == VK_RIGHT ? 1 : -1), 0, 2);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      UI_LOCK();
      Pickers()[hwnd].focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case DTM_GETSYSTEMTIME: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return static_cast<LRESULT>(GDT_ERROR);
      UI_LOCK();
      *out = Pickers()[hwnd].date;
      return static_cast<LRESULT>(GDT_VALID);
    }
    case DTM_SETSYSTEMTIME:
    case kDatePick: {
      const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      // Only GDT_VALID is accepted, so the control cannot be set to show no date. kDatePick does
      // not look at wParam.
      if (msg == DTM_SETSYSTEMTIME && wParam != GDT_VALID) return FALSE;
      if (!in || !DateExists(in->wYear, in->wMonth, in->wDay)) return FALSE;
      const SYSTEMTIME date = MakeDate(in->wYear, in->wMonth, in->wDay);
      {
        UI_LOCK();
        Pickers()[hwnd].date = date;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      // Only kDatePick tells the parent, as a user's change would; a date set by DTM_SETSYSTEMTIME
      // stays silent.
      if (msg == kDatePick) Notify(hwnd, *w, date);
      return TRUE;
    }
    case WM_NCDESTROY:
      return DropControlState<Picker>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool DateExists(int year, int month, int day) {
  // The year limits are the same as in Step, so a date that is accepted here can also be reached
  // by stepping.
  if (year < 1601 || year > 9999 || month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

void RegisterDatePickerClass() { RegisterSystemClass(DATETIMEPICK_CLASS, &PickerProc, nullptr); }

}  // namespace platform::ui
