// The Monitor GPS dialog. Its three panes are statics of the template whose
// procedures are replaced at opening: each paints itself and leaves every
// other message to the default procedure.
#include "gpsdlg/monitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "coords/text.h"
#include "coords/units.h"
#include "gps/gpsapi.h"
#include "gpsdlg/source.h"
#include "helpers/dialogs.h"
#include "helpers/window.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/help.h"

namespace qarnhh {

namespace {

// Draws the receiver's fix in three child panes and two text fields, with the raw packet in a
// third field. Open places the panes, replaces their procedures and works out the digit geometry,
// so it must run before anything is painted. MonitorRefresh writes the texts and invalidates the
// windows; the drawing follows in WM_PAINT, where PaneProc prepares the device context for one of
// the paint functions. Those read g_gpsState at that moment, while the packet comes straight from
// the receiver object. The text and layout functions work on plain values and need no window.
constexpr int kHelpTopic = 9;
constexpr const char16_t* kNotAvailable = u"N\\A";

// The one handle that is cleared on closing. The pane handles below keep their old values, so code
// must test g_dialog before it uses them.
HWND g_dialog = nullptr;
HWND g_compass = nullptr;
HWND g_position = nullptr;
HWND g_speed = nullptr;
// Worked out once in Open from the speed pane's final size; PaintDigit depends on it.
SpeedDigitGeometry g_digits{};

std::u16string Widen(const char* text) {
  std::u16string out;
  // The step through unsigned char matters where char is signed: byte 0xB0 must become 0x00B0, not
  // 0xFFB0.
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// The heading in whole degrees, 0 for one the receiver cannot mean.
std::int32_t HeadingDegrees(double heading) {
  // The test comes before the cast because converting NaN or a value beyond int is undefined. The
  // cast drops the fraction, so 359.9 gives 359.
  if (!std::isfinite(heading) || heading < -360.0 || heading > 720.0) return 0;
  return static_cast<std::int32_t>(heading);
}

void FillButtonFace(HDC hdc, const RECT& r) {
  // The system owns this brush, so it is not deleted.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(hdc, &r, face);
}

void RoundFrame(HDC hdc, const RECT& r) {
  // With the null brush RoundRect draws only the outline and leaves the button face inside it
  // untouched.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  RoundRect(hdc, r.left, r.top, r.right, r.bottom, 5, 5);
  SelectObject(hdc, oldBrush);
}

// Paints from back to front: background, circle, ticks, letters, then the needle on top. The pen
// and brush that were in the context are put back at the end.
void PaintCompass(HWND pane, HDC hdc) {
  RECT r;
  GetClientRect(pane, &r);
  FillButtonFace(hdc, r);
  const CompassGeometry g = CompassLayout(r.right - r.left, r.bottom - r.top);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  Ellipse(hdc, g.cx - g.radius, g.cy - g.radius, g.cx + g.radius, g.cy + g.radius);
  // Eight ticks, 45 degrees apart, with 360 standing for north. Each runs inwards from just inside
  // the circle.
  for (int a = 45; a <= 360; a += 45) {
    devPoint outer{}, inner{};
    GeoPointAtBearing(g.radius - 1, a, g.cx, g.cy, &outer);
    GeoPointAtBearing(g.radius - 5, a, g.cx, g.cy, &inner);
    MoveToEx(hdc, outer.x, outer.y, nullptr);
    LineTo(hdc, inner.x, inner.y);
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const std::int32_t w = tm.tmAveCharWidth, h = tm.tmHeight;
  // The offsets lead from a point 3 pixels outside the circle to the letter's top left corner. N
  // is centred and raised by its full height, E starts 4 pixels further right. W moves left by
  // more than its width: with w = 6 its dx is -3 - 14 = -17.
  struct Letter {
    const char16_t* text;
    int bearing;
    std::int32_t dx, dy;
  } letters[] = {{u"N", 0, -w / 2, -h}, {u"E", 90, 4, -h / 2}, {u"S", 180, -w / 2, 2},
                 {u"W", 270, -w / 2 - 2 * (w + 1), -h / 2}};
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(hdc, RGB(0, 0, 0));
  for (const Letter& l : letters) {
    devPoint at{};
    GeoPointAtBearing(g.radius + 3, l.bearing, g.cx, g.cy, &at);
    // The offsets place a letter beside the circle for a narrow font; a
    // wider one would push the W out past the pane's left edge, so each
    // letter is kept whole inside the pane.
    SIZE extent{};
    GetTextExtentPoint32W(hdc, l.text, 1, &extent);
    // Limits the far edge first and the near edge last, so a letter larger than the pane still
    // starts at its left or top edge. With low 0, size 8 and high 100, -5 becomes 0 and 97 becomes
    // 92.
    const auto inside = [](LONG v, LONG low, LONG size, LONG high) { return std::max(low, std::min(v, high - size)); };
    ExtTextOutW(hdc, inside(at.x + l.dx, r.left, extent.cx, r.right), inside(at.y + l.dy, r.top, extent.cy, r.bottom), 0,
                nullptr, l.text, 1, nullptr);
  }
  // Without a GPS state the needle points north. A missing fix is not tested here, so the state's
  // heading is drawn as it stands.
  const double heading = g_gpsState ? HeadingDegrees(g_gpsState->heading) : 0;
  devPoint p1{}, p2{}, p3{};
  // The needle's tip lies on the heading at half the radius, and its two tail corners lie 10
  // pixels from the centre, 120 degrees to either side. For heading 90 those bearings are 210 and
  // -30. The two triangles share the edge from centre to tip, which leaves a notch at the centre.
  GeoPointAtBearing(10, heading + 120, g.cx, g.cy, &p1);
  GeoPointAtBearing(g.radius / 2, heading, g.cx, g.cy, &p2);
  GeoPointAtBearing(10, heading - 120, g.cx, g.cy, &p3);
  // The brush returned here is the stock white one and can be dropped; the context's own brush is
  // already in oldBrush.
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  const POINT first[3] = {{g.cx, g.cy}, {p1.x, p1.y}, {p2.x, p2.y}};
  const POINT second[3] = {{p2.x, p2.y}, {p3.x, p3.y}, {g.cx, g.cy}};
  Polygon(hdc, first, 3);
  Polygon(hdc, second, 3);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
}

void PaintPosition(HWND pane, HDC hdc) {
  RECT r;
  GetClientRect(pane, &r);
  FillButtonFace(hdc, r);
  RoundFrame(hdc, r);
  std::u16string text = u"Position N\\A";
  // The state is tested first because GpsGetPosition is handed the pointer. Without a state or a
  // fix the placeholder text stays.
  if (g_gpsState && GpsHasFix()) {
    geoPoint at{};
    GpsGetPosition(g_gpsState, &at);
    text.clear();
    FormatPosition(at, &text, 12, PrefGetFormat());
  }
  SIZE size{};
  // Measured with the font PaneProc has selected, so the centring below fits the text as drawn:
  // 150 pixels in a pane 220 wide start at 35.
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  ExtTextOutW(hdc, (r.right - r.left - size.cx) / 2, (r.bottom - r.top - size.cy) / 2, 0, nullptr, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

// Bit s of the mask belongs to polygon s. Digit 1 has the mask 6, so only segments 1 and 2 are
// drawn; a digit outside 0 to 9 has no bits and draws nothing.
void PaintDigit(HDC hdc, std::int32_t cell, std::int32_t digit) {
  const std::uint8_t bits = SevenSegmentBits(digit);
  for (std::int32_t s = 0; s < 7; ++s) {
    if (!(bits & (1u << s))) continue;
    POINT points[6];
    const std::int32_t n = SevenSegmentPolygon(g_digits, cell, s, points);
    Polygon(hdc, points, n);
  }
}

void PaintSpeed(HWND pane, HDC hdc) {
  RECT r;
  GetClientRect(pane, &r);
  FillButtonFace(hdc, r);
  RoundFrame(hdc, r);
  const bool fix = g_gpsState && GpsHasFix();
  // The speed is read only when fix is true, which also proves that g_gpsState is not null.
  const std::int32_t speed = MonitorSpeedShown(fix, fix ? g_gpsState->speed : 0.0);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  // Leading zeros are left out, but a zero inside the number is drawn: 7 uses the last cell only,
  // 42 the last two, and 105 shows its middle 0.
  if (speed > 99) PaintDigit(hdc, 0, speed / 100);
  if (speed > 9) PaintDigit(hdc, 1, speed / 10 % 10);
  PaintDigit(hdc, 2, speed % 10);
  SelectObject(hdc, oldBrush);
  // The pen must be out of the context before DeleteObject, since a selected pen must not be
  // deleted.
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
}

// The paint function is a template argument, so each pane gets its own procedure without a lookup
// by window handle.
template <void (*Paint)(HWND, HDC)>
LRESULT PaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(pane, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(pane, &ps);
  // A new paint context starts with the system font, so the pane's own font is selected first. If
  // the pane reports none, SelectObject returns null and the restore below is skipped.
  HGDIOBJ oldFont = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(pane, WM_GETFONT, 0, 0)));
  Paint(pane, hdc);
  if (oldFont) SelectObject(hdc, oldFont);
  EndPaint(pane, &ps);
  return 0;
}

void Open(HWND dialog) {
  DialogMakeFullScreen(dialog);
  g_dialog = dialog;
  RECT c;
  GetClientRect(dialog, &c);
  const std::int32_t width = c.right - c.left, height = c.bottom - c.top;
  g_speed = GetDlgItem(dialog, IDC_MONITOR_SPEED);
  g_compass = GetDlgItem(dialog, IDC_MONITOR_COMPASS);
  g_position = GetDlgItem(dialog, IDC_MONITOR_POSITION);
  // The earlier procedures are not kept, so the panes cannot call them; PaneProc passes what it
  // does not handle to DefWindowProcW.
  SetWindowLongW(g_speed, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SpeedPaneProc));
  SetWindowLongW(g_compass, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CompassPaneProc));
  SetWindowLongW(g_position, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&PositionPaneProc));
  MoveWindow(g_speed, (c.right / 5) * 3, c.top + 40, width / 3, 30, TRUE);
  RECT speed;
  // Must follow MoveWindow: the digits are laid out for the new size, not the template's.
  GetClientRect(g_speed, &speed);
  g_digits = SpeedDigitsLayout(speed);
  // In a client area of 240 by 320 the compass is 120 by 121 and ends at y = 124. The position
  // pane then starts at (106 - 5) * 2 = 202.
  MoveWindow(g_compass, c.left + 5, c.top + 3, width / 2, height / 3 + 15, TRUE);
  const std::int32_t y = (height / 3 - 5) * 2;
  MoveWindow(g_position, c.left + 5, y, c.right - (c.left + 5) - 5, 30, TRUE);
  // With a fix, the two fields are left for the next MonitorRefresh to fill.
  if (!(g_gpsState && GpsHasFix())) {
    SetDlgItemTextW(dialog, IDC_MONITOR_HEADING, kNotAvailable);
    SetDlgItemTextW(dialog, IDC_MONITOR_ELEVATION, kNotAvailable);
  }
}

void Close(HWND dialog) {
  EndDialog(dialog, 1);
  // Cleared at once, because the window outlives EndDialog for a moment and a timer call must no
  // longer write to it.
  g_dialog = nullptr;
}

void PaintDialog(HWND dialog) {
  PAINTSTRUCT ps;
  BeginPaint(dialog, &ps);
  EndPaint(dialog, &ps);
  RECT c;
  GetClientRect(dialog, &c);
  // Asking for the status button's command moves the acquiring cycle on.
  const std::int32_t id = GpsStatusIconId();
  DrawBitmapResource(dialog, QarnHHInstance(), id, c.right - 18, c.top + 9, 16);
}

}  // namespace

