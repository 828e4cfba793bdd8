// The Monitor GPS dialog: its texts from the receiver's numbers, the packet
// line, the seven-segment digits read back from the screen, and the whole
// dialog at a fixed fix replayed through a simulated receiver.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "fixed_fix.h"
#include "gpsdlg/monitor.h"
#include "qarnhh/resource_ids.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MonitorTexts, HeadingAndElevationFromTheReceiversNumbers) {
  struct Case {
    double heading;
    const char16_t* text;
  } headings[] = {{0, u"  (0\u00B0)"}, {350, u"N (350\u00B0)"}, {90.7, u"E (90\u00B0)"},
                  {kNaN, u"N\\A"},     {kInf, u"N\\A"},         {1e300, u"N\\A"}};
  for (const Case& c : headings) EXPECT_EQ(MonitorHeadingText(c.heading), c.text) << c.heading;
  struct Elevation {
    double feet;
    const char16_t* text;
  } elevations[] = {{99.6, u"100 ft."}, {99.4, u"99 ft."}, {0, u"0 ft."},          {-12.5, u"-12 ft."},
                    {kNaN, u"N\\A"},    {-kInf, u"N\\A"}, {3e9, u"N\\A"}};
  for (const Elevation& c : elevations) EXPECT_EQ(MonitorElevationText(c.feet), c.text) << c.feet;
}

TEST(MonitorTexts, PacketLineDropsTheLineEndAndBreaksAtTheThirtyFourth) {
  const std::string long_line = "$GPRMC,120000,A,3957.000,N,07510.200,W,32.16*00\r\n";
  std::u16string expected(long_line.begin(), long_line.end() - 2);
  expected[33] = u'\n';
  EXPECT_EQ(MonitorPacketText(long_line.c_str(), static_cast<int>(long_line.size())), expected);
  // Shorter than 34: one line; shorter than the line end: nothing, and no
  // character before the text's start is touched.
  EXPECT_EQ(MonitorPacketText("$GPGSA,A,3\r\n", 12), u"$GPGSA,A,3");
  EXPECT_EQ(MonitorPacketText("x", 1), u"");
  EXPECT_EQ(MonitorPacketText("", 0), u"");
  EXPECT_EQ(MonitorPacketText("", -1), u"");
  EXPECT_EQ(MonitorPacketText(nullptr, 5), u"");
  std::string exactly(36, 'A');
  std::u16string cut(34, u'A');
  cut[33] = u'\n';
  EXPECT_EQ(MonitorPacketText(exactly.c_str(), 36), cut);
}

TEST(MonitorTexts, SpeedShownAndTheGeometry) {
  EXPECT_EQ(MonitorSpeedShown(false, 50), 0);
  EXPECT_EQ(MonitorSpeedShown(true, 0.9), 0);
  EXPECT_EQ(MonitorSpeedShown(true, 37.009), 37);
  EXPECT_EQ(MonitorSpeedShown(true, kNaN), 0);
  EXPECT_EQ(MonitorSpeedShown(true, 1e12), 999);
  // An 80 x 30 pane: d 4, cells of 24, digits 16 wide, boxes 10 high.
  const SpeedDigitGeometry g = SpeedDigitsLayout(RECT{0, 0, 80, 30});
  EXPECT_EQ(g.upper[0].x0, 8);
  EXPECT_EQ(g.upper[2].x0, 56);
  EXPECT_EQ(g.upper[2].x1, 72);
  EXPECT_EQ(g.upper[1].ya, 4);
  EXPECT_EQ(g.upper[1].yb, 14);
  EXPECT_EQ(g.lower[1].ya, 16);
  EXPECT_EQ(g.lower[1].yb, 26);
  EXPECT_EQ(SevenSegmentBits(7), 1 | 2 | 4 | 32);
  const CompassGeometry c = CompassLayout(120, 104);
  EXPECT_EQ(c.cx, 52);
  EXPECT_EQ(c.radius, 34);
}

class MonitorDialog : public ::testing::Test {
 protected:
  void TearDown() override {
    if (MonitorDialogWindow()) app.command(MonitorDialogWindow(), IDOK);
  }
  void Open() {
    app.run([] { MonitorDialogRun(nullptr); });
    dialog = MonitorDialogWindow();
    ASSERT_NE(dialog, nullptr);
  }
  std::u16string Text(int id) {
    return app.read<std::u16string>([&] {
      char16_t buf[120] = {};
      GetDlgItemTextW(dialog, id, buf, 120);
      return std::u16string(buf);
    });
  }
  // Whether the pixel of the speed pane at (x, y) differs from its ground,
  // read left of the first digit cell.
  bool Lit(int x, int y) {
    return app.read<bool>([&] {
      HWND pane = GetDlgItem(dialog, IDC_MONITOR_SPEED);
      UpdateWindow(pane);
      RECT r;
      GetClientRect(pane, &r);
      HDC hdc = GetDC(pane);
      const COLORREF ground = GetPixel(hdc, 2 * (r.right / 20) - 3, r.bottom / 2);
      const COLORREF c = GetPixel(hdc, x, y);
      ReleaseDC(pane, hdc);
      return c != ground;
    });
  }
  void Shot(const char* name) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / name).string();
    ASSERT_TRUE(app.screenshot(path));
    if (const char* keep = std::getenv("GPSDLG_KEEP_PNG")) {
      std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  ui::test::App app;
  HWND dialog = nullptr;
};

