// GPS Channel Info and GPS Sky View. The receiver's numbers are held in
// range before they become texts or pixels, and every loop over the tables
// stops at their 64 entries whatever the counts say.
#include "gpsdlg/satellites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "gpsdlg/source.h"
#include "helpers/dialogs.h"
#include "helpers/window.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/help.h"

namespace qarnhh {

namespace {

// Fills two modal GPS dialogs, a list of satellites with their channel flags and a round sky plot
// with its key. Both read the receiver through GpsSatelliteTablesRead, which copies the shared
// state into one snapshot; the pure functions below turn that snapshot into list rows, flag bits,
// marker kinds and plot points. Window handles and the plot record are file globals, set in
// WM_INITDIALOG and cleared on closing, so the refresh functions do nothing while their dialog is
// shut. Painting the plot stores its centre and radius in the record before the satellites are
// placed with it.
constexpr int kChannelHelpTopic = 5;
constexpr int kSkyHelpTopic = 10;
constexpr const char16_t* kNotAvailable = u"N\\A";

HWND g_channels = nullptr;
HWND g_sky = nullptr;
HWND g_plot = nullptr;
SkyPlotRecord* g_plotRecord = nullptr;

// Each byte goes through unsigned char first, so one above 0x7F becomes 0x80 to 0xFF instead of
// being sign-extended.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// A table value as the "%d" of a signed number: values above the signed
// range are held at its top.
int AsInt(std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); }

// Turns a raw count into a loop bound: a negative count gives 0, one above the table size gives
// the table size. The snapshot keeps counts raw, so its loops need this.
std::int32_t Entries(std::int32_t count) { return std::clamp<std::int32_t>(count, 0, kGpsTableEntries); }

bool UsedInSolution(const GpsSatelliteTables& t, std::uint32_t prn) {
  const std::int32_t n = std::min(Entries(t.satCount), kUsedInSolution);
  for (std::int32_t i = 0; i < n; ++i) {
    // Negative entries must be skipped before the cast, since -1 would become 4294967295 and could
    // match a PRN.
    if (t.usedInSolution[i] >= 0 && static_cast<std::uint32_t>(t.usedInSolution[i]) == prn) return true;
  }
  return false;
}

void DrawStatusBitmap(HWND dialog, std::int32_t fromRight) {
  RECT c;
  GetClientRect(dialog, &c);
  DrawBitmapResource(dialog, QarnHHInstance(), GpsStatusIconId(), c.right - fromRight, c.top + 9, 16);
}

void Text(HDC hdc, int x, int y, const char16_t* text) {
  ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::char_traits<char16_t>::length(text)), nullptr);
}

// The brush passed in stays the caller's. The old one is selected back, and the outline takes
// whatever pen is selected at the time.
void Circle(HDC hdc, int left, int top, int right, int bottom, HGDIOBJ brush) {
  HGDIOBJ old = SelectObject(hdc, brush);
  Ellipse(hdc, left, top, right, bottom);
  SelectObject(hdc, old);
}

void PaintKey(HWND dialog) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(dialog, &ps);
  RECT c;
  GetClientRect(dialog, &c);
  RECT pane{};
  if (g_plot) GetClientRect(g_plot, &pane);
  // Without a pane the rectangle stays zero and the key starts at y = 6. With a pane 150 pixels
  // high it starts at 156, just below, since the pane itself begins 3 pixels down in the dialog.
  const int y0 = pane.bottom + 6;
  const int m = (c.right - c.left) / 2 - 12;
  HGDIOBJ oldFont = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  SetBkColor(hdc, RGB(255, 255, 255));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Text(hdc, 4, y0, u"     Satellite key:");
  Text(hdc, 4, y0 + 15, u"## = unused");
  Circle(hdc, 12, y0 + 34, 21, y0 + 39, GetStockObject(WHITE_BRUSH));
  Text(hdc, 17, y0 + 30, u"  = in track");
  Circle(hdc, m, y0 + 19, m + 9, y0 + 24, GetStockObject(LTGRAY_BRUSH));
  Text(hdc, m + 5, y0 + 15, u"  = ephemeris data");
  Circle(hdc, m, y0 + 34, m + 9, y0 + 39, GetStockObject(BLACK_BRUSH));
  Text(hdc, m + 5, y0 + 30, u"  = used in navigation");
  SelectObject(hdc, oldPen);
  // SelectObject returns null when the dialog gave no font handle, and then there is nothing to
  // put back.
  if (oldFont) SelectObject(hdc, oldFont);
  EndPaint(dialog, &ps);
}

