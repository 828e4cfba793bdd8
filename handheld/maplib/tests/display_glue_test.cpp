/*
 * Checks the display layer: rectangle arithmetic, linked lists, drawing state, painting and text
 * measurement. Painting goes to the context last given to SetDrawDC, and a null context means that
 * no draw is under way, so the drawing tests set one, act and clear it again. Pattern, draw
 * target, font setting and draw context outlast the call that sets them, so the order of the
 * statements within a test matters. Pixels are checked on a small bitmap in memory, not on the
 * screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/font_cache.h"

namespace {

namespace d = maplib::display;

bool Same(const RectangleType& a, const RectangleType& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(DisplayRects, Arithmetic) {
  RectangleType r;
  d::RectSet(&r, 10, 10, 20, 20);
  // An inset moves each edge inwards: left and top go from 10 to 12, and width and height lose 2
  // on both sides, 20 - 4 = 16.
  d::RectInset(&r, 2);
  EXPECT_TRUE(Same(r, {12, 12, 16, 16}));
  d::RectOffset(&r, -12, 3);
  EXPECT_TRUE(Same(r, {0, 15, 16, 16}));
  RectangleType copy{};
  // The source comes first and the destination second.
  d::RectCopy(&r, &copy);
  EXPECT_TRUE(Same(copy, r));

  // The intersection takes the larger left and top and the smaller right and bottom. In the second
  // case b spans -5 to 5 vertically, giving top 0 and height 5. Rectangles that do not meet give
  // size 0, never a negative one, at the larger left and top, here 20, 20.
  struct Case {
    RectangleType a, b, want;
  } cases[] = {
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      {{0, 0, 10, 10}, {5, -5, 10, 10}, {5, 0, 5, 5}},
      {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    RectangleType out;
    d::RectIntersection(&c.a, &c.b, &out);
    EXPECT_TRUE(Same(out, c.want)) << out.left << "," << out.top << "," << out.width << "," << out.height;
  }

  const RectangleType box{0, 0, 10, 10};
  EXPECT_TRUE(d::RectContainsPoint(0, 0, &box));
  EXPECT_TRUE(d::RectContainsPoint(9, 9, &box));
  EXPECT_FALSE(d::RectContainsPoint(10, 5, &box));  // right edge
  EXPECT_FALSE(d::RectContainsPoint(5, 10, &box));  // bottom edge
  EXPECT_FALSE(d::RectContainsPoint(-1, 5, &box));
}

std::vector<std::uintptr_t> Values(const d::ListNode* list) {
  std::vector<std::uintptr_t> v;
  for (; list; list = list->next) v.push_back(list->value);
  return v;
}

// The caller owns the node until an insert succeeds.
d::ListNode* Node(std::uintptr_t value) {
  d::ListNode* n = d::ListNodeNew();
  n->value = value;
  return n;
}

TEST(DisplayLists, InsertFindAndCount) {
  d::ListNode* list = nullptr;
  EXPECT_EQ(d::ListCount(list), 0);
  EXPECT_EQ(d::ListLast(list), nullptr);
  d::ListNode* fresh = d::ListNodeNew();
  EXPECT_EQ(fresh->value, 0u);
  EXPECT_EQ(fresh->next, nullptr);
  // This node never entered a list, so it is deleted on its own.
  delete fresh;

  EXPECT_TRUE(d::ListInsertAt(&list, Node(2), 0));
  EXPECT_TRUE(d::ListInsertAt(&list, Node(1), 0));  // becomes the first
  EXPECT_EQ(Values(list), (std::vector<std::uintptr_t>{1, 2}));
  d::ListNode* extra = Node(9);
  // Two nodes allow positions 0 to 2. On refusal the node stays with the caller, which is why
  // `extra` can be inserted again below.
  EXPECT_FALSE(d::ListInsertAt(&list, extra, 3));  // the list is too short: unchanged
  EXPECT_EQ(Values(list), (std::vector<std::uintptr_t>{1, 2}));
  EXPECT_TRUE(d::ListInsertAt(&list, extra, 2));  // after the last
  EXPECT_TRUE(d::ListInsertAt(&list, Node(5), 1));
  EXPECT_EQ(Values(list), (std::vector<std::uintptr_t>{1, 5, 2, 9}));

  EXPECT_EQ(d::ListCount(list), 4);
  EXPECT_EQ(d::ListNodeAt(list, 0), list);
  // A negative position counts as 0, while one at or past the count gives null.
  EXPECT_EQ(d::ListNodeAt(list, -3), list);
  EXPECT_EQ(d::ListNodeAt(list, 2)->value, 2u);
  EXPECT_EQ(d::ListNodeAt(list, d::ListCount(list)), nullptr);
  EXPECT_EQ(d::ListLast(list)->value, 9u);
  d::ListFree(list);
}

TEST(DisplayState, PatternTargetAndExtent) {
  std::uint8_t p[8] = {};
  // Solid is the pattern before any is set, so this check must come before the first PatternSet.
  d::PatternGet(p);
  for (auto b : p) EXPECT_EQ(b, 0xFF);
  const std::uint8_t hatch[8] = {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88};
  d::PatternSet(hatch);
  // A null pattern is ignored in both directions; the hatch is still there when it is read below.
  d::PatternSet(nullptr);
  d::PatternGet(nullptr);
  d::PatternGet(p);
  EXPECT_EQ(p[1], 0x88);

  EXPECT_EQ(d::DrawTargetGet(), 0u);
  // Each call returns the target it replaces, so the second one both proves that 7 was stored and
  // puts 0 back.
  EXPECT_EQ(d::DrawTargetSet(7), 0u);
  EXPECT_EQ(d::DrawTargetSet(0), 7u);

  RectangleType ext;
  d::DisplayExtent(&ext);
  EXPECT_TRUE(Same(ext, {0, 0, 240, 320}));
  EXPECT_EQ(d::ScreenDepthGet(), 8);

  d::SetDefaultColors();
  EXPECT_EQ(d::Colors().foreground, 215);
  EXPECT_EQ(d::Colors().markLine2, 120);
  d::RGBColorType c{};
  d::IndexToRGB(&c, 221);
  EXPECT_EQ(c.index, 221);
  EXPECT_EQ(c.r, 0xAA);
  EXPECT_EQ(c.b, 0xAA);
  EXPECT_EQ(d::RGBToIndex(0, 0, 255), 95);
}

// A memory surface standing in for the context of a map draw.
struct DrawSurface {
  DrawSurface() {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);  // a memory DC's own bitmap is monochrome
    bmp = CreateCompatibleBitmap(screen, 8, 6);  // black
    ReleaseDC(nullptr, screen);
    // The bitmap the context came with is kept, because GDI does not delete a bitmap that is still
    // selected into a context.
    old = SelectObject(dc, bmp);
  }
  ~DrawSurface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // A copy would release the same handles a second time.
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

TEST(DisplayDraw, EraseRectPaintsWhiteOnTheCurrentDrawOnly) {
  DrawSurface s;
  const RectangleType r{1, 1, 3, 2};
  d::EraseRect(&r);  // outside a draw: nothing to paint on
  EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(0, 0, 0));

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // With a red pen selected, an outline drawn in the context's own pen would show as red pixels
  // along the rectangle's edge.
  HGDIOBJ oldPen = SelectObject(s.dc, pen);
  EXPECT_EQ(d::SetDrawDC(s.dc), nullptr);
  d::EraseRect(&r);
  d::EraseRect(nullptr);
  EXPECT_EQ(d::SetDrawDC(nullptr), s.dc);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // Right and bottom are exclusive: x from 1 to 3 and y from 1 to 2, six white pixels in all.
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(GetPixel(s.dc, x, y), inside ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
    }
  // The context's own pen and brush are back.
  EXPECT_EQ(SelectObject(s.dc, oldPen), pen);
  // A new context starts with the stock white brush, and SelectObject returns the object it
  // replaces, so any other value means a brush was left behind.
  EXPECT_EQ(SelectObject(s.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
}

// Text is measured in the font it is drawn with, whatever font the draw's
// context holds.
TEST(DisplayDraw, TextIsMeasuredInItsOwnFont) {
  DrawSurface s;
  LOGFONTW big{};
  // At 40 units high this font is far from the expected 12 to 15, so measuring in the context's
  // font could not pass unnoticed.
  big.lfHeight = 40;
  HFONT bigFont = CreateFontIndirectW(&big);
  HGDIOBJ oldFont = SelectObject(s.dc, bigFont);
  d::SetDrawDC(s.dc);
  struct Case {
    UInt8 setting;
    d::TextFont font;
    Int16 height;
  } cases[] = {
      {mapFontSmall, d::TextFont::Plain, 13}, {mapFontLarge, d::TextFont::Plain, 15},
      {mapFontSmall, d::TextFont::Label, 13}, {mapFontLarge, d::TextFont::Label, 15},
      {mapFontSmall, d::TextFont::Turned, 12}, {mapFontLarge, d::TextFont::Turned, 14},
  };
  // The second round answers from the heights the font cache kept, the
  // settings alternating; the third measures every time again.
  for (int round = 0; round < 3; ++round) {
    // Rounds 0 and 1 run with kept heights and round 2 without, and all three must agree.
    d::for_tests::KeepLineHeights(round < 2);
    for (const auto& c : cases) {
      d::FontSettingSet(c.setting);
      EXPECT_EQ(d::FontLineHeight(c.font), c.height) << int(c.setting) << " round " << round;
    }
  }
  d::for_tests::KeepLineHeights(true);
  d::FontSettingSet(mapFontSmall);
  // The length limits the measure to "MAIN ST", the first 7 characters.
  EXPECT_EQ(d::TextWidth("MAIN ST and more", 7, d::TextFont::Label), 46);
  EXPECT_EQ(d::TextWidth("", 0, d::TextFont::Label), 0);
  EXPECT_EQ(d::TextWidth("MAIN ST", 100, d::TextFont::Label), 46);  // stops at the terminator
  // Null text gives -1, which sets it apart from the width 0 of empty text.
  EXPECT_EQ(d::TextWidth(nullptr, 3, d::TextFont::Label), -1);
  EXPECT_EQ(SelectObject(s.dc, oldFont), bigFont);  // the context's font is untouched
  // The draw context is cleared before `s` deletes it at the end of the test.
  d::SetDrawDC(nullptr);
  // Outside a draw the measures are the same.
  EXPECT_EQ(d::FontLineHeight(d::TextFont::Plain), 13);
  EXPECT_EQ(d::TextWidth("MAIN ST", 7, d::TextFont::Plain), 46);
  DeleteObject(bigFont);
}

}  // namespace
