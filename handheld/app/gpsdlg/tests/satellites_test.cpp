// GPS Channel Info and GPS Sky View: the PDOP text, the list lines and
// statuses with and without channels, the stop rule, the plot positions and
// markers, and both dialogs at the fixed fix read back from the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fixed_fix.h"
#include "gpsdlg/satellites.h"
#include "qarnhh/resource_ids.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChannelInfo, PdopText) {
  struct Case {
    double pdop;
    const char16_t* text;
  } cases[] = {{2.46, u"2.5"},    {9.96, u"10.0"},    {10.0, u"10.0"}, {10.04, u"N\\A"}, {-0.01, u"N\\A"},
               {-5.0, u"N\\A"},   {0.0, u"0.0"},      {1.04, u"1.0"},  {kNaN, u"N\\A"},  {1e300, u"N\\A"}};
  for (const Case& c : cases) EXPECT_EQ(ChannelPdopText(c.pdop), c.text) << c.pdop;
}

GpsSatelliteTables Tables(std::int32_t fix, std::vector<_SAT_VIEW> sats, std::vector<_CHANNEL> chans,
                          std::vector<std::int32_t> used = {}) {
  GpsSatelliteTables t;
  t.fixStatus = fix;
  t.satCount = static_cast<std::int32_t>(sats.size());
  t.chanCount = static_cast<std::int32_t>(chans.size());
  for (std::size_t i = 0; i < sats.size(); ++i) t.sats[i] = sats[i];
  for (std::size_t i = 0; i < chans.size(); ++i) t.chans[i] = chans[i];
  for (std::size_t i = 0; i < used.size(); ++i) t.usedInSolution[i] = used[i];
  return t;
}

TEST(ChannelInfo, LinesAndStatusesWithAndWithoutChannels) {
  const std::vector<_SAT_VIEW> sats = {{2, 45, 90, 40}, {5, 5, 180, 30}, {9, 30, 270, 35}};
  std::vector<std::u16string> lines;
  // With channels: each satellite's bits from the channel with its PRN;
  // a PRN no channel reports shows three dashes.
  ASSERT_TRUE(ChannelLines(Tables(3, sats, {{2, 7}, {5, 4}, {11, 3}}), &lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u" 2\t45\t90\t40\tNET", u" 5\t5\t180\t30\t--T", u" 9\t30\t270\t35\t---"}));
  // Without channels: N for the PRNs used in the solution.
  ASSERT_TRUE(ChannelLines(Tables(2, sats, {}, {9, 2}), &lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u" 2\t45\t90\t40\tN--", u" 5\t5\t180\t30\t---", u" 9\t30\t270\t35\tN--"}));
  // The list stays: no fix, more satellites than channels, a negative count.
  lines = {u"kept"};
  EXPECT_FALSE(ChannelLines(Tables(1, sats, {}), &lines));
  EXPECT_FALSE(ChannelLines(Tables(3, sats, {{2, 7}}), &lines));
  GpsSatelliteTables negative = Tables(3, sats, {});
  negative.satCount = -1;
  EXPECT_FALSE(ChannelLines(negative, &lines));
  EXPECT_EQ(lines, std::vector<std::u16string>{u"kept"});
  // Counts beyond the tables stop at their 64 entries; a value beyond the
  // signed range is held at its top.
  GpsSatelliteTables many = Tables(3, {{0xFFFFFFFFu, 10, 20, 30}}, {});
  many.satCount = 1000;
  ASSERT_TRUE(ChannelLines(many, &lines));
  EXPECT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[0], u" 2147483647\t10\t20\t30\t---");
  EXPECT_EQ(ChannelStatusOf(Tables(1, sats, {{2, 7}}), 2), 0u) << "no fix";
  EXPECT_EQ(ChannelStatusOf(Tables(3, sats, {{2, 7}}), 2), 7u);
}

