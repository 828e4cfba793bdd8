// The Sun/Moon dialog run as the program runs it: its record at opening,
// the date picker, the zone steps, the flags and "Coords:", and the texts
// and picture it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coords/ephemeris.h"
#include "coords/units.h"
#include "gpsdlg/sunmoon.h"
#include "platform/datepick.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

// Fixture that opens the dialog on a fixed clock and drives it by the messages a user's actions
// would send. Its helpers read the controls and the record through app.read. The record is a
// single global one, made at opening and freed by OK.
class SunMoon : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2002-06-21 03:00 UTC: the local date (a day earlier five hours west)
    // is not the one the dialog takes.
    app.clock().SetUtcMs(1024628400000LL);
    // 300 minutes behind 03:00 UTC is 22:00 on 20 June, so a day of 21 in the record can only come
    // from the UTC date.
    app.clock().SetBiasMinutes(300);
  }
  // Runs after tests that already pressed OK as well as after those that did not, so the window is
  // checked first and the release may find no record. The global pointer is cleared because it may
  // point at this fixture's state.
  void TearDown() override {
    if (SunMoonDialogWindow()) app.command(SunMoonDialogWindow(), IDOK);
    g_gpsState = nullptr;
    SunMoonRelease();
  }
  // The run call returns only when the dialog closes, so result is written at OK and not here. The
  // lambda captures this and no locals because it outlives Open.
  void Open() {
    app.run([this] { result = SunMoonDialogRun(nullptr); });
    dialog = SunMoonDialogWindow();
    ASSERT_NE(dialog, nullptr);
  }
  std::u16string Text(int id) {
    return app.read<std::u16string>([&] {
      char16_t buf[80] = {};
      GetDlgItemTextW(dialog, id, buf, 80);
      return std::u16string(buf);
    });
  }
  // CheckDlgButton changes the mark without notifying the parent, so BN_CLICKED is sent
  // afterwards. The mark goes first so that the handler finds the new state.
  void Click(int id, bool checked) {
    app.run([&] {
      CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    });
  }
  // The position in the high word is always 0; the dialog has only the scroll code and its own
  // text field to work from.
  void ScrollZone(WORD code) {
    app.run([&] {
      SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(code, 0),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SUNMOON_ZONE_SCROLL)));
    });
  }
  // Asserts that the picker took the date; a date meant to be refused has to go to app.pickDate
  // directly.
  void Pick(int y, int m, int d) {
    ASSERT_TRUE(app.pickDate(app.read<HWND>([&] { return GetDlgItem(dialog, IDC_SUNMOON_DATE); }), y, m, d));
  }
  // "Coords:" with a fix at the place: the entry dialog starts there and OK
  // takes it.
  void EnterPlaceThroughFix(double lat, double lon) {
    state = GpsFixState{.latitude = lat, .longitude = lon, .fixStatus = 3};
    g_gpsState = &state;
    app.command(dialog, IDC_SUNMOON_COORDS);
    app.answer(IDOK, u"Select Location");
    // Later steps run without a fix, so the place they use is the one kept in the record.
    g_gpsState = nullptr;
  }
  // Returns a copy, all zeros when there is no record, so a check fails on a value instead of
  // following a null pointer.
  SunMoonRecord Record() {
    return app.read<SunMoonRecord>([] { return SunMoonRecordGet() ? *SunMoonRecordGet() : SunMoonRecord{}; });
  }
  ui::test::App app;
  HWND dialog = nullptr;
  // Holds -5 until the dialog returns, which tells a dialog still open from one closed with 1.
  INT_PTR result = -5;
  GpsFixState state{};
};

