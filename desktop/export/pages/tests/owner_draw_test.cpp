/*
 * Paints owner-drawn controls into memory bitmaps and checks the pixels. The fixture fills a
 * scheme with fonts, brushes and test images; Paint joins one table row and one DRAWITEMSTRUCT in
 * a painter and draws on a Canvas, whose At, Count, Rows and Find read the outcome. The named
 * colours all differ, so a pixel tells which part was drawn, and system-coloured edges are
 * compared with a reference made by DrawEdge. The image module is built once and shared by the
 * cases, while fonts, brushes and windows are made and freed for each one.
 */
#include "export/pages/owner_draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/resources.h"

namespace {

using namespace owner_draw;

// Size of the default canvas, of the test windows and of each item's rcItem alike; the coordinates
// in the cases are reckoned from it.
constexpr int kW = 60;
constexpr int kH = 30;

constexpr COLORREF kBackground = RGB(200, 220, 240);
constexpr COLORREF kLine = RGB(0, 128, 0);
constexpr COLORREF kText = RGB(0, 0, 160);
constexpr COLORREF kTemplateBackground = RGB(250, 240, 200);
constexpr COLORREF kHighlight = RGB(255, 255, 0);
constexpr COLORREF kMask = RGB(255, 0, 255);
constexpr COLORREF kImage = RGB(0, 0, 255);
constexpr COLORREF kDot = RGB(255, 0, 0);
// Exact in 5-6-5, as bitmaps are loaded.
constexpr COLORREF kImage2 = RGB(0, 255, 0);
// The module's mask colour, which 5-6-5 rounds to RGB(0, 130, 132).
constexpr COLORREF kTeal = 0x808000;

// A memory surface the painters draw into.
struct Canvas {
  explicit Canvas(int w = kW, int h = kH) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    // This grey equals none of the named colours above, so a pixel the painter left alone is not
    // mistaken for one of them.
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
  }
  ~Canvas() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Scans kW x kH whatever size the canvas was made with, as Rows and Find do, so the three suit
  // canvases of the default size.
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += At(x, y) == c ? 1 : 0;
    return n;
  }
  // Rows [top, bottom) holding a pixel of colour c.
  std::pair<int, int> Rows(COLORREF c) const {
    // bottom is exclusive, so bottom - top is the height: a colour in rows 8 to 14 gives {8, 15},
    // which is 7 rows. A colour found nowhere gives {-1, -1}.
    int top = -1, bottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) == c) {
          if (top < 0) top = y;
          bottom = y + 1;
        }
    return {top, bottom};
  }
  // The first pixel of colour c, row by row.
  POINT Find(COLORREF c) const {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) == c) return {x, y};
    return {-1, -1};
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// A PNG of a w x h picture: mask colour in the top-left corner and the
// left column, the image colour elsewhere, one red dot at (dx, dy).
std::vector<std::uint8_t> MakePng(int w, int h, COLORREF fill, int dx, int dy, COLORREF mask = kMask) {
  Canvas c(w, h);
  RECT all{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(fill);
  FillRect(c.dc, &all, b);
  DeleteObject(b);
  // Drawn after the fill, or the fill would cover it. The column includes (0, 0), the pixel a
  // painter reads when it takes the mask from the corner.
  for (int y = 0; y < h; ++y) SetPixel(c.dc, 0, y, mask);
  SetPixel(c.dc, dx, dy, kDot);
  // The name differs by process only. Each call removes its file after reading it, so the next
  // call can use the same name.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qarn-ownerdraw-" + std::to_string(::getpid()) + ".png"))
                               .string();
  EXPECT_TRUE(platform::gdi::SaveBitmapPng(c.bitmap, path.c_str()));
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  return bytes;
}

// Images: bitmaps 1 (blue), 2 (green), 3 (black) and icons 11 (blue), 12
// (green), each 8 x 8 with its red dot at (4, 4).
HINSTANCE Images() {
  // Static, so the image bytes last as long as the module that was given their addresses. Growing
  // the outer vector moves the inner ones, and a moved vector keeps its buffer, so addresses
  // handed out earlier stay valid.
  static std::vector<std::vector<std::uint8_t>> store;
  static HINSTANCE module = [] {
    auto* m = new platform::ui::ResourceModule("owner-draw images");
    const std::pair<int, COLORREF> images[] = {{1, kImage}, {2, kImage2}, {3, RGB(0, 0, 0)}};
    // Bitmap 4: blue on the module's teal.
    store.push_back(MakePng(8, 8, kImage, 4, 4, kTeal));
    m->AddBinary(platform::ui::BinaryType::Bitmap, 4, store.back().data(), store.back().size());
    for (auto [id, colour] : images) {
      store.push_back(MakePng(8, 8, colour, 4, 4));
      m->AddBinary(platform::ui::BinaryType::Bitmap, id, store.back().data(), store.back().size());
      store.push_back(MakePng(8, 8, colour, 4, 4));
      // Icon ids are the bitmap's plus 10, so that the black bitmap 3 has an icon 13 as well.
      m->AddBinary(platform::ui::BinaryType::Icon, id + 10, store.back().data(), store.back().size());
    }
    platform::ui::RegisterModule(m);
    return m->instance();
  }();
  return module;
}

HFONT Font(int height) {
  LOGFONTW lf = {};
  lf.lfHeight = height;
  const char16_t face[] = u"Arial";
  // std::end lies past the literal's terminating zero, so the zero is copied with the name.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

class OwnerDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two heights, 10 and 20 pixels, lie far enough apart for the font cases to tell from the
    // drawn letters which font was used.
    scheme_.font = Font(-10);
    scheme_.secondFont = Font(-20);
    scheme_.background = kBackground;
    scheme_.line = kLine;
    scheme_.text = kText;
    scheme_.templateBackground = kTemplateBackground;
    scheme_.brush = CreateSolidBrush(kBackground);
    scheme_.highlightBrush = CreateSolidBrush(kHighlight);
    scheme_.module = Images();
  }
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    DeleteObject(scheme_.font);
    DeleteObject(scheme_.secondFont);
    DeleteObject(scheme_.brush);
    DeleteObject(scheme_.highlightBrush);
  }
  HWND Button(const char16_t* text) {
    HWND w = CreateWindowExW(0, u"BUTTON", text, WS_POPUP | WS_VISIBLE | BS_OWNERDRAW, 0, 0, kW, kH, nullptr, nullptr,
                             nullptr, nullptr);
    // Kept for TearDown, which also runs when an ASSERT ends the case early.
    windows_.push_back(w);
    return w;
  }
  DRAWITEMSTRUCT Item(Canvas& c, UINT state, HWND window = nullptr, UINT type = ODT_BUTTON, int id = 7) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = type;
    item.CtlID = static_cast<UINT>(id);
    item.itemState = state;
    item.hwndItem = window;
    item.hDC = c.dc;
    item.rcItem = RECT{0, 0, kW, kH};
    return item;
  }
  bool Paint(OwnerDrawRow row, Canvas& c, UINT state, HWND window = nullptr, UINT type = ODT_BUTTON) {
    // The row is a copy, so cases may leave the id out, and a change to the row ends with this
    // call. The value must equal Item's default id, or the painter finds no row for the item.
    row.controlId = 7;
    OwnerDrawPainter painter(&row, 1);
    return painter.Draw(Item(c, state, window, type), scheme_);
  }
  // Draws the edge alone on a fresh canvas and reads one pixel, so the cases need not know the
  // system's edge colours. The rectangle is inset by 1 because the painters put a one-pixel frame
  // around their edge.
  static COLORREF EdgeCorner(UINT edge, int x, int y) {
    Canvas ref;
    RECT r{1, 1, kW - 1, kH - 1};
    DrawEdge(ref.dc, &r, edge, BF_RECT);
    return ref.At(x, y);
  }

  OwnerDrawScheme scheme_;
  std::vector<HWND> windows_;
};