TEST_F(MonitorDialog, WithoutAFixShowsNotAvailable) {
  Open();
  EXPECT_EQ(Text(IDC_MONITOR_HEADING), u"N\\A");
  EXPECT_EQ(Text(IDC_MONITOR_ELEVATION), u"N\\A");
  // No GPS state: the tick and the packet timer change nothing.
  app.run([] {
    MonitorRefresh();
    MonitorShowPacket();
  });
  EXPECT_EQ(Text(IDC_MONITOR_HEADING), u"N\\A");
  EXPECT_EQ(Text(IDC_MONITOR_PACKET), u"");
  app.command(dialog, IDOK);
  EXPECT_EQ(MonitorDialogWindow(), nullptr);
}

// The W left of the circle is drawn whole: as many dark pixels in the pane
// left of the circle as the letter has when drawn on its own.
TEST_F(MonitorDialog, TheCompassWShowsWhole) {
  Open();
  const auto [inPane, alone] = app.read<std::pair<int, int>>([&] {
    HWND pane = GetDlgItem(dialog, IDC_MONITOR_COMPASS);
    UpdateWindow(pane);
    RECT r;
    GetClientRect(pane, &r);
    const CompassGeometry g = CompassLayout(r.right - r.left, r.bottom - r.top);
    HDC hdc = GetDC(pane);
    const auto dark = [](COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; };
    int pane_ink = 0;
    for (int y = g.cy - g.radius; y <= g.cy + g.radius; ++y)
      for (int x = 0; x < g.cx - g.radius; ++x) pane_ink += dark(GetPixel(hdc, x, y));
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, 40, 40);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    HGDIOBJ oldFont = SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
    RECT all{0, 0, 40, 40};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    ExtTextOutW(mem, 10, 10, 0, nullptr, u"W", 1, nullptr);
    int letter_ink = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) letter_ink += dark(GetPixel(mem, x, y));
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(pane, hdc);
    return std::make_pair(pane_ink, letter_ink);
  });
  EXPECT_GT(alone, 0);
  EXPECT_EQ(inPane, alone);
}

TEST_F(MonitorDialog, FixedFixThroughTheSimulatedReceiver) {
  gpsdlg_test::FixedFix fix;
  ASSERT_TRUE(fix.Feed(gpsdlg_test::FixScript()));
  Open();
  app.run([] {
    MonitorRefresh();
    MonitorShowPacket();
  });
  EXPECT_EQ(Text(IDC_MONITOR_HEADING), u"N (350\u00B0)");
  EXPECT_EQ(Text(IDC_MONITOR_ELEVATION), u"100 ft.");
  const std::string& last = gpsdlg_test::kLastSentence;
  std::u16string packet(last.begin(), last.begin() + static_cast<long>(last.find('*')));
  packet[33] = u'\n';
  EXPECT_EQ(Text(IDC_MONITOR_PACKET), packet);
  // 37: tens and units lit, no hundreds.
  const RECT pane = app.read<RECT>([&] {
    RECT r;
    GetClientRect(GetDlgItem(dialog, IDC_MONITOR_SPEED), &r);
    return r;
  });
  const SpeedDigitGeometry g = SpeedDigitsLayout(pane);
  auto centre = [&](int cell, int segment) {
    POINT p[6];
    const int n = SevenSegmentPolygon(g, cell, segment, p);
    long x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
      x += p[i].x;
      y += p[i].y;
    }
    return POINT{static_cast<LONG>(x / n), static_cast<LONG>(y / n)};
  };
  for (int s = 0; s < 7; ++s) {
    const POINT h = centre(0, s), t = centre(1, s), u = centre(2, s);
    EXPECT_FALSE(Lit(h.x, h.y)) << "hundreds segment " << s;
    EXPECT_EQ(Lit(t.x, t.y), (SevenSegmentBits(3) >> s & 1) != 0) << "tens segment " << s;
    EXPECT_EQ(Lit(u.x, u.y), (SevenSegmentBits(7) >> s & 1) != 0) << "units segment " << s;
  }
  // The status button's bitmap at the top right: the 3-D fix's green frame.
  const COLORREF status = app.read<COLORREF>([&] {
    RECT c;
    GetClientRect(dialog, &c);
    HDC hdc = GetDC(dialog);
    const COLORREF colour = GetPixel(hdc, c.right - 18 + 1, c.top + 9 + 2);
    ReleaseDC(dialog, hdc);
    return colour;
  });
  EXPECT_GT(GetGValue(status), 100) << std::hex << status;
  EXPECT_LT(GetRValue(status), 60) << std::hex << status;
  Shot("monitor.png");

  // Each digit in each cell, read back at the segment centres. The link
  // keeps speeds within 300 mph; the panes draw whatever the state holds.
  for (int digit = 0; digit <= 9; ++digit) {
    app.run([&fix, digit] {
      fix.state().speed = 111 * digit;
      MonitorRefresh();
    });
    for (int cell = 0; cell < 3; ++cell) {
      const bool shown = digit > 0 || cell == 2;
      for (int s = 0; s < 7; ++s) {
        const POINT p = centre(cell, s);
        EXPECT_EQ(Lit(p.x, p.y), shown && (SevenSegmentBits(digit) >> s & 1) != 0)
            << "digit " << digit << " cell " << cell << " segment " << s;
      }
    }
  }
}

}  // namespace
}  // namespace qarnhh
