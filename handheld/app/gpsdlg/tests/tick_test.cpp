// The GPS dialogs in the running program: the shell headless under the
// manual clock, connected to a simulated receiver at "COM1:" that replays
// the fixed fix, the dialogs opened from the GPS menu's commands and
// refreshed by the link's one-second tick and 250 ms packet timer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "fixed_fix.h"
#include "fixture.h"
#include "gpsdlg/logging.h"
#include "gpsdlg/monitor.h"
#include "gpsdlg/satellites.h"
#include "gpsdlg/sunmoon.h"
#include "platform/filedlg.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"
#include "testing/runningprogram.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

using testing_support::WaitFor;

class DialogsOnTheTick : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RunningProgram::ResetState();
    root_ = std::make_unique<catalog_fixture::Root>();
    program_.AttachReceiver();
    ASSERT_NO_FATAL_FAILURE(program_.Start());
    program_.Connect();
    ASSERT_TRUE(app().read<bool>([] { return g_gpsState != nullptr; }));
  }
  void TearDown() override {
    for (int i = 0; i < 4 && app().topModal(); ++i) {
      if (app().topModal()->caption == u"Save Logfile As") {
        app().answerFile(u"", IDCANCEL);
      } else {
        app().answer(IDOK);
      }
    }
    program_.Close();
  }

  ui::test::App& app() { return program_.app(); }
  // Sends a script and waits until the library took its last sentence.
  void Feed(const std::string& script, std::function<bool()> taken) {
    ASSERT_TRUE(program_.receiver().Send(script));
    ASSERT_TRUE(WaitFor(taken)) << "status " << g_GPSapi.Status(kGpsReceiver);
  }
  void FeedFixedFix() {
    Feed(gpsdlg_test::FixScript(), [] {
      return g_GPSapi.Status(kGpsReceiver) == 3 && g_GPSapi.SatCount(kGpsReceiver) >= 8 &&
             std::fabs(g_GPSapi.Speed(kGpsReceiver) - 37.05) < 0.1;
    });
  }
  // Opens a GPS dialog by its menu command; it waits for the test.
  HWND Run(int command, HWND (*window)()) {
    app().run([command] { GpsDialogRun(command); });
    return app().read<HWND>([window] { return window(); });
  }
  std::u16string Text(HWND dialog, int id) {
    return app().read<std::u16string>([dialog, id] {
      char16_t buf[120] = {};
      GetDlgItemTextW(dialog, id, buf, 120);
      return std::u16string(buf);
    });
  }

  std::unique_ptr<catalog_fixture::Root> root_;
  testing_support::RunningProgram program_;
};