// Frame, edge and fill for every button painter, pressed or not, default
// or not; the pressed look follows the toggle with 0x2.
TEST_F(OwnerDraw, FrameEdgeAndFillPerState) {
  const COLORREF raisedTopLeft = EdgeCorner(EDGE_RAISED, 1, 1);
  const COLORREF raisedBottomRight = EdgeCorner(EDGE_RAISED, kW - 2, kH - 2);
  const COLORREF sunkenTopLeft = EdgeCorner(EDGE_SUNKEN, 1, 1);
  const COLORREF sunkenBottomRight = EdgeCorner(EDGE_SUNKEN, kW - 2, kH - 2);
  // If the two corners had the same colour, the cases below could not tell pressed from released.
  ASSERT_NE(raisedTopLeft, sunkenTopLeft);
  struct Case {
    int kind;
    DWORD flags;
    int toggle;
    UINT state;
    bool isDefault;
    bool sunken;
  };
  // With kPressedFollowsToggle the toggle outweighs the item state: toggle 1 with state 0 is
  // expected sunken, and toggle 0 with ODS_SELECTED raised.
  const Case cases[] = {
      {1, 0, 0, 0, false, false},
      {1, 0, 0, ODS_SELECTED, false, true},
      {1, 0, 0, 0, true, false},
      {3, 0, 0, ODS_SELECTED, true, true},
      {3, kPressedFollowsToggle, 1, 0, false, true},
      {3, kPressedFollowsToggle, 0, ODS_SELECTED, false, false},
      {2, 0, 0, 0, false, false},
      {4, 0, 0, ODS_SELECTED, false, true},
      {5, 0, 0, 0, true, false},
      {6, kPressedFollowsToggle, 1, 0, false, true},
      {7, 0, 0, ODS_SELECTED, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " state " + std::to_string(c.state) + " toggle " +
                 std::to_string(c.toggle));
    Canvas canvas;
    HWND button = Button(u"");
    // The default look goes by window handle, so the scheme must name this case's own button, or
    // none.
    scheme_.defaultButton = c.isDefault ? button : nullptr;
    OwnerDrawRow row{c.kind, 7, 1, 2, 3, kMask, 8, 8, c.flags, c.toggle};
    ASSERT_TRUE(Paint(row, canvas, c.state, button));
    EXPECT_EQ(canvas.At(0, 0), c.isDefault ? RGB(0, 0, 0) : kLine);
    EXPECT_EQ(canvas.At(kW - 1, kH - 1), c.isDefault ? RGB(0, 0, 0) : kLine);
    EXPECT_EQ(canvas.At(1, 1), c.sunken ? sunkenTopLeft : raisedTopLeft);
    EXPECT_EQ(canvas.At(kW - 2, kH - 2), c.sunken ? sunkenBottomRight : raisedBottomRight);
    // The frame takes column 0 and the edge columns 1 and 2, while a centred image 8 wide starts
    // at column 26. Column 4 therefore shows nothing but the fill.
    EXPECT_EQ(canvas.At(4, kH / 2), kBackground);
  }
}

