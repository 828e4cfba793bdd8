// Waypoint lines, the waypoint files of a folder and the file services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handheld/exportdriver.h"
#include "platform/files.h"
#include "platform/shellexecute.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Rewinds the stream first, because after writing its position is at the end. The position is
// moved for the caller too.
std::string Content(CFile& stream) {
  stream.SeekToBegin();
  std::string text(static_cast<std::size_t>(stream.GetLength()), '\0');
  text.resize(stream.Read(text.data(), static_cast<UINT>(text.size())));
  return text;
}

// The driver is declared last, so the environment already points to the temporary root when it is
// constructed.
class WaypointTest : public ::testing::Test {
 protected:
  WaypointTest() { fs::create_directories(root.path() / "C" / "Wpt"); }
  ~WaypointTest() override { platform::SimulateDiskFullAfter(-1); }
  std::string Read(const std::string& name) const {
    std::ifstream in(root.path() / "C" / "Wpt" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(root.path() / "C" / "Wpt" / name, std::ios::binary) << text;
  }

  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
  CExportDriver driver;
};

TEST_F(WaypointTest, LineReplacesTheStreamWithSignedNumbers) {
  CMemFile stream;
  // Longer than the line written next, so any bytes left over from the old content would show up
  // behind it.
  const std::string old(200, 'x');
  stream.Write(old.data(), static_cast<UINT>(old.size()));
  EXPECT_TRUE(driver.WriteWaypointLine(stream, "Camp", 3000000000u, 12345u, "by the lake", nullptr));
  const std::string line = Content(stream);
  // The coordinates are printed as signed 32-bit numbers: 3000000000 - 4294967296 = -1294967296,
  // while 12345 stays as it is.
  const std::string head = "1296126539:1365340782:-1294967296:12345:";
  ASSERT_EQ(line.substr(0, head.size()), head);
  // The id, then name, note and an empty text; no line end.
  const std::size_t idEnd = line.find(':', head.size());
  ASSERT_NE(idEnd, std::string::npos);
  EXPECT_EQ(line.substr(idEnd), ":Camp:by the lake:");
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST_F(WaypointTest, FilesRoundTripWithAndWithoutFilter) {
  CMemFile stream;
  // The text is the last field, so colons and line breaks inside it need no escaping. Its LF
  // becomes CR LF in the file and LF again when read.
  driver.WriteWaypointLine(stream, "Camp", 3000000000u, 7u, "note", "text: with colons\nand a line");
  ASSERT_TRUE(SaveStreamToFile(stream, "C:\\Wpt\\a.WPT"));
  // Saved in text mode.
  EXPECT_NE(Read("a.WPT").find("colons\r\nand a line"), std::string::npos);
  // The stream can be reused because writing a line replaces what it held.
  driver.WriteWaypointLine(stream, "Other", 1u, 2u, "", "t");
  ASSERT_TRUE(SaveStreamToFile(stream, "C:\\Wpt\\b.WPT"));
  // Seven fields without a colon after the note, so the file is skipped. The next one has all its
  // fields but the wrong extension.
  Put("short.WPT", "1296126539:1365340782:1:2:3:name:note");  // the text never starts
  Put("c.txt", "1296126539:1365340782:1:2:3:name:note:text");

  const auto all = driver.ReadWaypointFiles("C:\\Wpt\\", "");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front().y, 3000000000u);
  EXPECT_EQ(all.front().x, 7u);
  EXPECT_EQ(all.front().name, "Camp");
  EXPECT_EQ(all.front().note, "note");
  EXPECT_EQ(all.front().text, "text: with colons\nand a line");
  EXPECT_EQ(all.back().name, "Other");
  EXPECT_EQ(all.back().note, "");
  EXPECT_EQ(all.back().text, "t");

  // The filter is compared with the file name without its extension; an empty filter lets all
  // titles through.
  const auto only = driver.ReadWaypointFiles("C:\\Wpt\\", "b");
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only.front().name, "Other");
  EXPECT_TRUE(driver.ReadWaypointFiles("C:\\Wpt\\", "B").empty());  // the title compares exactly
  EXPECT_TRUE(driver.ReadWaypointFiles("C:\\Nowhere\\", "").empty());
}

TEST_F(WaypointTest, SaveStreamReportsFailures) {
  CMemFile stream;
  stream.Write("a\nb", 3);
  EXPECT_TRUE(SaveStreamToFile(stream, "C:\\Wpt\\s.txt"));
  EXPECT_EQ(Read("s.txt"), "a\r\nb");
  // A missing folder is reported as a failure and not created.
  EXPECT_FALSE(SaveStreamToFile(stream, "C:\\NoFolder\\s.txt"));
  const std::string big(100000, 'z');
  // Appended to the three bytes already there, this far exceeds the budget of 1000 set next.
  stream.Write(big.data(), static_cast<UINT>(big.size()));
  platform::SimulateDiskFullAfter(1000);
  EXPECT_FALSE(SaveStreamToFile(stream, "C:\\Wpt\\full.txt"));
}

// The plain name is tried first, and only when it is taken do _0, _1 and so on follow. Empty files
// are enough to occupy a name.
TEST_F(WaypointTest, FreeFileNameCountsFromZero) {
  EXPECT_EQ(driver.MakeFreeFileName("C:\\Wpt\\", "a", "WPT"), "C:\\Wpt\\a.WPT");
  Put("a.WPT", "");
  EXPECT_EQ(driver.MakeFreeFileName("C:\\Wpt\\", "a", "WPT"), "C:\\Wpt\\a_0.WPT");
  Put("a_0.WPT", "");
  EXPECT_EQ(driver.MakeFreeFileName("C:\\Wpt\\", "a", "WPT"), "C:\\Wpt\\a_1.WPT");
  EXPECT_TRUE(FileExists("C:\\Wpt\\a_0.WPT"));
  EXPECT_FALSE(FileExists("C:\\Wpt\\a_1.WPT"));
}

TEST(StartActiveSync, AsksTheShellForTheSyncManager) {
  using platform::shell::ShellRequest;
  // The list of requests is shared by the whole process, so it is emptied before and after to keep
  // the count below exact.
  platform::shell::ClearShellRequests();
  const HWND owner = reinterpret_cast<HWND>(std::intptr_t{0x1234});
  EXPECT_FALSE(StartActiveSync(owner));  // nothing answers for the name: 2
  // An answer above 31 counts as success, so 32 and 33 both succeed and the 31 registered later
  // fails.
  for (const int answer : {32, 33}) {
    platform::shell::RegisterShellHandler("syncmgr.exe", [answer](const ShellRequest&) { return answer; });
    EXPECT_EQ(StartActiveSync(owner), answer > 31);
  }
  // Replaces the handler above although the case differs, since names are matched without regard
  // to case.
  platform::shell::RegisterShellHandler("SyncMgr.exe", [](const ShellRequest&) { return 31; });
  EXPECT_FALSE(StartActiveSync(owner));
  platform::shell::UnregisterShellHandler("syncmgr.exe");
  const auto requests = platform::shell::ShellRequests();
  // One call without a handler, two in the loop and one answered with 31; the unanswered call is
  // recorded too.
  ASSERT_EQ(requests.size(), 4u);
  for (const ShellRequest& r : requests) {
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.verb, "open");
    EXPECT_EQ(r.file, "syncmgr.exe");
    EXPECT_EQ(r.parameters, "/syncnow");
    EXPECT_EQ(r.directory, "");
    EXPECT_EQ(r.show, SW_SHOWNORMAL);
  }
  platform::shell::ClearShellRequests();
}

}  // namespace