void PaintPlot(HWND pane) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(pane, &ps);
  RECT r;
  GetClientRect(pane, &r);
  // The pane paints its own background because SkyViewInvalidate asks for no erase; without this
  // fill, old markers and labels would stay visible.
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(pane, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const int w = tm.tmAveCharWidth, h = tm.tmHeight;
  // The centre sits one average character width left of the middle, which gives the E label more
  // room at the right.
  const int cx = (r.right - r.left) / 2 - w, cy = (r.bottom - r.top) / 2;
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  // Ellipse leaves out the right and bottom edges, hence 79 on one side and 80 on the other. The
  // outer circle is elevation 0 and the inner one 45, matching the scale in SkyPlotPoint: (90 -
  // 45) * 80 / 90 = 40.
  Ellipse(hdc, cx - 79, cy - 79, cx + 80, cy + 80);
  Ellipse(hdc, cx - 39, cy - 39, cx + 40, cy + 40);
  SetBkMode(hdc, TRANSPARENT);
  SetBkColor(hdc, RGB(255, 255, 255));
  SetTextColor(hdc, RGB(0, 0, 0));
  const std::u16string zero = u"0\u00B0", fortyFive = u"45\u00B0";
  Text(hdc, cx + 62, cy - 62, zero.c_str());
  Text(hdc, cx + 34, cy - 34, fortyFive.c_str());
  MoveToEx(hdc, cx - 80, cy, nullptr);
  LineTo(hdc, cx + 80, cy);
  MoveToEx(hdc, cx, cy + 80, nullptr);
  LineTo(hdc, cx, cy - 80);
  Text(hdc, cx - 2, cy - 80 - h - 2, u"N");
  Text(hdc, cx + 80 + w - 2, cy - h / 3 - 4, u"E");
  // Must be stored before the loop below, which places the satellites with this centre and radius.
  if (g_plotRecord) *g_plotRecord = SkyPlotRecord{cx, cy, 80};
  DrawBitmapResource(pane, QarnHHInstance(), GpsStatusIconId(), r.right - 20, r.top + 9, 16);
  if (g_plotRecord && GpsDialogHasState()) {
    // One snapshot serves the whole pass, so markers and labels come from the same tables.
    const GpsSatelliteTables t = GpsSatelliteTablesRead(GpsDialogApi());
    const std::int32_t n = Entries(t.satCount);
    for (std::int32_t i = 0; i < n; ++i) {
      const _SAT_VIEW& s = t.sats[i];
      POINT p{};
      if (!SkyPlotPoint(*g_plotRecord, s.elevation, s.azimuth, &p)) continue;
      // Kind 0 draws no circle and leaves the bare number, which the key explains as unused.
      const std::int32_t kind = SkyMarkerKind(t, i);
      if (kind == 1) Circle(hdc, p.x - 4, p.y - 4, p.x + 5, p.y + 5, GetStockObject(BLACK_BRUSH));
      if (kind == 2) Circle(hdc, p.x - 4, p.y - 4, p.x + 5, p.y + 5, GetStockObject(LTGRAY_BRUSH));
      if (kind == 3) Circle(hdc, p.x - 4, p.y - 4, p.x + 5, p.y + 5, GetStockObject(WHITE_BRUSH));
      char label[16];
      std::snprintf(label, sizeof label, "%d", AsInt(s.prn));
      const std::u16string text = Widen(label);
      int lx = p.x + 2, ly = p.y + 2;
      // Near the rim the label moves inwards: to the right of the point in the western half, to
      // the left otherwise. On the left it starts 6 pixels away for one digit and 12 for more, so
      // that it ends near the marker.
      if (s.elevation <= 15) {
        ly = p.y - 2;
        if (s.azimuth > 180) {
          lx = p.x + 3;
        } else {
          lx = s.prn < 10 ? p.x - 6 : p.x - 12;
        }
      }
      Text(hdc, lx, ly, text.c_str());
    }
  }
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  if (oldFont) SelectObject(hdc, oldFont);
  EndPaint(pane, &ps);
}

}  // namespace

// Returns default tables when there is no GPS state. The counts are copied as the receiver gave
// them and only the copying is bounded, so ChannelLines can still judge the raw numbers.
GpsSatelliteTables GpsSatelliteTablesRead(CGPSapi& api) {
  GpsSatelliteTables t;
  const GpsFixState* state = g_gpsState;
  if (!state) return t;
  t.fixStatus = state->fixStatus;
  t.satCount = state->satelliteCount;
  t.chanCount = state->channelCount;
  t.pdop = api.Pdop(kGpsDialogReceiver);
  for (std::int32_t i = 0; i < Entries(t.satCount); ++i) t.sats[i] = g_gpsSatellites[i];
  for (std::int32_t i = 0; i < Entries(t.chanCount); ++i) t.chans[i] = g_gpsChannels[i];
  for (std::int32_t i = 0; i < kUsedInSolution; ++i) t.usedInSolution[i] = api.UsedinSol(kGpsDialogReceiver, i);
  return t;
}

