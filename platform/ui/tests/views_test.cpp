// Image lists, the list view and the tree view: what they keep, what a tap
// tells the parent, and that no read writes past the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "platform/views.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

std::vector<std::string> g_sent;
HWND g_tree = nullptr;
bool g_vetoExpand = false;


LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->code == NM_CLICK && g_tree == hdr->hwndFrom) {
      // What the dialogs do: hit-test the tap's point.
      const DWORD pos = GetMessagePos();
      TVHITTESTINFO hit{{static_cast<std::int16_t>(LOWORD(pos)), static_cast<std::int16_t>(HIWORD(pos))}, 0, nullptr};
      ScreenToClient(g_tree, &hit.pt);
      SendMessageW(g_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      g_sent.push_back("click flags " + std::to_string(hit.flags));
    } else if (hdr->code == NM_CLICK) {
      g_sent.push_back("click row " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem));
    } else if (hdr->code == TVN_ITEMEXPANDING || hdr->code == TVN_ITEMEXPANDED) {
      const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
      g_sent.push_back(std::string(hdr->code == TVN_ITEMEXPANDING ? "expanding " : "expanded ") +
                       (nm->action == TVE_EXPAND ? "expand " : "collapse ") + std::to_string(nm->itemNew.lParam));
      return hdr->code == TVN_ITEMEXPANDING && g_vetoExpand;
    } else if (hdr->code == TVN_SELCHANGED) {
      g_sent.push_back("selchanged " + std::to_string(reinterpret_cast<const NMTREEVIEW*>(lParam)->itemNew.lParam));
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sent.clear();
    g_vetoExpand = false;
    platform::base::SetClock(&clock);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"ViewsParent";
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, u"ViewsParent", u"p", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    for (HWND h : platform::ui::Screen::ZOrder()) DestroyWindow(h);
    Pump();
    g_tree = nullptr;
    platform::base::SetClock(nullptr);
  }
  HWND Child(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  void Tap(int x, int y) {  // parent client coordinates
    platform::ui::Screen::TapDown(x, y + 26);
    Pump();
    platform::ui::Screen::TapUp(x, y + 26);
    Pump();
  }
  // A bitmap of four 16 x 16 images: red, blue, green (the mask) and a
  // red one with a green corner.
  HBITMAP FourImages() {
    HBITMAP b = CreateBitmap(64, 16, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)};
    for (int k = 0; k < 4; ++k)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) SetPixelV(dc, k * 16 + x, y, colours[k]);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) SetPixelV(dc, 48 + x, y, RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
  }
  platform::base::ManualClock clock{0};
  HWND parent = nullptr;
};

int InsertRow(HWND list, int at, const char16_t* text, int image, LPARAM param) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = at;
  item.pszText = const_cast<LPWSTR>(text);
  item.iImage = image;
  item.lParam = param;
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