// Images: the mapped colour becomes the background, the content moves by
// (1, 1) while pressed, and the image follows toggle and disabled state.
TEST_F(OwnerDraw, ImagesMoveWhenPressedAndFollowState) {
  struct Case {
    int kind;
    DWORD flags;
    int toggle;
    UINT state;
    COLORREF body;    // the image's own colour expected inside
    bool maskShown;   // the mask colour left unmapped
  };
  // Toggle 0 expects the first image, blue, and toggle 1 the second, green; for kinds 5 and 6
  // these are icons 11 and 12 instead of bitmaps 1 and 2.
  const Case cases[] = {
      {7, 0, 0, 0, kImage, false},
      {2, 0, 0, 0, kImage, false},
      {4, 0, 0, 0, kImage, false},
      {7, 0, 1, 0, kImage2, false},
      {5, 0, 0, 0, kImage, true},  // icons keep their pixels
      {6, 0, 1, 0, kImage2, true},
      {6, 0, 0, 0, kImage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " toggle " + std::to_string(c.toggle));
    const bool icon = c.kind == 5 || c.kind == 6;
    OwnerDrawRow row{c.kind, 7, icon ? 11 : 1, icon ? 12 : 2, 3, kMask, 8, 8, c.flags, c.toggle};
    Canvas released;
    ASSERT_TRUE(Paint(row, released, 0));
    Canvas pressed;
    ASSERT_TRUE(Paint(row, pressed, ODS_SELECTED));
    const POINT dot = released.Find(kDot);
    const POINT dotPressed = pressed.Find(kDot);
    // Find answers -1 when the dot is missing, and the comparisons after this would then mean
    // nothing.
    ASSERT_GE(dot.x, 0);
    // Centred in the content area, one pixel right and down when pressed.
    EXPECT_EQ(dot.x, (kW - 8) / 2 + 4);
    EXPECT_EQ(dotPressed.x, dot.x + 1);
    EXPECT_EQ(dotPressed.y, dot.y + 1);
    // The pixel right of the dot is still inside the image and away from the mask column, so it
    // has the image's own colour.
    EXPECT_EQ(released.At(dot.x + 1, dot.y), c.body);
    EXPECT_EQ(released.Count(kMask) > 0, c.maskShown);
  }
}

