// Text primitives: the set-up choice, fonts and the face walk, metrics and
// rectangles against their formulas over the GDI's own measures, boxed
// lines, and pictures.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ztutil/ztutil.h"

namespace {

using gfxtest::GfxTest;
using gfxtest::Section;

constexpr double kPi = 3.14159265358979323846;

// Fixture shared by the text tests. Primitives made through Text belong to `owned`; their private
// data is listed in `made` and released in TearDown. The tests reach font records through `fonts`,
// which the feature table points into.
class TextTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    platform::gdi::ConfigureScreen(640, 480, 32);
    c = gfxCreateGC();
    // Sized once here and not grown by any test: table.fonts and the addresses kept by the
    // context, such as c->fontRecord, point into this vector, so a reallocation would leave them
    // dangling.
    fonts.resize(4);
    for (symFont& f : fonts) {
      f.size = 12;
      std::strcpy(f.faceName, "DejaVu Sans");
    }
    table.fonts = fonts.data();
    table.fontCount = static_cast<std::int32_t>(fonts.size());
    table.dashPool = pool.c_str();
    // The size counts the terminating null as well as the characters.
    table.dashPoolSize = static_cast<std::uint32_t>(pool.size() + 1);
  }
  void TearDown() override {
    // The private data goes first, while the context and the primitives still exist; the
    // structures themselves are freed later, when the fixture's `owned` is destroyed.
    for (symPrimitive* p : made) gfxDestroyPrimitivePriv(p);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  // Makes a text primitive, black on white, already set up against the table. The style is written
  // into the shared font record, so a second call with the same index also restyles primitives
  // made earlier with it. A negative index leaves the records alone.
  symPrimitive* Text(int font, std::uint32_t style = 0) {
    auto* p = new symPrimitive;
    owned.emplace_back(p);
    p->type = symTypeText;
    p->text.font = font;
    p->text.colour = static_cast<std::int32_t>(RGB(0, 0, 0));
    p->text.background = static_cast<std::int32_t>(RGB(255, 255, 255));
    if (font >= 0) fonts[static_cast<std::size_t>(font)].style = style;
    c->fontRecord = nullptr;  // a record changed under the kept font counts as new
    // EXPECT rather than ASSERT, because ASSERT can only return from a function with no result.
    // The draw function is chosen in this call from the fields as they stand, so a test that
    // changes such fields afterwards has to run the set-up again.
    EXPECT_EQ(gfxInitPrimitivePriv(c, p, &table), 0);
    gfxSetFeatTable(c, &table, nullptr, nullptr);
    made.push_back(p);
    return p;
  }
  gfxContext* c = nullptr;
  std::vector<symFont> fonts;
  std::string pool = "Nothing;DejaVu Serif;Arial";
  symFeatTable table{};
  std::vector<symPrimitive*> made;
  std::vector<std::unique_ptr<symPrimitive>> owned;
};