std::u16string RowText(HWND list, int row, int column) {
  char16_t buffer[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

TEST_F(Views, ImageListCutsTheBitmapAndDrawsOnlyUnmaskedPixels) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 4, 0);
  HBITMAP bitmap = FourImages();
  EXPECT_EQ(ImageList_AddMasked(list, bitmap, RGB(0, 255, 0)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  HBITMAP target = CreateBitmap(16, 16, 1, 16, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixelV(dc, x, y, RGB(255, 255, 255));
  EXPECT_TRUE(ImageList_Draw(list, 3, dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));  // the green corner is see-through
  EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 0, 0));
  EXPECT_FALSE(ImageList_Draw(list, 4, dc, 0, 0, ILD_NORMAL));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  // A bitmap narrower than one image adds nothing.
  HIMAGELIST wide = ImageList_Create(80, 16, ILC_MASK, 1, 0);
  EXPECT_EQ(ImageList_AddMasked(wide, bitmap, RGB(0, 255, 0)), -1);
  EXPECT_EQ(ImageList_GetImageCount(wide), 0);
  EXPECT_TRUE(ImageList_Destroy(wide));
  EXPECT_FALSE(ImageList_Destroy(wide));
  DeleteObject(bitmap);
  ImageList_Destroy(list);
}

TEST_F(Views, ListViewKeepsRowsColumnsAndParameters) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL, 0, 0, 229, 134, 1026);
  ASSERT_NE(list, nullptr);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, 145, const_cast<LPWSTR>(u"File Name"), 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column)), 0);
  column.cx = 81;
  column.pszText = const_cast<LPWSTR>(u"Type/Info");
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column)), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 81);
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMN, 0, 0), -1);

  EXPECT_EQ(InsertRow(list, 0, u"Beta", 1, 20), 0);
  EXPECT_EQ(InsertRow(list, 0, u"Alpha", 2, 10), 0);   // in front
  EXPECT_EQ(InsertRow(list, 99, u"Gamma", 0, 30), 2);  // past the end: appended
  LVITEMW cell{};
  cell.iSubItem = 1;
  cell.pszText = const_cast<LPWSTR>(u"Road Rte");
  EXPECT_TRUE(SendMessageW(list, LVM_SETITEMTEXT, 1, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(RowText(list, 0, 0), u"Alpha");
  EXPECT_EQ(RowText(list, 1, 1), u"Road Rte");
  EXPECT_EQ(RowText(list, 2, 1), u"");

  LVFINDINFOW byParam{LVFI_PARAM, nullptr, 30};
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&byParam)), 2);
  byParam.lParam = 99;
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&byParam)), -1);
  LVFINDINFOW prefix{LVFI_STRING | LVFI_PARTIAL, u"be", 0};
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&prefix)), 1);

  LVITEMW get{};
  get.mask = LVIF_IMAGE | LVIF_PARAM;
  get.iItem = 1;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.iImage, 1);
  EXPECT_EQ(get.lParam, 20);

  // A short buffer gets what fits and a terminator, nothing beyond.
  char16_t small[5];
  std::fill(std::begin(small), std::end(small), u'#');
  LVITEMW text{};
  text.pszText = small;
  text.cchTextMax = 3;
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&text)), 2);
  EXPECT_EQ(std::u16string(small, 5), std::u16string(u"Ga\0##", 5));

  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(RowText(list, 0, 0), u"Beta");
  EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 5, 0));
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(Views, ListViewTapSelectsAndTellsTheRowHit) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 229, 134, 1026);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 145, const_cast<LPWSTR>(u"File Name"), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 3; ++i) InsertRow(list, i, u"row", 0, i);
  Pump();
  Tap(30, 18 + 16 + 8);  // the header, then the second row
  EXPECT_EQ(g_sent, std::vector<std::string>{"click row 1"});
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  g_sent.clear();
  Tap(30, 18 + 16 * 5);  // below the last row
  EXPECT_EQ(g_sent, std::vector<std::string>{"click row -1"});
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
  // Selecting by message tells nothing; one selection at a time.
  g_sent.clear();
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(Views, ListViewScrollsARowIntoViewAndByItsStrip) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT, 0, 0, 229, 18 + 16 * 4 + 1, 1026);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 145, const_cast<LPWSTR>(u"Name"), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 10; ++i) InsertRow(list, i, u"row", 0, i);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 4);
  EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 7, FALSE));
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 4);
  EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 1, FALSE));
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 1);
  Pump();
  Tap(229 - 4, 18 + 16 * 4 - 2);  // the strip's down arrow
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 2);
  EXPECT_TRUE(g_sent.empty());
  SendMessageW(list, LVM_SCROLL, 0, 16 * 50);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 6);
}

// Dark pixels of a window inside `box` (client coordinates), as it paints.
int Ink(HWND hwnd, const RECT& box) {
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  int ink = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      ink += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    }
  ReleaseDC(hwnd, dc);
  return ink;
}

