// The tree view: items under parents in the order they were inserted, each
// row with its expand button, dotted lines to its parent and siblings, its
// state image (a check box, say), its image and its text (bold when asked).
// Expanding and collapsing ask the parent first; a tap on a button toggles
// the item, a tap on a row selects it, and every tap tells NM_CLICK.
//
// Items live in slots of one table, linked to their parent and siblings, so
// that inserting, deleting and every look-up by handle take constant time
// however many items the tree holds (a GPS log's tree holds two per
// record). A handle carries its slot's generation, so a handle of a deleted
// item stays invalid when the slot is used again. Scrolling an item into
// view is resolved when the tree next paints or is hit, once for however
// many items asked for it in between. Rows that reach past the view's width
// scroll sideways with a strip along the bottom; how far is measured over
// every expanded row, not only those on show, and kept between paints
// (treeview_reach.h). Either strip's thumb can be dragged.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "platform/views.h"
#include "strip.h"
#include "treeview_reach.h"
#include "viewproc.h"

namespace platform::ui {
namespace {

constexpr int kRowHeight = 16;
constexpr int kIndent = 16;
constexpr int kImageWidth = 16;
// Ends a chain of links, and as a parent it marks a root item; real slots count from 0, so -1
// cannot clash with one.
constexpr int kNone = -1;

// One slot of the table. The links are slot numbers rather than pointers, because the vector moves
// its nodes when it grows.
struct Node {
  // Insert raises this when it fills the slot, so the first item in a slot has generation 1 and
  // its successor there has 2.
  std::uint32_t generation = 0;
  bool alive = false;
  int parent = kNone;
  int firstChild = kNone;
  int lastChild = kNone;
  int next = kNone;
  int prev = kNone;
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  LPARAM param = 0;
  int children = 0;  // shows a button before it has children
};

// The state of one tree window. The functions below reach it through Trees() under UI_LOCK and
// look it up again after any stretch in which the lock was let go.
struct Tree {
  std::vector<Node> nodes;
  // Slots of deleted items; Insert takes the one freed last before it lets the table grow.
  std::vector<int> free;
  int firstRoot = kNone;
  int lastRoot = kNone;
  int selected = kNone;
  int top = kNone;  // first row shown; none: the first root
  int left = 0;     // pixels scrolled sideways
  // A scroll request left by Select or EnsureVisible. A later request replaces an earlier one,
  // ResolveTop uses it up, and FreeSubtree drops it when its item goes.
  int pendingVisible = kNone;
  int count = 0;
  HIMAGELIST normal = nullptr;
  HIMAGELIST stateImages = nullptr;
  TreeReach reach;
  ThumbHold hold;  // a strip's thumb the pen drags
  bool redraw = true;
  bool focused = false;
};

std::map<HWND, Tree>& Trees() { return ControlStates<Tree>(); }

// Packs the generation into the upper 32 bits and the slot plus one into the lower 32. Slot 0 in
// generation 1 becomes 0x100000001. The added one keeps the lower half of a real handle from being
// zero.
HTREEITEM HandleOf(const Tree& t, int slot) {
  if (slot < 0) return nullptr;
  const auto g = static_cast<std::uintptr_t>(t.nodes[static_cast<std::size_t>(slot)].generation);
  return reinterpret_cast<HTREEITEM>((g << 32) | static_cast<std::uintptr_t>(slot + 1));
}

// Undoes HandleOf. A null handle gives slot -1 and so kNone; a slot beyond the table, a dead node
// or a generation that has moved on gives kNone too. Callers can therefore pass on whatever handle
// a message brought.
int SlotOf(const Tree& t, HTREEITEM item) {
  const auto v = reinterpret_cast<std::uintptr_t>(item);
  const auto slot = static_cast<std::int64_t>(v & 0xFFFFFFFFu) - 1;
  const auto generation = static_cast<std::uint32_t>(v >> 32);
  if (slot < 0 || slot >= static_cast<std::int64_t>(t.nodes.size())) return kNone;
  const Node& n = t.nodes[static_cast<std::size_t>(slot)];
  return n.alive && n.generation == generation ? static_cast<int>(slot) : kNone;
}

Node& At(Tree& t, int slot) { return t.nodes[static_cast<std::size_t>(slot)]; }
const Node& At(const Tree& t, int slot) { return t.nodes[static_cast<std::size_t>(slot)]; }

// Tells only whether the flag is set; an item without children may carry it, so the walks below
// also check for a child.
bool Expanded(const Tree& t, int slot) { return (At(t, slot).state & TVIS_EXPANDED) != 0; }
bool HasButton(const Tree& t, int slot) { return At(t, slot).firstChild != kNone || At(t, slot).children != 0; }

// The next row down when the expanded rows are listed: the first child if the item is open, else
// the next sibling, else the next sibling of the nearest ancestor that has one. kNone starts the
// walk at the first root, and the same value comes back after the last row.
int NextVisible(const Tree& t, int slot) {
  if (slot == kNone) return t.firstRoot;
  const Node& n = At(t, slot);
  if (n.firstChild != kNone && Expanded(t, slot)) return n.firstChild;
  for (int s = slot; s != kNone; s = At(t, s).parent) {
    if (At(t, s).next != kNone) return At(t, s).next;
  }
  return kNone;
}

// The row just above. That is the parent for a first child; otherwise it is the previous sibling,
// followed down through last children as long as they are open. The first root has neither, so it
// gives kNone.
int PrevVisible(const Tree& t, int slot) {
  const Node& n = At(t, slot);
  if (n.prev == kNone) return n.parent;
  int s = n.prev;
  while (Expanded(t, s) && At(t, s).lastChild != kNone) s = At(t, s).lastChild;
  return s;
}

int Depth(const Tree& t, int slot) {
  int d = 0;
  for (int p = At(t, slot).parent; p != kNone; p = At(t, p).parent) ++d;
  return d;
}

// An item counts as its own descendant here. Delete relies on that to move the top row when the
// top row itself is deleted.
bool IsDescendant(const Tree& t, int slot, int ancestor) {
  for (int p = slot; p != kNone; p = At(t, p).parent)
    if (p == ancestor) return true;
  return false;
}

// The top row's index among the visible rows, and their number.
void VisibleIndex(const Tree& t, int* topIndex, int* total, int want = kNone, int* wantIndex = nullptr) {
  // Walks every expanded row, so the cost grows with their number. With no top row the index stays
  // 0, and *wantIndex stays -1 for an item hidden under a collapsed parent.
  int i = 0;
  *topIndex = 0;
  if (wantIndex) *wantIndex = -1;
  for (int s = t.firstRoot; s != kNone; s = NextVisible(t, s), ++i) {
    if (s == t.top) *topIndex = i;
    if (s == want && wantIndex) *wantIndex = i;
  }
  *total = i;
}

// An index past the last row gives kNone, which as a top row means the first root.
int RowAtIndex(const Tree& t, int index) {
  int s = t.firstRoot;
  for (int i = 0; i < index && s != kNone; ++i) s = NextVisible(t, s);
  return s;
}

// Brings the item asked for into view, and keeps the top row within range.
void ResolveTop(Tree& t, int perPage) {
  if (t.top != kNone && !At(t, t.top).alive) t.top = kNone;
  // The page may have changed size, and rows may have come or gone, since the top was last set, so
  // its index is worked out afresh.
  int topIndex = 0, total = 0, want = -1;
  VisibleIndex(t, &topIndex, &total, t.pendingVisible, &want);
  int next = topIndex;
  // Scrolls no further than needed. With 10 rows to a page and the top at 0, wanting row 14 gives
  // 14 - 10 + 1 = 5, so rows 5 to 14 show and the wanted row is the last of them. A row already on
  // the page moves nothing.
  if (want >= 0) {
    if (want < next) next = want;
    if (want >= next + perPage) next = want - perPage + 1;
  }
  next = ClampTop(next, total, perPage);
  // The request is dropped even when its item was not among the visible rows, so it cannot scroll
  // the view later when a parent opens.
  t.pendingVisible = kNone;
  // Replaces "no top" by the actual first row, so the view then stays with that item when others
  // are inserted above it. An empty tree still ends with kNone.
  if (next != topIndex || t.top == kNone) t.top = RowAtIndex(t, next);
}

// Asks for no erasing, as Paint fills the whole client area itself.
void Repaint(HWND hwnd, const Tree& t) {
  if (t.redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

// A snapshot for notifications, which are sent after the lock is let go and so must not point into
// the table. The text is not part of it, and the mask says so. For kNone the result is all zero,
// with a null handle.
TVITEMW Describe(const Tree& t, int slot) {
  TVITEMW item{};
  if (slot == kNone) return item;
  const Node& n = At(t, slot);
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  item.hItem = HandleOf(t, slot);
  item.state = n.state;
  item.stateMask = 0xFFFFFFFFu;
  item.lParam = n.param;
  item.iImage = n.image;
  item.iSelectedImage = n.selectedImage;
  item.cChildren = HasButton(t, slot) ? 1 : 0;
  return item;
}

// Fills in the header and sends to the parent, returning its answer. Callers must not hold
// UI_LOCK, since the parent may send messages back to the tree while it handles this. A window
// that is gone gives 0, which Expand reads as consent.
LRESULT Notify(HWND hwnd, NMTREEVIEWW* nm, UINT code) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  nm->hdr.hwndFrom = hwnd;
  nm->hdr.idFrom = static_cast<UINT_PTR>(w->id);
  nm->hdr.code = code;
  return SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(nm));
}

// Expands or collapses an item, asking the parent first. TRUE when it
// changed.
BOOL Expand(HWND hwnd, HTREEITEM item, UINT action) {
  // Works in two locked steps with the question to the parent between them. While answering, the
  // parent may insert children or delete the item, so the second step finds tree and slot again
  // from the handle.
  NMTREEVIEWW nm{};
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    const int slot = SlotOf(t, item);
    if (slot == kNone) return FALSE;
    const bool open = Expanded(t, slot);
    // TVE_TOGGLE is the collapse and expand bits together, so this strips any other flags from the
    // request.
    action &= TVE_TOGGLE;
    if (action == TVE_TOGGLE) action = open ? TVE_COLLAPSE : TVE_EXPAND;
    // Nothing to do when the item is already as asked: expanding an open one makes both sides
    // true, collapsing a closed one makes both false.
    if ((action == TVE_EXPAND) == open || action == 0) return FALSE;
    if (action == TVE_EXPAND && !HasButton(t, slot)) return FALSE;
    nm.action = action;
    nm.itemNew = Describe(t, slot);
  }
  // Any answer but zero forbids the change.
  if (Notify(hwnd, &nm, TVN_ITEMEXPANDING)) return FALSE;
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    const int slot = SlotOf(t, item);
    if (slot == kNone) return FALSE;
    Node& n = At(t, slot);
    if (action == TVE_EXPAND) {
      n.state |= TVIS_EXPANDED;
    } else {
      n.state &= ~TVIS_EXPANDED;
      // A top row inside the closing branch would no longer be found among the visible rows, and
      // its index would fall back to 0, throwing the view to the start. The closing item takes its
      // place.
      if (t.top != kNone && t.top != slot && IsDescendant(t, t.top, slot)) t.top = slot;
    }
    // Which rows are on show has changed, so the widest one may be another; the width of a label
    // by itself has not.
    t.reach.RowsMoved();
    nm.itemNew = Describe(t, slot);
    Repaint(hwnd, t);
  }
  Notify(hwnd, &nm, TVN_ITEMEXPANDED);
  return TRUE;
}