TEST(SkyView, PlotPositionsAndMarkers) {
  const SkyPlotRecord plot{100, 90, 80};
  POINT p{};
  ASSERT_TRUE(SkyPlotPoint(plot, 45, 90, &p));
  EXPECT_EQ(p.x, 140);
  EXPECT_EQ(p.y, 90);
  ASSERT_TRUE(SkyPlotPoint(plot, 90, 123, &p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 90);
  ASSERT_TRUE(SkyPlotPoint(plot, 45, 0, &p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 50);
  EXPECT_FALSE(SkyPlotPoint(plot, 5, 90, &p));
  EXPECT_FALSE(SkyPlotPoint(plot, 0, 90, &p));
  ASSERT_TRUE(SkyPlotPoint(plot, 4000000000u, 4000000000u, &p)) << "held at the zenith";
  EXPECT_EQ(p.x, 100);

  const GpsSatelliteTables t =
      Tables(3, {{1, 40, 0, 1}, {2, 40, 0, 1}, {3, 40, 0, 1}, {4, 40, 0, 1}, {5, 40, 0, 1}},
             {{1, 7}, {2, 6}, {3, 4}, {4, 0}});
  const std::int32_t kinds[] = {1, 2, 3, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SkyMarkerKind(t, i), kinds[i]) << i;
  const GpsSatelliteTables noChannels = Tables(3, {{1, 40, 0, 1}, {2, 40, 0, 1}}, {}, {2});
  EXPECT_EQ(SkyMarkerKind(noChannels, 0), 0);
  EXPECT_EQ(SkyMarkerKind(noChannels, 1), 1);
}

class SatelliteDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    if (ChannelDialogWindow()) app.command(ChannelDialogWindow(), IDOK);
    if (SkyViewDialogWindow()) app.command(SkyViewDialogWindow(), IDOK);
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
};

TEST_F(SatelliteDialogs, ChannelInfoAtTheFixedFix) {
  gpsdlg_test::FixedFix fix;
  ASSERT_TRUE(fix.Feed(gpsdlg_test::FixScript()));
  app.run([] { ChannelDialogRun(nullptr); });
  HWND dialog = ChannelDialogWindow();
  ASSERT_NE(dialog, nullptr);
  const auto text = [&](int id) {
    return app.read<std::u16string>([&] {
      char16_t buf[64] = {};
      GetDlgItemTextW(dialog, id, buf, 64);
      return std::u16string(buf);
    });
  };
  EXPECT_EQ(text(IDC_CHANNELS_PDOP), u"N\\A");
  app.run([] { ChannelRefresh(); });
  EXPECT_EQ(text(IDC_CHANNELS_PDOP), u"2.5");
  const auto lines = app.read<std::vector<std::u16string>>([&] {
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(dialog, IDC_CHANNELS_LIST);
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t buf[96] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.emplace_back(buf);
    }
    return out;
  });
  ASSERT_EQ(lines.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const gpsdlg_test::ScriptSat& s = gpsdlg_test::kScriptSats[i];
    char start[64];
    std::snprintf(start, sizeof start, " %d\t%d\t%d\t%d\t", s.prn, s.elevation, s.azimuth, s.snr);
    EXPECT_EQ(lines[i].substr(0, lines[i].size() - 3), std::u16string(start, start + std::strlen(start))) << i;
  }
  Shot("channels.png");
  // A later script with PDOP 12 shows "N\A" and keeps the list.
  ASSERT_TRUE(fix.Feed(gpsdlg_test::FixScript("12.0")));
  app.run([] { ChannelRefresh(); });
  EXPECT_EQ(text(IDC_CHANNELS_PDOP), u"N\\A");
}

TEST_F(SatelliteDialogs, SkyViewAtTheFixedFix) {
  gpsdlg_test::FixedFix fix;
  ASSERT_TRUE(fix.Feed(gpsdlg_test::FixScript()));
  app.run([] { SkyViewDialogRun(nullptr); });
  ASSERT_NE(SkyViewDialogWindow(), nullptr);
  app.run([] { SkyViewInvalidate(); });
  const SkyPlotRecord plot = app.read<SkyPlotRecord>([] { return *SkyPlotRecordGet(); });
  EXPECT_EQ(plot.radius, 80);
  const auto pixel = [&](int x, int y) {
    return app.read<COLORREF>([&] {
      HDC hdc = GetDC(SkyPlotPane());
      const COLORREF c = GetPixel(hdc, x, y);
      ReleaseDC(SkyPlotPane(), hdc);
      return c;
    });
  };
  const GpsSatelliteTables t = app.read<GpsSatelliteTables>([] { return GpsSatelliteTablesRead(GpsDialogApi()); });
  // PRN 2 at azimuth 90, elevation 45: 40 pixels right of the centre; PRN 7
  // at 90 degrees on the centre, each with its marker's colour.
  const auto expectMarker = [&](int index, int x, int y) {
    const COLORREF c = pixel(x, y);
    switch (SkyMarkerKind(t, index)) {
      case 1:
        EXPECT_EQ(c, RGB(0, 0, 0)) << index;
        break;
      case 2:
        EXPECT_NE(c, RGB(0, 0, 0)) << index;
        EXPECT_NE(c, RGB(255, 255, 255)) << index;
        break;
      default:
        break;
    }
  };
  expectMarker(0, plot.cx + 40, plot.cy);
  expectMarker(2, plot.cx, plot.cy);
  EXPECT_GT(SkyMarkerKind(t, 0), 0);
  // PRN 5 at elevation 5 is not drawn: beside the axis where its marker
  // would be (azimuth 180, near the horizon) the circle stays white.
  EXPECT_EQ(pixel(plot.cx + 2, plot.cy + 80 * 85 / 90), RGB(255, 255, 255));
  Shot("skyview.png");
  app.command(SkyViewDialogWindow(), IDOK);
  EXPECT_EQ(SkyPlotRecordGet(), nullptr);
}

}  // namespace
}  // namespace qarnhh