// Columns wider together than the view scroll sideways by the strip along
// its bottom, header and rows as one: an arrow box a step, a page area the
// view's width. Rows are still hit by the row under the tap.
TEST_F(Views, ListViewScrollsSidewaysByItsBottomStrip) {
  constexpr int kHeight = 18 + 16 * 2 + 1 + 12;  // header, two rows, the strip
  HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL, 0, 0, 120, kHeight, 1026);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 100, const_cast<LPWSTR>(u""), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  column.pszText = const_cast<LPWSTR>(u"Far");
  SendMessageW(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 2; ++i) InsertRow(list, i, u"", 0, i);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 2);
  Pump();
  const RECT headerLeft{1, 2, 60, 16};  // where "Far" shows once scrolled to the end
  EXPECT_EQ(Ink(list, headerLeft), 0);
  const int strip = kHeight - 6;
  Tap(114, strip);  // the right arrow: 16 pixels, "Far" still right of the box
  EXPECT_EQ(Ink(list, headerLeft), 0);
  Tap(100, strip);  // the page area right of the thumb: to the end
  EXPECT_GT(Ink(list, headerLeft), 0);
  EXPECT_TRUE(g_sent.empty());
  Tap(60, 18 + 16 + 8);
  EXPECT_EQ(g_sent, std::vector<std::string>{"click row 1"});
  Tap(6, strip);  // the left arrow
  EXPECT_EQ(Ink(list, RECT{1, 2, 35, 16}), 0) << "back 16 pixels: the divider at 35, \"Far\" from 40";
  EXPECT_GT(Ink(list, RECT{40, 2, 60, 16}), 0);
}

// A column divider dragged in the header moves with the pen, the column's
// width with it, down to nothing; where dividers meet the rightmost is
// taken, so a column dragged away can be drawn out again. Taps away from a
// divider drag nothing.
TEST_F(Views, ListViewColumnsTakeTheWidthTheirDividerIsDraggedTo) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT, 0, 0, 229, 100, 1026);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 40, const_cast<LPWSTR>(u"Time"), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  column.pszText = const_cast<LPWSTR>(u"Distance");
  SendMessageW(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
  InsertRow(list, 0, u"0:00:25", 0, 0);
  Pump();
  const auto drag = [&](int from, int to) {
    platform::ui::Screen::TapDown(from, 26 + 8);
    Pump();
    platform::ui::Screen::TapMove((from + to) / 2, 26 + 8);
    Pump();
    platform::ui::Screen::TapMove(to, 26 + 8);
    Pump();
    platform::ui::Screen::TapUp(to, 26 + 8);
    Pump();
  };
  const auto widths = [&] {
    return std::vector<LRESULT>{SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0)};
  };
  struct Case {
    int from, to;
    std::vector<LRESULT> want;
  } cases[] = {
      {42, 60, {58, 40}},   // the first divider, taken two pixels off
      {98, 140, {58, 82}},  // the second
      {58, -20, {0, 82}},   // the first, past its column's left edge
      {82, 0, {0, 0}},      // the second, onto the first
      {1, 30, {0, 29}},     // where both meet: the second comes out
      {15, 90, {0, 29}},    // inside a column: nothing moves
  };
  for (const Case& c : cases) {
    drag(c.from, c.to);
    EXPECT_EQ(widths(), c.want) << c.from << " to " << c.to;
  }
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(g_sent.empty());
}

HTREEITEM Add(HWND tree, HTREEITEM parent, const char16_t* text, LPARAM param, int children = 0) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<LPWSTR>(text);
  ins.item.lParam = param;
  ins.item.cChildren = children;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM Next(HWND tree, UINT how, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

TEST_F(Views, TreeViewLinksItemsAndForgetsDeletedOnes) {
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 229, 160, 1115);
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  HTREEITEM a = Add(tree, root, u"a", 2, 1);
  HTREEITEM b = Add(tree, root, u"b", 3);
  HTREEITEM a1 = Add(tree, a, u"a1", 4);
  ASSERT_TRUE(root && a && b && a1);
  EXPECT_EQ(Next(tree, TVGN_ROOT, nullptr), root);
  EXPECT_EQ(Next(tree, TVGN_CHILD, root), a);
  EXPECT_EQ(Next(tree, TVGN_NEXT, a), b);
  EXPECT_EQ(Next(tree, TVGN_NEXT, b), nullptr);
  EXPECT_EQ(Next(tree, TVGN_PREVIOUS, b), a);
  EXPECT_EQ(Next(tree, TVGN_PARENT, a1), a);
  EXPECT_EQ(Next(tree, TVGN_PARENT, root), nullptr);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);

  // The text read into a short buffer stops at its end.
  char16_t small[4];
  std::fill(std::begin(small), std::end(small), u'#');
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_CHILDREN;
  item.hItem = a1;
  item.pszText = small;
  item.cchTextMax = 2;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(small, 4), std::u16string(u"a\0##", 4));
  EXPECT_EQ(item.cChildren, 0);

  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Next(tree, TVGN_CHILD, root), b);
  HTREEITEM reused = Add(tree, root, u"c", 5);  // takes a freed slot
  item.hItem = a1;
  EXPECT_FALSE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  item.hItem = a;
  EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(Next(tree, TVGN_NEXT, b), reused);
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(tree, TVGN_ROOT, nullptr), nullptr);
}

