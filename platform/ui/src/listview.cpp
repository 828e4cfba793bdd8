// The list view in report mode: a header of left-aligned columns, then one
// row per item with its small icon and a text per column, the selected
// row shown inverted. Rows stay in the order they were inserted. A tap
// selects the row under it and tells the parent NM_CLICK with that row
// (-1 below the last row, where it clears the selection); a tap on the
// strip at the right scrolls. Columns wider together than the view scroll
// sideways with a strip along the bottom, header and rows as one. Either
// strip's thumb can be dragged. A column is made wider or narrower by
// dragging its divider in the header.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "platform/views.h"
#include "strip.h"
#include "text.h"
#include "viewproc.h"

namespace platform::ui {
namespace {

// Painting, hit testing, item rectangles, page size and vertical scrolling all divide or multiply
// by this one height, so they agree only while they share it.
constexpr int kRowHeight = 16;
// The last pixel row of this height, y = 17, is the line under the header, so the first row starts
// at y = 18.
constexpr int kHeaderHeight = 18;
constexpr int kIconWidth = 16;
// How near a divider a tap in the header takes it, either side.
constexpr int kDividerReach = 4;

struct Column {
  std::u16string text;
  int width = 0;
};

// One item. The image, param and state belong to the whole row; only the text is kept per column.
struct Row {
  std::vector<std::u16string> cells;  // by column; missing ones are empty
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

// The state of one list window, reached through Views() with UI_LOCK held. Scroll offsets are kept
// as they were last set and are clamped again where the content or the frame can have changed.
struct View {
  std::vector<Column> columns;
  std::vector<Row> rows;
  HIMAGELIST small = nullptr;
  // Stored and handed back by the image list messages; painting and hit testing use only the small
  // list.
  HIMAGELIST normal = nullptr;
  // Index of the first row shown. Vertical scrolling goes by whole rows, unlike the sideways
  // offset, which is in pixels.
  int top = 0;
  int left = 0;          // pixels scrolled sideways
  int dragged = -1;      // the column whose divider the pen holds
  int draggedFrom = 0;   // where the pen took it
  // A drag computes the new width from this starting value on each move rather than adding up
  // steps. Taken at x = 100 with width 60, the column is 90 wide with the pen at 130, and 0 with
  // the pen at 20, because negative widths are cut off.
  int draggedWidth = 0;  // the column's width then
  ThumbHold hold;        // a strip's thumb the pen drags
  bool redraw = true;
  bool focused = false;
};

// Indexing the map with a window not yet in it creates a default View, so no message needs a
// separate set-up step. The reference is shared state: hold UI_LOCK for as long as it is used.
std::map<HWND, View>& Views() { return ControlStates<View>(); }

// Goes through the signed type so that a WPARAM holding -1, which several messages use for "before
// the first row" or "all rows", comes out as -1 and not as a huge index.
int Index(WPARAM w) { return static_cast<int>(static_cast<INT_PTR>(w)); }

bool HasHeader(const Window& w) { return (w.style & LVS_NOCOLUMNHEADER) == 0; }

// Without a header the rows still start at 1, which leaves the top border line free.
int RowsTop(const Window& w) { return HasHeader(w) ? kHeaderHeight : 1; }

// Where the parts go: the rows between the header and `rowsBottom`, the
// upright strip right of `right` when the rows do not fit, the sideways
// strip below `rowsBottom` when the columns pass the view's whole width.
// Columns laid out to that width (the Data dialog's) keep all their rows
// and no strip; the few pixels the upright strip covers stay covered. The
// sideways strip, once there, scrolls to the last column's end.
struct Frame {
  RECT client;
  // `right` and `rowsBottom` are exclusive limits of the row area, `perPage` counts whole rows
  // only, and `width` is the sum of the column widths, not the width of the view.
  int right, rowsBottom, perPage, width;
  bool upright, sideways;
};

// Worked out afresh from the client size, rows and columns on each call and never stored, so
// painting, tapping and scrolling cannot disagree about where the strips are. The caller holds
// UI_LOCK, since it reads the View.
Frame FrameOf(const Window& w, const View& v) {
  Frame f{};
  GetClientRect(w.handle, &f.client);
  const int total = static_cast<int>(v.rows.size());
  for (const Column& c : v.columns) f.width += c.width;
  // With a header and a bottom of 159 this gives (159 - 18) / 16 = 8 whole rows. The minimum of 1
  // keeps the page size positive in a view too low for a single row.
  const auto perPage = [&](int bottom) { return std::max(1, (bottom - RowsTop(w)) / kRowHeight); };
  const int fullRight = static_cast<int>(f.client.right), fullBottom = static_cast<int>(f.client.bottom) - 1;
  f.upright = total > perPage(fullBottom);
  f.sideways = f.width > fullRight;
  // The sideways strip takes height from the rows, so a list that just fitted may need the upright
  // strip after all. This must follow the test for `sideways`.
  if (f.sideways && !f.upright) f.upright = total > perPage(fullBottom - kStripWidth + 1);
  f.right = f.upright ? fullRight - kStripWidth : fullRight;
  f.rowsBottom = f.sideways ? fullBottom - kStripWidth + 1 : fullBottom;
  f.perPage = perPage(f.rowsBottom);
  return f;
}

int PerPage(const Window& w, const View& v) { return FrameOf(w, v).perPage; }

RECT UprightStrip(const Window& w, const Frame& f) {
  return RECT{f.right, RowsTop(w), f.client.right - 1, f.rowsBottom};
}
RECT SideStrip(const Frame& f) { return RECT{1, f.rowsBottom, f.right, f.client.bottom - 1}; }

// The sideways scroll held within what the columns need; none without the
// strip.
int ClampLeft(const Frame& f, int left) { return f.sideways ? ClampTop(left, f.width, f.right) : 0; }

// While `redraw` is off, changes are still stored but no paint is requested. The FALSE skips
// erasing, because Paint fills the whole background itself.
void Repaint(HWND hwnd, const View& v) {
  if (v.redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

// Folds only A to Z; accented and other letters are compared as they are. LVM_FINDITEM applies it
// to both sides of the comparison.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// Rows may hold fewer cells than there are columns, and a caller may pass a negative column; both
// read as empty text. The static string lets the function return a reference in that case too.
const std::u16string& Cell(const Row& row, int column) {
  static const std::u16string empty;
  return column >= 0 && column < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(column)]
                                                                      : empty;
}

// Grows the row just far enough: setting column 3 on a row with one cell makes four, with 1 and 2
// empty. Null text empties the cell, and a negative column is ignored.
void SetCell(Row& row, int column, const char16_t* text) {
  if (column < 0) return;
  if (static_cast<int>(row.cells.size()) <= column) row.cells.resize(static_cast<std::size_t>(column) + 1);
  row.cells[static_cast<std::size_t>(column)] = text ? text : u"";
}

// Copies at most size - 1 characters and a terminator; the count copied.
int CopyOut(const std::u16string& text, LPWSTR out, int size) {
  // With size 4, "Hello" is stored as "Hel" plus the terminator and 3 is returned. A null buffer
  // or a size of 0 leaves the output untouched.
  if (!out || size <= 0) return 0;
  const int n = std::min(size - 1, static_cast<int>(text.size()));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return n;
}

// Sets a row's state bits; with single selection a row selected clears the
// others, and only one row holds the focus.
void SetState(View& v, int at, UINT state, UINT mask, bool single) {
  // `at` must already be a valid index; the callers check it or have just inserted the row.
  Row& row = v.rows[static_cast<std::size_t>(at)];
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && single) {
    for (Row& other : v.rows) other.state &= ~LVIS_SELECTED;
  }
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
    for (Row& other : v.rows) other.state &= ~LVIS_FOCUSED;
  }
  // Only bits named in `mask` change. A row with state 1 given state 2 and mask 2 ends as 3,
  // keeping its focus bit. This comes after the loops above, which clear the bit on this row as
  // well.
  row.state = (row.state & ~mask) | (state & mask);
}

// Scrolls no further than needed. With 8 rows a page and top at 0, asking for row 10 sets top to
// 10 - 8 + 1 = 3, so rows 3 to 10 show; a row already in view moves nothing.
void EnsureVisible(View& v, int at, int perPage) {
  if (at < v.top) v.top = at;
  if (at >= v.top + perPage) v.top = at - perPage + 1;
  v.top = ClampTop(v.top, static_cast<int>(v.rows.size()), perPage);
}

// A copy of one visible row, so that drawing can go on after the lock is released while the list
// changes.
struct PaintRow {
  Row row;
  bool selected;
};

// Works in two phases: under the lock it copies what is on show, then it draws from the copies
// with the lock released. Any new state the drawing needs has to be copied in the first phase.
void Paint(HWND hwnd, const Window& w) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  std::vector<Column> columns;
  std::vector<PaintRow> rows;
  HIMAGELIST small = nullptr;
  int total = 0, top = 0, left = 0;
  bool showSel = false;
  Frame f{};
  {
    UI_LOCK();
    View& v = Views()[hwnd];
    f = FrameOf(w, v);
    // Narrowed or deleted columns and a resized window can leave the old offset too large, and the
    // messages that cause this do not correct it. The held value is written back so that later
    // taps map to what is drawn.
    v.left = ClampLeft(f, v.left);
    left = v.left;
    columns = v.columns;
    small = v.small;
    total = static_cast<int>(v.rows.size());
    top = v.top;
    // Without focus the selection is hidden unless the style asks for it; the rows' state bits
    // stay set either way.
    showSel = v.focused || (w.style & LVS_SHOWSELALWAYS);
    // Only the rows on show are copied: a long list paints as fast as a short one.
    for (int i = top; i < total && i <= top + f.perPage; ++i) {
      const Row& row = v.rows[static_cast<std::size_t>(i)];
      rows.push_back({row, (row.state & LVIS_SELECTED) != 0});
    }
  }
  const RECT r = f.client;
  const int right = f.right;
  FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldFont = w.font ? SelectObject(hdc, w.font) : nullptr;
  SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  if (HasHeader(w)) {
    FillBoxColor(hdc, RECT{1, 1, right - 1, kHeaderHeight}, GetSysColor(COLOR_BTNFACE));
    MoveToEx(hdc, 0, kHeaderHeight - 1, nullptr);
    LineTo(hdc, right, kHeaderHeight - 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // Column positions start left of the window when scrolled sideways, so the header and the rows
    // below move together.
    int x = -left;
    for (const Column& c : columns) {
      // The text starts 4 pixels into its column and stops 2 before the next, held inside the
      // border. Scrolled by 50, a first column 40 wide gives a cell from 1 to -12 and is skipped;
      // a second one 80 wide is clipped to 1 to 68 while its text starts at -6, so it slides under
      // the edge.
      RECT cell{std::max(x + 4, 1), 1, std::min(x + c.width - 2, right - 1), kHeaderHeight - 1};
      if (cell.right > cell.left)
        ExtTextOutW(hdc, x + 4, cell.top + 2, ETO_CLIPPED, &cell, c.text.c_str(), static_cast<UINT>(c.text.size()),
                    nullptr);
      x += c.width;
      if (x < right) {
        MoveToEx(hdc, x - 1, 2, nullptr);
        LineTo(hdc, x - 1, kHeaderHeight - 2);
      }
    }
  }
  const int rowsTop = RowsTop(w);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int y = rowsTop + static_cast<int>(k) * kRowHeight;
    if (y >= f.rowsBottom) break;
    // The last row may be cut off at the strip or border; its fill and text stop here.
    const int bottom = std::min(y + kRowHeight, f.rowsBottom);
    const PaintRow& pr = rows[k];
    const bool inverted = pr.selected && showSel;
    // With a small image list, text starts after the icon: 2 + 16 + 2 = 20, less the sideways
    // scroll. Without one it starts at 2.
    const int textLeft = 2 + (small ? kIconWidth + 2 : 0) - left;
    // The highlight begins at the text, so the icon keeps its normal look.
    if (inverted) FillBoxColor(hdc, RECT{std::max(textLeft, 1), y, right - 1, bottom}, GetSysColor(COLOR_HIGHLIGHT));
    if (small) ImageList_Draw(small, pr.row.image, hdc, 2 - left, y, ILD_NORMAL);
    SetTextColor(hdc, inverted ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                               : (w.enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_BTNSHADOW)));
    int x = -left;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Only the first column makes room for the icon; the others use the same 4 pixel indent as
      // their headings, which keeps the two aligned.
      const int textX = c == 0 ? textLeft + 2 : x + 4;
      RECT cell{std::max(textX, 1), y, std::min(x + columns[c].width - 2, right - 1), bottom};
      const std::u16string& text = Cell(pr.row, static_cast<int>(c));
      if (cell.right > cell.left && !text.empty())
        ExtTextOutW(hdc, textX, y + 1, ETO_CLIPPED, &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
      x += columns[c].width;
    }
  }
  // The font belongs to the window, so it is taken out of the device context before painting ends.
  if (oldFont) SelectObject(hdc, oldFont);
  if (f.upright) DrawStrip(hdc, UprightStrip(w, f), total, f.perPage, top);
  if (f.sideways) DrawSideStrip(hdc, SideStrip(f), f.width, right, left);
  if (f.upright && f.sideways)
    FillBoxColor(hdc, RECT{right, f.rowsBottom, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNFACE));
  // The null brush makes Rectangle draw only its outline. It comes last so that the border lies
  // over the rows and strips.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  EndPaint(hwnd, &ps);
}

