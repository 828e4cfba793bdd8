// The GPS Logging dialog: its buttons by the logging state and the fix,
// Start and Stop Log, the interval and the options it stores, and the
// store's use as the bar and the line under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gpsdlg/logging.h"
#include "platform/files.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "shell/help.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

// Table tests of the dialog's plain functions, called without a window. Each row's failure message
// is the input value, so a broken row can be found at once.
TEST(LoggingFigures, IntervalsAndTheStoresUse) {
  // Only 2 and 4 have entries of their own besides 8: a stored interval of 3 or 0, which the list
  // does not offer, falls to entry 2, the 8 second one.
  struct Interval {
    std::int32_t seconds, entry;
  } intervals[] = {{2, 0}, {4, 1}, {8, 2}, {3, 2}, {0, 2}};
  for (const Interval& c : intervals) EXPECT_EQ(LoggingIntervalEntry(c.seconds), c.entry) << c.seconds;
  // The way back has the same fallback: -1, which a combo box returns when nothing is selected,
  // and 7, past the end, both give 8 seconds.
  struct Entry {
    std::int32_t entry, seconds;
  } entries[] = {{0, 2}, {1, 4}, {2, 8}, {-1, 8}, {7, 8}};
  for (const Entry& c : entries) EXPECT_EQ(LoggingIntervalSeconds(c.entry), c.seconds) << c.entry;
  // The share is what is used of the total: 1000k less 630k free is 370k, or 37 per cent. In the
  // second row 1535 bytes round to 1k and 1536 to 2k, so more is free than there is, and the share
  // must come out as 0 and not negative. The last row has the largest 32-bit size, which rounds up
  // to 4194304k; adding half a kilobyte in 32 bits would wrap it to almost nothing.
  struct Store {
    std::uint32_t total, free;
    std::int32_t totalKb, freeKb, percent;
    const char16_t* text;
  } stores[] = {
      {1000 * 1024, 630 * 1024, 1000, 630, 37, u"Free Memory   630k out of  1000k"},
      // Each figure rounded to the nearest kilobyte before the share is taken.
      {1535, 1536, 1, 2, 0, u"Free Memory     2k out of     1k"},
      {4000 * 1024, 0, 4000, 0, 100, u"Free Memory     0k out of  4000k"},
      // A store that reports no size: no share, no division.
      {0, 0, 0, 0, 0, u"Free Memory     0k out of     0k"},
      {0xFFFFFFFFu, 0x7FFFFFFFu, 4194304, 2097152, 50, u"Free Memory 2097152k out of 4194304k"},
  };
  for (const Store& c : stores) {
    const LoggingMemory m = LoggingMemoryFigures(c.total, c.free);
    EXPECT_EQ(m.totalKb, c.totalKb) << c.total;
    EXPECT_EQ(m.freeKb, c.freeKb) << c.total;
    EXPECT_EQ(m.usedPercent, c.percent) << c.total;
    EXPECT_EQ(LoggingMemoryText(m), c.text) << c.total;
  }
}

// Runs the real dialog in a test app against a GpsSettings and a GpsFixState of the test's own,
// which the dialog reaches through the globals g_gpsSettings and g_gpsState. A test sets
// g_gpsState itself before Open; left null, it stands for no connection.
class LoggingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.logInterval = 4;
    settings.warnLowMemory = 1;
    g_gpsSettings = &settings;
  }
  void TearDown() override {
    // A dialog still up is closed first: OK writes the options through g_gpsSettings, so the
    // globals may be cleared only after it.
    if (LoggingDialogWindow()) app.command(LoggingDialogWindow(), IDOK);
    g_gpsState = nullptr;
    g_gpsSettings = nullptr;
  }
  void Open() {
    // The dialog is modal, yet run comes back while it is up; that lets the test work its
    // controls.
    app.run([] { LoggingDialogRun(nullptr); });
    dialog = LoggingDialogWindow();
    ASSERT_NE(dialog, nullptr);
  }
  HWND Item(int id) {
    return app.read<HWND>([this, id] { return GetDlgItem(dialog, id); });
  }
  // The pair is Start first, then Stop.
  std::pair<bool, bool> Buttons() { return {app.enabled(Item(IDC_LOGGING_START)), app.enabled(Item(IDC_LOGGING_STOP))}; }
  bool Checked(int id) {
    return app.read<bool>([this, id] { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; });
  }
  // Taps the middle of the control in screen coordinates, so the click takes the same way as a
  // user's.
  void Tap(int id) {
    HWND item = Item(id);
    const RECT r = app.read<RECT>([item] {
      RECT rect;
      GetWindowRect(item, &rect);
      return rect;
    });
    app.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // Members are built in this order: the directory must exist before the variable names it, and
  // the variable must be set before the app starts.
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  ui::test::App app;
  GpsSettings settings;
  GpsFixState state;
  HWND dialog = nullptr;
};

// Start needs a fix of at least 2 and no log running; logging 0 and 2 both count as not running.
// Stop needs only logging 1, so a log can be stopped even after the fix has dropped to 0.
TEST_F(LoggingDialog, ButtonsByLoggingAndFix) {
  struct Case {
    bool connected;
    std::int32_t fix, logging;
    bool start, stop;
  } cases[] = {
      {false, 0, 0, false, false}, {true, 1, 0, false, false}, {true, 2, 0, true, false},
      {true, 3, 2, true, false},   {true, 3, 1, false, true},  {true, 0, 1, false, true},
  };
  for (const Case& c : cases) {
    state = GpsFixState{};
    state.fixStatus = c.fix;
    state.logging = c.logging;
    g_gpsState = c.connected ? &state : nullptr;
    Open();
    EXPECT_EQ(Buttons(), std::make_pair(c.start, c.stop)) << c.connected << " " << c.fix << " " << c.logging;
    // Closed after each case, so that the next Open works the buttons out afresh from the new
    // state.
    app.command(dialog, IDOK);
    EXPECT_EQ(LoggingDialogWindow(), nullptr);
  }
}