TEST_F(Views, TreeViewAsksBeforeItExpandsAndTellsWhatATapHit) {
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 229, 160, 1115);
  g_tree = tree;
  HIMAGELIST states = ImageList_Create(16, 16, ILC_MASK, 4, 0);
  HBITMAP bitmap = FourImages();
  ImageList_AddMasked(states, bitmap, RGB(0, 255, 0));
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  // A vetoed expansion leaves the item closed.
  g_vetoExpand = true;
  EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
  EXPECT_EQ(g_sent, std::vector<std::string>{"expanding expand 1"});
  g_vetoExpand = false;
  g_sent.clear();
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
  EXPECT_EQ(g_sent, (std::vector<std::string>{"expanding expand 1", "expanded expand 1"}));
  EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));  // already open
  HTREEITEM folder = Add(tree, root, u"Maps", 2, 1);
  TVITEMW item{};
  item.mask = TVIF_STATE;
  item.hItem = folder;
  item.state = INDEXTOSTATEIMAGEMASK(1);
  item.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  Pump();
  g_sent.clear();
  // Row 2 (y 17..33): the button column of depth 1 at 2 + 2 * 16 - 8 = 26,
  // the state image from 34, then the label.
  Tap(26, 24);
  EXPECT_EQ(g_sent, (std::vector<std::string>{"expanding expand 2", "expanded expand 2", "click flags 16"}));
  g_sent.clear();
  Tap(40, 24);
  EXPECT_EQ(g_sent, (std::vector<std::string>{"selchanged 2", "click flags 64"}));
  g_sent.clear();
  Tap(80, 24);
  EXPECT_EQ(g_sent, std::vector<std::string>{"click flags 4"});  // already selected
  g_sent.clear();
  Tap(80, 120);
  EXPECT_EQ(g_sent, std::vector<std::string>{"click flags 1"});
  EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), folder);
  // Collapsing by message asks too.
  g_sent.clear();
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root)));
  EXPECT_EQ(g_sent, (std::vector<std::string>{"expanding collapse 1", "expanded collapse 1"}));
  DestroyWindow(tree);
  ImageList_Destroy(states);
  DeleteObject(bitmap);
}

TEST_F(Views, TreeViewEnsureVisibleOpensTheParentsAndScrolls) {
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES, 0, 0, 229, 16 * 4 + 2, 1115);
  HTREEITEM root = Add(tree, TVI_ROOT, u"log", 1, 1);
  HTREEITEM last = nullptr;
  for (int i = 0; i < 20; ++i) last = Add(tree, root, u"record", 10 + i);
  EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last)));
  EXPECT_EQ(g_sent, (std::vector<std::string>{"expanding expand 1", "expanded expand 1"}));
  // Four rows fit: the last record is the bottom one.
  HTREEITEM first = Next(tree, TVGN_FIRSTVISIBLE, nullptr);
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = first;
  SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.lParam, 10 + 16);
}

