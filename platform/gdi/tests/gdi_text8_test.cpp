// The desktop's text calls: 8-bit text, text alignment, light and oblique
// faces, underline and strike-out, outline metrics, font families; and Arc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kWhite;
using gdi_test::Surface;

namespace {

// Builds the font through the 8-bit LOGFONTA. The caller owns the result and must select another
// font into each context holding it before deleting it. A negative height asks for the height of
// the characters, a positive one for that of the cell.
HFONT Font8(LONG height, LONG escapement = 0, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0,
            BYTE strike = 0, const char* face = "DejaVu Sans") {
  LOGFONTA lf{};
  lf.lfHeight = height;
  // Angles are in tenths of a degree, so 900 is a quarter turn. Orientation takes the same value,
  // so the glyphs turn with their baseline.
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  lf.lfPitchAndFamily = FF_SWISS;
  // lfFaceName holds 32 bytes, so a face name may have at most 31 characters before its
  // terminator.
  std::strcpy(lf.lfFaceName, face);
  return CreateFontIndirectA(&lf);
}

// Counts pixels that are exactly black, the default text colour. A position outside the surface
// reads as CLR_INVALID and adds nothing.
int Ink(const Surface& s, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += GetPixel(s.dc(), x, y) == kBlack;
  return n;
}

bool Same(const Surface& a, const Surface& b) { return a.Rows() == b.Rows(); }

// Draws and measures the same five characters through the 8-bit and the wide call, expecting equal
// pixels and extents. Byte 0xE9 must act as U+00E9 and 0xFC as U+00FC.
TEST(GdiText8, BytesAreTheCharactersOfTheSameNumber) {
  Surface a(80, 24), b(80, 24);
  HFONT f = Font8(-14);
  ASSERT_NE(f, nullptr);
  SelectObject(a.dc(), f);
  SelectObject(b.dc(), f);
  ASSERT_TRUE(TextOutA(a.dc(), 2, 2, "Tg\xE9\xFC!", 5));
  ASSERT_TRUE(TextOutW(b.dc(), 2, 2, u"Tg\u00E9\u00FC!", 5));
  EXPECT_TRUE(Same(a, b));
  SIZE sa{}, sw{};
  ASSERT_TRUE(GetTextExtentPoint32A(a.dc(), "Tg\xE9\xFC!", 5, &sa));
  ASSERT_TRUE(GetTextExtentPoint32W(a.dc(), u"Tg\u00E9\u00FC!", 5, &sw));
  EXPECT_EQ(sa.cx, sw.cx);
  EXPECT_EQ(sa.cy, sw.cy);
  // Null text with a nonzero count and a negative count are both refused.
  EXPECT_FALSE(TextOutA(a.dc(), 0, 0, nullptr, 3));
  EXPECT_FALSE(GetTextExtentPoint32A(a.dc(), "x", -1, &sa));
  const std::string longer(600, 'i');  // past the widening's stack buffer
  ASSERT_TRUE(GetTextExtentPoint32A(a.dc(), longer.c_str(), 600, &sa));
  EXPECT_GT(sa.cx, 600);
  // A selected object cannot be deleted, so both contexts get the stock font back first.
  SelectObject(a.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(b.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Each alignment places the cell as top-left alignment does at the moved
// reference point, unturned and at a quarter turn.
TEST(GdiText8, AlignmentMovesTheReferencePointInTheCell) {
  HFONT f0 = Font8(-14), f90 = Font8(-14, 900);
  Surface probe(4, 4);
  SelectObject(probe.dc(), f0);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(probe.dc(), &tm));
  SIZE e{};
  GetTextExtentPoint32A(probe.dc(), "Align", 5, &e);
  // The probe outlives the loop, so it must let go of f0 here for the DeleteObject at the end to
  // succeed.
  SelectObject(probe.dc(), GetStockObject(SYSTEM_FONT));
  const UINT across[] = {TA_LEFT, TA_CENTER, TA_RIGHT}, down[] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
  for (int turn = 0; turn < 2; ++turn)
    for (UINT h : across)
      for (UINT v : down) {
        SCOPED_TRACE(testing::Message() << "turn " << turn << " align " << (h | v));
        // u0 is the shift along the baseline and v0 the shift down the cell that top-left
        // alignment needs to land in the same place. Centring halves before negating: a width of
        // 31 gives -15.
        const int u0 = h == TA_CENTER ? -(e.cx / 2) : h == TA_RIGHT ? -e.cx : 0;
        const int v0 = v == TA_BASELINE ? -tm.tmAscent : v == TA_BOTTOM ? -e.cy : 0;
        Surface a(120, 120), b(120, 120);
        HFONT f = turn ? f90 : f0;
        SelectObject(a.dc(), f);
        SelectObject(b.dc(), f);
        // A new context starts with TA_LEFT | TA_TOP, which is 0, and the call returns that
        // previous value.
        EXPECT_EQ(SetTextAlign(a.dc(), h | v), 0u);
        EXPECT_EQ(GetTextAlign(a.dc()), h | v);
        TextOutA(a.dc(), 60, 60, "Align", 5);
        // a quarter turn counter-clockwise: along the baseline is up
        const int x = turn ? 60 + v0 : 60 + u0, y = turn ? 60 - u0 : 60 + v0;
        // At a quarter turn a shift (u, v) in the text's frame becomes (v, -u) on the surface.
        // Right-aligned text 30 wide has u0 = -30, so b starts at y = 90 and runs up to the
        // reference point at 60.
        TextOutA(b.dc(), x, y, "Align", 5);
        // Without this check two blank surfaces would pass as equal.
        EXPECT_GT(Ink(a, 120, 120), 20);
        EXPECT_TRUE(Same(a, b));
        SelectObject(a.dc(), GetStockObject(SYSTEM_FONT));
        SelectObject(b.dc(), GetStockObject(SYSTEM_FONT));
      }
  // The failure value differs from 0, which is a valid previous alignment.
  EXPECT_EQ(SetTextAlign(nullptr, TA_CENTER), GDI_ERROR);
  DeleteObject(f0);
  DeleteObject(f90);
}

// Light, bold and oblique faces; underline and strike-out bars.
TEST(GdiText8, StylesAndBars) {
  // The order of the cases matters: the checks after the loop find their results by position, 0
  // being the regular face and 4 and 5 the two bars.
  struct Case {
    const char* name;
    LONG weight;
    BYTE italic, underline, strike;
  } cases[] = {{"regular", 400, 0, 0, 0}, {"light", 200, 0, 0, 0},  {"bold", 700, 0, 0, 0},
               {"italic", 400, 1, 0, 0},  {"underline", 400, 0, 1, 0}, {"strike", 400, 0, 0, 1}};
  std::vector<int> ink;
  std::vector<std::vector<std::string>> rows;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Surface s(100, 30);
    HFONT f = Font8(-20, 0, k.weight, k.italic, k.underline, k.strike);
    ASSERT_NE(f, nullptr);
    SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    TextOutA(s.dc(), 2, 2, "Hxmo", 4);
    ink.push_back(Ink(s, 100, 30));
    rows.push_back(s.Rows());
    // The font was made from an 8-bit description and is read back as a wide one; the weight must
    // be the one asked for, such as 200.
    LOGFONTW lf{};
    GetObjectW(f, sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, k.weight);
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  EXPECT_LT(ink[1], ink[0]);  // light is thinner
  EXPECT_GT(ink[2], ink[0]);  // bold is heavier
  EXPECT_NE(rows[3], rows[0]);  // oblique
  // Underline and strike-out add whole rows of ink across the text.
  for (int k : {4, 5}) {
    // A row counts when it holds one long unbroken run of black, which a bar gives and separate
    // letters do not.
    int fullRows = 0;
    for (const std::string& r : rows[static_cast<std::size_t>(k)])
      fullRows += r.find("##########################") != std::string::npos;
    EXPECT_GE(fullRows, 1) << cases[k].name;
    EXPECT_GT(ink[static_cast<std::size_t>(k)], ink[0]);
  }
  // The control for the bar test: plain text must have no such row, or the count above would prove
  // nothing.
  int regularRows = 0;
  for (const std::string& r : rows[0]) regularRows += r.find("##########################") != std::string::npos;
  EXPECT_EQ(regularRows, 0);
}

TEST(GdiText8, MetricsOfOutlineFaces) {
  Surface s(4, 4);
  HFONT f = Font8(-20);
  SelectObject(s.dc(), f);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(s.dc(), &tm));
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  // The high four bits hold the family and the low four the pitch flags, so the mask leaves only
  // the family.
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
  // A null buffer asks for the size needed. A buffer that is too small, as with 100 bytes below,
  // gives 0 instead.
  EXPECT_EQ(GetOutlineTextMetricsA(s.dc(), 0, nullptr), 212u);
  OUTLINETEXTMETRICA otm{};
  EXPECT_EQ(GetOutlineTextMetricsA(s.dc(), 100, &otm), 0u);
  ASSERT_EQ(GetOutlineTextMetricsA(s.dc(), sizeof otm, &otm), 212u);
  EXPECT_EQ(otm.otmSize, 212u);
  EXPECT_EQ(otm.otmAscent, tm.tmAscent);
  // The outline metrics measure descent as a signed height above the baseline, so a tmDescent of 5
  // appears as -5. The underscore and strikeout positions below follow the same sign rule.
  EXPECT_EQ(otm.otmDescent, -tm.tmDescent);
  EXPECT_EQ(otm.otmTextMetrics.tmHeight, tm.tmHeight);
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_LT(otm.otmsUnderscorePosition, 0);
  EXPECT_GT(otm.otmsStrikeoutPosition, 0);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  EXPECT_EQ(GetOutlineTextMetricsA(nullptr, 212, &otm), 0u);
}

struct Found {
  std::vector<std::string> names;
  // Above the number of families listed, so enumeration runs to its end unless a test lowers it.
  int stopAfter = 100;
};
// Enumeration callback; user carries a pointer to the caller's Found, which must outlive the
// enumeration. Returning 0 stops it: with stopAfter at 2, the first call returns 1 and the second
// 0.
int Collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, std::intptr_t user) {
  auto* f = reinterpret_cast<Found*>(user);
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  EXPECT_TRUE(tm->tmPitchAndFamily & TMPF_TRUETYPE);
  f->names.push_back(lf->lfFaceName);
  return static_cast<int>(f->names.size()) < f->stopAfter ? 1 : 0;
}

TEST(GdiText8, FontFamiliesByName) {
  Surface s(4, 4);
  // A name matches whole and without regard to case, and is reported in the family's own spelling.
  // A mere prefix such as "DejaVu" finds nothing, and neither does an empty name, unlike the null
  // name further down, which lists every family.
  struct Case {
    const char* name;
    std::vector<std::string> want;
  } cases[] = {
      {"DejaVu Sans", {"DejaVu Sans"}},
      {"dejavu serif", {"DejaVu Serif"}},
      {"DEJAVU SANS MONO", {"DejaVu Sans Mono"}},
      {"Arial", {"Arial"}},
      {"Times New Roman", {"Times New Roman"}},
      {"Courier New", {"Courier New"}},
      {"Helvetica", {}},
      {"DejaVu", {}},
      {"", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Found f;
    const int r = EnumFontFamiliesA(s.dc(), k.name, &Collect, reinterpret_cast<std::intptr_t>(&f));
    EXPECT_EQ(f.names, k.want);
    // The result is 1 even when no family matched and the callback never ran.
    EXPECT_EQ(r, 1);
  }
  Found all;
  EnumFontFamiliesA(s.dc(), nullptr, &Collect, reinterpret_cast<std::intptr_t>(&all));
  EXPECT_EQ(all.names.size(), 6u);
  Found two;
  two.stopAfter = 2;
  // The callback's last value comes back as the result, so 0 here means it was stopped early.
  EXPECT_EQ(EnumFontFamiliesA(s.dc(), nullptr, &Collect, reinterpret_cast<std::intptr_t>(&two)), 0);
  EXPECT_EQ(two.names.size(), 2u);
  Found none;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, "Arial", &Collect, reinterpret_cast<std::intptr_t>(&none)), 0);
  EXPECT_TRUE(none.names.empty());
}

