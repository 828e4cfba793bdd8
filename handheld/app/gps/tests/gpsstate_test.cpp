// The GPS link's data model: status texts and buttons, reading a fix from
// receiver 1 of the program's receiver object, the start-area table, and
// the settings GpsInit takes from the hive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "linkinternal.h"
#include "platform/module.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/textcopy.h"
#include "settings/settings.h"
#include "shell/gpsapi.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;

// The buffer ends with this call, so the text is handed back as a string of its own.
std::u16string Text(std::int32_t statusOrCommand) {
  char16_t text[80] = {};
  return GpsStatusText(statusOrCommand, text);
}

// One argument serves two number ranges: 0 to 3 are statuses, the larger ones are button ids. The
// buttons do not follow the status order, as 147 is 3D and 148 is 2D. Numbers outside both ranges
// read as "No GPS".
TEST(GpsStatus, TextOfAStatusOrAButton) {
  const struct {
    std::int32_t in;
    const char16_t* text;
  } cases[] = {
      {0, u"Gps Status: No GPS"},        {1, u"Gps Status: Acquiring"},   {2, u"Gps Status: 2D"},
      {3, u"Gps Status: 3D"},            {-1, u"Gps Status: No GPS"},     {4, u"Gps Status: No GPS"},
      {118, u"Gps Status: No GPS"},      {144, u"Gps Status: Acquiring"}, {145, u"Gps Status: Acquiring"},
      {146, u"Gps Status: Acquiring"},   {147, u"Gps Status: 3D"},        {148, u"Gps Status: 2D"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.in), c.text) << c.in;
}

// The link keeps the turn of the acquiring button between calls, so it is reset before each test,
// or the first button would depend on the test that ran before.
class WithState : public ::testing::Test {
 protected:
  void SetUp() override {
    gpslink::ResetForTests();
    g_gpsState = &state;
  }
  void TearDown() override { g_gpsState = nullptr; }
  GpsFixState state{};
};

TEST_F(WithState, TheAcquiringButtonTakesTurnsAndAnyOtherStatusStartsThemAgain) {
  g_gpsState = nullptr;
  EXPECT_EQ(GpsStatusIconId(), IDT_STATUS_NONE);
  g_gpsState = &state;
  // The turn goes 145, 146, 144 and round again. After the 146 of step 5 the next would be 144,
  // but the 2D status of step 6 starts it over, so step 7 gives 145. The unknown statuses 7 and -1
  // show 145 themselves and also restart the turn: step 11 would otherwise be 146.
  const struct {
    std::int32_t status;
    std::int32_t button;
  } steps[] = {
      {0, 118}, {1, 145}, {1, 146}, {1, 144}, {1, 145}, {1, 146}, {2, 148}, {1, 145},
      {3, 147}, {1, 145}, {7, 145}, {1, 145}, {-1, 145}, {1, 145},
  };
  int i = 0;
  for (const auto& step : steps) {
    state.fixStatus = step.status;
    EXPECT_EQ(GpsStatusIconId(), step.button) << "step " << i;
    ++i;
  }
}

TEST_F(WithState, FixAndLoggingQueries) {
  EXPECT_FALSE(GpsHasFix());
  state.fixStatus = 2;
  EXPECT_TRUE(GpsHasFix());
  EXPECT_FALSE(GpsIsLogging());
  // Logging means exactly 1; another non-zero value does not count.
  state.logging = 2;
  EXPECT_FALSE(GpsIsLogging());
  state.logging = 1;
  EXPECT_TRUE(GpsIsLogging());
  state.latitude = 43.5;
  state.longitude = -70.25;
  geoPoint p{};
  GpsGetPosition(&state, &p);
  // A geoPoint has 2^23 = 8388608 units to a degree with an offset of 256 degrees: x = 185.75 *
  // 8388608 = 1558183936. Latitude is subtracted, so y grows southwards: 212.5 * 8388608 =
  // 1782579200.
  EXPECT_EQ(p.x, static_cast<std::uint32_t>((256 - 70.25) * 8388608.0));
  EXPECT_EQ(p.y, static_cast<std::uint32_t>((256 - 43.5) * 8388608.0));
  g_gpsState = nullptr;
  EXPECT_FALSE(GpsHasFix());
  EXPECT_FALSE(GpsIsLogging());
}

