// Waypoint files: the bytes of the line, reading what others wrote, writing
// over an older file, creating and naming new ones, the look-ups by id.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "coords/units.h"
#include "fixture.h"
#include "platform/files.h"
#include "waypoint/waypoint.h"

namespace {

using namespace qarnhh;
using catalog_fixture::Root;

WaypointRecord Record(double latitude, double longitude, std::uint32_t id, const char16_t* name,
                      const char16_t* closeTo = u"", const char16_t* comment = u"") {
  WaypointRecord r;
  geoPoint at{};
  DegreesToGeoPoint(latitude, longitude, &at);
  r.y = at.y;
  r.x = at.x;
  r.id = id;
  // copy writes no zero of its own; the limit of 34 leaves the last place of the zeroed array
  // untouched, so the text still ends.
  std::u16string(name).copy(r.name, 34);
  std::u16string(closeTo).copy(r.closeTo, 34);
  std::u16string(comment).copy(r.comment, 79);
  return r;
}

// The length goes along explicitly, so a zero byte inside the text reaches the parser.
bool Parse(const std::string& bytes, WaypointRecord* out) {
  return WaypointParseBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WaypointLine, GoldenBytes) {
  struct Case {
    WaypointRecord record;
    std::string line;
  };
  // U+00E9 fits a byte and is written as E9; U+0141 loses its high byte and comes out as 41, the
  // letter A.
  WaypointRecord wide = Record(0, 0, 1, u"Caf\u00e9 \u0141");
  // The positions follow x = 2^31 + longitude * 2^23 and y = 2^31 - latitude * 2^23. Latitude 43.5
  // gives 2147483648 - 364904448 = 1782579200, and longitude 10 gives 2231369728, which prints as
  // -2063597568.
  const Case cases[] = {
      {Record(43.5, -70.25, 77, u"Home", u"by the lake", u"blue door"),
       "1296126539:1365340782:1782579200:1558183936:77:Home:by the lake:blue door\n"},
      // A word of 2^31 or more prints negative.
      {Record(0, 10, 0xFFFFFFFFu, u"East"), "1296126539:1365340782:-2147483648:-2063597568:-1:East::\n"},
      // Characters above 255 keep their low byte.
      {wide, std::string("1296126539:1365340782:-2147483648:-2147483648:1:Caf\xe9 A::\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(WaypointFormatLine(c.record), c.line);
}

TEST(WaypointLine, ReadsWhatOthersWrote) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::uint32_t y, x, id;
    std::u16string name, closeTo, comment;
  };
  const std::string head = "1296126539:1365340782:";
  // In the colon case the eight fields are used up at "x", so "dropped" has no place. The zero
  // byte case passes 15 as the length because the string would otherwise be built only up to that
  // zero. The long comment is cut twice: the parser keeps 80 of its 100 characters, the record 79.
  const Case cases[] = {
      {"the desktop's line, no final feed", head + "1782579200:1558183936:77:Home:lake:door", true, 1782579200u,
       1558183936u, 77, u"Home", u"lake", u"door"},
      {"a negative word", head + "0:-2063597568:0:E::\n", true, 0, 2231369728u, 0, u"E", u"", u""},
      {"a colon in the name moves its rest on", head + "1:2:3:Main: St:x:dropped\n", true, 1, 2, 3, u"Main",
       u" St", u"x"},
      {"an older longer tail behind the feed", head + "1:2:3:N:C:c\nOLDER:TAIL:THAT:STAYED", true, 1, 2, 3, u"N",
       u"C", u"c"},
      {"missing fields are empty", head + "5", true, 5, 0, 0, u"", u"", u""},
      {"numbers past 32 bits saturate", head + "99999999999:-99999999999:+12:a:b:c", true, 0x7FFFFFFFu,
       0x80000000u, 12, u"a", u"b", u"c"},
      {"bytes widen as they are", head + "1:2:3:\xe9t\xe9::\n", true, 1, 2, 3, u"\u00e9t\u00e9", u"", u""},
      {"a zero byte ends the text", head + std::string("1:2:3:ab\0cd:x:y", 15), true, 1, 2, 3,
       u"ab", u"", u""},
      {"long texts are cut to the record", head + "1:2:3:" + std::string(40, 'n') + ":" + std::string(40, 'c') +
       ":" + std::string(100, 'm'), true, 1, 2, 3, std::u16string(34, u'n'), std::u16string(34, u'c'),
       std::u16string(79, u'm')},
      {"another record type", "1296126538:1365340782:1:2:3:a:b:c\n", false, 0, 0, 0, u"", u"", u""},
      {"another creator", "1296126539:1:1:2:3:a:b:c\n", false, 0, 0, 0, u"", u"", u""},
      {"the type cut short", "129612653", false, 0, 0, 0, u"", u"", u""},
      {"empty", "", false, 0, 0, 0, u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaypointRecord r;
    // A marker value: a refused line must leave the record alone, an accepted one must replace it.
    r.id = 4242;
    ASSERT_EQ(Parse(c.bytes, &r), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.id, 4242u);
      continue;
    }
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(std::u16string(r.name), c.name);
    EXPECT_EQ(std::u16string(r.closeTo), c.closeTo);
    EXPECT_EQ(std::u16string(r.comment), c.comment);
  }
}

// The root is built before SetUp and destroyed after TearDown, so it outlasts the catalogues set
// up over its files.
class WaypointFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CatalogsInit()); }
  void TearDown() override {
    // The hook is global to the program and would otherwise still be set in later tests.
    qarnhh::waypoint_test::SetReadHook(nullptr);
    CatalogsShutdown();
  }
  void Put(const std::u16string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the code under test can
    // open the file alone. This call adds nothing to the catalogue or the map.
    std::ofstream(root.Linux(path), std::ios::binary) << bytes;
  }
  Root root;
};

