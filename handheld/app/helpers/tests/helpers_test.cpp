/*
 * Checks the path helpers and the screen shapes against tables of inputs and results. Path results
 * pass through one wrapper that also watches for writes beyond the allowed length. The tests for
 * unused names work on real files in a temporary folder that stands for the handheld's root,
 * because the helper looks names up on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/paths.h"
#include "helpers/shapes.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using namespace qarnhh;

namespace {

// Runs a helper into a buffer longer than a path, and checks that it wrote
// nothing past its 260 characters.
template <typename F>
std::u16string Into(F helper) {
  std::vector<char16_t> buffer(300, u'#');
  helper(buffer.data());
  // Index 260 is the first character a helper may not touch, and the rest of the 300 keeps a small
  // overrun inside the vector.
  EXPECT_EQ(buffer[kPathChars], u'#') << "written past 260 characters";
  // The text is read up to its zero. The filling holds none, so the helper has to write it.
  return std::u16string(buffer.data());
}

TEST(PathHelpers, PartsOfPaths) {
  struct Row {
    const char16_t* path;
    std::u16string folder, file, base, extension;
    std::int32_t has_extension;
  } rows[] = {
      {u"\\My Documents\\Area.pdb", u"\\My Documents", u"Area.pdb", u"Area", u"pdb", 1},
      {u"Area.pdb", u"\\", u"Area.pdb", u"Area", u"pdb", 1},  // a bare file name
      {u"\\Area.pdb", u"", u"Area.pdb", u"Area", u"pdb", 1},
      {u"\\Maps.v2\\Area", u"\\Maps.v2", u"Area", u"Area", u"", 0},  // a dotted folder
      {u"\\A\\b.tar.gz", u"\\A", u"b.tar.gz", u"b.tar", u"gz", 1},
      {u"\\A\\photo.jpeg", u"\\A", u"photo.jpeg", u"photo", u"jpe", 1},
      {u"\\A\\dot.", u"\\A", u"dot.", u"dot", u"", 1},
      {u"\\A\\", u"\\A", u"", u"", u"", 0},
      {u"", u"\\", u"", u"", u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path)));
    EXPECT_EQ(Into([&](char16_t* out) { PathGetFolder(row.path, out); }), row.folder);
    EXPECT_EQ(Into([&](char16_t* out) { PathGetFileName(row.path, out); }), row.file);
    // The overload that returns a pointer must agree with the one that fills a buffer, down to an
    // empty name at the end of "\A\".
    EXPECT_EQ(std::u16string(PathGetFileName(row.path)), row.file);
    EXPECT_EQ(Into([&](char16_t* out) { PathGetBaseName(row.path, out); }), row.base);
    // Starts at -1, which is neither valid result, so a value left unset would fail.
    std::int32_t result = -1;
    EXPECT_EQ(Into([&](char16_t* out) { result = PathGetExtension(row.path, out); }), row.extension);
    EXPECT_EQ(result, row.has_extension);
  }
  // For a null path the buffer form gives an empty text, while the pointer form has nothing to
  // point into and gives null.
  EXPECT_EQ(Into([](char16_t* out) { PathGetBaseName(nullptr, out); }), u"");
  EXPECT_EQ(PathGetFileName(nullptr), nullptr);
}

TEST(PathHelpers, ValidFileNames) {
  struct Row {
    std::u16string name, valid;
  } rows[] = {
      {u"Portland Maine", u"Portland Maine"},
      {u"Main St | Route 1", u"Main St"},  // the blank before the bar goes too
      {u"a:b?c", u"a_b_c"},
      {u"\\/:*?\"<>x", u"________x"},
      {u"|leading bar", u""},
      {u"x|", u""},
      {u"ab|c|d", u"a"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Into([&](char16_t* out) { MakeValidFileName(row.name.c_str(), out); }), row.valid);
}

TEST(PathHelpers, NoHelperWritesPast260Characters) {
  // The path has 806 characters: a folder part of 401, a backslash and a file name of 404, so each
  // part alone is over the limit.
  const std::u16string longest = u"\\" + std::u16string(400, u'd') + u"\\" + std::u16string(400, u'n') + u".pdb";
  // The first 259 characters are the backslash and 258 of the d's, all within the folder part.
  const std::u16string cut = longest.substr(0, 259);
  EXPECT_EQ(Into([&](char16_t* out) { PathGetFolder(longest.c_str(), out); }), cut);
  EXPECT_EQ(Into([&](char16_t* out) { PathGetFileName(longest.c_str(), out); }).size(), 259u);
  EXPECT_EQ(Into([&](char16_t* out) { PathGetBaseName(longest.c_str(), out); }), std::u16string(259, u'n'));
  EXPECT_EQ(Into([&](char16_t* out) { MakeValidFileName(longest.c_str(), out); }).size(), 259u);
  // With a folder this long the base and the extension fall wholly behind the cut, so only the
  // start of the folder remains.
  EXPECT_EQ(Into([&](char16_t* out) { MakeUniqueFileName(out, longest.c_str(), u"b", u".x"); }), cut);
}

// Gives each test an empty "My Documents" under a temporary root. The members must stay in this
// order, since `env` and `docs` are both built from `root`.
class UniqueNames : public ::testing::Test {
 protected:
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  fs::path docs = root.path() / "My Documents";

  UniqueNames() { fs::create_directories(docs); }
  void Touch(const std::string& name) { std::ofstream(docs / name) << "x"; }
  // Folder and base stay fixed, so a test varies only the extension and the files it has touched.
  std::u16string Make(const char16_t* extension) {
    return Into([&](char16_t* out) { MakeUniqueFileName(out, u"\\My Documents", u"Qarn", extension); });
  }
};

TEST_F(UniqueNames, TakeTheFirstNumberThatIsFree) {
  EXPECT_EQ(Make(u".gpl"), u"\\My Documents\\Qarn.gpl");
  Touch("Qarn.gpl");
  Touch("Qarn1.gpl");
  Touch("Qarn3.gpl");
  // With the plain name, 1 and 3 taken, the answer is 2: the search stops at the first gap and
  // does not continue after the highest number.
  EXPECT_EQ(Make(u".gpl"), u"\\My Documents\\Qarn2.gpl");
  // Other letter case and folders count as taken; other extensions do not.
  Touch("QARN.WPT");
  fs::create_directory(docs / "Qarn1.wpt");
  EXPECT_EQ(Make(u".wpt"), u"\\My Documents\\Qarn2.wpt");
  EXPECT_EQ(Make(u".rte"), u"\\My Documents\\Qarn.rte");
}

TEST_F(UniqueNames, GiveThePlainNameWhenEveryNumberIsTaken) {
  Touch("Qarn.gpl");
  // Numbers 1 to 997 are taken, leaving 998 as the last one the helper tries.
  for (int n = 1; n <= 997; ++n) Touch("Qarn" + std::to_string(n) + ".gpl");
  EXPECT_EQ(Make(u".gpl"), u"\\My Documents\\Qarn998.gpl");
  Touch("Qarn998.gpl");
  EXPECT_EQ(Make(u".gpl"), u"\\My Documents\\Qarn.gpl");  // 999 is never tried
}

TEST(Shapes, ArrowPointsAndTheSquareAroundAPoint) {
  struct Row {
    double angle;
    std::vector<std::pair<LONG, LONG>> points;
  } rows[] = {
      {0, {{100, 100}, {108, 104}, {100, 80}, {92, 105}, {100, 100}}},  // cos 120 is a hair above -0.5
      {90, {{100, 100}, {95, 108}, {120, 100}, {95, 92}, {100, 100}}},
      {180, {{100, 100}, {92, 95}, {100, 120}, {108, 95}, {100, 100}}},
      {-90, {{100, 100}, {104, 92}, {80, 100}, {104, 108}, {100, 100}}},
  };
  // The offsets are truncated toward zero, as the map's other pixel
  // positions are.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    POINT points[5] = {};
    // At angle 0 with a side of 10, the first wing lies at 120 degrees: 8.66 to the right becomes
    // 8, and just under 5 down becomes 4, giving (108, 104). The tip is 20 up, at (100, 80), as y
    // grows downwards.
    ArrowPoints(row.angle, 10, 20, points, 100, 100);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(points[i].x, row.points[i].first) << i;
      EXPECT_EQ(points[i].y, row.points[i].second) << i;
    }
  }
  RECT rect{};
  // A radius of 4 around x = 50 spans 46 to 54, a width of 8, because the edges are simply the
  // centre minus and plus the radius.
  RectAroundPoint(&rect, POINT{50, 60}, 4);
  EXPECT_EQ(rect.left, 46);
  EXPECT_EQ(rect.top, 56);
  EXPECT_EQ(rect.right, 54);
  EXPECT_EQ(rect.bottom, 64);
}

}  // namespace