// Checks which draw function the set-up picks. The rows also fix the precedence: a hidden flag or
// mode 5 draws nothing, a missing font falls back to plain even when boxed, boxed wins over halo,
// and halo together with shadow cancels to plain.
TEST_F(TextTest, DrawFunctionAndColoursByFieldsAndStyle) {
  struct Case {
    const char* name;
    int font;
    std::uint32_t style;
    std::uint8_t boxed;
    std::uint32_t word;
    std::uint16_t mode;
    std::uint16_t flags;
    symDrawFn want;
  } cases[] = {
      {"no font", -1, 0, 0, 0, 3, 0, &gfxTextDrawPlain},
      {"font outside the table", 9, 0, 0, 0, 3, 0, &gfxTextDrawPlain},
      {"plain", 0, 0, 0, 0, 3, 0, &gfxTextDrawPlain},
      {"shadow", 0, symFontShadow, 0, 0, 3, 0, &gfxTextDrawShadow},
      {"halo", 0, symFontHalo, 0, 0, 3, 0, &gfxTextDrawHalo},
      {"both", 0, symFontHalo | symFontShadow, 0, 0, 3, 0, &gfxTextDrawPlain},
      {"boxed flag", 0, symFontHalo, 1, 0, 3, 0, &gfxTextDrawBoxed},
      {"boxed word", 0, 0, 0, 0x04120015, 3, 0, &gfxTextDrawBoxed},
      {"no font, boxed", -1, 0, 1, 0, 3, 0, &gfxTextDrawPlain},
      {"mode 5", 0, 0, 0, 0, 5, 0, &gfxTextDrawNothing},
      {"hidden", 0, 0, 0, 0, 3, symFlagHidden, &gfxTextDrawNothing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    symPrimitive p;
    p.type = symTypeText;
    p.text.font = k.font;
    p.text.boxed = k.boxed;
    p.word = k.word;
    p.mode = k.mode;
    p.flags = k.flags;
    p.text.colour = -1;
    p.text.background = -7;
    // Only index 0 is written: -1 and 9 lie outside the four records and are there to test the
    // set-up's own range check.
    if (k.font == 0) fonts[0].style = k.style;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &table), 0);
    EXPECT_EQ(p.draw, k.want);
    const auto* priv = static_cast<const gfxTextPriv*>(p.priv);
    // Both colours are negative here and count as not given: the text becomes 0, without the 0x02
    // top byte that given colours receive below.
    EXPECT_EQ(priv->colour, 0u);
    EXPECT_EQ(priv->background, 0x00FFFFFFu);  // none is white
    // This primitive lives on the stack and is not in `made`, so its private data has to be
    // released in each pass.
    gfxDestroyPrimitivePriv(&p);
  }
  symPrimitive t;
  t.type = symTypeText;
  t.text.font = 0;
  t.text.colour = 0x00123456;
  t.text.background = 0x00ABCDEF;
  // With this mode the translucent function takes the draw slot, and the function the fields would
  // have chosen, halo here, is kept in savedDraw.
  t.mode = 0xA080;
  fonts[0].style = symFontHalo;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &t, &table), 0);
  EXPECT_EQ(t.draw, &gfxDrawTranslucent);
  const auto* priv = static_cast<const gfxTextPriv*>(t.priv);
  EXPECT_EQ(priv->savedDraw, &gfxTextDrawHalo);
  // A given colour keeps its three low bytes and gets 0x02 in the top one: 0x00123456 becomes
  // 0x02123456.
  EXPECT_EQ(priv->colour, 0x02123456u);
  EXPECT_EQ(priv->background, 0x02ABCDEFu);
  // The set-up reads the mode but must leave it as the caller wrote it.
  EXPECT_EQ(t.mode, 0xA080);
  gfxDestroyPrimitivePriv(&t);
}

// Checks the LOGFONT built from a record. The height is minus the truncated value of size times
// ratio plus 0.5, with a size below 1 replaced by 10 before scaling: -4 at 1.5 gives 10 x 1.5 +
// 0.5 = 15.5, so -15, and 10 at 1.04 gives 10.9, so -10. Bold and light together return to the
// normal weight of 400.
TEST_F(TextTest, LogicalFontsFromRecords) {
  struct Case {
    std::int32_t size;
    double ratio;
    std::uint32_t style;
    LONG height, weight;
    BYTE italic, underline, strike, family;
  } cases[] = {
      {12, 1.0, 0, -12, 400, 0, 0, 0, FF_SWISS},
      {0, 1.0, 0, -10, 400, 0, 0, 0, FF_SWISS},   // below 1: 10
      {-4, 1.5, 0, -15, 400, 0, 0, 0, FF_SWISS},
      {11, 1.5, symFontBold, -17, 700, 0, 0, 0, FF_SWISS},  // trunc(16.5 + 0.5)
      {10, 1.04, symFontLight, -10, 200, 0, 0, 0, FF_SWISS},
      {10, 1.0, symFontBold | symFontLight, -10, 400, 0, 0, 0, FF_SWISS},
      {10, 1.0, symFontItalic | symFontUnderline | symFontStrikeOut | symFontRoman, -10, 400, 1, 1, 1, FF_ROMAN},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.size << " " << k.ratio << " " << k.style);
    gfxSetTextDpiRatio(c, k.ratio);
    symFont f;
    f.size = k.size;
    f.style = k.style;
    std::strcpy(f.faceName, "DejaVu Serif");
    // Rotations are in tenths of a degree, as in LOGFONT, so 450 is 45 degrees. It must reach both
    // escapement and orientation.
    HFONT font = gfxTextCreateFont(c, &f, 450);
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_GT(GetObjectW(font, sizeof lf, &lf), 0);
    // A negative lfHeight asks the GDI for a character height; a positive one would mean the cell
    // height, which includes internal leading.
    EXPECT_EQ(lf.lfHeight, k.height);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 450);
    EXPECT_EQ(lf.lfWeight, k.weight);
    EXPECT_EQ(lf.lfItalic, k.italic);
    EXPECT_EQ(lf.lfUnderline, k.underline);
    EXPECT_EQ(lf.lfStrikeOut, k.strike);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfOutPrecision, 4);
    EXPECT_EQ(lf.lfQuality, 1);
    // Only the family bits are expected; the pitch bits stay zero, which is the default pitch.
    EXPECT_EQ(lf.lfPitchAndFamily, k.family);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"DejaVu Serif");
    // The font comes back to the caller, who deletes it.
    DeleteObject(font);
  }
}

