#include "export/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/route_run.h"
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

// A desktop root with its own registry and a Palm OS device of version 200
// whose folder is C:\Maps.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Maps());
    SetNumber(kPalm, "Version", 200);
    settings_.SetComponentKey(kComponent);
    settings_.SetCurrentDevice(kSettingsPalmOS);
    settings_.SetDatabasePath("C:\\Maps", kSettingsPalmOS);
  }
  void TearDown() override { platform::RegistryUnload(); }
  std::filesystem::path Maps() const { return dir_.path() / "desktop" / "C" / "Maps"; }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  struct FreshRegistry {
    FreshRegistry() { platform::RegistryUnload(); }
  } fresh_;
  HandheldSettings settings_;
};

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

// The name of a file to look for comes from the host's command: one the
// file system refuses (a part longer than it allows) is simply not there.
TEST_F(Run, AFileTheSystemCannotNameIsNotThere) {
  std::filesystem::create_directories(Maps());
  std::ofstream(Maps() / "A.PDB") << "x";
  EXPECT_TRUE(ExportFileExists("C:\\Maps\\A.PDB"));
  EXPECT_FALSE(ExportFileExists("C:\\Maps\\B.PDB"));
  EXPECT_FALSE(ExportFileExists("C:\\Maps\\" + std::string(300, 'N') + ".PDB"));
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
    BeginProgress(p, n);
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

// The cutter's reports on one level are that level's share of the area:
// with two levels, the second level's half is three quarters.
TEST(Progress, CutReportsAreSharedOverTheLevels) {
  const struct {
    std::int32_t levels, levelIndex, done, total, position;
  } cases[] = {
      {1, 0, 1, 2, 50}, {2, 0, 1, 2, 25}, {2, 1, 1, 2, 75}, {2, 1, 3, 3, 100}, {2, 1, 0, 0, 50},
  };
  for (const auto& c : cases) {
    RunProgress p;
    BeginProgress(p, 1);
    p.levels = c.levels;
    p.levelIndex = c.levelIndex;
    StepCutProgress(p, c.done, c.total);
    EXPECT_EQ(p.positions.back(), c.position) << c.levels << " " << c.levelIndex << " " << c.done << "/" << c.total;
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