// Receiver 1 of the program's object, registered but never started: what
// it reports is what the test writes into its record.
class ReadFix : public WithState {
 protected:
  // The base comes first, so that the link is reset and the state is in place before the receiver
  // is registered; TearDown goes the other way round.
  void SetUp() override {
    WithState::SetUp();
    g_GPSapi.InitializeGPS(kGpsReceiver, "Pathro", 0, 1);
  }
  void TearDown() override {
    g_GPSapi.Stop(kGpsReceiver);
    WithState::TearDown();
  }
  // Fills the receiver's record as if a sentence had just been read. Speed is given in miles per
  // hour for the tables' sake, but the record holds kilometres per hour.
  void Set(double mph, double course, std::int32_t status, std::int32_t sats = 0, std::int32_t chans = 0) {
    _LOCATION loc{};
    loc.latitude = 45.25;
    loc.longitude = -122.5;
    loc.altitude = 100.0;
    loc.course = course;
    loc.speed = mph / 0.621;
    loc.headingMode = 'T';
    g_GPSapi.SetLocation(kGpsReceiver, &loc);
    // The navigation record is changed in place under its lock, and the unlock below has to follow
    // on all paths before GpsReadFix is called.
    _NAVIGATE* nav = g_GPSapi.GetNavLock(kGpsReceiver);
    nav->fixStatus = status;
    nav->satCount = sats;
    nav->chanCount = chans;
    g_GPSapi.GetNavUnLock();
  }
};

TEST_F(ReadFix, SpeedAndHeadingOutsideTheirRangesReadAsZero) {
  // Fractions are cut, not rounded: 300.5 reads as 300 and 359.9 as 359. A speed of 301.5 is
  // already out of range, as is a course of 360, and 1e300 would not fit an integer at all.
  const struct {
    double mph, course;
    std::int32_t speed, heading;
  } cases[] = {
      {0.6, 360.0, 0, 0}, {1.2, -1.0, 1, 0}, {300.5, 359.9, 300, 359}, {301.5, 0.5, 0, 0},
      {-5.0, 180.0, 0, 180}, {1e300, 1e300, 0, 0},
  };
  for (const auto& c : cases) {
    Set(c.mph, c.course, 3);
    // A value that no row expects, so a zero below must have been written by GpsReadFix.
    state.speed = state.heading = 77;
    GpsReadFix(&state);
    EXPECT_EQ(state.speed, c.speed) << c.mph;
    EXPECT_EQ(state.heading, c.heading) << c.course;
  }
  EXPECT_EQ(state.fixStatus, 3);
  EXPECT_DOUBLE_EQ(state.latitude, 45.25);
  EXPECT_DOUBLE_EQ(state.longitude, -122.5);
  // The record's 100 metres come out as feet: 100 * 3.2808 = 328.08.
  EXPECT_NEAR(state.elevation, 328.08, 0.01);
}

// A record that claims more satellites or channels than the tables hold
// is read only as far as they go.
TEST_F(ReadFix, CountsBeyondTheTablesAreCut) {
  Set(10, 10, 3, 100, 500);
  GpsReadFix(&state);
  EXPECT_EQ(state.satelliteCount, kGpsTableSize);
  EXPECT_EQ(state.channelCount, kGpsTableSize);
  // Counts within the tables come through unchanged, and the larger ones of the previous read do
  // not linger.
  Set(10, 10, 3, 5, 3);
  GpsReadFix(&state);
  EXPECT_EQ(state.satelliteCount, 5);
  EXPECT_EQ(state.channelCount, 3);
}

TEST(GpsTimers, KeepAwakePeriod) {
  // Whole seconds count: 45.7 gives 45000. Above 60 the period is 30 seconds shorter, so 61 gives
  // 31000 and 300 gives 270000. Less than one whole second, a negative number or NaN falls back to
  // a minute, and a huge one stops at the largest signed 32-bit value.
  const struct {
    double seconds;
    UINT ms;
  } cases[] = {{0.0, 60000},  {-5.0, 60000},  {NAN, 60000},     {0.9, 60000},           {45.7, 45000},
               {60.0, 60000}, {61.0, 31000},  {300.0, 270000}, {1e12, 2147483647u}};
  for (const auto& c : cases) EXPECT_EQ(gpslink::KeepAwakePeriodMs(c.seconds), c.ms) << c.seconds;
}

