// The live preferences and the Preferences dialog: opening states and what
// OK writes, read back from the registry (the Prefs key) and the live
// record, with a map view of the test's own or none.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "prefs/prefs.h"
#include "prefs/view_calls.h"
#include "platform/shell.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "settings/settings.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

// The test's map view.
struct FakeView {
  bool exists = true;
  // Bit 0 is the one the dialog's points-of-interest choice follows: 0x03BF opens as "Displayed",
  // 0x03BE as "Hidden".
  std::uint16_t flags = 0x03BF;
  // -1 is no font the tests choose, so finding it afterwards shows that the dialog never set the
  // view's font.
  std::int16_t font = -1;
};
// Global because the lambdas in FakeCalls capture nothing and so need state they can reach without
// an object.
FakeView g_view;

// The initialisers go by position: whether a view exists, read its flags, write its flags, write
// its font.
PrefsViewCalls FakeCalls() {
  return {[] { return g_view.exists; }, [] { return g_view.flags; },
          [](std::uint16_t f) { g_view.flags = f; }, [](std::int16_t f) { g_view.font = f; }};
}

// Reads straight from the registry rather than through the settings calls, so a value that was
// only set in memory does not pass for a stored one. A missing key, a missing value or one longer
// than 4 bytes gives nullopt.
std::optional<std::uint32_t> Stored(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\Prefs", 0, 0, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, value = 0, size = 4;
  const LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// The order of the members matters. The folder exists before the environment variable names it,
// and both are ready before the constructor's body unloads the registry. The destructor's body
// runs before any member goes, so its unload still has the test's root in place.
class Prefs : public ::testing::Test {
 protected:
  Prefs() {
    platform::RegistryUnload();
    g_view = FakeView{};
    PrefsView() = FakeCalls();
  }
  ~Prefs() override {
    PrefsView() = PrefsRealView();
    platform::RegistryUnload();
  }
  // Loads the settings as stored, applies them and opens the dialog.
  void Open(std::int32_t format, std::int32_t font, std::int32_t orientation, std::int32_t voice) {
    // Loading comes first so that the four values set next lie on top of whatever the hive holds.
    SettingsLoad();
    SettingsSetFormat(format);
    SettingsSetFont(font);
    SettingsSetOrientation(orientation);
    SettingsSetVoice(voice);
    PrefsApply();
    // DialogBoxParamW returns only when the dialog ends, so `result` keeps its old value while the
    // dialog is open and takes the return value after OK.
    app.run([this] {
      result = DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_PREFS), nullptr, &PreferencesDialogProc, 0);
    });
    ASSERT_TRUE(app.topModal().has_value());
    dialog = app.topModal()->hwnd;
  }
  HWND Item(int id) {
    return app.read<HWND>([&] { return GetDlgItem(dialog, id); });
  }
  std::u16string Shown(int id) {
    const int sel = app.selection(Item(id));
    return sel < 0 ? u"" : app.entries(Item(id))[static_cast<std::size_t>(sel)];
  }

  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  ui::test::App app;
  HWND dialog = nullptr;
  // -5 stands for "not ended yet"; the tests expect 1 once OK has closed the dialog.
  std::atomic<INT_PTR> result{-5};
};

TEST_F(Prefs, ApplyCopiesTheSettingsIntoTheLiveRecord) {
  SettingsLoad();
  // The four values all differ, so a field copied into the wrong place would show.
  SettingsSetFormat(3);
  SettingsSetFont(1);
  SettingsSetOrientation(4);
  SettingsSetVoice(2);
  PrefsApply();
  EXPECT_EQ(PrefGetFormat(), 3);
  EXPECT_EQ(PrefGetFont(), 1);
  EXPECT_EQ(PrefGetOrientation(), 4);
  EXPECT_EQ(PrefGetVoice(), 2);
}