// The face walk keeps the first name the DC knows, or the last one tried;
// the string pool is left as it was.
TEST_F(TextTest, FaceListsPickTheFirstKnownNameAndLeaveThePoolAlone) {
  Section s(16, 16, 32);
  struct Case {
    const char* list;
    bool dc;
    const char* want;
  } cases[] = {
      {"Nothing;DejaVu Serif;Arial", true, "DejaVu Serif"},
      {"dejavu sans mono;Arial", true, "dejavu sans mono"},  // case is ignored
      {"Foo;Bar", true, "Bar"},                               // all unknown: the last
      {"Foo;Bar", false, "Foo"},                              // no DC: the first, untried
      {"Arial", true, "Arial"},
      {"", true, ""},
      {"An extremely long family name that goes on;Zed", true, "Zed"},
      {"An extremely long family name that goes on", true, "An extremely long family name t"},
      {"Foo;", true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.list);
    // The two leading characters put the list at offset 2, so a walk that started at the beginning
    // of the pool, ignoring faceList, would give a wrong name.
    std::string strings = std::string("xx") + k.list;
    // A copy to compare with afterwards: splitting the list by writing nulls over the semicolons
    // would show up as a difference.
    const std::string before = strings;
    symFeatTable t{};
    t.dashPool = strings.c_str();
    t.dashPoolSize = static_cast<std::uint32_t>(strings.size() + 1);
    symFont f;
    f.faceList = 2;
    f.priv = reinterpret_cast<void*>(1);  // cleared, not freed
    gfxSetDC(c, k.dc ? s.dc : nullptr);
    gfxInitFontPriv(c, &f, &t);
    EXPECT_EQ(f.priv, nullptr);
    // A name is cut to 31 characters and a null, the room in a LOGFONT face name, hence the long
    // name ending in "t". A list ending in a semicolon has an empty last name, so "Foo;" gives an
    // empty face when Foo is unknown.
    EXPECT_STREQ(f.faceName, k.want);
    EXPECT_EQ(strings, before);
  }
  symFont none;
  // Filled beforehand so that the check shows the name being cleared, not merely found empty.
  std::strcpy(none.faceName, "kept?");
  none.faceList = -1;
  gfxInitFontPriv(c, &none, &table);
  EXPECT_STREQ(none.faceName, "");
  symFont outside;
  // Far beyond the end of the pool, whose size bounds the offset; the result is an empty name, as
  // for a negative offset.
  outside.faceList = 5000;
  gfxInitFontPriv(c, &outside, &table);
  EXPECT_STREQ(outside.faceName, "");
  // The section's DC goes with the end of this test, so the context lets go of it first.
  gfxSetDC(c, nullptr);
}

