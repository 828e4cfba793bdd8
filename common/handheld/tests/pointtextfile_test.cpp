/*
 * Checks the text format for points, a BEGIN SYMBOL line, one "lat,lon,name" line per point and an
 * END line, through the pointfile functions and the CExportDriver methods that use them. Most
 * tests put raw bytes into p.txt under a temporary root, call one function, and compare either the
 * exact bytes afterwards or the points read. Appending puts the new point in front of the END
 * line, while reading stops at END or at an empty line.
 */
#include "handheld/pointtextfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handheld/exportdriver.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Units per degree, 2 to the power of 23, so that 512 degrees span the whole 32-bit range.
constexpr double kUnits = 8388608.0;

// Latitude is subtracted, so y grows towards the south, while x grows towards the east. Latitude
// 43.5 gives 212.5 * 8388608 = 1782579200, and 0 degrees gives 0x80000000 on either axis.
WaypointEntry Point(double lat, double lon, const std::string& name) {
  WaypointEntry p;
  p.y = static_cast<std::uint32_t>((256.0 - lat) * kUnits);
  p.x = static_cast<std::uint32_t>((lon + 256.0) * kUnits);
  p.name = name;
  return p;
}

class PointTextFileTest : public ::testing::Test {
 protected:
  PointTextFileTest() { fs::create_directories(root.path() / "C" / "Pts"); }
  // The disk budget outlives the fixture, so it is lifted here even if a test stops early.
  ~PointTextFileTest() override { platform::SimulateDiskFullAfter(-1); }
  std::string Read() const {
    std::ifstream in(root.path() / "C" / "Pts" / "p.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& text) const {
    std::ofstream(root.path() / "C" / "Pts" / "p.txt", std::ios::binary) << text;
  }
  bool Exists(const std::string& name) const { return fs::exists(root.path() / "C" / "Pts" / name); }

  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
  const std::string path = "C:\\Pts\\p.txt";
};

TEST_F(PointTextFileTest, AppendToMissingFileCreatesItWithCrLf) {
  // Only the first two commas separate fields, so the comma in the name survives both writing and
  // reading.
  EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(43.5, -70.25, "Dock, north")), 1);
  EXPECT_EQ(Read(), "BEGIN SYMBOL\r\n43.5000000000,-70.2500000000,Dock, north\r\nEND\r\n");
  EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(-1.0, 2.0, "B")), 1);
  EXPECT_EQ(Read(),
            "BEGIN SYMBOL\r\n43.5000000000,-70.2500000000,Dock, north\r\n-1.0000000000,2.0000000000,B\r\nEND\r\n");

  const auto points = pointfile::ReadPointTextFile(path);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.front().name, "Dock, north");
  EXPECT_EQ(points.front().y, static_cast<std::uint32_t>((256.0 - 43.5) * kUnits));
  EXPECT_EQ(points.front().x, static_cast<std::uint32_t>((256.0 - 70.25) * kUnits));
  EXPECT_EQ(points.back().name, "B");
}

TEST_F(PointTextFileTest, CreateKeepsAnExistingFile) {
  // The text isn't even a valid point file, which shows that an existing file is left alone
  // whatever it holds.
  Put("anything");
  EXPECT_TRUE(pointfile::CreatePointTextFile(path));
  EXPECT_EQ(Read(), "anything");
}

// Lines before END keep their own line ends. Everything from END onwards is replaced by the new
// point and a fresh END with CR LF, so stale lines after it disappear.
TEST_F(PointTextFileTest, AppendFindsTheEndLineItself) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"LF line ends", "BEGIN SYMBOL\n1.0,2.0,A\nEND\n", "BEGIN SYMBOL\n1.0,2.0,A\n3.0000000000,4.0000000000,P\r\nEND\r\n"},
      {"no line end after END", "BEGIN SYMBOL\r\nEND", "BEGIN SYMBOL\r\n3.0000000000,4.0000000000,P\r\nEND\r\n"},
      {"lines after END", "BEGIN SYMBOL\r\nEND\r\nstale,1,2\r\nmore\r\n",
       "BEGIN SYMBOL\r\n3.0000000000,4.0000000000,P\r\nEND\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.before);
    EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(3.0, 4.0, "P")), 1);
    EXPECT_EQ(Read(), c.after);
  }
}

TEST_F(PointTextFileTest, AppendRefusesAFileWithoutEnd) {
  // The second text does have an END, but the empty line before it stops the search; the third has
  // no lines at all.
  const std::string cases[] = {"BEGIN SYMBOL\r\n1,2,A\r\n", "BEGIN SYMBOL\r\n\r\nEND\r\n", ""};
  for (const std::string& before : cases) {
    Put(before);
    EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(3.0, 4.0, "P")), 0);
    EXPECT_EQ(Read(), before);
  }
}

TEST_F(PointTextFileTest, NameEndsAtItsFirstLineBreak) {
  // Were the line breaks kept, the rest of the name would become a point and an early END of its
  // own.
  EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(1.0, 1.0, "One\r\n-5,-5,Injected\nEND")), 1);
  EXPECT_EQ(Read(), "BEGIN SYMBOL\r\n1.0000000000,1.0000000000,One\r\nEND\r\n");
}