// The guidance lines reach the panel at once the first time there are
// any, then every fifth tick with text; a tick without text starts the
// count again.
TEST(GpsTick, GuidanceGoesToThePanelEveryFifthTickWithText) {
  // The step function updates this between calls, so the rows below depend on one another and
  // cannot be reordered. A shown tick with text counts as the first of the next five, hence ticks
  // 0 and 5. After the empty tick 7 the count starts from nothing: ticks 8 to 12 bring it to 5 and
  // tick 13 shows.
  std::int32_t counter = 5;  // as at start
  const struct {
    bool text;
    bool shown;
  } ticks[] = {{true, true},   {true, false}, {true, false}, {true, false}, {true, false},
               {true, true},   {true, false}, {false, false}, {true, false}, {true, false},
               {true, false},  {true, false}, {true, false},  {true, true},  {false, false}, {true, false},
               {true, false},  {true, false}, {true, false}, {true, false},
               {false, true}};  // the counter at 5 raises the flag even without text
  int i = 0;
  for (const auto& t : ticks) {
    EXPECT_EQ(gpslink::GuidancePanelStep(&counter, t.text), t.shown) << "tick " << i;
    ++i;
  }
}

// Indexes are those of the dialog's list, so 0 and 1, its two fixed entries, have no row here. The
// rows run from 2 to 67.
TEST(GpsStartAreas, TheTableAndItsIndexes) {
  ASSERT_NE(GpsStartAreaAt(52), nullptr);
  EXPECT_STREQ(GpsStartAreaAt(52)->name, "WY");
  EXPECT_DOUBLE_EQ(GpsStartAreaAt(52)->latitude, 43.01);
  EXPECT_DOUBLE_EQ(GpsStartAreaAt(52)->longitude, -107.61);
  EXPECT_EQ(GpsStartAreaAt(52)->zone, 2);
  EXPECT_STREQ(GpsStartAreaAt(2)->name, "AK");
  EXPECT_STREQ(GpsStartAreaAt(67)->name, "ZAC");
  EXPECT_EQ(GpsStartAreaAt(60)->zone, 6);  // NEW
  for (std::int32_t outside : {-1, 0, 1, 68, 32767}) EXPECT_EQ(GpsStartAreaAt(outside), nullptr) << outside;
}

TEST(TextCopies, NarrowAndWide) {
  char narrow[16];
  // The result is the length without the closing zero.
  EXPECT_EQ(NarrowCopy(narrow, "4800,8,N,1"), 10);
  EXPECT_STREQ(narrow, "4800,8,N,1");
  EXPECT_EQ(NarrowLength("abc\0def"), 3);
  char16_t wide[8];
  // The filler shows which places a copy left untouched.
  std::fill(std::begin(wide), std::end(wide), u'#');
  NarrowToWide(wide, "ab\xe9", 2);  // stops at n, adds nothing
  EXPECT_EQ(std::u16string(wide, 3), u"ab#");
  // The byte 0xE9 must become U+00E9; widened as a signed char it would turn into 0xFFE9.
  NarrowToWide(wide, "\xe9", 5);  // the zero is copied, then it stops
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u00e9\0#", 3));
  std::fill(std::begin(narrow), std::end(narrow), '#');
  // Each character keeps its low byte, so U+0141 becomes 0x41, "A". The copy ends with the source
  // before reaching 8 and adds no zero, which is why the filler follows.
  WideToNarrowCopy(narrow, u"x\u0141y", 8);
  EXPECT_EQ(std::string(narrow, 4), "xAy#");
  char16_t field[16];
  std::int32_t used = 0;
  ColonFieldScan(u"Name:rest", field, &used);
  EXPECT_EQ(std::u16string(field), u"Name");
  // The count includes the colon, so the next field starts at text + used. A last field without a
  // colon counts just its own 4 characters.
  EXPECT_EQ(used, 5);
  ColonFieldScan(u"last", field, &used);
  EXPECT_EQ(std::u16string(field), u"last");
  EXPECT_EQ(used, 4);
}

// GpsInit on a hive written beforehand: each row is one start of the
// program.
class GpsInitFromHive : public ::testing::Test {
 protected:
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  // Clears what the link remembers for the length of a run, such as having reported a missing
  // library.
  void SetUp() override { gpslink::ResetForTests(); }
  void TearDown() override {
    // Runs also after tests that have shut the link down themselves, so a second shutdown in a row
    // has to be harmless. The module list is restored afterwards for the tests that follow.
    GpsShutdown();
    platform::RestoreModules();
  }
};