// Gives 0 below fix status 2, and also when no channel holds the PRN. If a PRN occurs twice, the
// first channel decides.
std::uint32_t ChannelStatusOf(const GpsSatelliteTables& t, std::uint32_t prn) {
  if (t.fixStatus < 2) return 0;
  const std::int32_t m = Entries(t.chanCount);
  for (std::int32_t i = 0; i < m; ++i) {
    if (t.chans[i].prn == prn) return t.chans[i].status;
  }
  return 0;
}

std::uint32_t SatelliteStatusBits(const GpsSatelliteTables& t, std::int32_t i) {
  if (i < 0 || i >= kGpsTableEntries) return 0;
  // With no channels at all, the used-in-solution list stands in and can yield only the navigation
  // flag, so a used satellite shows as "N--". This path does not look at the fix status.
  if (t.chanCount == 0) return UsedInSolution(t, t.sats[i].prn) ? kChannelNavigation : 0;
  return ChannelStatusOf(t, t.sats[i].prn);
}

// Every flag has its own fixed position, so navigation and track without ephemeris give "N-T".
std::u16string ChannelStatusText(std::uint32_t bits) {
  std::u16string text = u"---";
  if (bits & kChannelNavigation) text[0] = u'N';
  if (bits & kChannelEphemeris) text[1] = u'E';
  if (bits & kChannelTrack) text[2] = u'T';
  return text;
}

std::u16string ChannelPdopText(double pdop) {
  // The range test also protects the int conversion below and keeps the text short; NaN and
  // infinity are caught first.
  if (!std::isfinite(pdop) || pdop < 0.0 || pdop > 10.0) return kNotAvailable;
  // Adding 0.05 and then cutting off rounds to one decimal: 2.37 becomes 2.42 and shows "2.4",
  // while 9.96 becomes 10.01 and shows "10.0".
  const double shown = pdop + 0.05;
  const int whole = static_cast<int>(shown);
  const int tenths = static_cast<int>((shown - whole) * 10.0);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d", whole, tenths);
  return Widen(text);
}

bool ChannelLines(const GpsSatelliteTables& t, std::vector<std::u16string>* lines) {
  if (t.fixStatus < 2) return false;
  const std::int32_t n = t.satCount, m = t.chanCount;
  // Nine satellites against eight channels are refused, but nine against zero pass, because zero
  // channels selects the fallback in SatelliteStatusBits. Refusal comes before the clear, so the
  // caller's lines stay untouched.
  if (n < 0 || (m != 0 && n > m)) return false;
  lines->clear();
  for (std::int32_t i = 0; i < Entries(n); ++i) {
    const _SAT_VIEW& s = t.sats[i];
    char line[96];
    // AsInt limits each number to ten digits, so a row needs at most 45 characters of the buffer.
    // The four tabs pair with the four stops set in ChannelDialogProc.
    std::snprintf(line, sizeof line, " %d\t%d\t%d\t%d\t", AsInt(s.prn), AsInt(s.elevation), AsInt(s.azimuth),
                  AsInt(s.snr));
    lines->push_back(Widen(line) + ChannelStatusText(SatelliteStatusBits(t, i)));
  }
  return true;
}

HWND ChannelDialogWindow() { return g_channels; }

void ChannelRefresh() {
  if (!g_channels || !GpsDialogHasState()) return;
  DrawStatusBitmap(g_channels, 18);
  const GpsSatelliteTables t = GpsSatelliteTablesRead(GpsDialogApi());
  if (t.fixStatus < 2) {
    // Only the PDOP field is reset without a sufficient fix; the rows already in the list stay.
    SetDlgItemTextW(g_channels, IDC_CHANNELS_PDOP, kNotAvailable);
    return;
  }
  std::vector<std::u16string> lines;
  if (!ChannelLines(t, &lines)) return;
  SetDlgItemTextW(g_channels, IDC_CHANNELS_PDOP, ChannelPdopText(t.pdop).c_str());
  HWND list = GetDlgItem(g_channels, IDC_CHANNELS_LIST);
  // Redrawing is off while the list is emptied and refilled, to avoid flicker. Switching it on
  // again does not repaint the list, so the invalidation at the end is needed.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& line : lines) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

BOOL ChannelDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      DialogMakeFullScreen(dialog);
      static const INT kStops[4] = {25, 50, 75, 100};
      SendDlgItemMessageW(dialog, IDC_CHANNELS_LIST, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(kStops));
      g_channels = dialog;
      SetDlgItemTextW(dialog, IDC_CHANNELS_PDOP, kNotAvailable);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty paint pair validates the window; without it Windows would keep sending WM_PAINT.
      // The icon is then drawn on the window separately.
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      DrawStatusBitmap(dialog, 18);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndDialog(dialog, 1);
      g_channels = nullptr;
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kChannelHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // The comparison keeps a late destroy message from clearing the handle of another dialog.
      if (g_channels == dialog) g_channels = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

// Modal: returns once the dialog has closed, with 1 after OK.
INT_PTR ChannelDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_CHANNELS), owner, &ChannelDialogProc, 0);
}