TEST_F(PointTextFileTest, DiskFullLeavesTheFileAsItWas) {
  Put("BEGIN SYMBOL\r\nEND\r\n");
  // Ten bytes are too few for the new content. The old file must survive, and no p.txt.new may
  // remain beside it.
  platform::SimulateDiskFullAfter(10);
  EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(3.0, 4.0, "P")), 0);
  platform::SimulateDiskFullAfter(-1);
  EXPECT_EQ(Read(), "BEGIN SYMBOL\r\nEND\r\n");
  EXPECT_FALSE(Exists("p.txt.new"));
}

// Lines with a missing field, an out-of-range or a non-finite coordinate are skipped and reading
// goes on, but the empty line ends it, so "3,4" is never reached.
TEST_F(PointTextFileTest, ReadingStopsAndSkipsAsTheFormatSays) {
  Put("BEGIN SYMBOL\n"
      "1.5,2.5,A\r\n"
      "only,one comma\r\n"
      "x,y,Zero\r\n"
      "91,0,Too far north\r\n"
      "0,-180.5,Too far west\r\n"
      "nan,0,Not a number\r\n"
      "1e400,0,Infinite\r\n"
      "-90,180,Corner\r\n"
      "\r\n"
      "3,4,After the empty line\r\n"
      "END\r\n");
  const auto points = pointfile::ReadPointTextFile(path);
  ASSERT_EQ(points.size(), 3u);
  auto it = points.begin();
  EXPECT_EQ(it->name, "A");
  EXPECT_EQ(it->y, static_cast<std::uint32_t>((256.0 - 1.5) * kUnits));
  ++it;
  // Text that is no number counts as 0, so this line is kept and lands on 256 * 8388608 =
  // 0x80000000.
  EXPECT_EQ(it->name, "Zero");
  EXPECT_EQ(it->y, 0x80000000u);
  EXPECT_EQ(it->x, 0x80000000u);
  ++it;
  EXPECT_EQ(it->name, "Corner");
  // South and east add up: 256 + 90 = 346 and 180 + 256 = 436. The limits themselves are valid.
  EXPECT_EQ(it->y, static_cast<std::uint32_t>(346.0 * kUnits));
  EXPECT_EQ(it->x, static_cast<std::uint32_t>(436.0 * kUnits));
}

TEST_F(PointTextFileTest, ReadingStopsAtEnd) {
  Put("BEGIN SYMBOL\r\n1,2,A\r\nEND\r\n3,4,B\r\n");
  EXPECT_EQ(pointfile::ReadPointTextFile(path).size(), 1u);
  EXPECT_TRUE(pointfile::ReadPointTextFile("C:\\Pts\\missing.txt").empty());
}

TEST_F(PointTextFileTest, LongLineTailIsNeverALineOfItsOwn) {
  // A name long enough to pass any fixed line buffer, ending in what would
  // read as a point and an end line if its tail were a line.
  const std::string name = std::string(5000, 'n') + "7,8,Tail";
  Put("BEGIN SYMBOL\r\n1,2," + name + "\r\n3,4,B\r\nEND\r\n");
  const auto points = pointfile::ReadPointTextFile(path);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.front().name, name);
  EXPECT_EQ(points.back().name, "B");

  // If the tail of this name passed for the end line, the new point would be written into the
  // middle of the name and the count would be wrong.
  Put("BEGIN SYMBOL\r\n1,2," + std::string(5000, 'n') + "END\r\nEND\r\n");
  EXPECT_EQ(pointfile::AppendPointToTextFile(path, Point(3.0, 4.0, "P")), 1);
  EXPECT_EQ(pointfile::ReadPointTextFile(path).size(), 2u);
}

// A buffer of 5 takes four characters and the terminator, so "abcdef" arrives as "abcd" and "ef".
// An empty line returns false just like the end of the file, but the stream can still be read
// further.
TEST_F(PointTextFileTest, ReadTextLineSplitsAtTheBuffer) {
  Put("abcdef\r\n\r\nxy");
  std::FILE* f = platform::OpenStream(u"C:\\Pts\\p.txt", "r");
  ASSERT_NE(f, nullptr);
  char buffer[5];
  ASSERT_TRUE(pointfile::ReadTextLine(f, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcd");
  ASSERT_TRUE(pointfile::ReadTextLine(f, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "ef");
  EXPECT_FALSE(pointfile::ReadTextLine(f, buffer, sizeof buffer));  // the empty line
  ASSERT_TRUE(pointfile::ReadTextLine(f, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "xy");
  EXPECT_FALSE(pointfile::ReadTextLine(f, buffer, sizeof buffer));
  std::fclose(f);
}

TEST_F(PointTextFileTest, DriverUsesItsTwoFiles) {
  CExportDriver driver;
  driver.SetPointSendFile("C:\\Pts\\send.txt");
  driver.SetPointReceiveFile(path);
  EXPECT_EQ(driver.AppendPointToTextFile(Point(1.0, 2.0, "S")), 1);
  EXPECT_TRUE(Exists("send.txt"));
  // This writes p.txt, the receive file. Getting "R" and not "S" shows that reading doesn't use
  // the send file.
  Put("BEGIN SYMBOL\r\n5,6,R\r\nEND\r\n");
  const auto points = driver.ReadPointTextFile();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points.front().name, "R");
}

}  // namespace