// Metrics against the formulas over the GDI's measures of the same font.
TEST_F(TextTest, MetricsFollowTheFormulasOverTheFontsMeasures) {
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  struct Case {
    std::uint32_t style, layout;
  } cases[] = {{0, 0}, {0, 4}, {0, 8}, {0, 12}, {symFontUnderline, 0}, {symFontShadow, 0}, {symFontHalo, 8},
               {symFontBold | symFontItalic, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.style << " " << k.layout);
    // Text also drops the kept font, so every style is measured with a font built anew from record
    // 0.
    symPrimitive* p = Text(0, k.style);
    p->text.layout = k.layout;
    symDataText item;
    item.primitive = p;
    item.text = "Hgjq label";
    gfxMetrics m{};
    gfxGetGfxMetrics(c, &item, &m);
    // the same font straight from the GDI
    LOGFONTA lf{};
    // Built apart from the library: record size 12 at a ratio of 1 gives a height of -12.
    lf.lfHeight = -12;
    lf.lfWeight = (k.style & symFontBold) ? 700 : 400;
    lf.lfItalic = (k.style & symFontItalic) ? 1 : 0;
    lf.lfUnderline = (k.style & symFontUnderline) ? 1 : 0;
    lf.lfPitchAndFamily = FF_SWISS;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirectA(&lf);
    HDC probe = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(probe, font);
    OUTLINETEXTMETRICA otm{};
    ASSERT_EQ(GetOutlineTextMetricsA(probe, sizeof otm, &otm), sizeof otm);
    ASSERT_TRUE(otm.otmTextMetrics.tmPitchAndFamily & TMPF_TRUETYPE);
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32A(probe, item.text, 10, &ext));
    SelectObject(probe, old);
    DeleteObject(font);
    DeleteDC(probe);
    // The outline descent is a negative distance below the baseline; the formulas below use it as
    // a positive number of pixels.
    ASSERT_LT(otm.otmDescent, 0);
    const int descent = -otm.otmDescent;
    // The part of the cell above the font's ascent, dropped when layout has bit 8. A cell 15 high
    // with an ascent of 11 and a descent of 3 would give a gap of 1.
    const int topGap = (k.layout & 8) ? 0 : otm.otmTextMetrics.tmHeight - otm.otmAscent - descent;
    // The space under the baseline is kept when layout has bit 4 or when the font is underlined,
    // since the underline is drawn there. Otherwise it moves from descent to descentCut and comes
    // off the height.
    const bool keep = (k.layout & 4) || (k.style & symFontUnderline);
    // At this ratio a halo adds one pixel on either side, so 2 in each direction, and a shadow
    // adds one on a single side.
    const int grow = (k.style & symFontHalo) ? 2 : (k.style & symFontShadow) ? 1 : 0;
    EXPECT_EQ(m.descent, keep ? descent : 0);
    EXPECT_EQ(m.descentCut, keep ? 0 : descent);
    EXPECT_EQ(m.topGap, topGap);
    EXPECT_EQ(m.height, ext.cy - topGap - (keep ? 0 : descent) + grow);
    EXPECT_EQ(m.width, ext.cx + grow);
    EXPECT_EQ(m.overhang, otm.otmTextMetrics.tmOverhang);
  }
}

// The position is the middle of the baseline. For the first row the left edge is 100 - ((101 - 3)
// >> 1) = 51 and the right edge 51 + 101 - 1 = 151; the third metric, 4, moves the bottom from 50
// to 54 and the top from 30 to 34.
TEST_F(TextTest, LabelRectanglesFromMetrics) {
  struct Case {
    gfxMetrics m;
    int rotation;
    datRect want;
  } cases[] = {
      {{20, 101, 4, 0, 0, 3}, 0, {51, 34, 151, 54}},
      {{20, 100, 0, 0, 0, 0}, 0, {50, 30, 149, 50}},
      {{20, 3, 0, 0, 0, 7}, 0, {102, 30, 104, 50}},   // (3 - 7) >> 1 = -2
      {{20, 100, 0, 0, 0, 0}, 900, {80, 0, 100, 100}},  // a quarter turn about (100, 50)
      {{20, 100, 0, 0, 0, 0}, 5, {50, 30, 150, 50}},     // under a degree: unturned, right not less 1
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rotation);
    gfxMetrics m = k.m;
    datPoint at{100, 50};
    datRect r{};
    datPoint corners[4];
    gfxTextSetMBR2(&m, &at, k.rotation, &r, corners);
    EXPECT_EQ(r.left, k.want.left);
    EXPECT_EQ(r.top, k.want.top);
    EXPECT_EQ(r.right, k.want.right);
    EXPECT_EQ(r.bottom, k.want.bottom);
  }
  // Corners turn with the label: 30 degrees about the position.
  gfxMetrics m{20, 100, 0, 0, 0, 0};
  datPoint at{0, 0};
  datRect r{};
  datPoint corners[4];
  gfxTextSetMBR2(&m, &at, 300, &r, corners);
  const double a = 30 * kPi / 180.0;
  // The unturned corners relative to the position, in the order top left, top right, bottom right,
  // bottom left; y grows downwards.
  const double xs[4] = {-50, 50, 50, -50}, ys[4] = {-20, -20, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // Adding 0.5 and taking the floor rounds negative values properly too, where a plain cast
    // would cut towards zero. Corner 0 gives x = -43.30 - 10 = -53.30, so -53.
    EXPECT_EQ(corners[i].x, static_cast<int>(std::floor(xs[i] * std::cos(a) + ys[i] * std::sin(a) + 0.5))) << i;
    EXPECT_EQ(corners[i].y, static_cast<int>(std::floor(-xs[i] * std::sin(a) + ys[i] * std::cos(a) + 0.5))) << i;
  }
  // After a turn of 30 degrees each side of the rectangle is set by a different corner: left -53
  // by corner 0, top -42 by corner 1, right 43 by corner 2, bottom 25 by corner 3.
  EXPECT_EQ(r.right, corners[2].x);
  EXPECT_EQ(r.top, corners[1].y);
  EXPECT_EQ(r.left, corners[0].x);
  EXPECT_EQ(r.bottom, corners[3].y);
}