TEST_F(SunMoon, OpensOnTheDefaultPlaceAndTodayInUtcEvenWithAFix) {
  // The fix is in place before opening, yet the position expected below is 43.48, -70.09 and not
  // this one.
  state = GpsFixState{.latitude = 39.95, .longitude = -75.17, .fixStatus = 3};
  g_gpsState = &state;
  Open();
  const SunMoonRecord r = Record();
  double lat = 0, lon = 0;
  GeoPointToDegrees(r.position, &lat, &lon);
  EXPECT_NEAR(lat, 43.48, 1e-6);
  EXPECT_NEAR(lon, -70.09, 1e-6);
  EXPECT_EQ(r.year, 2002);
  EXPECT_EQ(r.month, 6);
  EXPECT_EQ(r.day, 21);
  EXPECT_EQ(r.zone, 5);
  EXPECT_EQ(r.behindGmt, 1);
  EXPECT_EQ(r.daylight, 0);
  EXPECT_EQ(Text(IDC_SUNMOON_ZONE), u"5");
  // Asks the picker itself, since a correct record does not prove that the control shows the same
  // day.
  const SYSTEMTIME shown = app.read<SYSTEMTIME>([&] {
    SYSTEMTIME st{};
    SendDlgItemMessageW(dialog, IDC_SUNMOON_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    return st;
  });
  EXPECT_EQ(shown.wDay, 21);
  EXPECT_EQ(app.read<UINT>([&] { return IsDlgButtonChecked(dialog, IDC_SUNMOON_BEHIND); }), BST_CHECKED);
}

TEST_F(SunMoon, TheZoneStartsFromTheGpsSettings) {
  // The start area's zone counts hours behind GMT less 5; the record is
  // made once and kept until OK frees it.
  static GpsSettings settings;
  settings.zone = 3;
  // A lambda without captures can name settings because it is static. The hook is set before Open,
  // when the zone is taken: 3 + 5 gives 8.
  SunMoonSetSettingsZone([]() -> const std::int32_t* { return &settings.zone; });
  Open();
  EXPECT_EQ(Record().zone, 8);
  EXPECT_EQ(Text(IDC_SUNMOON_ZONE), u"8");
  app.command(dialog, IDOK);
  // The hook lives outside the fixture and TearDown does not reset it, so it would carry over into
  // later tests.
  SunMoonSetSettingsZone(nullptr);
  EXPECT_EQ(SunMoonRecordGet(), nullptr);
}

TEST_F(SunMoon, PhiladelphiaAtMidsummerAndThePhasesAround) {
  Open();
  Pick(2002, 6, 21);
  EnterPlaceThroughFix(39.95, -75.17);
  // Zone 5 behind GMT less one hour for daylight time is 4, so the sunrise of 05:32 below is 09:32
  // UTC.
  Click(IDC_SUNMOON_DST, true);
  EXPECT_EQ(Record().daylight, 1);
  EXPECT_EQ(Text(IDC_SUNMOON_SUNRISE), u"05:32");
  EXPECT_EQ(Text(IDC_SUNMOON_SUNSET), u"20:33");
  EXPECT_EQ(Text(IDC_SUNMOON_MOONRISE), u"17:16");
  EXPECT_EQ(Text(IDC_SUNMOON_MOONSET), u"03:05");
  {
    ui::test::App* a = &app;
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "sunmoon.png").string();
    ASSERT_TRUE(a->screenshot(path));
    if (const char* keep = std::getenv("GPSDLG_KEEP_PNG")) {
      std::filesystem::copy_file(path, std::string(keep) + "/sunmoon.png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  Pick(2002, 6, 24);
  const double x = MoonPhase(JulianDay(2002, 6, 24, 0)).illumination;
  // Above 98.5 the rounded percentage can only be 99 or 100: 99.2 shows 99% and 99.6 shows 100%.
  ASSERT_GT(x, 98.5);
  EXPECT_EQ(Text(IDC_SUNMOON_PERCENT), x >= 99.5 ? u"100%" : u"99%");
  EXPECT_EQ(Text(IDC_SUNMOON_PHASE), MoonPhaseName(x));
  const auto picture = [&] {
    return app.read<LRESULT>([&] { return SendDlgItemMessageW(dialog, IDC_SUNMOON_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0); });
  };
  EXPECT_NE(picture(), 0);
  EXPECT_EQ(SunMoonPhaseBitmap(static_cast<std::int32_t>(x)), IDB_MOON_FULL);

  Pick(2002, 6, 10);
  EXPECT_EQ(Text(IDC_SUNMOON_PHASE), u"Waning Crescent");
  EXPECT_EQ(Text(IDC_SUNMOON_TREND), u"Decreasing");
  // A date that does not exist is refused and changes nothing.
  EXPECT_FALSE(app.pickDate(app.read<HWND>([&] { return GetDlgItem(dialog, IDC_SUNMOON_DATE); }), 2002, 2, 30));
  EXPECT_EQ(Record().day, 10);

  app.command(dialog, IDOK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(SunMoonRecordGet(), nullptr);
  EXPECT_EQ(SunMoonDialogWindow(), nullptr);
}

TEST_F(SunMoon, ZoneStepsBeepAtTheLimitsAndReadNonNumbersAsZero) {
  Open();
  // The rows share one dialog and their order matters: a refused step leaves the record at the
  // zone of the row before. SB_TOP and SB_BOTTOM move by one like the other codes, 7 to 8 and 1 to
  // 0, and SB_ENDSCROLL does nothing.
  struct Case {
    const char16_t* field;
    WORD code;
    const char16_t* after;
    bool beep;
    std::int32_t zone;  // the record's zone after the step
  } cases[] = {
      {u"12", SB_LINEUP, u"12", true, 5},
      {u"11", SB_PAGEUP, u"12", false, 12},
      {u"0", SB_LINEDOWN, u"0", true, 12},
      {u"1", SB_BOTTOM, u"0", false, 0},
      {u"7", SB_TOP, u"8", false, 8},
      {u"ab", SB_LINEUP, u"1", false, 1},
      {u"x", SB_LINEDOWN, u"x", true, 1},
      {u"4", SB_ENDSCROLL, u"4", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field, c.field + std::char_traits<char16_t>::length(c.field)));
    platform::sound::ClearLog();
    // Setting the text alone does not reach the record: in the first row the field says 12 while
    // the record stays at 5.
    app.run([&] { SetDlgItemTextW(dialog, IDC_SUNMOON_ZONE, c.field); });
    ScrollZone(c.code);
    EXPECT_EQ(Text(IDC_SUNMOON_ZONE), c.after);
    const auto log = platform::sound::Log();
    EXPECT_EQ(!log.empty(), c.beep);
    if (!log.empty()) {
      EXPECT_EQ(log[0].kind, platform::sound::Played::Kind::Beep);
      EXPECT_EQ(log[0].id, static_cast<int>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(Record().zone, c.zone);
  }
}

TEST(SunMoonRules, ZoneHoursPhasePicturesAndTimes) {
  SunMoonRecord r{};
  r.zone = 5;
  r.behindGmt = 1;
  r.daylight = 1;
  // The result counts hours behind GMT: 5 - 1 for daylight time is 4, and five hours ahead is -5.
  EXPECT_EQ(SunMoonZoneHours(r), 4);
  r.behindGmt = 0;
  r.daylight = 0;
  EXPECT_EQ(SunMoonZoneHours(r), -5);

  // The rows sit on both sides of each boundary. From 90 up, either sign gives 135; below that the
  // signs have separate pictures, so 60 and 61 give 141 and 142 while -60 and -61 give 137 and
  // 136.
  struct Case {
    std::int32_t v;
    std::int32_t bitmap;
  } cases[] = {{-9, 139},  {0, 139},   {9, 139},   {10, 140},  {39, 140},  {40, 141},  {60, 141},
               {61, 142},  {89, 142},  {90, 135},  {100, 135}, {-90, 135}, {-99, 135}, {-100, 135},
               {-89, 136}, {-61, 136}, {-60, 137}, {-40, 137}, {-39, 138}, {-10, 138}};
  for (const Case& c : cases) EXPECT_EQ(SunMoonPhaseBitmap(c.v), c.bitmap) << c.v;
}

TEST_F(SunMoon, ResultTextsWithoutEventsOrRecord) {
  Open();
  // Writes straight into the moonrise field, so the format is checked apart from any computed
  // time.
  const auto shown = [&](std::int32_t h, std::int32_t m) {
    return app.read<std::u16string>([&] {
      HWND field = GetDlgItem(dialog, IDC_SUNMOON_MOONRISE);
      SunMoonShowTime(field, h, m);
      char16_t buf[16] = {};
      GetWindowTextW(field, buf, 16);
      return std::u16string(buf);
    });
  };
  EXPECT_EQ(shown(-1, -1), u"--:--");
  EXPECT_EQ(shown(0, 5), u"00:05");
  EXPECT_EQ(shown(23, 59), u"23:59");
  // With the record gone (GPS shut-down while the dialog is open) nothing
  // is computed and the changes do not fail.
  app.run([] { SunMoonRelease(); });
  EXPECT_EQ(app.read<double>([&] { return SunMoonCompute(dialog); }), 0.0);
  Click(IDC_SUNMOON_DST, true);
  Pick(2002, 6, 24);
  // With neither a window nor a record the call reports 0.
  EXPECT_EQ(SunMoonInit(nullptr), 0);
}

}  // namespace
}  // namespace qarnhh