// Arc lights Ellipse's outline pixels whose centres lie counter-clockwise
// from the start radial up to the end radial.
TEST(GdiArc, PartsOfTheEllipsesOutline) {
  // The two points only give directions from the ellipse's centre (20, 20): (40, 20) is 0 degrees
  // and (20, 0) is 90. Where the sweep crosses 0, "to" goes beyond 360, so 270 to 450 ends
  // pointing straight up. Equal start and end radials mean the whole outline.
  struct Case {
    const char* name;
    int xs, ys, xe, ye;
    double from, to;  // degrees counter-clockwise from the right, y up
  } cases[] = {
      {"upper right quarter", 40, 20, 20, 0, 0, 90},
      {"upper half", 40, 20, 0, 20, 0, 180},
      {"lower half", 0, 20, 40, 20, 180, 360},
      {"wrapping past 0", 20, 40, 20, 0, 270, 450},
      {"whole", 40, 20, 40, 20, 0, 360},
  };
  for (int width : {1, 3}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << " width " << width);
      Surface ring(40, 40), arc(40, 40);
      HPEN pen = CreatePen(PS_SOLID, width, kBlack);
      // With the null brush Ellipse leaves its inside white, so black pixels in ring are outline
      // alone.
      for (Surface* s : {&ring, &arc}) {
        SelectObject(s->dc(), pen);
        SelectObject(s->dc(), GetStockObject(NULL_BRUSH));
      }
      Ellipse(ring.dc(), 2, 4, 38, 36);
      ASSERT_TRUE(Arc(arc.dc(), 2, 4, 38, 36, k.xs, k.ys, k.xe, k.ye));
      int lit = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool onRing = GetPixel(ring.dc(), x, y) == kBlack;
          // Measures from the pixel's centre, with y negated because rows grow downwards. The half
          // pixel keeps every centre off the axes, so none lies exactly on a start or end radial.
          double a = std::atan2(-(y + 0.5 - 20), x + 0.5 - 20) * 180 / 3.14159265358979323846;
          while (a < k.from) a += 360;
          // The angle has been raised by full turns to at least "from". In the wrapping case 45
          // becomes 405, within 450, while 135 becomes 495 and falls outside.
          const bool inSweep = a <= k.to;
          EXPECT_EQ(GetPixel(arc.dc(), x, y) == kBlack, onRing && inSweep) << x << "," << y;
          lit += onRing && inSweep;
        }
      // Guards against a pass in which neither surface has any outline in the sweep.
      EXPECT_GT(lit, 10);
      // The pen must leave both contexts before it can be deleted; the null brush is a stock
      // object and may stay.
      for (Surface* s : {&ring, &arc}) SelectObject(s->dc(), GetStockObject(BLACK_PEN));
      DeleteObject(pen);
    }
  }
}

}  // namespace