// The module's bitmaps stand on teal, which loading rounds: kind 2 (the
// corner's colour) and kinds 4 and 7 (the row's mask colour) still map it
// to the background.
TEST_F(OwnerDraw, TealBackgroundsMapThoughLoadingRoundsThem) {
  for (int kind : {2, 4, 7}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // Teal has green 128 and blue 128. Six bits keep the green as 32, which widens to 130, and
    // five bits keep the blue as 16, which widens to 132. Matching the loaded pixels exactly
    // against kTeal would miss them, so the checks look for both the exact and the rounded colour.
    OwnerDrawRow row{kind, 7, 4, 4, 4, kTeal, 8, 8, 0, 0};
    Canvas c;
    ASSERT_TRUE(Paint(row, c, 0));
    EXPECT_GT(c.Count(kImage), 0);
    EXPECT_EQ(c.Count(kTeal), 0);
    EXPECT_EQ(c.Count(RGB(0, 130, 132)), 0);
  }
}

// With the window text the image stands 6 pixels from the left, the text
// to its right; icons likewise.
TEST_F(OwnerDraw, ImageWithTextStandsAtTheLeft) {
  HWND button = Button(u"WW");
  for (int kind : {4, 5, 7}) {
    SCOPED_TRACE(kind);
    const bool icon = kind == 5;
    Canvas c;
    ASSERT_TRUE(Paint(OwnerDrawRow{kind, 7, icon ? 11 : 1, 0, 0, kMask, 8, 8, kDrawText}, c, 0, button));
    // The image begins at column 6 and its dot is 4 further in, at column 10.
    EXPECT_EQ(c.Find(kDot).x, 6 + 4);
    const POINT text = c.Find(kText);
    // The image covers columns 6 to 13, so text may begin at 14. Missing text gives x = -1 and
    // fails here too.
    EXPECT_GE(text.x, 6 + 8);
  }
}

TEST_F(OwnerDraw, DisabledThreeBitmapShowsImageThreeInAnyToggle) {
  // When enabled, toggle 0 would choose image 1 and toggle 1 image 2; the disabled state has to
  // override both.
  for (int toggle : {0, 1}) {
    SCOPED_TRACE(toggle);
    Canvas c;
    ASSERT_TRUE(Paint(OwnerDrawRow{7, 7, 1, 2, 3, kMask, 8, 8, 0, toggle}, c, ODS_DISABLED));
    // Image 3 is black; embossed drawing shows no image colour of 1 or 2.
    EXPECT_EQ(c.Count(kImage), 0);
    EXPECT_EQ(c.Count(kImage2), 0);
    EXPECT_GT(c.Count(GetSysColor(COLOR_3DSHADOW)), 0);
  }
}

TEST_F(OwnerDraw, TextColourFocusAndFonts) {
  HWND button = Button(u"WWWW");
  {
    Canvas c;
    ASSERT_TRUE(Paint(OwnerDrawRow{1}, c, 0, button));
    EXPECT_GT(c.Count(kText), 0);
  }
  {
    Canvas c;
    ASSERT_TRUE(Paint(OwnerDrawRow{1}, c, ODS_DISABLED, button));
    EXPECT_EQ(c.Count(kText), 0);
    EXPECT_GT(c.Count(GetSysColor(COLOR_GRAYTEXT)), 0);
  }
  // The focus rectangle inset by three pixels, unless 0x10.
  for (DWORD flags : {DWORD{0}, kNoFocusRect}) {
    // No window is passed, so there is no text to disturb the corner. Comparing two drawings finds
    // the focus line at (3, 3) without knowing its colour, and shows that (2, 2), just outside it,
    // is untouched.
    Canvas plain, focused;
    Paint(OwnerDrawRow{3, 7, 0, 0, 0, 0, 0, 0, flags}, plain, 0);
    Paint(OwnerDrawRow{3, 7, 0, 0, 0, 0, 0, 0, flags}, focused, ODS_FOCUS);
    EXPECT_EQ(plain.At(3, 3) != focused.At(3, 3), flags == 0);
    EXPECT_EQ(plain.At(2, 2), focused.At(2, 2));
  }
  // Kinds 3-7: the second (taller) font by pressed state and flags.
  struct FontCase {
    DWORD flags;
    UINT state;
    bool second;
  };
  const FontCase fonts[] = {
      {0, 0, false},
      {kSecondFontPressed, ODS_SELECTED, true},
      {kSecondFontPressed, 0, false},
      {kSecondFontReleased, 0, true},
      {kSecondFontReleased, ODS_SELECTED, false},
      {kAlwaysSecondFont, 0, true},
      {kDisabledSecondFont, ODS_DISABLED, true},
      {kAlwaysSecondFont, ODS_DISABLED, true},  // disabled keeps the font chosen so far
  };
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(std::to_string(f.flags) + " state " + std::to_string(f.state));
    Canvas c;
    Paint(OwnerDrawRow{3, 7, 0, 0, 0, 0, 0, 0, f.flags}, c, f.state, button);
    // Disabled text is drawn in the system's grey, so the colour to search for depends on the
    // state.
    const COLORREF colour = (f.state & ODS_DISABLED) != 0 ? GetSysColor(COLOR_GRAYTEXT) : kText;
    const auto [top, bottom] = c.Rows(colour);
    ASSERT_GE(top, 0);
    // A capital W in Arial is roughly 0.7 of the font height: about 7 rows at 10 pixels and 14 at
    // 20. A limit of 10 rows parts the two fonts.
    EXPECT_EQ(bottom - top > 10, f.second) << bottom - top;
  }
}