// Selects an item (none for null), telling TVN_SELCHANGED when it changed.
BOOL Select(HWND hwnd, HTREEITEM item, UINT how) {
  NMTREEVIEWW nm{};
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    // A null handle clears the selection, while a handle that no longer names an item is refused
    // on the next line.
    const int slot = item ? SlotOf(t, item) : kNone;
    if (item && slot == kNone) return FALSE;
    // Selecting the selected item again succeeds without a notification and without scrolling to
    // it.
    if (slot == t.selected) return TRUE;
    nm.itemOld = Describe(t, t.selected);
    // The selection is held twice, in t.selected and as a flag on the node. Both change together
    // here; Insert and TVM_SETITEM mask the flag out so that they cannot set it on a second item.
    if (t.selected != kNone) At(t, t.selected).state &= ~TVIS_SELECTED;
    t.selected = slot;
    if (slot != kNone) {
      At(t, slot).state |= TVIS_SELECTED;
      t.pendingVisible = slot;
    }
    nm.itemNew = Describe(t, slot);
    nm.action = how;
    Repaint(hwnd, t);
  }
  // Sent after the lock's scope has ended, so the parent can query the tree from its handler; the
  // old and new items travel as copies.
  Notify(hwnd, &nm, TVN_SELCHANGED);
  return TRUE;
}