// A rotation of 300 is measured with a 45-degree font, the rectangle turned
// by 30 degrees; quarter turns are measured as they are.
TEST_F(TextTest, OddRotationsAreMeasuredAt45Degrees) {
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  symPrimitive* p = Text(0);
  symDataText item;
  item.primitive = p;
  item.text = "Turned";
  item.x = 200;
  item.y = 100;
  for (int rotation : {300, 900, 0, 1234}) {
    SCOPED_TRACE(rotation);
    item.rotation = rotation;
    datRect r{};
    gfxTextSetMBR(c, &item, &r, item.corner);
    // The measuring may work at another rotation inside, but the item must come back with its own.
    EXPECT_EQ(item.rotation, rotation);
    const bool quarter = rotation % 900 == 0;
    // The font left in the context shows which rotation was measured: 1234 is no multiple of 900,
    // so it goes by 450 like 300 does.
    EXPECT_EQ(c->fontRotation, quarter ? rotation : 450);
    // the model: the metrics at that font, the rectangle turned by rotation / 10
    item.rotation = quarter ? rotation : 450;
    gfxMetrics m{};
    gfxGetGfxMetrics(c, &item, &m);
    // The model borrowed the item's rotation field, so it is put back; the turn itself uses the
    // real rotation, not 450.
    item.rotation = rotation;
    datPoint at{200, 100};
    datRect want{};
    datPoint corners[4];
    gfxTextSetMBR2(&m, &at, rotation, &want, corners);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(item.corner[i].x, corners[i].x);
  }
}

// A letter, CR LF, CR LF and another letter: three lines, the middle one
// empty and measured as " ".
TEST_F(TextTest, BoxedTextLinesAndRectangle) {
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  gfxSetTextDpiRatio(c, 1.2);  // d = 2
  struct Case {
    const char* text;
    std::uint32_t style;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\n\r\nW", 0, {"A", " ", "W"}},
      {"A\n\nW", 0, {"A", " ", "W"}},
      {"A\r\nW\r\n", symFontHalo, {"A", "W"}},
      {"Wide line\rx", symFontShadow, {"Wide line", "x"}},
      {"\n", 0, {" "}},
      {"A\r", 0, {"A"}},
  };
  // The rows settle what counts as a line: CR, LF and CR LF each end one, a break at the very end
  // starts no further line, and a lone break still leaves one empty line.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    symPrimitive* p = Text(1, k.style);
    p->text.boxed = 1;
    p->text.lineSpacing = 3;
    // an exact copy on the heap: reading past its end would be caught
    std::vector<char> text(k.text, k.text + std::strlen(k.text) + 1);
    symDataText item;
    item.primitive = p;
    item.x = 10;
    item.y = 20;
    item.text = text.data();
    datRect r{};
    // Must run before the extents are taken below, because it leaves the record's font selected in
    // the section's DC and the model measures with that font.
    gfxSetBoxedTextMBR(c, &item, &r, nullptr);
    // the model over the GDI's extents in the same font
    const int d = 2;
    // A halo widens by d on both sides, a shadow by d on one, and each line grows in height by the
    // same amount.
    const int extra = (k.style & symFontHalo) ? 2 * d : (k.style & symFontShadow) ? d : 0;
    int width = 0, total = 0;
    for (const std::string& line : k.lines) {
      SIZE e{};
      ASSERT_TRUE(GetTextExtentPoint32A(s.dc, line.c_str(), static_cast<int>(line.size()), &e));
      width = std::max<int>(width, e.cx);
      total += e.cy + 3 + extra;
    }
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 10 + extra + width);
    EXPECT_EQ(r.bottom, 20 - 3 - d + total);
    EXPECT_EQ(item.corner[2].x, r.right);
    EXPECT_EQ(item.corner[2].y, r.bottom);
    gfxMetrics m{};
    gfxGetGfxMetrics(c, &item, &m);
    // The rectangle's edges are inclusive, so the metrics are one more than the differences.
    EXPECT_EQ(m.width, r.right - r.left + 1);
    EXPECT_EQ(m.height, r.bottom - r.top + 1);
    datRect same{};
    datPoint at{10, 20};
    // The same measurement from a text and a point instead of an item; both ways must agree.
    gfxGetBoxedTextMBR(c, p, text.data(), &at, &same);
    EXPECT_EQ(same.bottom, r.bottom);
    EXPECT_EQ(same.right, r.right);
    p->draw(c, &item);  // draws without reading past the text
  }
}