LRESULT CompassPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaneProc<&PaintCompass>(pane, msg, wParam, lParam);
}
LRESULT PositionPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaneProc<&PaintPosition>(pane, msg, wParam, lParam);
}
LRESULT SpeedPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaneProc<&PaintSpeed>(pane, msg, wParam, lParam);
}

std::u16string MonitorHeadingText(double heading) {
  // The same limits as HeadingDegrees, but here a bad number is shown as not available instead of
  // as 0.
  if (!std::isfinite(heading) || heading < -360.0 || heading > 720.0) return kNotAvailable;
  const auto degrees = static_cast<std::int32_t>(heading);
  std::u16string point;
  CompassText(degrees, &point);
  char number[24];
  std::snprintf(number, sizeof number, " (%d", degrees);
  // The degree sign is added as a 16-bit character, which keeps the snprintf text plain ASCII. A
  // heading of 271.8 ends in "(271°)".
  return point + Widen(number) + u'\u00B0' + u")";
}

std::u16string MonitorElevationText(double feet) {
  // Well beyond any height a receiver reports, and far inside the integers.
  if (!std::isfinite(feet) || std::fabs(feet) > 1.0e7) return kNotAvailable;
  char text[32];
  // Adding a half before the cast rounds a height above zero: 120.6 gives 121.
  std::snprintf(text, sizeof text, "%d ft.", static_cast<int>(feet + 0.5));
  return Widen(text);
}

