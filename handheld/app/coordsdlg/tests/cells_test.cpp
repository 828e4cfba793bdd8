// The Select Location cells: stepping tables, focus, drawing and reading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coords/convert.h"
#include "coords/text.h"
#include "coords/units.h"
#include "coordsdlg/cells.h"

namespace qarnhh {
namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Writes `c` at the cell's position (the tests build starting states).
void Put(std::u16string* text, int form, std::int32_t id, char16_t c) {
  (*text)[static_cast<std::size_t>(CoordsCellPos(form, id))] = c;
}
char16_t Get(const std::u16string& text, int form, std::int32_t id) {
  return text[static_cast<std::size_t>(CoordsCellPos(form, id))];
}

TEST(CoordsCells, WorkingTextsOfEachForm) {
  EXPECT_EQ(Narrow(CoordsWorkingText(43.5, -79.25, 0)).size(), 27u);
  for (int form = 0; form <= 2; ++form) {
    const std::u16string t = CoordsWorkingText(43.5, -79.25, form);
    SCOPED_TRACE(Narrow(t));
    EXPECT_LE(t.size(), kCoordsTextMax);
    EXPECT_EQ(Get(t, form, 1), u'N');
    EXPECT_EQ(Get(t, form, 20), u'W');
    EXPECT_EQ(Get(t, form, 3), u'4');
    EXPECT_EQ(Get(t, form, 4), u'3');
    EXPECT_EQ(Get(t, form, 22), u'7');
    EXPECT_EQ(Get(t, form, 23), u'9');
  }
}

TEST(CoordsCells, FocusRefusedBySeparatorsAndSymbols) {
  struct Case {
    int form;
    std::int32_t id;
    bool takes;
  } cases[] = {
      {0, 1, true},   {0, 2, false},  {0, 5, false},  {0, 12, false}, {0, 24, false},
      {0, 31, false}, {0, 8, true},   {0, 27, true},  {0, 11, true},  {1, 8, false},
      {2, 27, false}, {1, 11, true},  {2, 11, false}, {2, 30, false}, {1, 30, true},
      {3, 40, true},  {3, 42, true},  {3, 55, true},  {0, 40, false}, {3, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoordsCellTakesFocus(c.form, c.id), c.takes) << c.form << " cell " << c.id;
  }
}

TEST(CoordsCells, LatLonSteppingTable) {
  // Each case: a starting digit (or letter) written into one cell, then a
  // step; the form-0 text is N 43.500000°,  W 079.250000°.
  struct Case {
    int form;
    std::int32_t id;
    char16_t start;
    bool up;
    char16_t want;
  } cases[] = {
      {0, 3, u'8', true, u'0'},   // latitude tens wrap at 8
      {0, 3, u'0', false, u'8'},
      {0, 4, u'9', true, u'0'},
      {0, 1, u'N', true, u'S'},  {0, 1, u'S', false, u'N'},
      {0, 20, u'W', true, u'E'}, {0, 20, u'E', true, u'W'},
      {0, 6, u'9', true, u'0'},  {1, 6, u'5', true, u'0'},  {1, 6, u'0', false, u'5'},
      {2, 9, u'5', true, u'0'},  {1, 9, u'9', true, u'0'},  {0, 8, u'9', true, u'0'},
      {0, 26, u'0', false, u'9'}, {2, 25, u'5', true, u'0'},
      {1, 8, u'.', true, u'.'},   // fixed cells never change
      {0, 5, u'.', true, u'.'},  {2, 11, u'"', true, u'"'},
  };
  for (const Case& c : cases) {
    std::u16string t = CoordsWorkingText(43.5, -79.25, c.form);
    Put(&t, c.form, c.id, c.start);
    const bool changed = CoordsStepCell(&t, c.form, c.id, c.up);
    EXPECT_EQ(Get(t, c.form, c.id), c.want) << c.form << " cell " << c.id;
    EXPECT_EQ(changed, c.start != c.want) << c.form << " cell " << c.id;
  }
}

TEST(CoordsCells, LongitudeHundredsAndTensHoldEachOther) {
  struct Case {
    char16_t hundreds, tens;
    std::int32_t id;
    bool up;
    char16_t want;
  } cases[] = {
      {u'0', u'7', 21, true, u'1'},  {u'0', u'8', 21, true, u'0'},  {u'0', u'9', 21, false, u'0'},
      {u'1', u'7', 21, true, u'0'},  {u'1', u'7', 21, false, u'0'}, {u'1', u'7', 22, true, u'0'},
      {u'1', u'0', 22, false, u'7'}, {u'0', u'9', 22, true, u'0'},  {u'0', u'0', 22, false, u'9'},
  };
  for (const Case& c : cases) {
    std::u16string t = CoordsWorkingText(10, 10, 0);
    Put(&t, 0, 21, c.hundreds);
    Put(&t, 0, 22, c.tens);
    CoordsStepCell(&t, 0, c.id, c.up);
    EXPECT_EQ(Get(t, 0, c.id), c.want) << char(c.hundreds) << char(c.tens) << " cell " << c.id;
  }
}

TEST(CoordsCells, UtmZoneAndBandStepping) {
  struct Case {
    const char16_t* zone_band;  // three characters: zone tens, units, band
    std::int32_t id;
    bool up;
    const char16_t* want;
  } cases[] = {
      {u"60U", 41, true, u"60U"},   {u"60U", 41, false, u"60U"},  // tens 6: units stay 0
      {u"59U", 41, true, u"50U"},
      {u"09U", 41, true, u"01U"},   // tens 0: 0 becomes 1
      {u"01U", 41, false, u"01U"},
      {u"02U", 41, false, u"01U"},
      {u"50U", 40, true, u"60U"},   {u"60U", 40, true, u"00U"},
      {u"51U", 40, true, u"01U"},   // tens reach 6 only while the units are 0
      {u"01U", 40, false, u"51U"},  {u"00U", 40, false, u"60U"},
      {u"30C", 42, false, u"30X"},  {u"30X", 42, true, u"30C"},
      {u"30H", 42, true, u"30J"},   {u"30P", 42, false, u"30N"},
      {u"30I", 42, true, u"30I"},   // not a band letter: stays
  };
  for (const Case& c : cases) {
    std::u16string t = CoordsWorkingText(51.5, -0.12, kCoordsFormUtm);
    t.replace(0, 3, c.zone_band);
    CoordsStepCell(&t, kCoordsFormUtm, c.id, c.up);
    EXPECT_EQ(Narrow(t.substr(0, 3)), Narrow(c.want)) << Narrow(c.zone_band) << " cell " << c.id;
  }
}

// The cells read back as the position within each form's resolution.
TEST(CoordsCells, PositionThroughTheCellsAndBack) {
  const struct {
    double lat, lon;
  } points[] = {{43.808166, -79.123456}, {-33.9, 151.2}, {5.25, 3.5}, {-0.75, -179.5}};
  const double tolerance[] = {2e-6, 2e-5, 1.0 / 3600, 1e-4};
  for (const auto& p : points) {
    for (int form = 0; form <= 3; ++form) {
      const std::u16string t = CoordsWorkingText(p.lat, p.lon, form);
      double lat = 99, lon = 99;
      ASSERT_TRUE(CoordsReadCells(t, form, &lat, &lon)) << Narrow(t);
      EXPECT_NEAR(lat, p.lat, tolerance[form]) << form << " " << Narrow(t);
      EXPECT_NEAR(lon, p.lon, tolerance[form]) << form << " " << Narrow(t);
    }
  }
}

// A latitude of 5 degrees shows " 5" in the text: the blank tens draw as
// "0", step as 0 and read as 0, so stepping it up gives 15 degrees.
TEST(CoordsCells, BlankDegreeTensStepsAndReadsAsDrawn) {
  std::u16string t = CoordsWorkingText(5.5, 3.25, 0);
  ASSERT_EQ(Get(t, 0, 3), u' ') << Narrow(t);
  EXPECT_EQ(CoordsCellGlyph(t, 0, 3), u'0');
  EXPECT_EQ(CoordsCellGlyph(t, 0, 2), u' ');
  EXPECT_TRUE(CoordsStepCell(&t, 0, 3, true));
  double lat = 0, lon = 0;
  ASSERT_TRUE(CoordsReadCells(t, 0, &lat, &lon));
  EXPECT_NEAR(lat, 15.5, 1e-6);
  EXPECT_NEAR(lon, 3.25, 1e-6);
  // and down from the blank wraps to 8
  t = CoordsWorkingText(5.5, 3.25, 0);
  CoordsStepCell(&t, 0, 3, false);
  EXPECT_EQ(Get(t, 0, 3), u'8');
}

// A short text: cells past its end draw, step and read as blanks, and
// reading never goes past the end.
TEST(CoordsCells, CellsPastTheEndAreBlanks) {
  std::u16string t = u"N 12";
  EXPECT_EQ(CoordsCellGlyph(t, 0, 30), u'0');
  EXPECT_EQ(CoordsCellGlyph(t, 2, 12), 0);
  EXPECT_EQ(CoordsCellGlyph(t, 0, 12), u'0');
  double lat = 0, lon = 0;
  ASSERT_TRUE(CoordsReadCells(t, 0, &lat, &lon));
  EXPECT_DOUBLE_EQ(lat, 12);
  EXPECT_DOUBLE_EQ(lon, 0);
  EXPECT_TRUE(CoordsStepCell(&t, 0, 23, true));
  EXPECT_EQ(t.size(), 19u);
  EXPECT_EQ(t[18], u'1');
}

// Zone 4 prints as "4Q ..."; the working text pads it to "04Q" so that a
// northing step lands on the northing digit and the zone reads back as 4.
TEST(CoordsCells, OneDigitZoneIsPadded) {
  const double lat = 21.3, lon = -157.8;  // zone 4
  std::u16string raw;
  geoPoint point{};
  DegreesToGeoPoint(lat, lon, &point);
  FormatUtm(point, &raw);
  ASSERT_EQ(raw[0], u'4') << Narrow(raw);
  std::u16string t = CoordsWorkingText(lat, lon, kCoordsFormUtm);
  EXPECT_EQ(Narrow(t), "0" + Narrow(raw));
  const char16_t last = t[17];
  ASSERT_TRUE(CoordsStepCell(&t, kCoordsFormUtm, 55, true));
  EXPECT_EQ(t.size(), 18u);
  EXPECT_EQ(t[17], last == u'9' ? u'0' : last + 1);
  double rlat = 0, rlon = 0;
  ASSERT_TRUE(CoordsReadCells(t, kCoordsFormUtm, &rlat, &rlon));
  EXPECT_NEAR(rlat, lat, 1e-4);
  EXPECT_NEAR(rlon, lon, 1e-4);
}

TEST(CoordsCells, UtmAgreesWithTheConversion) {
  std::u16string t = CoordsWorkingText(51.5, -0.12, kCoordsFormUtm);
  CoordsStepCell(&t, kCoordsFormUtm, 49 + 2, true);  // northing +10000 m
  double lat = 0, lon = 0;
  ASSERT_TRUE(CoordsReadCells(t, kCoordsFormUtm, &lat, &lon));
  geoPoint want{};
  const std::string n = Narrow(t);
  ASSERT_EQ(UtmToGeoPoint(std::stoi(n.substr(0, 2)), t[2], std::stod(n.substr(4, 6)),
                          std::stod(n.substr(11, 7)), &want),
            1);
  double wlat = 0, wlon = 0;
  GeoPointToDegrees(want, &wlat, &wlon);
  EXPECT_DOUBLE_EQ(lat, wlat);
  EXPECT_DOUBLE_EQ(lon, wlon);
  EXPECT_GT(lat, 51.5);
}

TEST(CoordsCells, UtmThatDoesNotConvertLeavesThePosition) {
  std::u16string t = u"00C 000000 0000000";
  double lat = 12.5, lon = -3.5;
  // Zone 0 at easting 0 lies beyond what a geoPoint holds.
  EXPECT_FALSE(CoordsReadCells(t, kCoordsFormUtm, &lat, &lon));
  EXPECT_EQ(lat, 12.5);
  EXPECT_EQ(lon, -3.5);
}

}  // namespace
}  // namespace qarnhh