BOOL EnsureVisible(HWND hwnd, HTREEITEM item) {
  // The closed ancestors, outermost first. They are kept as handles because the parent is notified
  // between one expansion and the next and may delete some of them.
  std::vector<HTREEITEM> closed;
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    const int slot = SlotOf(t, item);
    if (slot == kNone) return FALSE;
    for (int p = At(t, slot).parent; p != kNone; p = At(t, p).parent)
      if (!Expanded(t, p)) closed.insert(closed.begin(), HandleOf(t, p));
  }
  for (HTREEITEM p : closed) Expand(hwnd, p, TVE_EXPAND);
  UI_LOCK();
  Tree& t = Trees()[hwnd];
  // Looked up again, since the notifications may have led to its deletion. If the parent forbade
  // an expansion the item stays hidden, and ResolveTop then drops the request.
  const int slot = SlotOf(t, item);
  if (slot == kNone) return FALSE;
  t.pendingVisible = slot;
  Repaint(hwnd, t);
  return TRUE;
}

// Adds an item to the table and links it in among its siblings. Gives null only when a parent is
// named that does not exist.
HTREEITEM Insert(Tree& t, const TVINSERTSTRUCTW& ins) {
  int parent = kNone;
  if (ins.hParent && ins.hParent != TVI_ROOT) {
    parent = SlotOf(t, ins.hParent);
    if (parent == kNone) return nullptr;
  }
  int after = kNone;  // the sibling to follow; none: first
  const int last = parent == kNone ? t.lastRoot : At(t, parent).lastChild;
  // A sibling to follow counts only if it is alive and has the same parent. Anything else, a null
  // or an out-of-date handle included, puts the item last.
  if (ins.hInsertAfter == TVI_FIRST) {
    after = kNone;
  } else if (ins.hInsertAfter && ins.hInsertAfter != TVI_LAST && ins.hInsertAfter != TVI_ROOT &&
             SlotOf(t, ins.hInsertAfter) != kNone && At(t, SlotOf(t, ins.hInsertAfter)).parent == parent) {
    after = SlotOf(t, ins.hInsertAfter);
  } else {
    after = last;
  }
  int slot = kNone;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    t.nodes.emplace_back();
    slot = static_cast<int>(t.nodes.size()) - 1;
  }
  // Taken after emplace_back, which may have moved the table.
  int& head = parent == kNone ? t.firstRoot : At(t, parent).firstChild;
  int& tail = parent == kNone ? t.lastRoot : At(t, parent).lastChild;
  Node& n = At(t, slot);
  // Carried across the reset on the next line. If it started again from 0, handles of the slot's
  // earlier items could match the new one.
  const std::uint32_t generation = n.generation + 1;
  n = Node{};
  n.generation = generation;
  n.alive = true;
  n.parent = parent;
  const TVITEMW& item = ins.item;
  if (item.mask & TVIF_TEXT) n.text = item.pszText ? item.pszText : u"";
  if (item.mask & TVIF_IMAGE) n.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = item.iSelectedImage;
  // The selected flag is left out because t.selected would not know of it. The expanded flag is
  // taken as given, without asking the parent.
  if (item.mask & TVIF_STATE) n.state = item.state & item.stateMask & ~TVIS_SELECTED;
  if (item.mask & TVIF_PARAM) n.param = item.lParam;
  if (item.mask & TVIF_CHILDREN) n.children = item.cChildren;
  n.prev = after;
  // Reads the old neighbour before the links are changed. Putting N after A in the list A, B sets
  // N.prev to A and N.next to B, then A.next and B.prev to N. In an empty list both neighbours are
  // kNone, so head and tail both become N.
  n.next = after == kNone ? head : At(t, after).next;
  if (n.prev != kNone) At(t, n.prev).next = slot;
  else head = slot;
  if (n.next != kNone) At(t, n.next).prev = slot;
  else tail = slot;
  ++t.count;
  t.reach.RowChanged(slot);
  return HandleOf(t, slot);
}