TEST_F(DialogsOnTheTick, TheMonitorFollowsTheReceiverEverySecond) {
  HWND monitor = Run(IDM_GPS_MONITOR, &MonitorDialogWindow);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(Text(monitor, IDC_MONITOR_HEADING), u"N\\A");
  FeedFixedFix();
  app().advance(1000);
  EXPECT_EQ(Text(monitor, IDC_MONITOR_HEADING), u"N (350\u00B0)");
  EXPECT_EQ(Text(monitor, IDC_MONITOR_ELEVATION), u"100 ft.");
  const std::string& last = gpsdlg_test::kLastSentence;
  std::u16string packet(last.begin(), last.begin() + static_cast<long>(last.find('*')));
  packet[33] = u'\n';
  EXPECT_EQ(Text(monitor, IDC_MONITOR_PACKET), packet);
  // The next second turns east: the tick shows it, the packet timer the new
  // sentence.
  const std::string turn = gpsdlg_test::Sentence("GPRMC,120001,A,3957.000,N,07510.200,W,32.2,090.0,210602,,");
  Feed(turn, [] { return std::fabs(g_GPSapi.Heading(kGpsReceiver, 'T') - 90.0) < 0.01; });
  app().advance(250);
  EXPECT_EQ(Text(monitor, IDC_MONITOR_PACKET).substr(0, 13), u"$GPRMC,120001");
  EXPECT_EQ(Text(monitor, IDC_MONITOR_HEADING), u"N (350\u00B0)");
  app().advance(750);
  EXPECT_EQ(Text(monitor, IDC_MONITOR_HEADING), u"E (90\u00B0)");
  // The link goes while the dialog is open: the panes paint without a
  // state and the tick leaves the texts alone.
  app().run([] { GpsDisconnect(); });
  app().run([monitor] {
    InvalidateRect(monitor, nullptr, TRUE);
    for (HWND child = GetWindow(monitor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(monitor);
  });
  app().advance(2000);
  EXPECT_EQ(Text(monitor, IDC_MONITOR_HEADING), u"E (90\u00B0)");
  app().command(monitor, IDOK);
  EXPECT_EQ(MonitorDialogWindow(), nullptr);
}

TEST_F(DialogsOnTheTick, ChannelInfoAndSkyViewRefreshFromTheTicksTables) {
  FeedFixedFix();
  HWND channels = Run(IDM_GPS_CHANNELS, &ChannelDialogWindow);
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(Text(channels, IDC_CHANNELS_PDOP), u"N\\A");
  app().advance(1000);
  EXPECT_EQ(Text(channels, IDC_CHANNELS_PDOP), u"2.5");
  HWND list = app().read<HWND>([channels] { return GetDlgItem(channels, IDC_CHANNELS_LIST); });
  EXPECT_EQ(app().read<int>([list] { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }), 8);
  app().command(channels, IDOK);

  HWND sky = Run(IDM_GPS_SKYVIEW, &SkyViewDialogWindow);
  ASSERT_NE(sky, nullptr);
  app().advance(1000);
  const SkyPlotRecord plot = app().read<SkyPlotRecord>([] { return *SkyPlotRecordGet(); });
  // PRN 2 at azimuth 90, elevation 45, used in the solution (no channels):
  // black, 40 pixels right of the centre.
  const COLORREF c = app().read<COLORREF>([plot] {
    HDC hdc = GetDC(SkyPlotPane());
    const COLORREF colour = GetPixel(hdc, plot.cx + 40, plot.cy);
    ReleaseDC(SkyPlotPane(), hdc);
    return colour;
  });
  EXPECT_EQ(c, RGB(0, 0, 0));
  app().command(sky, IDOK);
  EXPECT_EQ(SkyPlotRecordGet(), nullptr);
}

TEST_F(DialogsOnTheTick, LoggingStartsAtTheNextFixAndStopsWithTheSave) {
  // No fix yet: nothing to start.
  HWND logging = Run(IDM_GPS_LOGGING, &LoggingDialogWindow);
  ASSERT_NE(logging, nullptr);
  auto item = [this](HWND dialog, int id) { return app().read<HWND>([dialog, id] { return GetDlgItem(dialog, id); }); };
  EXPECT_FALSE(app().enabled(item(logging, IDC_LOGGING_START)));
  EXPECT_FALSE(app().enabled(item(logging, IDC_LOGGING_STOP)));
  app().command(logging, IDOK);

  FeedFixedFix();
  app().advance(1000);
  logging = Run(IDM_GPS_LOGGING, &LoggingDialogWindow);
  ASSERT_NE(logging, nullptr);
  // The tick repaints the dialog, which shows the store's figures.
  app().run([] { SetDlgItemTextW(LoggingDialogWindow(), IDC_LOGGING_MEMORY_TEXT, u""); });
  app().advance(1000);
  EXPECT_EQ(Text(logging, IDC_LOGGING_MEMORY_TEXT).rfind(u"Free Memory ", 0), 0u);
  ASSERT_TRUE(app().enabled(item(logging, IDC_LOGGING_START)));
  app().command(logging, IDC_LOGGING_START);
  EXPECT_EQ(app().read<int>([] { return g_gpsState->logging; }), 1);
  EXPECT_FALSE(app().read<bool>([] { return GpsLogIsOpen() != 0; }));
  app().advance(1000);
  EXPECT_TRUE(app().read<bool>([] { return GpsLogIsOpen() != 0; }));
  app().command(logging, IDC_LOGGING_STOP);
  auto top = app().topModal();
  ASSERT_TRUE(top && top->caption == u"Save Logfile As");
  app().answerFile(u"", IDCANCEL, u"Save Logfile As");
  EXPECT_EQ(app().read<int>([] { return g_gpsState->logging; }), 2);
  EXPECT_TRUE(app().enabled(item(logging, IDC_LOGGING_START)));
  EXPECT_FALSE(app().enabled(item(logging, IDC_LOGGING_STOP)));
  app().command(logging, IDOK);
  EXPECT_EQ(LoggingDialogWindow(), nullptr);
}

}  // namespace
}  // namespace qarnhh