TEST_F(WaypointFiles, RoundTripAndLookUps) {
  // The southern latitude, the eastern longitude and this id all have the top bit set, so the
  // three numbers go through the file as negatives and must come back unsigned.
  const WaypointRecord east = Record(-33.25, 10, 0x9000000Fu, u"East", u"harbour", u"moor here");
  char16_t path[260];
  ASSERT_EQ(WaypointFileCreate(path, east), 1);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\Qarn.wpt");
  EXPECT_EQ(Slurp(root.Linux(path)), WaypointFormatLine(east));

  WaypointRecord back;
  ASSERT_EQ(WaypointFileRead(path, &back), 1);
  EXPECT_EQ(back.x, 2231369728u);
  EXPECT_EQ(WaypointChanged(east, back), 0);
  // WaypointChanged looks at position and name alone, so the comment is compared separately.
  EXPECT_EQ(std::u16string(back.comment), u"moor here");

  geoPoint at{};
  ASSERT_EQ(WaypointFileGetPosition(path, &at), 1);
  EXPECT_EQ(at.x, east.x);
  EXPECT_EQ(at.y, east.y);
  std::uint32_t id = 1;
  ASSERT_EQ(WaypointFileGetId(path, &id), 1);
  EXPECT_EQ(id, 0x9000000Fu);
  EXPECT_EQ(std::u16string(WaypointFileGetName(path)), u"East");

  // The new file is catalogued: found by id, its close-to text the note.
  EXPECT_EQ(WaypointFileExists(0x9000000Fu), 1);
  EXPECT_EQ(WaypointFileExists(0x9000000Eu), 0);
  EXPECT_EQ(std::u16string(WaypointFileGetNote(0x9000000Fu)), u"harbour");
  EXPECT_EQ(WaypointFileGetNote(5), nullptr);
  const int index = CatalogFindName(kKindWaypoints, path);
  ASSERT_GE(index, 0);
  geoPoint again{};
  ASSERT_EQ(WaypointGetPositionAt(index, &again), 1);
  EXPECT_EQ(again.y, east.y);

  // The fixture's plain files are not waypoints.
  EXPECT_EQ(WaypointFileGetName(u"\\My Documents\\Home.wpt"), nullptr);
  // Starts away from 0 to show that the failed read itself stores the 0.
  id = 3;
  EXPECT_EQ(WaypointFileGetId(u"\\My Documents\\Home.wpt", &id), 0);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(WaypointFileGetPosition(u"\\My Documents\\None.wpt", &at), 0);
}

TEST_F(WaypointFiles, RewritingLeavesNoOlderTail) {
  const std::u16string path = u"\\My Documents\\Long.wpt";
  Put(path, WaypointFormatLine(Record(1, 1, 9, u"A much longer name", u"and a long note", u"and comment")));
  const WaypointRecord shorter = Record(2, 2, 9, u"B");
  ASSERT_EQ(WaypointFileWrite(path.c_str(), shorter), 1);
  // The bytes are compared because reading back would not notice a tail: the parser stops after
  // the eighth field.
  EXPECT_EQ(Slurp(root.Linux(path)), WaypointFormatLine(shorter));
  WaypointRecord back;
  ASSERT_EQ(WaypointFileRead(path.c_str(), &back), 1);
  EXPECT_EQ(std::u16string(back.name), u"B");
  EXPECT_EQ(std::u16string(back.closeTo), u"");
}