// Frees an item and all below it with a stack of its own, so a deep tree does not deepen the call
// stack. It leaves the item's siblings and parent alone; Delete must unlink the item first.
void FreeSubtree(Tree& t, int slot) {
  std::vector<int> stack{slot};
  while (!stack.empty()) {
    const int s = stack.back();
    stack.pop_back();
    // Collects the children before the slot is given up, while their sibling links still hold.
    for (int c = At(t, s).firstChild; c != kNone; c = At(t, c).next) stack.push_back(c);
    Node& n = At(t, s);
    // From here on handles to the item fail in SlotOf; the generation itself rises only when the
    // slot is filled again.
    n.alive = false;
    n.text.clear();
    n.text.shrink_to_fit();
    // Clears what refers to the slot, as a later item in it would otherwise take over the
    // selection or the scroll request. No TVN_SELCHANGED is sent for this.
    if (t.selected == s) t.selected = kNone;
    if (t.pendingVisible == s) t.pendingVisible = kNone;
    t.free.push_back(s);
    --t.count;
  }
}

void Delete(Tree& t, int slot) {
  Node& n = At(t, slot);
  // Has to come before the unlinking, as both calls follow links that are about to change. The row
  // above the deleted branch becomes the top; if there is none, kNone leaves the first remaining
  // root on top.
  if (t.top != kNone && IsDescendant(t, t.top, slot)) {
    const int before = PrevVisible(t, slot);
    t.top = before;
  }
  // References to the ends of the sibling list, so that removing the first or last item works
  // alike for roots and children.
  int& head = n.parent == kNone ? t.firstRoot : At(t, n.parent).firstChild;
  int& tail = n.parent == kNone ? t.lastRoot : At(t, n.parent).lastChild;
  if (n.prev != kNone) At(t, n.prev).next = n.next;
  else head = n.next;
  if (n.next != kNone) At(t, n.next).prev = n.prev;
  else tail = n.prev;
  FreeSubtree(t, slot);
  t.reach.RowsMoved();
}

// Where things sit along a row of depth d.
struct RowLayout {
  int button;  // centre of the button column
  int state;   // left of the state image, or -1
  int image;   // left of the image, or -1
  // Left edge of the label's highlight box; Paint draws the letters 2 pixels further in.
  int text;
};

// For depth 1 with TVS_LINESATROOT, unscrolled, left is 2 + 2 * 16 = 34 and the button's centre
// 26. Without images the text starts at 35; with a normal image that is drawn at 34 and the text
// moves to 34 + 18 + 1 = 53. Call FrameOf first, as it may still change t.left.
RowLayout Layout(const Window& w, const Tree& t, int slot, int depth) {
  const bool atRoot = (w.style & TVS_LINESATROOT) != 0;
  const int left = 2 + (depth + (atRoot ? 1 : 0)) * kIndent - t.left;
  RowLayout l{left - kIndent / 2, -1, -1, left};
  int x = left;
  // The state image takes room only on items whose state bits name one, so labels of siblings need
  // not line up. The normal image takes room on all rows once a list is set.
  if (t.stateImages && (At(t, slot).state & TVIS_STATEIMAGEMASK)) {
    l.state = x;
    x += kImageWidth;
  }
  if (t.normal) {
    l.image = x;
    x += kImageWidth + 2;
  }
  l.text = x + 1;
  return l;
}

// How far right the widest expanded row's label reaches, unscrolled, with
// the view's border. Labels not yet measured are measured here, in one
// context for all of them, in the fonts the paint draws them in.
int Widest(const Window& w, Tree& t) {
  // A reference into the cache, so the assignment at the end is what keeps the result for the next
  // paint or hit test.
  int& widest = t.reach.Widest();
  if (widest != TreeReach::kUnknown) return widest;
  HDC dc = nullptr;
  HGDIOBJ oldFont = nullptr, plain = nullptr;
  int reach = 0;
  for (int s = t.firstRoot; s != kNone; s = NextVisible(t, s)) {
    const Node& n = At(t, s);
    int& label = t.reach.Label(s);
    if (label == TreeReach::kUnknown) {
      // The context is made only when some label does need measuring.
      if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        // Selecting the bold font first yields the context's own font, needed for the restore at
        // the end and as the plain font when the window has none.
        oldFont = SelectObject(dc, t.reach.Bold(w.font));
        plain = w.font ? w.font : oldFont;
      }
      SelectObject(dc, (n.state & TVIS_BOLD) ? t.reach.Bold(w.font) : plain);
      SIZE extent{};
      GetTextExtentPoint32W(dc, n.text.c_str(), static_cast<int>(n.text.size()), &extent);
      label = static_cast<int>(extent.cx);
    }
    // Adding t.left undoes the scroll inside Layout, so the result does not depend on the current
    // position. The 4 is the label box's extra width in Paint and the 1 is the border: a label 50
    // wide at 35 reaches 90 and just fits a view 90 wide.
    reach = std::max(reach, Layout(w, t, s, Depth(t, s)).text + t.left + label + 4 + 1);
  }
  if (dc) {
    SelectObject(dc, oldFont);
    DeleteDC(dc);
  }
  widest = reach;
  return reach;
}

// Where the parts go: the rows from the top down to `rowsBottom`, the
// upright strip right of `right` when the rows do not fit, the sideways
// strip below `rowsBottom` when an expanded row, on show or not, reaches
// past the view's whole width. Keeps the sideways scroll within the reach.
struct Frame {
  RECT client;
  // right and rowsBottom are the first pixels past the rows' area, perPage counts whole rows only,
  // and width is the reach found by Widest.
  int right, rowsBottom, perPage, width;
  bool upright, sideways;
};