std::u16string MonitorPacketText(const char* raw, std::int32_t length) {
  std::u16string line;
  if (!raw) return line;
  // Lengths below 2, negative ones included, show nothing. The loop also stops at a null
  // character, so a length larger than the text does no harm.
  const std::int32_t shown = std::max<std::int32_t>(0, length - 2);
  for (std::int32_t i = 0; i < shown && raw[i]; ++i) line.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i])));
  // The line feed replaces the 34th character, it is not inserted, so the line keeps its length.
  if (line.size() >= 34) line[33] = u'\n';
  return line;
}

// Splits the pane into three equal cells with margins of a twentieth of its width. For a client of
// 80 by 30, d is 4, c is 24 and e is 10. The cells then start at x = 8, 32 and 56 and are 16 wide,
// with upper boxes from y = 4 to 14 and lower ones from 16 to 26.
SpeedDigitGeometry SpeedDigitsLayout(const RECT& client) {
  SpeedDigitGeometry g{};
  const std::int32_t d = client.right / 20;
  const auto c = static_cast<std::int16_t>((client.right - 2 * d) / 3);
  const std::int32_t width = c - 2 * d;
  const std::int32_t e = client.bottom / 2 - d - 1;
  const std::int32_t ym = client.top + d + e;
  for (std::int32_t k = 0; k < 3; ++k) {
    const std::int32_t x0 = client.left + 2 * d + k * c;
    g.upper[k] = DigitBox{x0, x0 + width, client.top + d, ym};
    g.lower[k] = DigitBox{x0, x0 + width, ym + 2, ym + 2 + e};
  }
  return g;
}

