/*
 * Exercises the map descriptor, the progress callback, the desktop path conversion and whole
 * export runs, and checks return codes, shown percentages and files on disk. The export cases
 * share a fixture that loads one OSM extract into a host and points the desktop root at a
 * temporary folder, so C:\out.cmap lands in desktop/C there. A recording serializer stands behind
 * the job's factory, and the cancel and failure cases replace that factory to steer it. The street
 * map case sets no factory and reads back the file that was written. The fixture does not create
 * the drive folder, so a case that needs the output to open creates it first.
 */
#include "export/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/bytes.h"

#include "testing/recordserializer.h"
#include "testing/tempdir.h"

namespace {

using testing_support::RecordingSerializer;

TEST(MapDescriptor, BytesAsTheSerializersReadThem) {
  // After the leading 2 and 32, numbers are stored high byte first. The point's second member goes
  // before its first: 0x60708090 fills bytes 18 to 21 and 0xA0B0C0D0 bytes 22 to 25. The 14 takes
  // four bytes, and four zeros end the 34.
  const MapDescriptor d =
      MakeMapDescriptor(0x01020304, 3, 0x1122334455667788ull, geoPoint{0xA0B0C0D0u, 0x60708090u}, 14);
  const MapDescriptor expected = {2,    32,   0x01, 0x02, 0x03, 0x04, 0,    0,    0,    3,    0x11, 0x22,
                                  0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0,
                                  0xC0, 0xD0, 0,    0,    0,    14,   0,    0,    0,    0};
  EXPECT_EQ(d, expected);
}

TEST(ExportProgress, OverallPercentPerLevelAndCancel) {
  // Without a component the answer is false, the same as for a cancel.
  EXPECT_FALSE(ExportProgressCallback(1, 100, nullptr));
  ExportComponent c;
  c.levels = 4;
  c.levelIndex = 2;
  EXPECT_TRUE(ExportProgressCallback(50, 100, &c));
  // The exact value is 62.5; the half is not rounded up.
  EXPECT_EQ(c.shown.back(), 62);  // (2 + 0.5) / 4
  c.cancel = true;
  EXPECT_FALSE(ExportProgressCallback(60, 100, &c));
}

// Members are built from top to bottom: dir_ stands first because desktop_ and host_ take their
// paths from it, and being destroyed last it outlives both.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/west-oakland-extra.osm", {}, &error)) << error;
    // recorder_ stays null until this factory runs. The tests never delete the serializer they
    // hand over.
    job_.makeSerializer = [this] {
      recorder_ = new RecordingSerializer();
      return recorder_;
    };
    job_.areas = {host_.map().NextSource(nullptr)->store().bounds};
    // Two bits select two levels, 12 and 13, so each accounts for half of the overall progress.
    job_.levelMask = (1u << 13) | (1u << 12);
    job_.outputPath = "C:\\out.cmap";
    job_.notice = "Made with OSM data";
    job_.cutterName = "Cutter";
  }
  std::filesystem::path Output() const { return dir_.path() / "desktop" / "C" / "out.cmap"; }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  host::HostObject host_{(dir_.path() / "conn").string()};
  RecordingSerializer* recorder_ = nullptr;
  VectorExport job_;
  ExportComponent component_;
};

TEST_F(Export, EveryLevelUpwardsWithOverallProgress) {
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  ASSERT_EQ(RunVectorExport(host_, component_, job_), 0);
  EXPECT_TRUE(std::filesystem::exists(Output()));
  ASSERT_FALSE(component_.shown.empty());
  EXPECT_EQ(component_.shown.front(), 0);
  EXPECT_EQ(component_.shown.back(), 100);
  bool sawHalf = false;
  // Comparing neighbours catches a percentage that starts again with each level, which would drop
  // from 100 to 0 halfway.
  for (std::size_t i = 1; i < component_.shown.size(); ++i) {
    EXPECT_GE(component_.shown[i], component_.shown[i - 1]);
    sawHalf = sawHalf || component_.shown[i] == 50;
  }
  EXPECT_TRUE(sawHalf);  // the first level's (100, 100) is half the export
  EXPECT_GT(host_.refreshes(), 0);
}