// Kind 3: arrows inverted with white, four columns 7, 5, 3, 1 high centred
// on the line one above the middle.
TEST_F(OwnerDraw, FlatButtonArrows) {
  // Each channel becomes 255 minus itself, so the background RGB(200, 220, 240) turns into RGB(55,
  // 35, 15).
  const COLORREF inverted = kBackground ^ 0xFFFFFF;
  // 30 / 2 - 1 = 14, the row on which every column of the arrow is centred.
  const int centre = kH / 2 - 1;
  struct Column {
    int x, height;
  };
  const Column right[] = {{kW - 10, 7}, {kW - 9, 5}, {kW - 8, 3}, {kW - 7, 1}};
  const Column left[] = {{8, 7}, {7, 5}, {6, 3}, {5, 1}};
  for (bool toRight : {true, false}) {
    SCOPED_TRACE(toRight ? "right" : "left");
    Canvas c;
    Paint(OwnerDrawRow{3, 7, 0, 0, 0, 0, 0, 0, toRight ? kArrowRight : kArrowLeft}, c, 0);
    for (const Column& col : toRight ? right : left) {
      // For the column 7 high, half is 3: rows 11 and 17 must be inverted, and rows 10 and 18 just
      // beyond them must still be background.
      const int half = col.height / 2;
      EXPECT_EQ(c.At(col.x, centre - half), inverted) << col.x;
      EXPECT_EQ(c.At(col.x, centre + half), inverted) << col.x;
      EXPECT_EQ(c.At(col.x, centre - half - 1), kBackground) << col.x;
      EXPECT_EQ(c.At(col.x, centre + half + 1), kBackground) << col.x;
    }
    // The neighbouring columns, 49 and 54 for the right arrow and 9 and 4 for the left, must be
    // background, which limits the arrow to four columns.
    EXPECT_EQ(c.At(toRight ? kW - 11 : 9, centre), kBackground);
    EXPECT_EQ(c.At(toRight ? kW - 6 : 4, centre), kBackground);
  }
}