// The row under a client point, or -1; `onIcon` tells whether it is the icon.
int HitRow(const Window& w, const View& v, int x, int y, bool* onIcon) {
  const Frame f = FrameOf(w, v);
  if (onIcon) *onIcon = false;
  if (x < 0 || x >= f.client.right || y < RowsTop(w) || y >= f.rowsBottom) return -1;
  // With a header, top at 5 and y = 50, this is 5 + (50 - 18) / 16 = row 7. The range check above
  // keeps y at or below the first row's top, so the division never sees a negative number.
  const int row = v.top + (y - RowsTop(w)) / kRowHeight;
  if (row >= static_cast<int>(v.rows.size())) return -1;
  if (onIcon) *onIcon = v.small && x + v.left < 2 + kIconWidth;
  return row;
}

// Tries the areas in a fixed order: sideways strip, upright strip, header, then rows. The first
// three return early, so the parent hears NM_CLICK only for taps in the row area. HitRow does not
// exclude the upright strip, which is why the strip has to be tested before it.
void Tap(HWND hwnd, const Window& w, int x, int y) {
  int hit = -1;
  {
    UI_LOCK();
    View& v = Views()[hwnd];
    const Frame f = FrameOf(w, v);
    const int total = static_cast<int>(v.rows.size());
    // Forgets any earlier hold, since Drag looks at the hold before the divider and would
    // otherwise move a thumb this tap did not take.
    v.hold = ThumbHold{};
    if (f.sideways && y >= f.rowsBottom) {
      if (x < f.right) v.left = SideStripTap(SideStrip(f), x, f.width, f.right, v.left, v.hold);
      // Capture keeps the pen's moves and release coming here even when it leaves the window
      // during the drag.
      if (v.hold.strip != ThumbHold::kNone) SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    if (f.upright && x >= f.right && y >= RowsTop(w)) {
      v.top = StripTap(UprightStrip(w, f), y, total, f.perPage, v.top, v.hold);
      if (v.hold.strip != ThumbHold::kNone) SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    if (y < RowsTop(w)) {
      // The header: a tap within a few pixels of a divider takes it, the
      // rightmost when dividers meet (a column dragged down to nothing can
      // be widened again).
      int edge = 0;
      v.dragged = -1;
      for (std::size_t c = 0; c < v.columns.size(); ++c) {
        edge += v.columns[c].width;
        // Adding the scroll turns the client x into a position along the columns. With widths 60
        // and 40 the dividers are at 60 and 100, so x = 57 unscrolled takes the first column. The
        // loop runs on after a match, so a later divider wins.
        if (std::abs(x + v.left - edge) <= kDividerReach) {
          v.dragged = static_cast<int>(c);
          v.draggedFrom = x;
          v.draggedWidth = v.columns[c].width;
        }
      }
      if (v.dragged >= 0) SetCapture(hwnd);
      return;
    }
    hit = HitRow(w, v, x, y, nullptr);
    if (hit >= 0) {
      SetState(v, hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, (w.style & LVS_SINGLESEL) != 0);
      // A tap leaves exactly one row selected in multiple selection too; there SetState does not
      // clear the others, so it is done here.
      if (!(w.style & LVS_SINGLESEL)) {
        for (int i = 0; i < total; ++i)
          if (i != hit) v.rows[static_cast<std::size_t>(i)].state &= ~LVIS_SELECTED;
      }
    } else {
      // Only the selection is cleared; the focused row keeps its focus bit.
      for (Row& row : v.rows) row.state &= ~LVIS_SELECTED;
    }
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  // Sent after the lock is released and the new selection is stored, so the parent's handler can
  // query the list and finds it up to date. The point is in the list's client coordinates.
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(w.id);
  nm.hdr.code = NM_CLICK;
  nm.iItem = hit;
  nm.ptAction = POINT{x, y};
  SendMessageW(w.parent, WM_NOTIFY, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(&nm));
}

// The pen's moves and release while it holds a strip's thumb or a column's
// divider.
void Drag(HWND hwnd, const Window& w, UINT msg, int x, int y) {
  {
    UI_LOCK();
    View& v = Views()[hwnd];
    // A held thumb takes precedence over a divider. The frame is computed again on each move
    // because rows or columns may change during the drag; if the strip has gone, the scroll
    // position stays as it is.
    if (v.hold.strip != ThumbHold::kNone) {
      const Frame f = FrameOf(w, v);
      const int top = v.top, left = v.left;
      if (v.hold.strip == ThumbHold::kSideways && f.sideways) {
        v.left = SideStripDrag(SideStrip(f), x, f.width, f.right, v.hold);
      } else if (v.hold.strip == ThumbHold::kUpright && f.upright) {
        v.top = StripDrag(UprightStrip(w, f), y, static_cast<int>(v.rows.size()), f.perPage, v.hold);
      }
      if (msg == WM_LBUTTONUP) v.hold = ThumbHold{};
      if (v.top != top || v.left != left) Repaint(hwnd, v);
    } else if (v.dragged < 0 || v.dragged >= static_cast<int>(v.columns.size())) {
      v.dragged = -1;
    } else {
      // The divider keeps the distance from the pen it had when taken.
      v.columns[static_cast<std::size_t>(v.dragged)].width = std::max(0, v.draggedWidth + x - v.draggedFrom);
      if (msg == WM_LBUTTONUP) v.dragged = -1;
      InvalidateRect(hwnd, nullptr, FALSE);
    }
  }
  // Done on each release, even when the drag was dropped above, so that the capture Tap took does
  // not outlive the tap.
  if (msg == WM_LBUTTONUP) ReleaseCapture();
}

LRESULT ItemMessage(HWND hwnd, const Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  UI_LOCK();
  View& v = Views()[hwnd];
  // Taken before the message acts. After a row is inserted or erased it is out of date, so those
  // cases use the vector's size.
  const int count = static_cast<int>(v.rows.size());
  auto valid = [&](int at) { return at >= 0 && at < count; };
  switch (msg) {
    case LVM_INSERTITEM: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Only whole items are inserted; text for further columns is set afterwards with LVM_SETITEM
      // or LVM_SETITEMTEXT.
      if (!item || item->iSubItem != 0) return -1;
      // An index past the end appends: 100 with 3 rows becomes 3. The index actually used is
      // returned.
      const int at = std::clamp(item->iItem, 0, count);
      Row row;
      if (item->mask & LVIF_TEXT) SetCell(row, 0, item->pszText);
      if (item->mask & LVIF_IMAGE) row.image = item->iImage;
      if (item->mask & LVIF_PARAM) row.param = item->lParam;
      v.rows.insert(v.rows.begin() + at, std::move(row));
      // The state is applied once the row is in the list, so that SetState can take selection or
      // focus away from the others.
      if (item->mask & LVIF_STATE) SetState(v, at, item->state, item->stateMask, (w.style & LVS_SINGLESEL) != 0);
      Repaint(hwnd, v);
      return at;
    }
    case LVM_SETITEM: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !valid(item->iItem) || item->iSubItem < 0) return FALSE;
      Row& row = v.rows[static_cast<std::size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) SetCell(row, item->iSubItem, item->pszText);
      // For a further column only the text counts; image, param and state are accepted through
      // column 0 alone.
      if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_STATE)
          SetState(v, item->iItem, item->state, item->stateMask, (w.style & LVS_SINGLESEL) != 0);
      }
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETITEM: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !valid(item->iItem) || item->iSubItem < 0) return FALSE;
      const Row& row = v.rows[static_cast<std::size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) CopyOut(Cell(row, item->iSubItem), item->pszText, item->cchTextMax);
      if (item->mask & LVIF_IMAGE) item->iImage = row.image;
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      // Only the state bits the caller asked for are reported.
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXT: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !valid(Index(wParam)) || item->iSubItem < 0) return FALSE;
      SetCell(v.rows[wParam], item->iSubItem, item->pszText);
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !valid(Index(wParam))) return 0;
      return CopyOut(Cell(v.rows[wParam], item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      const int at = Index(wParam);
      if (!item || (at != -1 && !valid(at))) return FALSE;
      // Index -1 applies the masked bits to all rows.
      if (at == -1) {
        for (Row& row : v.rows) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
      } else {
        SetState(v, at, item->state, item->stateMask, (w.style & LVS_SINGLESEL) != 0);
      }
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return valid(Index(wParam)) ? static_cast<LRESULT>(v.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_DELETEITEM: {
      if (!valid(Index(wParam))) return FALSE;
      v.rows.erase(v.rows.begin() + Index(wParam));
      // Fewer rows may mean an earlier last page, and the page size may itself change as a strip
      // disappears, so both are worked out after the erase.
      v.top = ClampTop(v.top, static_cast<int>(v.rows.size()), PerPage(w, v));
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_DELETEALLITEMS:
      v.rows.clear();
      v.top = 0;
      Repaint(hwnd, v);
      return TRUE;
    case LVM_GETITEMCOUNT:
      return count;
    case LVM_GETNEXTITEM: {
      // The LVNI_ focus and selection flags have the same values as the LVIS_ bits, so they
      // compare directly with a row's state. With no flags set, each row matches and the next
      // index is returned.
      const UINT want = static_cast<UINT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      // The search starts after the given row, so -1 begins at row 0 and passing back each result
      // walks through all matches.
      for (int i = std::max(0, Index(wParam) + 1); i < count; ++i) {
        if ((v.rows[static_cast<std::size_t>(i)].state & want) == want) return i;
      }
      return -1;
    }
    case LVM_FINDITEM: {
      const auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
      if (!find) return -1;
      const std::u16string want = find->psz ? Lower(find->psz) : std::u16string();
      for (int i = std::max(0, Index(wParam) + 1); i < count; ++i) {
        const Row& row = v.rows[static_cast<std::size_t>(i)];
        // A search by param ignores the text flags.
        if (find->flags & LVFI_PARAM) {
          if (row.param == find->lParam) return i;
        } else if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) {
          const std::u16string text = Lower(Cell(row, 0));
          // Partial means a prefix of the first column: "app" finds "Apple" but not "Pineapple".
          // Otherwise the whole text has to match, apart from case.
          if ((find->flags & LVFI_PARTIAL) ? text.compare(0, want.size(), want) == 0 : text == want) return i;
        }
      }
      return -1;
    }
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !valid(Index(wParam))) return FALSE;
      RECT client{};
      GetClientRect(hwnd, &client);
      // With a header and top at 5, row 7 starts at 18 + 2 * 16 = 50. Rows scrolled out of view
      // get positions above or below the visible area.
      const int y = RowsTop(w) + (Index(wParam) - v.top) * kRowHeight;
      *rect = RECT{0, y, client.right, y + kRowHeight};
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      bool onIcon = false;
      info->iItem = HitRow(w, v, info->pt.x, info->pt.y, &onIcon);
      info->iSubItem = 0;
      info->flags = info->iItem < 0 ? LVHT_NOWHERE : onIcon ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
      if (!valid(Index(wParam))) return FALSE;
      EnsureVisible(v, Index(wParam), PerPage(w, v));
      Repaint(hwnd, v);
      return TRUE;
    case LVM_SCROLL: {
      const Frame f = FrameOf(w, v);
      v.left = ClampLeft(f, v.left + static_cast<int>(static_cast<INT_PTR>(wParam)));
      // The vertical distance comes in pixels but moves whole rows, rounding towards zero: 40
      // scrolls 2 rows, 15 none.
      v.top = ClampTop(v.top + static_cast<int>(lParam) / kRowHeight, count, f.perPage);
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return v.top;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(w, v);
    case LVM_INSERTCOLUMN: {
      const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!column) return -1;
      const int at = std::clamp(Index(wParam), 0, static_cast<int>(v.columns.size()));
      Column c;
      if (column->mask & LVCF_TEXT) c.text = column->pszText ? column->pszText : u"";
      if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
      v.columns.insert(v.columns.begin() + at, std::move(c));
      // Cells from this position on shift right so that texts stay under their own columns: {a, b}
      // with a column inserted at 1 becomes {a, empty, b}. Shorter rows need nothing, since
      // missing cells read as empty.
      for (Row& row : v.rows)
        if (at < static_cast<int>(row.cells.size())) row.cells.insert(row.cells.begin() + at, std::u16string());
      Repaint(hwnd, v);
      return at;
    }
    case LVM_DELETECOLUMN: {
      const int at = Index(wParam);
      if (at < 0 || at >= static_cast<int>(v.columns.size())) return FALSE;
      v.columns.erase(v.columns.begin() + at);
      // The matching cell goes too, or the later texts would show one column too far right.
      for (Row& row : v.rows)
        if (at < static_cast<int>(row.cells.size())) row.cells.erase(row.cells.begin() + at);
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      const int at = Index(wParam);
      return at >= 0 && at < static_cast<int>(v.columns.size()) ? v.columns[static_cast<std::size_t>(at)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      const int at = Index(wParam);
      if (at < 0 || at >= static_cast<int>(v.columns.size())) return FALSE;
      v.columns[static_cast<std::size_t>(at)].width = std::max(0, static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam))));
      Repaint(hwnd, v);
      return TRUE;
    }
    case LVM_GETCOLUMNCOUNT:
      return static_cast<LRESULT>(v.columns.size());
    case LVM_SETIMAGELIST: {
      // Any kind other than LVSIL_SMALL uses the other slot. The replaced handle is returned, not
      // destroyed.
      HIMAGELIST& slot = Index(wParam) == LVSIL_SMALL ? v.small : v.normal;
      HIMAGELIST previous = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      Repaint(hwnd, v);
      return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(Index(wParam) == LVSIL_SMALL ? v.small : v.normal);
    default:
      return 0;
  }
}

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // One table serves all list windows; what differs per window is in its View. ItemMessage handles
  // the LVM_ messages, Paint, Tap and Drag the drawing and the pen.
  static const ViewProcParts<View> parts{LVM_FIRST, &Paint, &Tap, &ItemMessage, &Drag};
  return ViewWindowProc(parts, hwnd, msg, wParam, lParam);
}

}  // namespace

// Has to run before a window of class WC_LISTVIEW is created.
void RegisterListViewClass() { RegisterSystemClass(WC_LISTVIEW, &ListViewProc, nullptr); }

}  // namespace platform::ui
