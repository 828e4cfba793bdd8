// Colour tables against a table from a script, nearest colours, palette
// files and level lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export/colour.h"
#include "testing/tempdir.h"

namespace {

struct Expected {
  RGBQUAD cube[216];
  RGBQUAD handheld[225];
};

Expected ReadExpected() {
  Expected e{};
  std::ifstream in(std::string(COLOUR_TEST_DATA) + "/palettes.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string kind;
    int i, r, g, b;
    f >> kind >> i >> r >> g >> b;
    RGBQUAD q{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
    (kind == "cube" ? e.cube : e.handheld)[i] = q;
    ++rows;
  }
  EXPECT_EQ(rows, 216 + 225);
  return e;
}

bool Same(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
         a.rgbReserved == b.rgbReserved;
}

TEST(Palettes, CubeAndHandheldMatchTheTable) {
  const Expected e = ReadExpected();
  RGBQUAD pal[256];
  std::memset(pal, 0x5A, sizeof pal);
  EXPECT_EQ(BuildColorCube(pal), 217);
  for (int i = 0; i < 216; ++i) EXPECT_TRUE(Same(pal[i], e.cube[i])) << i;
  // One more than written: entry 216 is the caller's.
  EXPECT_EQ(pal[216].rgbRed, 0x5A);
  EXPECT_EQ(pal[216].rgbReserved, 0x5A);

  std::memset(pal, 0x5A, sizeof pal);
  EXPECT_EQ(BuildHandheldPalette(pal), 225);
  for (int i = 0; i < 225; ++i) EXPECT_TRUE(Same(pal[i], e.handheld[i])) << i;
  EXPECT_EQ(pal[225].rgbRed, 0x5A);
  // A few entries by hand: red, green, blue.
  const struct {
    int i;
    BYTE r, g, b;
  } spots[] = {{0, 255, 255, 255}, {1, 255, 204, 255}, {107, 0, 0, 153}, {108, 255, 255, 102},
               {214, 0, 51, 0},   {215, 0, 0, 0},     {216, 25, 25, 25}, {224, 229, 229, 229}};
  for (const auto& s : spots) {
    EXPECT_EQ(pal[s.i].rgbRed, s.r) << s.i;
    EXPECT_EQ(pal[s.i].rgbGreen, s.g) << s.i;
    EXPECT_EQ(pal[s.i].rgbBlue, s.b) << s.i;
  }
}

TEST(FindNearestColor, Cases) {
  const RGBQUAD pal[] = {
      {0, 0, 0, 0},        // 0 black
      {0, 0, 255, 0},      // 1 red (blue, green, red)
      {255, 0, 0, 0},      // 2 blue
      {0, 0, 255, 0},      // 3 red again
      {100, 100, 100, 0},  // 4 grey
      {102, 100, 100, 0},  // 5 grey, 2 more blue
  };
  struct Case {
    COLORREF colour;
    int count;
    BYTE index;
  } cases[] = {
      {RGB(0, 0, 0), 6, 0},
      {RGB(250, 10, 0), 6, 1},      // red: entry 1 before its twin 3
      {RGB(0, 0, 200), 6, 2},       // blue is the third byte of a COLORREF
      {RGB(100, 100, 101), 6, 4},   // 4 and 5 equally near: the lower index
      {RGB(100, 100, 102), 6, 5},
      {RGB(255, 255, 255), 1, 0},   // only black to choose
      {RGB(255, 255, 255), 0, 0},   // empty palette
  };
  for (const Case& c : cases) EXPECT_EQ(FindNearestColor(pal, c.count, c.colour), c.index) << std::hex << c.colour;
}

class PaletteFile : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::ScopedEnv root{"QARN_DESKTOP_ROOT", dir.str()};

  // Writes the text as C:\pal.txt and returns that path.
  const char* Write(const std::string& text) {
    std::filesystem::create_directories(dir.path() / "C");
    std::ofstream(dir.path() / "C" / "pal.txt", std::ios::binary) << text;
    return "C:\\pal.txt";
  }
};

TEST_F(PaletteFile, CommentsShortLinesAndColourList) {
  RGBQUAD pal[256]{};
  BYTE list[256]{};
  EXPECT_EQ(LoadPaletteFromFile(Write("; only\n;comments\n"), pal, list), 0);
  const std::string text =
      "; red, green, blue, bit\r\n"
      "255,0,0,1\r\n"
      "0,128\n"         // short: blue and the bit read 0
      "1,2,3,4,5\n"     // a fifth field is not read
      " 7, 8 ,9x,2\n"   // numbers as atoi reads them
      "300,-1,0,257";   // low eight bits; no final newline
  ASSERT_EQ(LoadPaletteFromFile(Write(text), pal, list), 5);
  const struct {
    BYTE r, g, b, bit;
  } expect[] = {{255, 0, 0, 1}, {0, 128, 0, 0}, {1, 2, 3, 4}, {7, 8, 9, 2}, {44, 255, 0, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pal[i].rgbRed, expect[i].r) << i;
    EXPECT_EQ(pal[i].rgbGreen, expect[i].g) << i;
    EXPECT_EQ(pal[i].rgbBlue, expect[i].b) << i;
    EXPECT_EQ(list[i], expect[i].bit) << i;
  }
  // Without a colour list.
  EXPECT_EQ(LoadPaletteFromFile(Write(text), pal, nullptr), 5);
  EXPECT_EQ(LoadPaletteFromFile("C:\\missing.txt", pal, list), 0);
}

TEST_F(PaletteFile, ThreeHundredLinesReadTwoHundredFiftySix) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 256) + ",1,2,1\n";
  RGBQUAD pal[257];
  pal[256] = RGBQUAD{9, 9, 9, 9};
  EXPECT_EQ(LoadPaletteFromFile(Write(text), pal, nullptr), 256);
  EXPECT_EQ(pal[255].rgbRed, 255);
  EXPECT_EQ(pal[256].rgbRed, 9);  // nothing past the palette
}