TEST_F(Export, ACancelDeletesTheOutput) {
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  job_.makeSerializer = [this] {
    recorder_ = new RecordingSerializer();
    // The flag is raised from inside the run, so the cancel arrives while pieces are being written
    // and not before the start.
    recorder_->statusOverride = [this](const testing_support::RecordedPiece&) {
      component_.cancel = true;  // the user cancels during the first piece
      return 0;
    };
    return recorder_;
  };
  EXPECT_EQ(RunVectorExport(host_, component_, job_), kExportCancelled);
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(Export, AMapTheSerializerCannotWriteFailsAndLeavesNoFile) {
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  job_.makeSerializer = [this] {
    recorder_ = new RecordingSerializer();
    // Zero is the failing answer here, the reverse of RunVectorExport, where 0 is success.
    recorder_->finishResult = 0;  // as a writer whose database refused a record
    return recorder_;
  };
  EXPECT_EQ(RunVectorExport(host_, component_, job_), kExportCutFailed);
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(Export, AnOutputThatCannotOpen) {
  // Neither the drive folder nor the one below it exists yet, so the path itself is what fails.
  job_.outputPath = "C:\\missing folder\\out.cmap";
  EXPECT_EQ(RunVectorExport(host_, component_, job_), kExportOpenFailed);
  job_.outputPath = "C:\\out.cmap";
  // With the folder in place, the serializer's refusal is the only cause left, and it must give
  // the same code.
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  job_.makeSerializer = [] {
    auto* r = new RecordingSerializer();
    r->openFails = true;
    return r;
  };
  EXPECT_EQ(RunVectorExport(host_, component_, job_), kExportOpenFailed);
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(Export, DesktopPathsOfTheHostsFolders) {
  const std::string root = (dir_.path() / "desktop").string();
  // Only a single-letter folder directly under the root becomes a drive, and a bare one gains its
  // backslash. "Drive" is too long to be one, so that path comes back unchanged, as does a path
  // outside the root.
  const struct {
    std::string linux, desktop;
  } cases[] = {
      {root + "/D/conn", "D:\\conn"},
      {root + "/C/a/b", "C:\\a\\b"},
      {root + "/D", "D:\\"},
      {root + "/Drive/x", root + "/Drive/x"},
      {"/elsewhere/conn", "/elsewhere/conn"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopPathOf(c.linux), c.desktop) << c.linux;
}

// The street map product: the export makes the second map serializer and
// sets it up (the host's services, the descriptor, and with routing the
// road source and the connectivity folder the host writes under the
// desktop root).
TEST_F(Export, TheStreetMapIsSetUpAsTheComponentSetsItUp) {
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  // The fixture's host keeps its connectivity folder outside the desktop root; this one has it
  // under D, where it has a desktop path.
  host::HostObject host((dir_.path() / "desktop" / "D" / "conn").string());
  std::string error;
  ASSERT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/west-oakland-extra.osm", {}, &error)) << error;
  const geoRect area = host.map().NextSource(nullptr)->store().bounds;
  // Each edge is halved before the addition, because the sum of two 32-bit coordinates could
  // overflow.
  const MapDescriptor descriptor =
      MakeMapDescriptor(1, 1, 0, geoPoint{area.xmin / 2 + area.xmax / 2, area.ymin / 2 + area.ymax / 2}, 12);
  for (bool routing : {true, false}) {
    SCOPED_TRACE(routing ? "with routing" : "without");
    VectorExport job;
    job.streetMap = true;
    job.routing = routing;
    job.areas = {area};
    job.levelMask = 1u << 12;
    job.outputPath = "C:\\street.pdb";
    job.descriptor = &descriptor;
    ExportComponent component;
    ASSERT_EQ(RunVectorExport(host, component, job), 0);
    std::ifstream in(dir_.path() / "desktop" / "C" / "street.pdb", std::ios::binary);
    const std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A Palm database header takes 78 bytes and a record entry 8, so beyond 86 bytes the first
    // entry, which starts with record 0's offset, can be read.
    ASSERT_GT(all.size(), 86u);
    const std::uint8_t* r0 = all.data() + platform::GetBE32(all.data() + 78);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0 + 10)), "QarnHH Rareves");
    EXPECT_EQ(std::vector<std::uint8_t>(r0 + 42, r0 + 50),
              std::vector<std::uint8_t>(descriptor.begin() + 18, descriptor.begin() + 26));
    EXPECT_EQ(r0[50], 12);
    EXPECT_EQ(r0[51], 0x11);
    // Entries take 22 bytes each, so the word behind the table moves with their count: 3 entries
    // put it at 54 + 66 = 120.
    const std::uint16_t entries = platform::GetBE16(r0 + 52);
    EXPECT_EQ(platform::GetBE16(r0 + 54 + 22 * entries), routing ? 2 : 1) << "the road index";
    EXPECT_NE(host.lineFlagSetting(), nullptr) << "the host was handed the line-flag setting";
    if (routing) {
      EXPECT_TRUE(std::filesystem::exists(dir_.path() / "desktop" / "D" / "conn"));
    }
  }
}

}  // namespace