TEST_F(GpsInitFromHive, SettingsIntervalAndStartArea) {
  // The stored log code becomes an interval: 0, 1 and 2 give 2, 4 and 8, and the unknown 7 also
  // gives 8. The areas 68 and -4 lie outside the table and become 1, the map centre, with zone 0;
  // 0 is kept but takes the map centre too.
  const struct {
    std::int32_t logCode, state, warn;
    std::int16_t interval, startArea;
    std::int32_t zone;
    double lat, lon;  // NaN: the map centre
  } cases[] = {
      {0, 52, 1, 2, 52, 2, 43.01, -107.61},  {1, 0, 0, 4, 0, 0, NAN, NAN},
      {2, 1, 1, 8, 1, 0, NAN, NAN},          {7, 13, 1, 8, 13, 5, 21.46, -157.99},
      {0, 68, 1, 2, 1, 0, NAN, NAN},         {0, -4, 1, 2, 1, 0, NAN, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    SettingsSetComPort(7);
    SettingsSetDevice(4);
    SettingsSetLogInterval(c.logCode);
    SettingsSetGpsState(c.state);
    SettingsSetWarnLowMemory(c.warn);
    SettingsSetMapCenter(40.5, -75.25);
    // Saving and loading again makes GpsInit work from what the hive file holds, not from values
    // just set in memory.
    SettingsSave(kSectionAll);
    SettingsLoad();
    ASSERT_EQ(GpsInit(nullptr), 1);
    ASSERT_NE(g_gpsSettings, nullptr);
    const GpsSettings& s = *g_gpsSettings;
    EXPECT_EQ(s.hideDuplicates, 1);
    EXPECT_EQ(s.logAtConnect, 0);
    EXPECT_EQ(s.comPort, 7);
    EXPECT_EQ(s.device, 4);
    EXPECT_EQ(s.warnLowMemory, c.warn);
    EXPECT_EQ(s.logInterval, c.interval);
    EXPECT_EQ(s.startArea, c.startArea);
    EXPECT_EQ(s.zone, c.zone);
    // NaN is not equal to itself, so the marker has to be tested with isnan.
    if (std::isnan(c.lat)) {
      EXPECT_NEAR(s.startLatitude, 40.5, 1e-6);
      EXPECT_NEAR(s.startLongitude, -75.25, 1e-6);
    } else {
      EXPECT_DOUBLE_EQ(s.startLatitude, c.lat);
      EXPECT_DOUBLE_EQ(s.startLongitude, c.lon);
    }
    // Ends this start, so that the next row's GpsInit builds its settings afresh from the hive.
    GpsShutdown();
    EXPECT_EQ(g_gpsSettings, nullptr);
  }
}

// "ztGps.dll" is the GPS library the program is built with; when it cannot
// be loaded the user hears of it once a run, and the link starts anyway.
TEST_F(GpsInitFromHive, AMissingLibraryIsReportedOnceARun) {
  EXPECT_EQ(GpsInit(nullptr), 1);
  // The link holds one load of the library while it runs and gives it back at shutdown.
  EXPECT_EQ(platform::ModuleLoadCount("ztGps.dll"), 1);
  GpsShutdown();
  EXPECT_EQ(platform::ModuleLoadCount("ztGps.dll"), 0);

  platform::RemoveModule("ztGps.dll");
  ui::test::App app;
  std::int32_t first = -1, second = -1;
  // The message box keeps GpsInit from returning, so first is looked at after the box has been
  // answered.
  app.run([&] { first = GpsInit(nullptr); });
  auto box = app.topModal();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, u"Error");  // no caption of its own
  app.answer(IDOK, u"Can not load GPS library");
  EXPECT_EQ(first, 1);
  EXPECT_NE(g_gpsSettings, nullptr);
  // Shut down and started again without ResetForTests, so this is still the same run and no second
  // box may appear.
  app.run([&] {
    GpsShutdown();
    second = GpsInit(nullptr);
  });
  EXPECT_FALSE(app.topModal().has_value());
  EXPECT_EQ(second, 1);
  app.run([] { GpsShutdown(); });
}

}  // namespace