Frame FrameOf(const Window& w, Tree& t) {
  Frame f{};
  GetClientRect(w.handle, &f.client);
  // The 1 taken off is the top border. A view 100 high has its bottom at 99, and (99 - 1) / 16
  // gives 6 rows. A view too low for one row still counts as 1, which keeps the paging arithmetic
  // going.
  const auto perPage = [](int bottom) { return std::max(1, (bottom - 1) / kRowHeight); };
  const int fullRight = static_cast<int>(f.client.right), fullBottom = static_cast<int>(f.client.bottom) - 1;
  int topIndex = 0, total = 0;
  VisibleIndex(t, &topIndex, &total);
  f.upright = total > perPage(fullBottom);
  f.width = Widest(w, t);
  f.sideways = f.width > fullRight;
  // The sideways strip takes height from the rows, so rows that fitted before it appeared may now
  // need the upright strip as well. The reverse is not checked, as the sideways test uses the
  // whole width.
  if (f.sideways && !f.upright) f.upright = total > perPage(fullBottom - kStripWidth + 1);
  f.right = f.upright ? fullRight - kStripWidth : fullRight;
  f.rowsBottom = f.sideways ? fullBottom - kStripWidth + 1 : fullBottom;
  f.perPage = perPage(f.rowsBottom);
  // Deleting, collapsing or widening the view can leave the old scroll position beyond the reach,
  // so it is clamped on each call; without a sideways strip it returns to 0.
  t.left = f.sideways ? ClampTop(t.left, f.width, f.right) : 0;
  return f;
}

RECT UprightStrip(const Frame& f) { return RECT{f.right, 1, f.client.right - 1, f.rowsBottom}; }
RECT SideStrip(const Frame& f) { return RECT{1, f.rowsBottom, f.right, f.client.bottom - 1}; }

// Finds row and part under a point, settling the scroll position first as Paint does, so that both
// agree on which row lies where. info->pt is the input; item and flags are filled in, with null
// and TVHT_NOWHERE when no row is hit.
void HitTest(const Window& w, Tree& t, TVHITTESTINFO* info) {
  const Frame f = FrameOf(w, t);
  info->hItem = nullptr;
  info->flags = TVHT_NOWHERE;
  const int x = info->pt.x, y = info->pt.y;
  if (x < 0 || y < 1 || x >= f.client.right || y >= (f.sideways ? f.rowsBottom : f.client.bottom)) return;
  ResolveTop(t, f.perPage);
  int s = t.top == kNone ? t.firstRoot : t.top;
  // Rows start at y 1, so y 40 gives (40 - 1) / 16 = 2, two rows below the top one.
  for (int k = (y - 1) / kRowHeight; k > 0 && s != kNone; --k) s = NextVisible(t, s);
  if (s == kNone) return;
  info->hItem = HandleOf(t, s);
  const RowLayout l = Layout(w, t, s, Depth(t, s));
  // The same condition under which Paint draws a button. Roots have a button column only with
  // TVS_LINESATROOT.
  const bool buttons = (w.style & TVS_HASBUTTONS) && (Depth(t, s) > 0 || (w.style & TVS_LINESATROOT));
  // The parts are tried from left to right, each test relying on the ones before it having failed.
  if (x < l.button - kIndent / 2) info->flags = TVHT_ONITEMINDENT;
  else if (x < l.button + kIndent / 2) info->flags = buttons && HasButton(t, s) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (l.state >= 0 && x < l.state + kImageWidth) info->flags = TVHT_ONITEMSTATEICON;
  else if (l.image >= 0 && x < l.image + kImageWidth + 2) info->flags = TVHT_ONITEMICON;
  else info->flags = TVHT_ONITEMLABEL;
}

// Draws level or upright lines only, with the end point left out. Dots fall on even coordinates
// whatever the start, so pieces drawn row by row join without a break in the pattern: a line from
// 17 has its first dot at 18, then 20.
void DottedLine(HDC hdc, int x0, int y0, int x1, int y1) {
  const COLORREF grey = RGB(128, 128, 128);
  if (x0 == x1) {
    for (int y = y0 + ((y0 & 1) ? 1 : 0); y < y1; y += 2) SetPixelV(hdc, x0, y, grey);
  } else {
    for (int x = x0 + ((x0 & 1) ? 1 : 0); x < x1; x += 2) SetPixelV(hdc, x, y0, grey);
  }
}

// A copy of all that one row needs for drawing, so that Paint can draw after letting the lock go.
struct PaintRow {
  int slot;
  int depth;
  Node node;
  bool button;
  std::vector<bool> ancestorsGoOn;  // per level above: a sibling follows below
  RowLayout layout;
};