TEST_F(Prefs, OpeningStatesAndWhatOkWrites) {
  struct Case {
    bool view;
    std::uint16_t flags;
    std::int32_t format, font, orientation, voice;
    // shown at opening
    const char16_t *poi, *fontText, *orientationText, *formatText;
    // chosen before OK (null: left), then what OK stores
    const char16_t *choosePoi, *chooseFormat;
    // Only bit 0 may change: choosing "Hidden" turns 0x03BF into 0x03BE, and 0x0007 left alone
    // stays 0x0007. The last row's zeros are not read, because its checks end early.
    std::uint16_t wantFlags;
    // OK stores what the list shows, not what was loaded: formats 0 and 2 both open as "Lat/Lon",
    // and format 2 left untouched is stored as 1. "UTM/UPS" is stored as 3.
    std::int32_t wantFormat;
  } cases[] = {
      {true, 0x03BF, 1, 0, 1, 0, u"Displayed", u"Standard", u"North", u"Lat/Lon", nullptr, nullptr, 0x03BF, 1},
      {true, 0x03BE, 3, 1, 8, 1, u"Hidden", u"Small", u"NorthWest", u"UTM/UPS", u"Displayed", nullptr, 0x03BF, 3},
      {true, 0x03BF, 2, 0, 0, 2, u"Displayed", u"Standard", u"GPS", u"Lat/Lon", u"Hidden", nullptr, 0x03BE, 1},
      {true, 0x0007, 0, 0, 3, 0, u"Displayed", u"Standard", u"East", u"Lat/Lon", nullptr, u"UTM/UPS", 0x0007, 3},
      // Without a view the flags cannot say hidden.
      {false, 0x03BE, 1, 0, 2, 0, u"Displayed", u"Standard", u"NorthEast", u"Lat/Lon", nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orientationText, c.orientationText + std::char_traits<char16_t>::length(c.orientationText)));
    platform::RegistryUnload();
    g_view = FakeView{c.view, c.flags, -1};
    Open(c.format, c.font, c.orientation, c.voice);
    EXPECT_EQ(Shown(IDC_PREFS_POI), c.poi);
    EXPECT_EQ(Shown(IDC_PREFS_FONT), c.fontText);
    EXPECT_EQ(Shown(IDC_PREFS_ORIENTATION), c.orientationText);
    EXPECT_EQ(Shown(IDC_PREFS_FORMAT), c.formatText);
    // Voice is compared by position, since its stored number is also its index in the list.
    EXPECT_EQ(app.selection(Item(IDC_PREFS_VOICE)), c.voice);
    EXPECT_TRUE(app.visible(Item(IDC_PREFS_VOICE)));
    EXPECT_TRUE(app.visible(Item(IDC_PREFS_VOICE_LABEL)));
    // Taken before OK, as the root is shared by all the cases and may hold a value from an earlier
    // one.
    const auto storedBefore = Stored(u"Format");
    if (c.choosePoi) app.choose(Item(IDC_PREFS_POI), c.choosePoi);
    if (c.chooseFormat) app.choose(Item(IDC_PREFS_FORMAT), c.chooseFormat);
    app.answer(IDOK, u"Preferences");
    EXPECT_EQ(result.load(), 1);
    if (!c.view) {
      EXPECT_EQ(Stored(u"Format"), storedBefore) << "no view: nothing written";
      // If the stored number already equalled the case's format, a wrong write of it would go
      // unseen.
      EXPECT_NE(storedBefore, static_cast<std::uint32_t>(c.format)) << "the case must tell";
      EXPECT_EQ(g_view.font, -1);
      EXPECT_EQ(PrefGetFormat(), c.format);
      continue;
    }
    EXPECT_EQ(g_view.flags, c.wantFlags);
    // OK hands the flags to the settings as well as to the view, and the two must agree.
    EXPECT_EQ(SettingsGetFilters(), c.wantFlags);
    EXPECT_EQ(Stored(u"Format"), static_cast<std::uint32_t>(c.wantFormat));
    EXPECT_EQ(Stored(u"Font"), static_cast<std::uint32_t>(c.font));
    EXPECT_EQ(Stored(u"Orientation"), static_cast<std::uint32_t>(c.orientation));
    EXPECT_EQ(Stored(u"Voice"), static_cast<std::uint32_t>(c.voice));
    EXPECT_EQ(PrefGetFormat(), c.wantFormat);
    EXPECT_EQ(PrefGetFont(), c.font);
    EXPECT_EQ(g_view.font, c.font);
    EXPECT_EQ(PrefGetOrientation(), c.orientation);
    EXPECT_EQ(PrefGetVoice(), c.voice);
  }
}

TEST_F(Prefs, ChoicesReachTheLiveRecordTheViewAndTheHive) {
  Open(1, 0, 0, 0);
  app.choose(Item(IDC_PREFS_FONT), u"small");
  // Chosen by index here, which is also the number expected in the live record and the registry.
  app.choose(Item(IDC_PREFS_ORIENTATION), 5);
  app.choose(Item(IDC_PREFS_VOICE), u"Off");
  app.answer(IDOK);
  EXPECT_EQ(PrefGetFont(), 1);
  EXPECT_EQ(g_view.font, 1);
  EXPECT_EQ(Stored(u"Font"), 1u);
  EXPECT_EQ(PrefGetOrientation(), 5);
  EXPECT_EQ(Stored(u"Orientation"), 5u);
  EXPECT_EQ(PrefGetVoice(), 2);
  EXPECT_EQ(Stored(u"Voice"), 2u);
}

TEST_F(Prefs, HelpKeyOpensTopicThirteenAndTheScreenIsAsDrawn) {
  Open(3, 1, 2, 1);
  // Emptied first so that the single request counted below can only come from the help key.
  platform::shell::ClearProcessRequests();
  app.run([this] { SendMessageW(dialog, WM_HELP, 0, 0); });
  const auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].commandLine, u"file:qn_prefs.htm#Main_Contents");
  // The list is dropped down before the picture is taken, so the reference covers its open state
  // too. The picture also depends on the four values given to Open.
  app.run([this] { SendMessageW(GetDlgItem(dialog, IDC_PREFS_ORIENTATION), CB_SHOWDROPDOWN, TRUE, 0); });
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "prefs.png").string();
  ASSERT_TRUE(app.screenshot(actual));
  EXPECT_EQ(testing_image::CompareWithReference(actual, PREFS_TEST_DATA "/prefs.png"), "");
  app.answer(IDOK);
}

}  // namespace
}  // namespace qarnhh