std::uint8_t SevenSegmentBits(std::int32_t digit) {
  // The bits follow the segment numbers of SevenSegmentPolygon, so PaintDigit can test 1 << s.
  // Digit 4 is b, c, f and g: 2 + 4 + 32 + 64 = 102. The two orders must change together.
  enum : std::uint8_t { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64 };
  static constexpr std::uint8_t kTable[10] = {
      a | b | c | d | e | f, b | c,         a | b | g | d | e,     a | b | g | d | c, b | c | f | g,
      a | f | g | c | d,     a | f | g | c | d | e, a | b | c | f, a | b | c | d | e | f | g,
      a | b | c | d | f | g};
  return digit >= 0 && digit <= 9 ? kTable[digit] : 0;
}

// Returns the number of points written, ready for Polygon. The caller needs room for six, as the
// middle segment uses them all and the others four. A cell or segment out of range gives 0 and
// leaves the array untouched.
std::int32_t SevenSegmentPolygon(const SpeedDigitGeometry& g, std::int32_t k, std::int32_t s, POINT out[6]) {
  if (k < 0 || k > 2 || s < 0 || s > 6) return 0;
  // Segments c, d and e belong to the lower box; the rest, the middle one included, are measured
  // from the upper box.
  const bool lower = s == 2 || s == 3 || s == 4;
  const DigitBox& box = lower ? g.lower[k] : g.upper[k];
  const std::int32_t x0 = box.x0, x1 = box.x1, ya = box.ya, yb = box.yb;
  auto set = [out](std::initializer_list<POINT> points) {
    std::int32_t n = 0;
    for (const POINT& p : points) out[n++] = p;
    return n;
  };
  switch (s) {
    case 0:
      return set({{x0 + 1, ya}, {x1 - 1, ya}, {x1 - 3, ya + 3}, {x0 + 3, ya + 3}});
    case 1:
      return set({{x1 - 3, ya + 4}, {x1, ya + 1}, {x1, yb}, {x1 - 3, yb - 3}});
    case 2:
      return set({{x1 - 3, ya + 3}, {x1, ya}, {x1, yb - 1}, {x1 - 3, yb - 3}});
    case 3:
      return set({{x0 + 3, yb - 3}, {x1 - 3, yb - 3}, {x1 - 1, yb}, {x0 + 1, yb}});
    case 4:
      return set({{x0, ya}, {x0 + 3, ya + 3}, {x0 + 3, yb - 3}, {x0, yb - 1}});
    case 5:
      return set({{x0, ya + 1}, {x0 + 3, ya + 4}, {x0 + 3, yb - 3}, {x0, yb}});
    default:
      // The middle segment runs from yb to yb + 3 and so bridges the gap to the lower box, which
      // starts at yb + 2.
      return set({{x0 + 3, yb}, {x1 - 3, yb}, {x1 - 1, yb + 1}, {x1 - 3, yb + 3}, {x0 + 3, yb + 3}, {x0 + 1, yb + 1}});
  }
}