// A row on show wider than the view scrolls the tree sideways by the strip
// along its bottom; rows and hit-tests move with it, and the scroll stops
// where the widest row's label ends.
TEST_F(Views, TreeViewScrollsSidewaysByItsBottomStrip) {
  constexpr int kHeight = 1 + 16 * 3 + 12 + 1;  // three rows, the strip
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 120, kHeight, 1115);
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  HTREEITEM deep = Add(tree, root, u"A folder with a rather long name", 2);
  EXPECT_EQ(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0), 3);
  const auto labelLeft = [&] {
    RECT r{};
    std::memcpy(&r, &deep, sizeof deep);
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    return static_cast<int>(r.left);
  };
  Pump();
  const int start = labelLeft();
  const int strip = kHeight - 6;
  Tap(114, strip);  // the right arrow
  EXPECT_EQ(labelLeft(), start - 16);
  for (int i = 0; i < 5; ++i) Tap(100, strip);  // page areas, past the end
  const int end = labelLeft();
  EXPECT_LT(end, start - 16);
  // The label's end in view, just inside the border.
  HDC dc = GetDC(tree);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"A folder with a rather long name", 32, &extent);
  ReleaseDC(tree, dc);
  EXPECT_EQ(end + extent.cx + 4, 119);
  g_sent.clear();
  g_tree = tree;
  Tap(100, 16 + 8);  // the label's end, moved into view
  const std::vector<std::string> heard{"selchanged 2", "click flags " + std::to_string(TVHT_ONITEMLABEL)};
  EXPECT_EQ(g_sent, heard);
}

// The sideways strip is there while any expanded row, on show or not, is
// wider than the view, and scrolls to the widest one's end wherever the
// tree is scrolled up or down; what changes a row's width brings the strip
// or takes it away at once.
TEST_F(Views, TreeViewSidewaysReachCoversEveryExpandedRow) {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  HFONT boldFont = CreateFontIndirectW(&lf);
  lf.lfWeight = FW_NORMAL;
  lf.lfHeight = -15;
  HFONT bigFont = CreateFontIndirectW(&lf);
  const auto widthIn = [](HFONT f, const char16_t* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::u16string(text).size()), &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<int>(extent.cx);
  };
  const char16_t* kLabel = u"Wide label";
  const char16_t* kLonger = u"Wide label, made longer";
  ASSERT_GT(widthIn(boldFont, kLabel), widthIn(font, kLabel) + 2);
  // A depth-1 label starts at 35; the view fits it, with two pixels to spare.
  const int width = 35 + widthIn(font, kLabel) + 5 + 2;
  constexpr int kHeight = 1 + 16 * 4 + 1;  // four rows, or three and the strip
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, width, kHeight, 1115);
  g_tree = tree;
  SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  HTREEITEM label = Add(tree, root, kLabel, 2);
  for (int i = 0; i < 5; ++i) Add(tree, root, u"x", 3 + i);
  HTREEITEM folder = Add(tree, root, u"f", 8, 1);
  HTREEITEM deep = Add(tree, folder, kLabel, 9);  // depth 2: wider than the view
  const auto strip = [&] {
    Pump();
    return SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0) == 3;
  };
  const auto show = [&](HTREEITEM item) { SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)); };
  const auto expand = [&](UINT how) { SendMessageW(tree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(folder)); };
  const auto setText = [&](const char16_t* text) {
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = label;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  };
  const auto setBold = [&](bool on) {
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = label;
    item.state = on ? TVIS_BOLD : 0;
    item.stateMask = TVIS_BOLD;
    SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  };
  HTREEITEM added = nullptr;
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 1, 0);
  struct Step {
    const char* what;
    std::function<void()> run;
    bool strip;
  } steps[] = {
      {"all rows fit", [] {}, false},
      {"the wide row's folder expanded, the row shown", [&] { expand(TVE_EXPAND), show(deep); }, true},
      {"the wide row scrolled off", [&] { show(root); }, true},
      {"the folder collapsed", [&] { expand(TVE_COLLAPSE); }, false},
      {"a label set bold", [&] { setBold(true); }, true},
      {"and plain again", [&] { setBold(false); }, false},
      {"a label renamed longer", [&] { setText(kLonger); }, true},
      {"and back", [&] { setText(kLabel); }, false},
      {"a long row added", [&] { added = Add(tree, root, kLonger, 10); }, true},
      {"and deleted", [&] { SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(added)); }, false},
      {"a long row added to the closed folder", [&] { added = Add(tree, folder, kLonger, 11); }, false},
      {"the folder expanded", [&] { expand(TVE_EXPAND); }, true},
      {"the folder collapsed, the long row deleted",
       [&] { expand(TVE_COLLAPSE), SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(added)); }, false},
      {"an image list before the labels",
       [&] { SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)); }, true},
      {"and none", [&] { SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0); }, false},
      {"a bigger font", [&] { SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(bigFont), 0); }, true},
      {"and the first again", [&] { SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0); }, false},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(strip(), step.strip) << step.what;
  }
  // Scrolled sideways to the end while the widest row is off the view, the
  // scroll stops where that row's label ends, just inside the border.
  expand(TVE_EXPAND);
  show(root);
  for (int i = 0; i < 5; ++i) Tap(width - 14, kHeight - 6);  // the page area right of the thumb
  show(deep);
  Pump();
  RECT r{};
  std::memcpy(&r, &deep, sizeof deep);
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left + widthIn(font, kLabel) + 4, width - 12 - 1) << "the upright strip 12 wide";
  DestroyWindow(tree);
  ImageList_Destroy(images);
  for (HFONT f : {font, boldFont, bigFont}) DeleteObject(f);
}