TEST_F(OwnerDraw, FlatButtonBackgrounds) {
  struct Case {
    DWORD flags;
    UINT state;
    COLORREF fill;
  };
  // Each highlight flag acts in its own state only, and kSolidBackground wins over a highlight
  // that would otherwise apply, as the last case shows.
  const Case cases[] = {
      {0, ODS_SELECTED, kBackground},
      {kHighlightPressed, ODS_SELECTED, kHighlight},
      {kHighlightPressed, 0, kBackground},
      {kHighlightReleased, 0, kHighlight},
      {kSolidBackground | kHighlightReleased, 0, kTemplateBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Canvas canvas;
    Paint(OwnerDrawRow{3, 7, 0, 0, 0, 0, 0, 0, c.flags}, canvas, c.state);
    // The row names no image and there is no window text, so the centre pixel is plain fill.
    EXPECT_EQ(canvas.At(kW / 2, kH / 2), c.fill);
  }
}

// Which items a painter takes; kind 0 and unknown kinds fall to the template.
TEST_F(OwnerDraw, ItemKindsAndTemplateFallback) {
  HWND label = Button(u"A label that is far too long to fit");
  // Made without WS_VISIBLE for the last case, where the item counts as handled although nothing
  // is drawn.
  HWND hidden = CreateWindowExW(0, u"STATIC", u"x", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(hidden);
  struct Case {
    int kind;
    UINT type;
    HWND window;
    bool handled;
    bool painted;
  };
  // handled is Draw's answer and painted is whether pixels changed. The two part when a row's kind
  // does not draw the item's type: the item is still claimed, so the answer is true, but the
  // canvas stays as it was.
  const Case cases[] = {
      {0, ODT_BUTTON, label, false, false},
      {10, ODT_BUTTON, label, false, false},
      {1, ODT_STATIC, label, true, false},
      {8, ODT_BUTTON, label, true, true},
      {8, ODT_STATIC, label, true, false},
      {9, ODT_STATIC, label, true, true},
      {9, ODT_BUTTON, label, true, false},
      {9, ODT_STATIC, hidden, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " type " + std::to_string(c.type));
    Canvas canvas;
    EXPECT_EQ(Paint(OwnerDrawRow{c.kind}, canvas, 0, c.window, c.type), c.handled);
    // A painted item has either the highlight fill or the frame line in its corner; an untouched
    // one keeps the canvas grey.
    EXPECT_EQ(canvas.At(0, 0) == kHighlight || canvas.At(0, 0) == kLine, c.painted);
  }
  // No row at all.
  OwnerDrawRow row{1, 99};
  // The only row is for id 99 while the item carries 7, so the lookup fails although kind 1 could
  // draw a button.
  OwnerDrawPainter painter(&row, 1);
  Canvas canvas;
  EXPECT_FALSE(painter.Draw(Item(canvas, 0), scheme_));
}

// The table is static per page class: two pages share the toggles.
TEST_F(OwnerDraw, ToggleSharedByTwoPages) {
  static OwnerDrawRow table[] = {{6, 7, 11, 12, 0, 0, 8, 8, kPressedFollowsToggle, 0}, {0, 8}};
  // Both painters point at the same rows, so a toggle set through one is read through the other.
  OwnerDrawPainter first(table, 2), second(table, 2);
  first.SetToggle(nullptr, 7, true);
  EXPECT_TRUE(second.Toggle(7));
  EXPECT_FALSE(second.Toggle(8));  // unused row
  EXPECT_FALSE(second.Toggle(99));
  second.SetToggle(nullptr, 99, true);  // no row: nothing
  Canvas c;
  ASSERT_TRUE(second.Draw(Item(c, 0), scheme_));
  // The item state is 0, so the sunken edge can only come from the toggle in the shared row.
  EXPECT_EQ(c.At(1, 1), EdgeCorner(EDGE_SUNKEN, 1, 1));
  EXPECT_GT(c.Count(kImage2), 0);  // image 2
  // Also puts the static table, which outlives this case, back to its starting state.
  first.SetToggle(nullptr, 7, false);
  EXPECT_FALSE(second.Toggle(7));
}

// All painters side by side, for looking at.
TEST_F(OwnerDraw, Gallery) {
  const char* out = std::getenv("QARN_GALLERY");
  if (out == nullptr) GTEST_SKIP() << "set QARN_GALLERY to a PNG path";
  HWND button = Button(u"Export");
  constexpr int kCols = 5;
  // Five columns by nine kinds with 4 pixels between cells: 5 * 64 = 320 wide and 9 * 34 = 306
  // high. The canvas grey shows in the gaps.
  Canvas sheet(kCols * (kW + 4), 9 * (kH + 4));
  const UINT states[] = {0, ODS_SELECTED, ODS_FOCUS, ODS_DISABLED, 0};
  for (int kind = 1; kind <= 9; ++kind) {
    for (int col = 0; col < kCols; ++col) {
      Canvas c;
      // The last column repeats state 0 but as the default button, so it differs from the first by
      // its frame.
      scheme_.defaultButton = col == 4 ? button : nullptr;
      const DWORD flags = (kind == 3 ? kArrowRight : kDrawText) | (kind == 9 ? kLabelSecondFont : 0);
      OwnerDrawRow row{kind, 7, kind >= 5 && kind <= 6 ? 11 : 1, kind >= 5 && kind <= 6 ? 12 : 2, 3, kMask, 8, 8,
                       flags, col == 1 ? 1 : 0};
      // Kind 9 draws static items only; given ODT_BUTTON, its row of the sheet would stay empty.
      Paint(row, c, states[col], button, kind == 9 ? ODT_STATIC : ODT_BUTTON);
      // Kinds start at 1 but rows at 0: kind 3 in column 2 lands at (128, 68).
      BitBlt(sheet.dc, col * (kW + 4), (kind - 1) * (kH + 4), kW, kH, c.dc, 0, 0, SRCCOPY);
    }
  }
  ASSERT_TRUE(platform::gdi::SaveSurfacePng(sheet.dc, out));
}

}  // namespace