TEST_F(WaypointFiles, FailedWritesKeepWhatWasThere) {
  const std::u16string path = u"\\My Documents\\Kept.wpt";
  const std::string old = WaypointFormatLine(Record(1, 1, 9, u"Old"));
  Put(path, old);
  // No file: nothing to rewrite.
  EXPECT_EQ(WaypointFileWrite(u"\\My Documents\\Absent.wpt", Record(0, 0, 1, u"X")), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Linux(u"\\My Documents\\Absent.wpt")));
  // Someone else holds it open.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The reader's handle shares reading only, so the write already fails at its first open and
  // never makes the ".new" file.
  EXPECT_EQ(WaypointFileWrite(path.c_str(), Record(2, 2, 9, u"New")), 0);
  CloseHandle(held);
  EXPECT_EQ(Slurp(root.Linux(path)), old);
  // The disk fills during the write.
  platform::SimulateDiskFullAfter(5);
  EXPECT_EQ(WaypointFileWrite(path.c_str(), Record(2, 2, 9, u"New")), 0);
  platform::SimulateDiskFullAfter(-1);
  // The write that failed went to the ".new" file, so the old line is whole.
  EXPECT_EQ(Slurp(root.Linux(path)), old);

  // A new file whose write fails is neither kept nor catalogued.
  const int before = CatalogCount(kKindWaypoints);
  char16_t made[260];
  platform::SimulateDiskFullAfter(5);
  // Making the empty file writes no bytes, so the failure comes in WaypointFileWrite, and the
  // create has to take its own file away again.
  EXPECT_EQ(WaypointFileCreate(made, Record(2, 2, 9, u"New")), 0);
  platform::SimulateDiskFullAfter(-1);
  // The path is filled in before the failure, so it still names the file to look for.
  EXPECT_FALSE(std::filesystem::exists(root.Linux(made)));
  EXPECT_EQ(CatalogCount(kKindWaypoints), before);
}

TEST_F(WaypointFiles, DefaultNamesFollowTheFileNames) {
  char16_t name[35] = u"unchanged";
  EXPECT_EQ(WaypointDefaultName(nullptr), 0);
  ASSERT_EQ(WaypointDefaultName(name), 1);
  EXPECT_EQ(std::u16string(name), u"Wpt");

  // Asking for the default name made no file, so this one still gets the bare "Qarn" and with it
  // "Wpt".
  ASSERT_EQ(WaypointCreate(nullptr, u"on Main St", geoPoint{5, 6}), 1);
  WaypointRecord made;
  ASSERT_EQ(WaypointFileRead(u"\\My Documents\\Qarn.wpt", &made), 1);
  EXPECT_EQ(std::u16string(made.name), u"Wpt");
  EXPECT_EQ(std::u16string(made.closeTo), u"on Main St");
  EXPECT_EQ(std::u16string(made.comment), u"");
  // geoPoint lists x first, the record y first.
  EXPECT_EQ(made.x, 5u);

  ASSERT_EQ(WaypointCreate(u"Dock", nullptr, geoPoint{7, 8}), 1);
  EXPECT_EQ(std::u16string(WaypointFileGetName(u"\\My Documents\\Qarn1.wpt")), u"Dock");
  // A given name still takes a file of the series: "Dock" is in Qarn1.wpt, so the next free name
  // is Qarn2.
  ASSERT_EQ(WaypointDefaultName(name), 1);
  EXPECT_EQ(std::u16string(name), u"Wpt2");
}

TEST_F(WaypointFiles, ReadersOnTwoThreadsKeepTheirOwnTexts) {
  Put(u"\\My Documents\\A.wpt", WaypointFormatLine(Record(1, 1, 1, u"Alpha")));
  Put(u"\\My Documents\\B.wpt", WaypointFormatLine(Record(2, 2, 2, u"Bravo")));
  // The other thread reads B while this thread's answer for A is held.
  std::atomic<int> stage{0};
  // Points into this thread's buffer, so this thread must not ask for another name or note before
  // the last check.
  const char16_t* mine = WaypointFileGetName(u"\\My Documents\\A.wpt");
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(std::u16string(WaypointFileGetName(u"\\My Documents\\B.wpt")), u"Bravo");
    stage = 1;
  });
  other.join();
  EXPECT_EQ(stage.load(), 1);
  EXPECT_EQ(std::u16string(mine), u"Alpha");
}

}  // namespace