// Boxed lines start at the item position plus 1 plus the scaled margin
// with the boxed word, else at the first corner plus 1 (plus the halo's
// step); each next line one "A" height plus the spacing lower, turned
// about the first start.
TEST_F(TextTest, BoxedLinesStartWhereTheirFieldsSay) {
  struct Case {
    const char* name;
    std::uint32_t word;
    std::uint32_t style;
    int rotation;
  } cases[] = {{"margin word", 0x04120015, 0, 0},
               {"first corner", 0, 0, 0},
               {"halo", 0x04120015, symFontHalo, 0},
               {"turned", 0x04120015, 0, 300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Two equal surfaces: the library draws on `a`, plain GDI calls on `b`, and they are compared
    // pixel by pixel at the end.
    Section a(120, 100, 32), b(120, 100, 32);
    gfxSetDC(c, a.dc);
    gfxSetTextDpiRatio(c, 1.5);  // d = 2; the margin 4 scales to 6
    symPrimitive* p = Text(3, k.style);
    p->word = k.word;
    p->text.boxed = 1;
    p->text.margin = 4;
    p->text.lineSpacing = 5;
    p->text.background = static_cast<std::int32_t>(RGB(255, 0, 0));
    // Set up again, because Text chose the draw function before boxed, the word and the red
    // background were filled in.
    ASSERT_EQ(gfxInitPrimitivePriv(c, p, &table), 0);
    symDataText item;
    item.primitive = p;
    item.x = 20;
    item.y = 10;
    // Deliberately away from x and y, so that the two ways of finding the start give different
    // pictures.
    item.corner[0] = datPoint{30, 25};
    item.rotation = k.rotation;
    item.text = "Ab\r\nCd";
    p->draw(c, &item);
    // The same lines drawn straight through the GDI.
    const int d = 2, kk = (k.style & symFontHalo) ? d + 1 : 1;
    const int spacing = 5 + ((k.style & symFontHalo) ? 2 * d : 0);
    // With the margin word the first line starts at 20 + 1 + 6 = 27 and 10 + 1 + 6 = 17, or at 29
    // and 19 with a halo; without it, at 31 and 26 from the first corner.
    const devPoint start = k.word ? devPoint{20 + kk + 6, 10 + kk + 6} : devPoint{30 + kk, 25 + kk};
    LOGFONTA lf{};
    lf.lfHeight = -18;  // 12 x 1.5
    lf.lfEscapement = lf.lfOrientation = k.rotation;
    lf.lfWeight = 400;
    lf.lfOutPrecision = 4;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = FF_SWISS;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(b.dc, font);
    SetBkMode(b.dc, TRANSPARENT);
    SetTextAlign(b.dc, TA_LEFT | TA_TOP);
    SIZE A{};
    GetTextExtentPoint32A(b.dc, "A", 1, &A);
    // The second line lies straight below the first before turning; a halo widens the spacing from
    // 5 to 5 + 2 x 2 = 9.
    devPoint second{start.x, start.y + A.cy + spacing};
    if (k.rotation != 0) utlRotatePoints(&second, 1, (k.rotation / 10) * kPi / 180.0, &start, &second);
    auto line = [&](devPoint at, const char* text) {
      if (k.style & symFontHalo) {
        SetTextColor(b.dc, RGB(255, 0, 0));
        // The halo is the text drawn eight times in the background colour, d pixels away in each
        // direction; the centre is skipped, as the text itself is drawn there last.
        for (int dy = -d; dy <= d; dy += d)
          for (int dx = -d; dx <= d; dx += d)
            if (dx != 0 || dy != 0) TextOutA(b.dc, at.x + dx, at.y + dy, text, 2);
      }
      SetTextColor(b.dc, RGB(0, 0, 0));
      TextOutA(b.dc, at.x, at.y, text, 2);
    };
    line(start, "Ab");
    line(second, "Cd");
    // The old font goes back first: a font still selected in a DC should not be deleted.
    SelectObject(b.dc, old);
    DeleteObject(font);
    int ink = 0, differ = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) {
        ink += GetPixel(a.dc, x, y) == RGB(0, 0, 0);
        differ += GetPixel(a.dc, x, y) != GetPixel(b.dc, x, y);
      }
    // Without this, two pictures that both lack the text would pass the comparison.
    EXPECT_GT(ink, 40);
    EXPECT_EQ(differ, 0);
    // Both sections end with this pass, so the context must not keep the DC of `a`.
    gfxSetDC(c, nullptr);
  }
}