// Where a strip's thumb is: the first and last pixel of its white inside
// along the strip's middle line, from `lo` to `hi` (client coordinates).
struct Span {
  int first = -1, last = -1;
};
Span ThumbOn(HWND hwnd, bool sideways, int line, int lo, int hi) {
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  Span s;
  for (int at = lo; at < hi; ++at) {
    if ((sideways ? GetPixel(dc, at, line) : GetPixel(dc, line, at)) != RGB(255, 255, 255)) continue;
    if (s.first < 0) s.first = at;
    s.last = at;
  }
  ReleaseDC(hwnd, dc);
  return s;
}

COLORREF PixelOn(HWND hwnd, bool sideways, int line, int at) {
  HDC dc = GetDC(hwnd);
  const COLORREF c = sideways ? GetPixel(dc, at, line) : GetPixel(dc, line, at);
  ReleaseDC(hwnd, dc);
  return c;
}

// The thumb of either strip of either view, pressed and dragged, moves with
// the pen and the view scrolls with it; dragged past the end it stops at
// the far arrow box; brought back to where the pen pressed it, the view is
// back where it was. Nothing follows the pen once it is lifted, and no tap
// is told to the parent.
TEST_F(Views, StripThumbsFollowThePen) {
  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 120, 1 + 16 * 3 + 12 + 1, 1115);
  g_tree = tree;
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  Add(tree, root, u"A folder with a rather long name", 2);
  for (int i = 0; i < 9; ++i) Add(tree, root, u"short", 3 + i);
  constexpr int kListTop = 70;
  HWND list = Child(WC_LISTVIEW, LVS_REPORT, 0, kListTop, 120, 18 + 16 * 5 + 1 + 12, 1026);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 100, const_cast<LPWSTR>(u"Name"), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  SendMessageW(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 20; ++i) InsertRow(list, i, u"row", 0, i);
  Pump();
  g_sent.clear();
  const auto rootLabelLeft = [&] {
    RECT r{};
    std::memcpy(&r, &root, sizeof root);
    return SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)) ? static_cast<int>(r.left) : 1000;
  };
  const auto firstRow = [&] {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = Next(tree, TVGN_FIRSTVISIBLE, nullptr);
    SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
  };
  struct Case {
    const char* name;
    HWND view;
    int top;  // of the view in the parent
    bool sideways;
    int line, lo, hi;          // the strip: its middle line, its length
    std::function<int()> scroll;  // grows as the view scrolls on
  } cases[] = {
      {"tree sideways", tree, 0, true, 55, 1, 108, [&] { return -rootLabelLeft(); }},
      {"tree upright", tree, 0, false, 113, 1, 50, firstRow},
      {"list sideways", list, kListTop, true, 104, 1, 108, [&] { return ThumbOn(list, true, 104, 1, 108).first; }},
      {"list upright", list, kListTop, false, 113, 18, 99,
       [&] { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pen = [&](int along) {  // the pen's screen point
      return c.sideways ? POINT{along, c.top + c.line + 26} : POINT{c.line, c.top + along + 26};
    };
    const auto thumb = [&] { return ThumbOn(c.view, c.sideways, c.line, c.lo, c.hi); };
    const auto move = [&](int along) {
      platform::ui::Screen::TapMove(pen(along).x, pen(along).y);
      Pump();
    };
    const Span start = thumb();
    ASSERT_GT(start.first, c.lo);
    const int scroll = c.scroll();
    const int from = (start.first + start.last) / 2;
    platform::ui::Screen::TapDown(pen(from).x, pen(from).y);
    Pump();
    EXPECT_EQ(GetCapture(), c.view);
    move(from + 12);
    EXPECT_NEAR(thumb().first, start.first + 12, 1);
    EXPECT_GT(c.scroll(), scroll);
    move(from);
    EXPECT_EQ(thumb().first, start.first);
    EXPECT_EQ(c.scroll(), scroll);
    move(c.hi + 40);
    const Span end = thumb();
    EXPECT_EQ(PixelOn(c.view, c.sideways, c.line, end.last + 2), RGB(0, 0, 0)) << "the far arrow box's edge";
    const int last = c.scroll();
    EXPECT_GT(last, scroll);
    platform::ui::Screen::TapUp(pen(c.hi + 40).x, pen(c.hi + 40).y);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    move(from);
    EXPECT_EQ(c.scroll(), last);
    // Back to the start for the next strip of the same view.
    platform::ui::Screen::TapDown(pen(end.first).x, pen(end.first).y);
    move(c.lo - 40);
    platform::ui::Screen::TapUp(pen(c.lo - 40).x, pen(c.lo - 40).y);
    Pump();
    EXPECT_EQ(c.scroll(), scroll);
  }
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(Views, GalleryOfAListAndATree) {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 4, 0);
  HBITMAP bitmap = FourImages();
  ImageList_AddMasked(images, bitmap, RGB(0, 255, 0));
  HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 2, 2, 229, 120, 1026);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 145, const_cast<LPWSTR>(u"File Name"), 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  column.cx = 81;
  column.pszText = const_cast<LPWSTR>(u"Type/Info");
  SendMessageW(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 9; ++i) {
    const std::u16string name = u"Route number " + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u" with a long name";
    InsertRow(list, i, name.c_str(), i % 4, i);
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = const_cast<LPWSTR>(i % 2 ? u"Road Rte" : u"Direct Rte");
    SendMessageW(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));

  HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 2, 126, 229, 138,
                    1115);
  SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
  HTREEITEM root = Add(tree, TVI_ROOT, u"\\", 1, 1);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  HTREEITEM docs = Add(tree, root, u"My Documents", 2, 1);
  HTREEITEM card = Add(tree, root, u"Storage Card", 3, 1);
  Add(tree, root, u"program.exe", 4);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(card));
  HTREEITEM maps = Add(tree, card, u"Maps", 5, 1);
  Add(tree, card, u"Music", 6, 1);
  for (HTREEITEM h : {docs, card, maps}) {
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = h;
    item.iImage = item.iSelectedImage = 1;
    item.state = INDEXTOSTATEIMAGEMASK(h == maps ? 3 : 1) | (h == card ? TVIS_BOLD : 0);
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_BOLD;
    SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(maps));
  Pump();
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "views.png").string();
  ASSERT_TRUE(platform::ui::Screen::SaveScreenshot(actual.c_str()));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_UI_TEST_DATA "/views.png")), "");
  DestroyWindow(list);
  DestroyWindow(tree);
  ImageList_Destroy(images);
  DeleteObject(bitmap);
  DeleteObject(font);
}

}  // namespace
