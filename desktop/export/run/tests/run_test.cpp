#include "export/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "export/harness.h"
#include "export/route_run.h"
#include "platform/bytes.h"
#include "platform/registry.h"
#include "testing/tempdir.h"

namespace {

constexpr const char* kPalm = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr const char* kComponent = "Software\\Vantrel\\QarnHH\\KelvoExport";

void SetNumber(const char* path, const char* name, std::uint32_t v) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
  RegCloseKey(key);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A desktop root with its own registry, a Palm OS device of version 200
// whose folder is C:\Maps, and the host over a small extract.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Maps());
    SetNumber(kPalm, "Version", 200);
    settings_.SetComponentKey(kComponent);
    settings_.SetCurrentDevice(kSettingsPalmOS);
    settings_.SetDatabasePath("C:\\Maps", kSettingsPalmOS);
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/west-oakland-extra.osm", {}, &error)) << error;
    run_.name = "West Oakland";
    run_.areas = {host_.map().NextSource(nullptr)->store().bounds};
    run_.level = 12;
  }
  void TearDown() override { platform::RegistryUnload(); }
  std::filesystem::path Maps() const { return dir_.path() / "desktop" / "C" / "Maps"; }
  std::filesystem::path Output() const { return Maps() / "West Oakland.PDB"; }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  struct FreshRegistry {
    FreshRegistry() { platform::RegistryUnload(); }
  } fresh_;
  HandheldSettings settings_;
  host::HostObject host_{(dir_.path() / "conn").string()};
  MapRun run_;
  RunProgress progress_;
};

TEST_F(Run, TheMapLandsInTheDeviceFolderWithItsDescriptor) {
  std::int32_t size = 0;
  ASSERT_EQ(RunMapExport(&host_, settings_, run_, progress_, &size), 0);
  const std::vector<std::uint8_t> all = ReadAll(Output());
  ASSERT_GT(all.size(), 86u);
  EXPECT_EQ(static_cast<std::size_t>(size), all.size());
  const std::uint8_t* r0 = all.data() + platform::GetBE32(all.data() + 78);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0 + 10)), "QarnHH Rareves");
  const geoRect& a = run_.areas.front();
  const MapDescriptor d = MakeMapDescriptor(0, 1, std::bit_cast<std::uint64_t>(1.0),
                                            geoPoint{a.xmin + (a.xmax - a.xmin) / 2, a.ymin + (a.ymax - a.ymin) / 2}, 12);
  EXPECT_EQ(std::vector<std::uint8_t>(r0 + 42, r0 + 50), std::vector<std::uint8_t>(d.begin() + 18, d.begin() + 26));
  EXPECT_EQ(r0[50], 12);
  ASSERT_FALSE(progress_.positions.empty());
  EXPECT_EQ(progress_.positions.front(), 0);
  EXPECT_EQ(progress_.positions.back(), 100);
}

// Grid mode over three cells apart: the bar runs across all three and ends
// at 100 (kept step values would hold it at a third).
TEST_F(Run, ThreeGridCellsShareTheBar) {
  const geoRect b = run_.areas.front();
  const std::uint32_t w = (b.xmax - b.xmin) / 5;
  run_.grid = true;
  run_.areas = {{b.xmin, b.ymin, b.xmin + w, b.ymax},
                {b.xmin + 2 * w, b.ymin, b.xmin + 3 * w, b.ymax},
                {b.xmin + 4 * w, b.ymin, b.xmax, b.ymax}};
  std::int32_t size = 0;
  ASSERT_EQ(RunMapExport(&host_, settings_, run_, progress_, &size), 0);
  EXPECT_GT(size, 0);
  ASSERT_FALSE(progress_.positions.empty());
  EXPECT_EQ(progress_.positions.back(), 100);
  for (std::size_t i = 1; i < progress_.positions.size(); ++i)
    EXPECT_GE(progress_.positions[i], progress_.positions[i - 1]);
}