std::int32_t MonitorSpeedShown(bool fix, double mph) {
  // An infinite speed counts as no speed and gives 0, not 999. Of the finite ones, 0.9 gives 0,
  // 65.7 gives 65 and 1200 is held at 999, which keeps the number to three digits.
  if (!fix || !std::isfinite(mph) || mph < 1.0) return 0;
  return mph >= 999.0 ? 999 : static_cast<std::int32_t>(mph);
}

CompassGeometry CompassLayout(std::int32_t width, std::int32_t height) {
  // Half the shorter side serves as both centre coordinates, so in a wide pane the circle sits at
  // the left. The radius is two thirds of it, divided first: 60 and 61 both give 40. The remaining
  // third leaves room for the letters.
  const auto r = static_cast<std::int16_t>(std::min(width / 2, height / 2));
  return CompassGeometry{r, r, (r / 3) * 2};
}

HWND MonitorDialogWindow() { return g_dialog; }

void MonitorRefresh() {
  const GpsFixState* state = g_gpsState;
  if (!g_dialog || !state) return;
  SetDlgItemTextW(g_dialog, IDC_MONITOR_HEADING, MonitorHeadingText(state->heading).c_str());
  SetDlgItemTextW(g_dialog, IDC_MONITOR_ELEVATION, MonitorElevationText(state->elevation).c_str());
  InvalidateRect(g_dialog, nullptr, TRUE);
  // The panes are invalidated without erasing, since each one fills its whole background itself
  // and erasing first would only add flicker.
  InvalidateRect(g_compass, nullptr, FALSE);
  InvalidateRect(g_position, nullptr, FALSE);
  InvalidateRect(g_speed, nullptr, FALSE);
}

void MonitorShowPacket() {
  if (!g_dialog || !GpsDialogHasState()) return;
  char raw[79] = {};
  const short length = GpsDialogApi().RawPacket(kGpsDialogReceiver, raw, sizeof raw);
  // Guarantees an end for the text even if the call filled the whole buffer, so at most 78
  // characters are read whatever length it returned.
  raw[sizeof raw - 1] = '\0';
  SetDlgItemTextW(g_dialog, IDC_MONITOR_PACKET, MonitorPacketText(raw, length).c_str());
}

BOOL MonitorDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_PAINT:
      PaintDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      Close(dialog);
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // Covers a window destroyed without Close; after Close the handle is already null.
      if (g_dialog == dialog) g_dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR MonitorDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_MONITOR), owner, &MonitorDialogProc, 0);
}

}  // namespace qarnhh