// A line over 1023 characters gives one entry; its tail is not read as a
// further line.
TEST_F(PaletteFile, TheTailOfALongLineIsSkipped) {
  std::string text = "10,20,30,1" + std::string(1100, ' ');
  text.replace(1023, 10, "40,50,60,0");  // a tail that looks like an entry
  text += "\n70,80,90,1\n";
  RGBQUAD pal[4]{};
  ASSERT_EQ(LoadPaletteFromFile(Write(text), pal, nullptr), 2);
  EXPECT_EQ(pal[0].rgbRed, 10);
  EXPECT_EQ(pal[1].rgbRed, 70);
}

TEST(LookupMagMapEntry, Cases) {
  const char* list = "0,10,1,a,11,32,2,b";
  struct Case {
    const char* list;
    int level;
    int value;
    const char* text;
  } cases[] = {
      {list, 12, 2, "b"},
      {list, 0, 1, "a"},
      {list, 10, 1, "a"},
      {list, 31, 2, "b"},
      {list, 40, 0, "old"},   // outside 0 to 31: value 0, text untouched
      {list, -1, 0, "old"},
      {"", 5, 0, "old"},      // empty list
      // No match before a group reaching 32: the value stays, the text is
      // that group's.
      {"0,3,1,a,30,40,2,stop,20,30,3,c", 25, -5, "stop"},  // (20, 30) never reached
      {"0,3,1,a,5,40,2,stop", 4, -5, "stop"},
      // A missing field at the end reads empty.
      {"0,10,7", 3, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " @" + std::to_string(c.level));
    int value = -5;
    char text[16] = "old";
    LookupMagMapEntry(c.list, c.level, &value, text, sizeof text);
    EXPECT_EQ(value, c.value);
    EXPECT_STREQ(text, c.text);
  }
  int value = -5;
  LookupMagMapEntry(nullptr, 3, &value, nullptr, 0);
  EXPECT_EQ(value, 0);
}

// A list that never reaches to-level 32 ends with the list: a level no group
// covers leaves value and text as they were (read on past the end, every
// group would be 0, 0, 0, "" and the scan would never stop).
TEST(LookupMagMapEntry, ListWithoutAnEndStopsAtItsEnd) {
  int value = -5;
  char text[16] = "old";
  LookupMagMapEntry("0,3,1,a,5,9,2,b", 20, &value, text, sizeof text);
  EXPECT_EQ(value, -5);
  EXPECT_STREQ(text, "old");
}

TEST(LookupMagMapEntry, TextIsCopiedBounded) {
  int value = 0;
  char text[6];
  std::memset(text, '#', sizeof text);
  LookupMagMapEntry("0,31,3,a-very-long-palette-file-name.pal", 4, &value, text, 5);
  EXPECT_EQ(value, 3);
  EXPECT_STREQ(text, "a-ve");
  EXPECT_EQ(text[5], '#');
}

}  // namespace