TEST_F(Run, OverwriteNoKeepsTheOldFileAndYesReplacesIt) {
  { std::ofstream(Output(), std::ios::binary) << "old map"; }
  std::string asked;
  run_.askOverwrite = [&](const std::string& path) {
    asked = path;
    return 1;
  };
  bool cancelled = false;
  progress_.onCancel = [&] { cancelled = true; };
  std::int32_t size = 0;
  EXPECT_EQ(RunMapExport(&host_, settings_, run_, progress_, &size), kRunOverwriteRefused);
  EXPECT_EQ(asked, "C:\\Maps\\West Oakland.PDB");
  EXPECT_TRUE(cancelled);
  const std::vector<std::uint8_t> old = ReadAll(Output());
  EXPECT_EQ(std::string(old.begin(), old.end()), "old map");

  run_.askOverwrite = [](const std::string&) { return 2; };
  RunProgress fresh;
  ASSERT_EQ(RunMapExport(&host_, settings_, run_, fresh, &size), 0);
  EXPECT_EQ(ReadAll(Output()).size(), static_cast<std::size_t>(size));
  EXPECT_GT(size, 7);
}

TEST_F(Run, ACancelFromTheProgressDialogLeavesNoFile) {
  host_.SetCancelRequested(true);
  bool cancelled = false;
  progress_.onCancel = [&] { cancelled = true; };
  std::int32_t size = -1;
  EXPECT_EQ(RunMapExport(&host_, settings_, run_, progress_, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(Run, EachCodeFromItsCause) {
  std::int32_t size = 0;
  MapRun noName = run_;
  noName.name.clear();
  EXPECT_EQ(RunMapExport(&host_, settings_, noName, progress_, &size), kRunNoName);
  EXPECT_EQ(RunMapExport(nullptr, settings_, run_, progress_, &size), kRunNoHost);
  MapRun noArea = run_;
  noArea.areas.clear();
  EXPECT_EQ(RunMapExport(&host_, settings_, noArea, progress_, &size), kRunNoArea);
  settings_.SetDatabasePath("C:\\Missing", kSettingsPalmOS);
  EXPECT_EQ(RunMapExport(&host_, settings_, run_, progress_, &size), kRunFileNotCreated);
}

TEST_F(Run, ExportPathsPerDevice) {
  const struct {
    int device;
    const char* folder;
    const char* path;
  } cases[] = {
      {kSettingsPalmOS, "C:\\Maps", "C:\\Maps\\A.PDB"},
      {kSettingsPalmOS, "C:\\Maps\\", "C:\\Maps\\A.PDB"},
      {kSettingsPalmOS, "", "A.PDB"},
      {kSettingsWinCE, "D:\\CE", "D:\\CE\\A.FES"},
      {2, "", "A"},
  };
  for (const auto& c : cases) {
    settings_.SetCurrentDevice(c.device);
    if (c.device == kSettingsPalmOS || c.device == kSettingsWinCE) settings_.SetDatabasePath(c.folder, c.device);
    EXPECT_EQ(MakeExportPath(settings_, "A"), c.path) << c.device << " " << c.folder;
  }
}

TEST(CutLevels, LevelsAndOptions) {
  EXPECT_EQ(CutLevelsFor(11), std::vector<std::int32_t>{10});
  EXPECT_EQ(CutLevelsFor(12), (std::vector<std::int32_t>{10, 12}));
  EXPECT_EQ(CutOptionFor(false, 10), 0);
  EXPECT_EQ(CutOptionFor(false, 12), 14);
  EXPECT_EQ(CutOptionFor(true, 12), 0);
}

// Each area's steps run 0-100 again: the bar shares itself out among the
// areas and reaches 100 at the last one's end.
TEST(Progress, SeveralAreasShareTheBar) {
  for (std::int32_t n : {1, 3}) {
    RunProgress p;
    BeginProgress(p, nullptr, n);
    std::vector<std::int32_t> ends;
    for (std::int32_t area = 0; area < n; ++area) {
      StartArea(p);
      for (std::int32_t a : {0, 50, 100}) StepProgress(p, a);
      ends.push_back(p.positions.back());
    }
    if (n == 1) EXPECT_EQ(ends, std::vector<std::int32_t>{100});
    else EXPECT_EQ(ends, (std::vector<std::int32_t>{34, 67, 100}));
    for (std::size_t i = 1; i < p.positions.size(); ++i) EXPECT_GE(p.positions[i], p.positions[i - 1]) << n;
  }
}

TEST(RouteTurns, HostTurnsToTheHandheldsCodes) {
  const std::int32_t expected[] = {8, 0, 2, 3, 5, 1, 6, 7, 4, 8, 8};  // host codes 0-9, then 12
  const std::int32_t host[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
  for (std::size_t i = 0; i < std::size(host); ++i) EXPECT_EQ(HandheldTurn(host[i]), expected[i]) << host[i];
}

// A route of two legs (the second without a name, text or time), two stops
// without names and three shape points.
RouteLine TwoLegs() {
  RouteLine line;
  line.active = true;
  line.hasData = true;
  line.totalSeconds = 600;
  line.km = 10.0;
  line.items = {{"Main St", "N", 300, 1.0, 2, 4, {10, 20}}, {"", "", 0, 2.0, 3, 12, {30, 40}}};
  line.vias = {{"", {1, 2}}, {"", {3, 4}}};
  line.shape = {{1, 2}, {2, 3}, {3, 4}};
  return line;
}

TEST(RouteDriver, NamesTimesFeetAndTurns) {
  CExportDriver driver;
  FillRouteDriver(TwoLegs(), driver);
  EXPECT_STREQ(driver.getItinName(0), "Main St");
  EXPECT_STREQ(driver.getItinName(1), "Leg2");
  EXPECT_STREQ(driver.getItinDir(1), "N/A");
  EXPECT_EQ(driver.getItinTime(0), 300);
  EXPECT_EQ(driver.getItinTime(1), -1000) << "an item of unknown time";
  EXPECT_EQ(driver.getItinDist(0), 3280);         // trunc(1 km in feet)
  EXPECT_EQ(driver.getItinDist(1), 3280 + 6561);  // each leg truncated, then added
  EXPECT_EQ(driver.getItinIsVia(1), 3) << "the road class";
  EXPECT_EQ(driver.getItinCfcc(0), 5);
  EXPECT_EQ(driver.getItinCfcc(1), 8);
  EXPECT_STREQ(driver.getViaName(0), "Stop1");
  EXPECT_STREQ(driver.getViaName(1), "Stop2");
  EXPECT_EQ(driver.getNumberOfShape(), 3);
}

TEST_F(Run, TheRouteIsWrittenWhereTheQuestionSaid) {
  RouteRun run;
  run.name = "A/very long route name that the driver cuts";
  const std::string path = RouteExportPath(settings_, run.name);
  EXPECT_EQ(path, "C:\\Maps\\A_very long route name that the .PDB");
  std::int32_t size = 0;
  RouteLine line = TwoLegs();
  EXPECT_EQ(RunRouteExport(nullptr, settings_, run, &size), kRunRouteLineMissing);
  line.active = false;
  EXPECT_EQ(RunRouteExport(&line, settings_, run, &size), kRunNoActiveRoute);
  line = TwoLegs();
  ASSERT_EQ(RunRouteExport(&line, settings_, run, &size), 0);
  EXPECT_EQ(size, 76 + 60 * 2 + 40 * 2 + 8 * 3);
  EXPECT_TRUE(std::filesystem::exists(Maps() / "A_very long route name that the .PDB"));
  // The file exists now: the question comes, and No leaves it alone.
  std::string asked;
  run.askOverwrite = [&](const std::string& p) {
    asked = p;
    return 1;
  };
  EXPECT_EQ(RunRouteExport(&line, settings_, run, &size), kRunOverwriteRefused);
  EXPECT_EQ(asked, path);
}

}  // namespace