// Height in the high half, width in the low half; each half clamped.
TEST_F(TextTest, TextExtentPacksHeightAndWidth) {
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  // Changed before Text, which drops the kept font, so the new size is used at the next
  // measurement.
  fonts[2].size = 34;  // a 40-pixel cell in the stand-in's sans face
  symPrimitive* p = Text(2);
  std::string text;
  SIZE e{};
  symDataText item;
  item.primitive = p;
  item.text = "x";
  gfxGetTextExtent(c, &item);  // selects the font
  // letters adding up to exactly 300 pixels (advances add up: no kerning)
  std::vector<std::string> reach(301);
  std::vector<bool> can(301, false);
  can[0] = true;
  for (int w = 0; w <= 300; ++w) {
    if (!can[static_cast<std::size_t>(w)]) continue;
    for (char ch = ' '; ch <= '~'; ++ch) {
      SIZE one{};
      GetTextExtentPoint32A(s.dc, &ch, 1, &one);
      const int to = w + one.cx;
      if (one.cx > 0 && to <= 300 && !can[static_cast<std::size_t>(to)]) {
        can[static_cast<std::size_t>(to)] = true;
        reach[static_cast<std::size_t>(to)] = reach[static_cast<std::size_t>(w)] + ch;
      }
    }
  }
  // Stops here when no mix of letters gives 300, since the packed value below is written for that
  // width.
  ASSERT_TRUE(can[300]);
  text = reach[300];
  GetTextExtentPoint32A(s.dc, text.c_str(), static_cast<int>(text.size()), &e);
  ASSERT_EQ(e.cy, 40);
  ASSERT_EQ(e.cx, 300) << text;
  item.text = text.c_str();
  // 40 is 0x28 and 300 is 0x012C. A width above 255 shows that the low half uses both of its
  // bytes.
  EXPECT_EQ(gfxGetTextExtent(c, &item), 0x0028012Cu);
  const std::string wide(3000, 'W');  // far wider than 65535 pixels
  item.text = wide.c_str();
  // The width is clamped instead of carrying into the upper half, so the height still reads 40.
  EXPECT_EQ(gfxGetTextExtent(c, &item), (40u << 16) | 0xFFFFu);
}

// A font record reused by items of the same rotation; another rotation
// makes a new font; the cell rectangle around the text.
TEST_F(TextTest, FontsAreKeptPerRecordRotationAndSize) {
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  symPrimitive* p = Text(0);
  symDataText item;
  item.primitive = p;
  item.text = "Keep";
  item.x = 30;
  item.y = 40;
  p->draw(c, &item);
  HGDIOBJ first = c->font;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(c->fontRecord, &fonts[0]);
  // The text is placed by the middle of its baseline, which is why the cell below spreads to both
  // sides of x and mostly above y.
  EXPECT_EQ(GetTextAlign(s.dc), static_cast<UINT>(TA_BASELINE | TA_CENTER));
  p->draw(c, &item);
  EXPECT_EQ(c->font, first);
  // The record is the same, so only the rotation can be the reason for a new font.
  item.rotation = 900;
  p->draw(c, &item);
  EXPECT_NE(c->font, first);
  EXPECT_EQ(c->fontRotation, 900);
  item.rotation = 0;
  datRect cell{};
  gfxTextGetCellRect(c, &item, &cell);
  SIZE e{};
  GetTextExtentPoint32A(s.dc, "Keep", 4, &e);
  const int descent = -reinterpret_cast<const OUTLINETEXTMETRICA*>(c->fontMetrics)->otmDescent;
  // One pixel of room on each side: a text 31 wide at x 30 gives 30 - 15 - 1 = 14 on the left and
  // 14 + 31 + 2 = 47 on the right.
  EXPECT_EQ(cell.left, 30 - e.cx / 2 - 1);
  EXPECT_EQ(cell.right, cell.left + e.cx + 2);
  // The cell's bottom is the baseline plus the descent. With a height of 14 and a descent of 3 the
  // rectangle runs from 28 to 44, the cell and a pixel above and below.
  EXPECT_EQ(cell.top, 40 - e.cy + descent - 1);
  EXPECT_EQ(cell.bottom, 40 + descent + 1);
}