void Paint(HWND hwnd, const Window& w) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  std::vector<PaintRow> rows;
  HIMAGELIST normal = nullptr, states = nullptr;
  HFONT bold = nullptr;
  int total = 0, topIndex = 0, left = 0;
  bool showSel = false;
  Frame f{};
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    f = FrameOf(w, t);
    const int perPage = f.perPage;
    // Comes after FrameOf, which supplies the page size, and before VisibleIndex, whose index the
    // strip is drawn from.
    ResolveTop(t, perPage);
    left = t.left;
    VisibleIndex(t, &topIndex, &total);
    normal = t.normal;
    states = t.stateImages;
    bold = t.reach.Bold(w.font);
    showSel = t.focused || (w.style & TVS_SHOWSELALWAYS);
    int s = t.top == kNone ? t.firstRoot : t.top;
    // Takes one row more than fits whole, for the row that may be cut off at the bottom.
    for (int k = 0; k <= perPage && s != kNone; ++k, s = NextVisible(t, s)) {
      PaintRow row{s, Depth(t, s), At(t, s), HasButton(t, s), {}, {}};
      row.layout = Layout(w, t, s, row.depth);
      // Starts at the row itself and puts each level in front, so entry 0 is the root's and the
      // last, at row.depth, is the row's own. The line drawing below reads only the entries before
      // that one.
      for (int p = s; p != kNone; p = At(t, p).parent)
        row.ancestorsGoOn.insert(row.ancestorsGoOn.begin(), At(t, p).next != kNone);
      rows.push_back(std::move(row));
    }
  }
  const RECT r = f.client;
  const int right = f.right;
  FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
  // Without a font of its own the view draws plain labels in the context's.
  HGDIOBJ oldFont = SelectObject(hdc, bold);
  HGDIOBJ plain = w.font ? w.font : oldFont;
  SetBkMode(hdc, TRANSPARENT);
  const bool lines = (w.style & TVS_HASLINES) != 0;
  const bool atRoot = (w.style & TVS_LINESATROOT) != 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const PaintRow& row = rows[k];
    const int y = 1 + static_cast<int>(k) * kRowHeight;
    if (y >= f.rowsBottom) break;
    const int mid = y + kRowHeight / 2;
    const bool rooted = row.depth > 0 || atRoot;
    if (lines && rooted) {
      // The lines of the levels above that go on below this row.
      for (int level = atRoot ? 0 : 1; level < row.depth; ++level) {
        if (row.ancestorsGoOn[static_cast<std::size_t>(level)]) {
          // The button column of the ancestor at that level, as Layout computes it: level 0 with
          // lines at the root gives 2 + 16 - 8 = 10, unscrolled.
          const int x = 2 + (level + (atRoot ? 0 : -1) + 1) * kIndent - kIndent / 2 - left;
          DottedLine(hdc, x, y, x, y + kRowHeight);
        }
      }
      const int x = row.layout.button;
      const bool first = row.node.prev == kNone && row.node.parent == kNone;
      // The first root has nothing above it, so its line starts at the middle; an item without a
      // following sibling has its line end there.
      DottedLine(hdc, x, first ? mid : y, x, row.node.next != kNone ? y + kRowHeight : mid + 1);
      const int end = row.layout.state >= 0 ? row.layout.state : row.layout.image >= 0 ? row.layout.image : row.layout.text;
      DottedLine(hdc, x, mid, end - 1, mid);
    }
    if ((w.style & TVS_HASBUTTONS) && rooted && row.button) {
      const int x = row.layout.button;
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
      // Drawn over the dotted lines, which the white brush covers. Right and bottom edges are
      // exclusive, so the box is 9 by 9 pixels around the centre.
      Rectangle(hdc, x - 4, mid - 4, x + 5, mid + 5);
      MoveToEx(hdc, x - 2, mid, nullptr);
      LineTo(hdc, x + 3, mid);
      // The upright stroke turns the minus into a plus on an item that is not expanded.
      if (!(row.node.state & TVIS_EXPANDED)) {
        MoveToEx(hdc, x, mid - 2, nullptr);
        LineTo(hdc, x, mid + 3);
      }
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
    }
    // The state image's number sits in bits 12 to 15, so a state of 0x2000 picks image 2. Number 0
    // means no image, and Layout leaves no place for it.
    const UINT stateIndex = (row.node.state & TVIS_STATEIMAGEMASK) >> 12;
    if (states && row.layout.state >= 0) ImageList_Draw(states, static_cast<int>(stateIndex), hdc, row.layout.state, y, ILD_NORMAL);
    const bool selected = (row.node.state & TVIS_SELECTED) != 0;
    if (normal && row.layout.image >= 0)
      ImageList_Draw(normal, selected ? row.node.selectedImage : row.node.image, hdc, row.layout.image, y, ILD_NORMAL);
    SelectObject(hdc, (row.node.state & TVIS_BOLD) ? bold : plain);
    SIZE extent{};
    GetTextExtentPoint32W(hdc, row.node.text.c_str(), static_cast<int>(row.node.text.size()), &extent);
    // Cut to the area inside the border and left of the strip. A label scrolled out of view ends
    // up with no width, which the checks below skip.
    RECT label{std::max(row.layout.text, 1), y, std::min<int>(row.layout.text + extent.cx + 4, right - 1),
               std::min(y + kRowHeight, f.sideways ? f.rowsBottom : static_cast<int>(r.bottom))};
    const bool inverted = selected && showSel;
    if (inverted && label.right > label.left) FillBoxColor(hdc, label, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, inverted ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                               : (w.enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_BTNSHADOW)));
    if (label.right > label.left)
      ExtTextOutW(hdc, row.layout.text + 2, y + 1, ETO_CLIPPED, &label, row.node.text.c_str(),
                  static_cast<UINT>(row.node.text.size()), nullptr);
  }
  SelectObject(hdc, oldFont);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  if (f.upright) DrawStrip(hdc, UprightStrip(f), total, f.perPage, topIndex);
  if (f.sideways) DrawSideStrip(hdc, SideStrip(f), f.width, right, left);
  // Where both strips show, neither covers the corner between them.
  if (f.upright && f.sideways)
    FillBoxColor(hdc, RECT{right, f.rowsBottom, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNFACE));
  // The border goes on last, over whatever reached the edge, and the null brush keeps the inside
  // as drawn.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  EndPaint(hwnd, &ps);
}

