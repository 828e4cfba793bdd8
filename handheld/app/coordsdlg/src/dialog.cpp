/*
 * Runs the Select Location dialog around one text string held in a single global state.
 * CoordsSetInitial stores the start, Open builds the text and a child window for the cells, the
 * first paint lays the cells out, taps move the focus and scroll messages step the focused cell.
 * Edits change only that text, which outlives the dialog, and CoordsFormatText reads the position
 * out of it afterwards. CoordsSetInitial therefore has to come before the dialog runs and
 * CoordsFormatText after it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "coords/units.h"
#include "coordsdlg/cells.h"
#include "coordsdlg/coordsdlg.h"
#include "helpers/dialogs.h"
#include "qarnhh/resource_ids.h"

namespace qarnhh {
namespace {

// VARIABLE_PITCH of a LOGFONT's pitch and family byte.
constexpr BYTE kVariablePitch = 2;

struct CellBox {
  std::int32_t id;
  RECT rect;
};

// One dialog runs at a time: its state is the program's.
struct State {
  double latitude = 0;
  double longitude = 0;
  int form = 0;
  // Raised by CoordsSetInitial and cleared by the next paint; until then cells and focus still
  // belong to the previous run.
  bool needsLayout = true;
  HWND control = nullptr;
  HFONT font = nullptr;
  std::int32_t focus = 0;
  std::u16string text;
  std::vector<CellBox> cells;
};

State g;

void Layout(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  const int width = client.right;
  const int height = client.bottom;
  g.cells.clear();
  const std::vector<CoordsCell> cells = CoordsCellsOf(g.form);
  if (g.form == kCoordsFormUtm) {
    const int h = height / 5;
    const int rowH = h - 5;
    auto row = [&](int index, std::int32_t first, int count, int cellW, int left) {
      const int top = index * (rowH + 20);
      for (int i = 0; i < count; ++i) {
        g.cells.push_back({first + i, RECT{left + i * cellW, top, left + (i + 1) * cellW, top + rowH}});
      }
    };
    row(0, 40, 3, 30, width / 3 - 30);
    row(1, 43, 6, width / 6 - 8, 10);
    row(2, 49, 7, width / 7 - 5, 5);
  } else {
    // Twelve cells one pixel wider than a twelfth run past the control's
    // right edge (240 pixels in a full-screen control of 230): the last
    // cell, the degree or minute sign of forms 0 and 1, is centred on that
    // edge and shows only its left half. That is the dialog's layout, kept.
    const int cellW = width / 12 + 1;
    const int latTop = 0, latBottom = height / 5;
    // Both edges move up by the same 17, so the row stays a fifth of the height: at 200 high it
    // runs from 103 to 143.
    const int lonTop = height * 3 / 5 - 17, lonBottom = height * 4 / 5 - 17;
    for (const CoordsCell& c : cells) {
      const bool lon = c.id >= 20;
      const int i = lon ? c.id - 20 : c.id - 1;
      g.cells.push_back({c.id, RECT{i * cellW, lon ? lonTop : latTop, (i + 1) * cellW, lon ? lonBottom : latBottom}});
    }
  }
}

// The focus rectangle inverts: drawn twice it leaves the cell as it was.
void FocusFrame(HDC hdc, const RECT& r) { DrawFocusRect(hdc, &r); }

// The pointer leads into g.cells and is good only until the next Layout. It is null when the
// current layout has no such cell, as before the first paint.
const CellBox* BoxOf(std::int32_t id) {
  for (const CellBox& b : g.cells) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (g.needsLayout) {
    Layout(hwnd);
    // The old focus may name a cell the new form lacks, so it returns to the first one: the
    // hemisphere letter or the zone tens.
    g.focus = g.form == kCoordsFormUtm ? 40 : 1;
    g.needsLayout = false;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  // Clears the old focus frame along with the glyphs; otherwise the inverting FocusFrame below
  // would erase the frame instead of drawing it.
  FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  for (const CellBox& b : g.cells) {
    const char16_t glyph = CoordsCellGlyph(g.text, g.form, b.id);
    if (glyph == 0) continue;
    RECT r = b.rect;
    DrawTextW(hdc, &glyph, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (const CellBox* f = BoxOf(g.focus)) FocusFrame(hdc, f->rect);
  if (oldFont) SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

void Tap(HWND hwnd, int x, int y) {
  for (const CellBox& b : g.cells) {
    if (x < b.rect.left || x >= b.rect.right || y < b.rect.top || y >= b.rect.bottom) continue;
    // Inverting the frame of the focused cell again would remove it, so that tap ends here, as
    // does one on a separator.
    if (b.id == g.focus || !CoordsCellTakesFocus(g.form, b.id)) return;
    HDC hdc = GetDC(hwnd);
    // The old frame is inverted away while g.focus still names its cell; only then does the focus
    // move. No repaint is needed.
    if (const CellBox* old = BoxOf(g.focus)) FocusFrame(hdc, old->rect);
    g.focus = b.id;
    FocusFrame(hdc, b.rect);
    ReleaseDC(hwnd, hdc);
    return;
  }
}

LRESULT CoordsClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      Tap(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

HFONT MakeFont(HWND dialog) {
  LOGFONTW lf{};
  auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // Keeps the dialog font's face and weight and changes only its height; without one a bold swiss
  // font stands in. The caller owns the result.
  if (dialogFont && GetObjectW(dialogFont, sizeof(lf), &lf) != 0) {
    lf.lfHeight = 18;
  } else {
    lf = LOGFONTW{};
    lf.lfHeight = 18;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = kVariablePitch | FF_SWISS;
  }
  return CreateFontIndirectW(&lf);
}

void Open(HWND dialog) {
  // Comes first because the client area and the child rectangles below are measured at the
  // full-screen size.
  DialogMakeFullScreen(dialog);
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &CoordsClassProc;
  wc.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongW(dialog, GWL_HINSTANCE));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kCoordsClassName;
  RegisterClassW(&wc);  // registered already at an earlier opening: the first one stands

  RECT client{};
  GetClientRect(dialog, &client);
  const RECT edit = ChildRect(dialog, IDC_COORDS_CURRENT);
  const RECT ok = ChildRect(dialog, IDOK);
  // The control fills the gap between the edit field and OK: with the field ending at 30 and OK
  // starting at 240, it sits at 40 and is 200 high. If the two leave no gap, the height becomes 0,
  // not negative.
  const int top = edit.bottom + 10;
  g.control = CreateWindowExW(0, kCoordsClassName, u"", WS_CHILD | WS_VISIBLE, client.left + 3, top,
                              client.right - client.left - 10, std::max(0, static_cast<int>(ok.top) - top), dialog,
                              nullptr, wc.hInstance, nullptr);
  g.font = MakeFont(dialog);
  if (g.control) SendMessageW(g.control, WM_SETFONT, reinterpret_cast<WPARAM>(g.font), FALSE);

  geoPoint point{};
  DegreesToGeoPoint(g.latitude, g.longitude, &point);
  g.text = CoordsWorkingText(g.latitude, g.longitude, g.form);
  // A zero on either axis is taken as no position. Only the current-position field shows the
  // notice; g.text still holds the working text that the cells edit.
  const bool unavailable = point.x == 0 || point.y == 0;
  SetDlgItemTextW(dialog, IDC_COORDS_CURRENT, unavailable ? u"Screen center unavailable." : g.text.c_str());

  const bool utm = g.form == kCoordsFormUtm;
  for (int id : {IDC_COORDS_LATITUDE, IDC_COORDS_LONGITUDE})
    ShowWindow(GetDlgItem(dialog, id), utm ? SW_HIDE : SW_SHOW);
  for (int id : {IDC_COORDS_ZONE, IDC_COORDS_EASTING, IDC_COORDS_NORTHING})
    ShowWindow(GetDlgItem(dialog, id), utm ? SW_SHOW : SW_HIDE);
}

void Scroll(WORD code) {
  bool up;
  // Thumb tracking and the end-of-scroll notice fall to the default, so releasing an arrow does
  // not step the cell a second time.
  switch (code) {
    case SB_LINEUP: case SB_PAGEUP: case SB_TOP: up = true; break;
    case SB_LINEDOWN: case SB_PAGEDOWN: case SB_BOTTOM: up = false; break;
    default: return;
  }
  if (CoordsStepCell(&g.text, g.form, g.focus, up) && g.control) InvalidateRect(g.control, nullptr, TRUE);
}

}  // namespace

void CoordsSetInitial(double latitude, double longitude, std::int32_t form) {
  g.latitude = latitude;
  g.longitude = longitude;
  g.form = static_cast<int>(form);
  g.needsLayout = true;
}

BOOL CoordsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_VSCROLL:
      Scroll(LOWORD(wParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      if (g.font) DeleteObject(g.font);
      g.font = nullptr;
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void CoordsFormatText(char16_t* text, double* latitude, double* longitude) {
  if (text != nullptr) {
    const std::size_t n = std::min(g.text.size(), kCoordsTextMax);
    std::copy_n(g.text.data(), n, text);
    text[n] = 0;
  }
  // The locals take the caller's values first, so a failed read changes nothing, and null outputs
  // still leave CoordsReadCells somewhere to write.
  double lat = latitude ? *latitude : 0;
  double lon = longitude ? *longitude : 0;
  if (CoordsReadCells(g.text, g.form, &lat, &lon)) {
    if (latitude) *latitude = lat;
    if (longitude) *longitude = lon;
  }
}

std::int32_t CoordsFocusedCell() { return g.focus; }
HWND CoordsControl() { return g.control; }
RECT CoordsCellRect(std::int32_t id) {
  const CellBox* b = BoxOf(id);
  return b ? b->rect : RECT{};
}

}  // namespace qarnhh