// Pictures to look at: labels plain, shadowed, haloed, opaque, boxed and
// turned, each with its rectangle drawn over it; light, bold, italic,
// underline and strike-out.
TEST_F(TextTest, Gallery) {
  const char* dir = std::getenv("GFX_PNG_DIR");
  // Writes a picture for a person to judge and is skipped unless the environment names a folder
  // for it.
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  Section s(520, 300, 32, false, RGB(170, 200, 170));
  gfxSetDC(c, s.dc);
  SetBkColor(s.dc, RGB(255, 255, 255));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(230, 0, 0));
  auto frame = [&](const datRect& r, const datPoint* corners) {
    HGDIOBJ old = SelectObject(s.dc, red);
    // Sets plain overwriting explicitly, so the frame shows red whatever raster operation the
    // drawing before it left in the DC.
    SetROP2(s.dc, R2_COPYPEN);
    if (corners != nullptr) {
      POINT pts[5];
      // The remainder brings the fifth point back to the first corner and closes the outline.
      for (int i = 0; i < 5; ++i) pts[i] = POINT{corners[i % 4].x, corners[i % 4].y};
      Polyline(s.dc, pts, 5);
    } else {
      const POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
      Polyline(s.dc, pts, 5);
    }
    SelectObject(s.dc, old);
  };
  struct Label {
    std::uint32_t style;
    const char* text;
    int x, y, rotation;
    std::uint8_t boxed;
  } labels[] = {
      {0, "Plain label", 70, 30, 0, 0},
      {symFontShadow, "Shadowed", 200, 30, 0, 0},
      {symFontHalo, "Haloed", 320, 30, 0, 0},
      {symFontOpaque, "Opaque", 440, 30, 0, 0},
      {symFontLight, "Light", 60, 70, 0, 0},
      {symFontBold, "Bold", 160, 70, 0, 0},
      {symFontItalic, "Italic", 250, 70, 0, 0},
      {symFontUnderline, "Underline", 350, 70, 0, 0},
      {symFontStrikeOut, "Strike-out", 460, 70, 0, 0},
      {symFontRoman | symFontBold, "Serif bold", 70, 110, 0, 0},
      {symFontHalo, "Turned 30", 200, 170, 300, 0},
      {0, "Turned 90", 300, 200, 900, 0},
      {symFontHalo, "Boxed text\r\nsecond line\r\n\r\nfourth", 340, 110, 0, 1},
      {symFontShadow, "Boxed\nturned", 60, 180, 200, 1},
  };
  int font = 0;
  for (const Label& l : labels) {
    symFont& f = fonts[static_cast<std::size_t>(font)];
    // The four records are used in turn and rewritten for later labels; each label is drawn at
    // once, before its record is reused.
    font = (font + 1) % 4;
    f.size = 14;
    std::strcpy(f.faceName, (l.style & symFontRoman) ? "DejaVu Serif" : "DejaVu Sans");
    symPrimitive* p = Text(static_cast<int>(&f - fonts.data()), l.style);
    p->text.colour = static_cast<std::int32_t>(RGB(20, 20, 120));
    p->text.background = static_cast<std::int32_t>(RGB(255, 255, 230));
    p->text.boxed = l.boxed;
    p->text.lineSpacing = 2;
    c->currentPrimitive = nullptr;
    // The record may have the same address as one used before but new contents, so the context
    // must forget it or the label could be drawn with the earlier font.
    c->fontRecord = nullptr;
    // The second set-up takes in the colours and the boxed flag written since Text.
    ASSERT_EQ(gfxInitPrimitivePriv(c, p, &table), 0);
    symDataText item;
    item.primitive = p;
    item.text = l.text;
    item.x = l.x;
    item.y = l.y;
    item.rotation = l.rotation;
    datRect r{};
    // Comes before the drawing because it fills the item's corners, and a boxed text without the
    // margin word starts from the first corner.
    if (l.boxed) gfxSetBoxedTextMBR(c, &item, &r, nullptr);
    p->draw(c, &item);
    gfxTextSetMBR(c, &item, &r, item.corner);
    // A turned label is framed by its four corners, since its upright rectangle would enclose more
    // than the label.
    frame(r, l.rotation != 0 ? item.corner : nullptr);
  }
  DeleteObject(red);
  platform::gdi::SaveSurfacePng(s.dc, (std::string(dir) + "/text.png").c_str());
}

}  // namespace