// Works out what was hit under the lock, then acts on it without, since expanding and selecting
// notify the parent.
void Tap(HWND hwnd, const Window& w, int x, int y) {
  TVHITTESTINFO hit{{x, y}, 0, nullptr};
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    const Frame f = FrameOf(w, t);
    const int perPage = f.perPage;
    ResolveTop(t, perPage);
    int topIndex = 0, total = 0;
    VisibleIndex(t, &topIndex, &total);
    t.hold = ThumbHold{};
    // The strips come before the rows. A tap on one ends here and sends no NM_CLICK, and in the
    // corner right of the sideways strip nothing scrolls.
    if (f.sideways && y >= f.rowsBottom) {
      if (x < f.right) t.left = SideStripTap(SideStrip(f), x, f.width, f.right, t.left, t.hold);
      // With the thumb held, the capture brings the pen's moves here even when it leaves the
      // window; Drag lets it go.
      if (t.hold.strip != ThumbHold::kNone) SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    if (f.upright && x >= f.right) {
      const int next = StripTap(UprightStrip(f), y, total, perPage, topIndex, t.hold);
      t.top = RowAtIndex(t, next);
      if (t.hold.strip != ThumbHold::kNone) SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    HitTest(w, t, &hit);
  }
  if (hit.flags == TVHT_ONITEMBUTTON) {
    Expand(hwnd, hit.hItem, TVE_TOGGLE);
  } else if (hit.hItem) {
    Select(hwnd, hit.hItem, TVC_BYMOUSE);
  }
  // Sent after any expansion or selection, so the parent finds the tree already changed when it
  // handles the click.
  NMHDR nm{hwnd, static_cast<UINT_PTR>(w.id), NM_CLICK};
  SendMessageW(w.parent, WM_NOTIFY, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(&nm));
}

// The pen's moves and release while it holds a strip's thumb.
void Drag(HWND hwnd, const Window& w, UINT msg, int x, int y) {
  {
    UI_LOCK();
    Tree& t = Trees()[hwnd];
    if (t.hold.strip != ThumbHold::kNone) {
      const Frame f = FrameOf(w, t);
      ResolveTop(t, f.perPage);
      // Remembered so that a move too small to scroll by a row or a pixel causes no repaint.
      const int top = t.top, left = t.left;
      // Items can come and go during a drag. If the strip is no longer shown, the move is ignored
      // but the hold lasts until release.
      if (t.hold.strip == ThumbHold::kSideways && f.sideways) {
        t.left = SideStripDrag(SideStrip(f), x, f.width, f.right, t.hold);
      } else if (t.hold.strip == ThumbHold::kUpright && f.upright) {
        int topIndex = 0, total = 0;
        VisibleIndex(t, &topIndex, &total);
        const int next = StripDrag(UprightStrip(f), y, total, f.perPage, t.hold);
        if (next != topIndex) t.top = RowAtIndex(t, next);
      }
      // Cleared after the position is applied, so the release counts as the last move.
      if (msg == WM_LBUTTONUP) t.hold = ThumbHold{};
      if (t.top != top || t.left != left) Repaint(hwnd, t);
    }
  }
  if (msg == WM_LBUTTONUP) ReleaseCapture();
}

// Copies at most size - 1 characters and ends them with a zero: "abcde" into a buffer of 4 gives
// "abc" and returns 3. With no buffer or no room nothing is written.
int CopyOut(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  const int n = std::min(size - 1, static_cast<int>(text.size()));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return n;
}

LRESULT ItemMessage(HWND hwnd, const Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // These messages notify the parent and take the lock themselves, so they are dealt with before
  // the lock below is taken.
  switch (msg) {
    case TVM_EXPAND:
      return Expand(hwnd, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_SELECTITEM:
      if (wParam != TVGN_CARET) return FALSE;
      return Select(hwnd, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN);
    case TVM_ENSUREVISIBLE:
      return EnsureVisible(hwnd, reinterpret_cast<HTREEITEM>(lParam));
    default:
      break;
  }
  UI_LOCK();
  Tree& t = Trees()[hwnd];
  switch (msg) {
    case TVM_INSERTITEM: {
      const auto* ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      if (!ins) return 0;
      HTREEITEM item = Insert(t, *ins);
      if (item) Repaint(hwnd, t);
      return reinterpret_cast<LRESULT>(item);
    }
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      // Null or TVI_ROOT empties the whole tree, one root at a time.
      if (!item || item == TVI_ROOT) {
        while (t.firstRoot != kNone) Delete(t, t.firstRoot);
        t.top = kNone;
        Repaint(hwnd, t);
        return TRUE;
      }
      const int slot = SlotOf(t, item);
      if (slot == kNone) return FALSE;
      Delete(t, slot);
      Repaint(hwnd, t);
      return TRUE;
    }
    case TVM_GETITEM: {
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      const int slot = item ? SlotOf(t, item->hItem) : kNone;
      if (slot == kNone) return FALSE;
      const Node& n = At(t, slot);
      if (item->mask & TVIF_TEXT) CopyOut(n.text, item->pszText, item->cchTextMax);
      if (item->mask & TVIF_IMAGE) item->iImage = n.image;
      if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n.selectedImage;
      if (item->mask & TVIF_STATE) item->state = n.state & item->stateMask;
      if (item->mask & TVIF_PARAM) item->lParam = n.param;
      if (item->mask & TVIF_CHILDREN) item->cChildren = HasButton(t, slot) ? 1 : 0;
      return TRUE;
    }
    case TVM_SETITEM: {
      const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
      const int slot = item ? SlotOf(t, item->hItem) : kNone;
      if (slot == kNone) return FALSE;
      Node& n = At(t, slot);
      if (item->mask & TVIF_TEXT) {
        n.text = item->pszText ? item->pszText : u"";
        t.reach.RowChanged(slot);
      }
      if (item->mask & TVIF_IMAGE) n.image = item->iImage;
      if (item->mask & TVIF_SELECTEDIMAGE) n.selectedImage = item->iSelectedImage;
      if (item->mask & TVIF_STATE) {
        // Selection and expansion go through their own messages.
        const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
        const UINT was = n.state;
        // Bits outside the mask keep their old value and bits inside it take the new one.
        n.state = (n.state & ~mask) | (item->state & mask);
        // The xor leaves the bits that changed. Bold alters the label's own width, while a state
        // image coming or going only shifts the label, so its measured width can stay.
        if ((was ^ n.state) & TVIS_BOLD) t.reach.RowChanged(slot);
        if ((was ^ n.state) & TVIS_STATEIMAGEMASK) t.reach.RowsMoved();
      }
      if (item->mask & TVIF_PARAM) n.param = item->lParam;
      if (item->mask & TVIF_CHILDREN) n.children = item->cChildren;
      Repaint(hwnd, t);
      return TRUE;
    }
    case TVM_GETNEXTITEM: {
      const auto item = reinterpret_cast<HTREEITEM>(lParam);
      const int slot = item ? SlotOf(t, item) : kNone;
      const UINT flag = static_cast<UINT>(wParam);
      if (flag == TVGN_ROOT) return reinterpret_cast<LRESULT>(HandleOf(t, t.firstRoot));
      if (flag == TVGN_CARET) return reinterpret_cast<LRESULT>(HandleOf(t, t.selected));
      // Settles any pending scroll first, so the answer is the row the next paint would put on
      // top.
      if (flag == TVGN_FIRSTVISIBLE) {
        ResolveTop(t, FrameOf(w, t).perPage);
        return reinterpret_cast<LRESULT>(HandleOf(t, t.top == kNone ? t.firstRoot : t.top));
      }
      if (flag == TVGN_CHILD && (!item || item == TVI_ROOT)) return reinterpret_cast<LRESULT>(HandleOf(t, t.firstRoot));
      // The requests above need no item; those below do.
      if (slot == kNone) return 0;
      const Node& n = At(t, slot);
      switch (flag) {
        case TVGN_NEXT:
          return reinterpret_cast<LRESULT>(HandleOf(t, n.next));
        case TVGN_PREVIOUS:
          return reinterpret_cast<LRESULT>(HandleOf(t, n.prev));
        case TVGN_PARENT:
          return reinterpret_cast<LRESULT>(HandleOf(t, n.parent));
        case TVGN_CHILD:
          return reinterpret_cast<LRESULT>(HandleOf(t, n.firstChild));
        case TVGN_NEXTVISIBLE:
          return reinterpret_cast<LRESULT>(HandleOf(t, NextVisible(t, slot)));
        default:
          return 0;
      }
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      HitTest(w, t, info);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      HTREEITEM item;
      // The caller passes the item's handle in the first bytes of the rectangle that receives the
      // answer. It is copied out before the rectangle is overwritten, and by memcpy because a RECT
      // need not be aligned for a handle.
      std::memcpy(&item, rect, sizeof(item));
      const int slot = SlotOf(t, item);
      if (slot == kNone) return FALSE;
      const int perPage = FrameOf(w, t).perPage;
      ResolveTop(t, perPage);
      int k = 0;
      int s = t.top == kNone ? t.firstRoot : t.top;
      // Counts rows down from the top, so an item above it, under a collapsed parent or well past
      // the page is not found and gives FALSE.
      for (; s != kNone && s != slot && k <= perPage; s = NextVisible(t, s)) ++k;
      if (s != slot) return FALSE;
      RECT client{};
      GetClientRect(hwnd, &client);
      const int y = 1 + k * kRowHeight;
      // With wParam set the rectangle starts at the label, otherwise at the view's left edge; both
      // run to the right edge of the client area.
      const RowLayout l = Layout(w, t, slot, Depth(t, slot));
      *rect = wParam ? RECT{l.text, y, client.right, y + kRowHeight} : RECT{0, y, client.right, y + kRowHeight};
      return TRUE;
    }
    case TVM_GETCOUNT:
      // Counts the items under collapsed parents too.
      return t.count;
    case TVM_GETVISIBLECOUNT:
      // How many whole rows the view has room for, even if the tree holds fewer.
      return FrameOf(w, t).perPage;
    case TVM_GETINDENT:
      return kIndent;
    case TVM_SETIMAGELIST: {
      // Refers to the field itself, so the assignment below replaces the list in the tree. The
      // previous list goes back to the caller and is not destroyed here.
      HIMAGELIST& slot = static_cast<int>(wParam) == TVSIL_STATE ? t.stateImages : t.normal;
      HIMAGELIST previous = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      // Gaining or losing an image column moves the labels and so changes how far they reach.
      t.reach.RowsMoved();
      Repaint(hwnd, t);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(static_cast<int>(wParam) == TVSIL_STATE ? t.stateImages : t.normal);
    default:
      return 0;
  }
}

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const ViewProcParts<Tree> parts{TV_FIRST, &Paint, &Tap, &ItemMessage, &Drag};
  // Label widths were measured in the old font and must not outlive it. The message then still
  // goes on to ViewWindowProc, after the lock's scope has ended.
  if (msg == WM_SETFONT) {
    UI_LOCK();
    Trees()[hwnd].reach.FontChanged();
  }
  return ViewWindowProc(parts, hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTreeViewClass() { RegisterSystemClass(WC_TREEVIEW, &TreeViewProc, nullptr); }

}  // namespace platform::ui