SkyPlotRecord* SkyPlotRecordGet() { return g_plotRecord; }

// May be called again, as deleting null does nothing. Pointers obtained earlier from
// SkyPlotRecordGet are invalid afterwards.
void SkyViewRelease() {
  delete g_plotRecord;
  g_plotRecord = nullptr;
}

// Returns false and leaves the output alone at elevation 5 or lower. Azimuth runs clockwise from
// north, so it is turned into the usual angle from east, and y is subtracted because pixels grow
// downwards. With radius 80, elevation 45 and azimuth 90 the angle is 0 and the distance 40,
// giving the point (cx + 40, cy).
bool SkyPlotPoint(const SkyPlotRecord& plot, std::uint32_t elevation, std::uint32_t azimuth, POINT* out) {
  if (elevation <= 5) return false;
  // Holding elevation at 90 keeps the distance from going negative, which would throw the point to
  // the opposite side.
  const double el = std::min<std::uint32_t>(elevation, 90);
  const double a = (90.0 - static_cast<double>(azimuth % 360)) * 3.141592653589793 / 180.0;
  const double d = (90.0 - el) * plot.radius / 90.0;
  out->x = plot.cx + static_cast<LONG>(std::trunc(d * std::cos(a)));
  out->y = plot.cy - static_cast<LONG>(std::trunc(d * std::sin(a)));
  return true;
}

// The highest use wins: a channel with both navigation and track bits gives 1. The first channel
// with the PRN settles it, even with no bits set. Unlike ChannelStatusOf this ignores the fix
// status, so tracked satellites can be marked before a fix.
std::int32_t SkyMarkerKind(const GpsSatelliteTables& t, std::int32_t i) {
  if (i < 0 || i >= kGpsTableEntries) return 0;
  const std::uint32_t prn = t.sats[i].prn;
  if (t.chanCount > 0) {
    for (std::int32_t c = 0; c < Entries(t.chanCount); ++c) {
      if (t.chans[c].prn != prn) continue;
      const std::uint32_t bits = t.chans[c].status;
      if (bits & kChannelNavigation) return 1;
      if (bits & kChannelEphemeris) return 2;
      if (bits & kChannelTrack) return 3;
      return 0;
    }
    return 0;
  }
  return UsedInSolution(t, prn) ? 1 : 0;
}

HWND SkyViewDialogWindow() { return g_sky; }
HWND SkyPlotPane() { return g_plot; }

LRESULT SkyPlotPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Other messages go to DefWindowProcW, since this procedure replaces the one of the STATIC class
  // instead of chaining to it.
  if (msg != WM_PAINT) return DefWindowProcW(pane, msg, wParam, lParam);
  PaintPlot(pane);
  return 0;
}

void SkyViewInvalidate() {
  if (g_plot) InvalidateRect(g_plot, nullptr, FALSE);
}

BOOL SkyViewDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      DialogMakeFullScreen(dialog);
      g_sky = dialog;
      // Made before the pane, so its first paint can fill the record. If allocation fails, the
      // plot still shows its circles and axes but no satellites. A record left by an earlier
      // window is reused.
      if (!g_plotRecord) g_plotRecord = new (std::nothrow) SkyPlotRecord{};
      RECT c;
      GetClientRect(dialog, &c);
      const int x = c.left + 5, y = c.top + 3;
      // The pane takes three quarters of the remaining height; PaintKey draws the key in the rest.
      g_plot = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, x, y, c.right - x, ((c.bottom - y) * 3) / 4,
                               dialog, nullptr, nullptr, nullptr);
      if (g_plot) {
        SendMessageW(g_plot, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), 0);
        SetWindowLongW(g_plot, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SkyPlotPaneProc));
      }
      return TRUE;
    }
    case WM_PAINT:
      PaintKey(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndDialog(dialog, 1);
      g_sky = nullptr;
      // Clearing the handle turns later SkyViewInvalidate calls into no-ops.
      g_plot = nullptr;
      SkyViewRelease();
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kSkyHelpTopic);
      return TRUE;
    case WM_DESTROY:
      if (g_sky == dialog) {
        g_sky = nullptr;
        g_plot = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR SkyViewDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_SKYVIEW), owner, &SkyViewDialogProc, 0);
}

}  // namespace qarnhh