TEST_F(LoggingDialog, StartAndStopLog) {
  state.fixStatus = 3;
  g_gpsState = &state;
  Open();
  Tap(IDC_LOGGING_START);
  EXPECT_EQ(state.logging, 1);
  EXPECT_EQ(Buttons(), std::make_pair(false, true));
  Tap(IDC_LOGGING_STOP);
  // Stopping leaves 2, not the 0 of a state that has never logged; code that asks whether a log is
  // running must compare with 1.
  EXPECT_EQ(state.logging, 2);
  EXPECT_EQ(Buttons(), std::make_pair(true, false));
  // The link puts the buttons back when it stops a log itself.
  app.run([] { LoggingDialogSetButtons(true); });
  EXPECT_EQ(Buttons(), std::make_pair(false, true));
}

TEST_F(LoggingDialog, OkStoresTheIntervalAndOptionsButNotLogAtConnect) {
  Open();
  EXPECT_EQ(app.entries(Item(IDC_LOGGING_INTERVAL)), (std::vector<std::u16string>{u"2 sec", u"4 sec", u"8 sec"}));
  // Entry 1 is the 4 seconds that SetUp put into the settings.
  EXPECT_EQ(app.selection(Item(IDC_LOGGING_INTERVAL)), 1);
  EXPECT_TRUE(Checked(IDC_LOGGING_WARN));
  EXPECT_FALSE(Checked(IDC_LOGGING_AT_CONNECT));
  app.choose(Item(IDC_LOGGING_INTERVAL), u"8 sec");
  Tap(IDC_LOGGING_WARN);
  Tap(IDC_LOGGING_AT_CONNECT);
  // The stored settings are given values other than those OK has to write, so the checks at the
  // end cannot pass on leftovers.
  app.run([] {
    SettingsSetLogInterval(0);
    SettingsSetWarnLowMemory(1);
  });
  // Emptied first, so that the single request counted below is the one F1 makes.
  platform::shell::ClearProcessRequests();
  app.key(VK_F1);
  const auto help = platform::shell::ProcessRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_NE(help[0].commandLine.find(HelpTopicPage(7)), std::u16string::npos);
  app.command(dialog, IDOK);
  EXPECT_EQ(LoggingDialogWindow(), nullptr);
  EXPECT_EQ(settings.logInterval, 8);
  EXPECT_EQ(settings.warnLowMemory, 0);
  EXPECT_EQ(settings.logAtConnect, 1);
  // The stored setting holds the list entry, 2 for "8 sec", while GpsSettings holds the seconds,
  // 8.
  EXPECT_EQ(app.read<std::int32_t>([] { return SettingsGetLogInterval(); }), 2);
  EXPECT_EQ(app.read<std::int32_t>([] { return SettingsGetWarnLowMemory(); }), 0);
}

TEST_F(LoggingDialog, TheBarShowsTheShareOfTheStoreInUse) {
  STORE_INFORMATION info{};
  ASSERT_TRUE(GetStoreInformation(&info));
  // Free space for 37 per cent in use, in the dialog's own rounding.
  const std::int64_t totalKb = LoggingMemoryFigures(info.dwStoreSize, 0).totalKb;
  // With over 100k in all, rounding the used part up by less than 1k adds under one per cent, so
  // the share cannot reach 38.
  ASSERT_GT(totalKb, 100);
  // The used part is rounded up so that a truncated share does not land on 36. For 1001k, 37 per
  // cent is 370.37k: 371k used gives 37.06, while 370k would give 36.96.
  const std::int64_t freeKb = totalKb - (37 * totalKb + 99) / 100;
  // Given in whole kilobytes times 1024, so that rounding to kilobytes gives back exactly freeKb.
  testing_support::ScopedEnv store{"QARN_HANDHELD_FREE_STORE", std::to_string(freeKb * 1024)};
  state.fixStatus = 3;
  g_gpsState = &state;
  Open();
  app.run([this] {
    LoggingDialogInvalidate(dialog);
    // UpdateWindow has the pending paint done at once, before the bar and the text are read.
    UpdateWindow(dialog);
  });
  EXPECT_EQ(app.read<int>([this] { return static_cast<int>(SendDlgItemMessageW(dialog, IDC_LOGGING_MEMORY, PBM_GETPOS, 0, 0)); }),
            37);
  EXPECT_EQ(app.text(Item(IDC_LOGGING_MEMORY_TEXT)),
            LoggingMemoryText(LoggingMemory{static_cast<std::int32_t>(freeKb), static_cast<std::int32_t>(totalKb), 37}));
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "logging.png").string();
  ASSERT_TRUE(app.screenshot(path));
  // When the variable names a directory, the picture is kept there; the temporary one lasts only
  // as long as the test.
  if (const char* keep = std::getenv("GPSDLG_KEEP_PNG")) {
    std::filesystem::copy_file(path, std::string(keep) + "/logging.png", std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace qarnhh
