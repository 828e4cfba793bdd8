// Compass abbreviations and turn phrases.
#include <gtest/gtest.h>

#include <string>

#include "map/text.h"

namespace {

// With two divisions the circle has eight 45-degree sectors centred on their names, so the first
// edge lies at 22.5: 22 is N, 23 is NE. Bearings wrap by whole turns: -810 + 1080 = 270, W, and
// -32768 + 32760 = -8, or 352, N.
TEST(Azimuth2Abbrev, SectorsAndOddInput) {
  const struct {
    Int16 azimuth;
    UInt8 divisions;
    const char* want;
  } cases[] = {
      {0, 2, "N"},     {22, 2, "N"},     {23, 2, "NE"},   {67, 2, "NE"},  {68, 2, "E"},   {157, 2, "SE"},
      {158, 2, "S"},   {247, 2, "SW"},   {292, 2, "W"},   {293, 2, "NW"}, {337, 2, "NW"}, {338, 2, "N"},
      {-90, 2, "W"},   {30, 4, "ERR"},   {30, 1, "N"},    {50, 1, "E"},   {360, 2, "N"},  {450, 2, "E"},
      // Below -720 the bearing still lands in 0..359.
      {-810, 2, "W"},  {-1000, 2, "E"},  {-32768, 2, "N"},
      // No divisions: no division by zero; read as one division.
      {45, 0, "N"},    {100, 0, "E"},
  };
  for (const auto& c : cases) {
    // The cast makes a failure print the count as a number, since a UInt8 streams as a character.
    EXPECT_EQ(std::string(Azimuth2Abbrev(c.azimuth, c.divisions)), c.want)
        << c.azimuth << " degrees, " << int(c.divisions) << " divisions";
  }
}

// The angle is brought into -180..180 before the phrase is chosen, and its sign picks the side:
// 370 - 360 = 10 continues, while -990 + 1080 = 90 turns right.
TEST(DescribeTurn, PhrasesByAngle) {
  const struct {
    Int16 angle;
    const char* want;
  } cases[] = {
      {0, "Continue"},         {10, "Continue"},      {11, "Bear right"},    {55, "Bear right"},
      {56, "Turn right"},      {136, "Turn hard right"}, {176, "Make a U-turn"}, {180, "Make a U-turn"},
      {-180, "Make a U-turn"}, {-10, "Continue"},     {-11, "Bear left"},    {-56, "Turn left"},
      {-136, "Turn hard left"}, {370, "Continue"},
      // Below -900 the angle is still brought into -180..180.
      {-990, "Turn right"}, {-1000, "Turn right"}, {-32768, "Continue"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(DescribeTurn(c.angle)), c.want) << c.angle;
}

}  // namespace
