// UTM zones, bands and projection, checked against PROJ's transverse
// Mercator and against the program's own datum shift.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coords/convert.h"
#include "coords/units.h"
#include "platform/wtext.h"

namespace qarnhh {
namespace {

TEST(UtmBandLetter, BandsIncludeTheirLowerBound) {
  struct Case {
    double lat;
    char16_t band;
  } cases[] = {
      {-80.000001, u'Z'}, {-80.0, u'C'}, {-72.0, u'D'}, {-8.0, u'M'}, {-0.000001, u'M'},
      {0.0, u'N'},        {8.0, u'P'},   {63.9, u'V'},  {64.0, u'W'}, {71.999999, u'W'},
      {72.0, u'X'},       {84.0, u'X'},  {84.000001, u'Z'}, {-90.0, u'Z'}, {90.0, u'Z'},
      {std::nan(""), u'Z'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtmBandLetter(c.lat), c.band) << c.lat;
  }
}

TEST(UtmZone, ZonesAndTheirExceptions) {
  struct Case {
    double lat, lon;
    std::int32_t zone;
  } cases[] = {
      {0, -180, 1},    {0, 180, 1},     {0, -177.0001, 1}, {0, -177, 1},  {0, -174, 2},
      {0, 0, 31},      {0, -0.0001, 30}, {0, 179.99, 60},  {60, 5, 32},   {55.99, 5, 31},
      {64, 5, 31},     {60, 2.99, 31},  {60, 12, 33},      {75, 10, 33},  {75, -5, 30},
      {75, 0, 31},     {75, 8.99, 31},  {75, 20.99, 33},   {75, 21, 35},  {75, 32.99, 35},
      {75, 33, 37},    {75, 41.99, 37}, {75, 42, 38},      {84, 10, 32},  {71.99, 10, 32},
      {0, 540, 1},     {0, -190, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtmZone(c.lat, c.lon), c.zone) << c.lat << ", " << c.lon;
  }
}

TEST(Ellipsoids, TableKeepsItsOrderNamesAndValues) {
  const Ellipsoid* table = EllipsoidTable();
  EXPECT_EQ(table[0].id, -1);
  EXPECT_EQ(std::u16string(table[0].name), u"Placeholder");
  EXPECT_EQ(std::u16string(table[4].name), u"Bessel 1841 (Nambia) ");
  EXPECT_EQ(std::u16string(table[8].name), u"Fischer 1960 (Mercury) ");
  const Ellipsoid& clarke = table[kUtmEllipsoid];
  EXPECT_EQ(clarke.id, 5);
  EXPECT_EQ(std::u16string(clarke.name), u"Clarke 1866");
  EXPECT_EQ(clarke.a, 6378206.0);
  EXPECT_EQ(clarke.e2, 0.006768658);
  EXPECT_EQ(table[23].id, 23);
  EXPECT_EQ(std::u16string(table[23].name), u"WGS-84");
  for (int i = 1; i < kEllipsoidCount; ++i) EXPECT_EQ(table[i].id, i);
}

struct ProjRow {
  double lat, lon;
  std::int32_t zone;
  bool south;
  double easting, northing;
};

std::vector<ProjRow> LoadProjTable() {
  std::vector<ProjRow> rows;
  std::ifstream in(COORDS_TEST_DATA "/utm_proj_table.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ProjRow r{};
    char hemisphere = 0;
    fields >> r.lat >> r.lon >> r.zone >> hemisphere >> r.easting >> r.northing;
    if (!fields) {
      ADD_FAILURE() << "bad fixture line: " << line;
      continue;
    }
    r.south = hemisphere == 'S';
    rows.push_back(r);
  }
  return rows;
}

// Ground distance in metres between two nearby positions.
double MetresApart(double lat1, double lon1, double lat2, double lon2) {
  const double metres_per_degree = 111320.0;
  const double dy = (lat1 - lat2) * metres_per_degree;
  const double dx = (lon1 - lon2) * metres_per_degree * std::cos(lat1 * kDegToRad);
  return std::hypot(dx, dy);
}

// The forward series holds 1 cm (in fact about 1 mm) everywhere. The
// inverse series holds 1 cm up to 4.5 degrees from the central meridian,
// which covers every ordinary zone; only the widened zones 32V and
// 31X-37X reach further out, and there the series' truncation grows: to
// 3.5 cm at the edges of 31X-37X (72 N, 9 E) and to 4.7 cm at the west edge
// of 32V (56 N, 3 E), the worst anywhere.
double InverseTolerance(const ProjRow& r) {
  if (std::fabs(r.lon - (6.0 * r.zone - 183.0)) <= 4.5) return 0.01;
  const bool west32V = r.zone == 32 && r.lat >= 56.0 && r.lat < 64.0 && r.lon < 4.5;
  return west32V ? 0.05 : 0.04;
}

TEST(TransverseMercator, AgreesWithProjBothWays) {
  const std::vector<ProjRow> rows = LoadProjTable();
  ASSERT_GT(rows.size(), 400u);
  int wide = 0;
  for (const ProjRow& r : rows) {
    ASSERT_EQ(UtmZone(r.lat, r.lon), r.zone) << r.lat << ", " << r.lon;
    double northing = 0, easting = 0;
    TransverseMercatorForward(r.lat, r.lon, r.zone, &northing, &easting);
    EXPECT_LT(std::hypot(northing - r.northing, easting - r.easting), 0.01)
        << r.lat << ", " << r.lon << " zone " << r.zone;

    if (InverseTolerance(r) > 0.01) ++wide;
    double lat = 0, lon = 0;
    TransverseMercatorInverse(r.northing, r.easting, r.zone, r.south, &lat, &lon);
    EXPECT_LT(MetresApart(lat, lon, r.lat, r.lon), InverseTolerance(r))
        << r.lat << ", " << r.lon << " zone " << r.zone;
  }
  EXPECT_GT(wide, 10);  // the table does reach into the widened zones
}

// Outside the six shift regions GeoToUtm and UtmToGeo are the bare
// projection, so PROJ's figures hold for them too.
TEST(GeoToUtm, OutsideTheShiftRegionsMatchesProj) {
  int checked = 0;
  for (const ProjRow& r : LoadProjTable()) {
    if (DatumShiftRegion(r.lat, r.lon) != 0) continue;
    double northing = 0, easting = 0;
    std::u16string zone;
    ASSERT_EQ(GeoToUtm(r.lat, r.lon, &northing, &easting, &zone), 1);
    EXPECT_LT(std::hypot(northing - r.northing, easting - r.easting), 0.01);
    const std::u16string want =
        platform::Widen(std::to_string(r.zone)) + std::u16string(1, UtmBandLetter(r.lat));
    EXPECT_EQ(zone, want);

    double lat = 0, lon = 0;
    UtmToGeo(r.northing, r.easting, r.zone, UtmBandLetter(r.lat), &lat, &lon);
    EXPECT_LT(MetresApart(lat, lon, r.lat, r.lon), InverseTolerance(r)) << r.lat << ", " << r.lon;
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

TEST(GeoToUtm, SouthernPointsCarryTheFalseNorthing) {
  double n_north = 0, e_north = 0, n_south = 0, e_south = 0;
  std::u16string zone;
  ASSERT_EQ(GeoToUtm(10.0, 20.0, &n_north, &e_north, &zone), 1);
  EXPECT_EQ(zone, u"34P");
  ASSERT_EQ(GeoToUtm(-10.0, 20.0, &n_south, &e_south, &zone), 1);
  EXPECT_EQ(zone, u"34L");
  EXPECT_NEAR(n_south, 10000000.0 - n_north, 1e-6);
  EXPECT_NEAR(e_south, e_north, 1e-6);

  double lat = 0, lon = 0;
  UtmToGeo(n_south, e_south, 34, u'L', &lat, &lon);
  EXPECT_NEAR(lat, -10.0, 1e-8);
  EXPECT_NEAR(lon, 20.0, 1e-8);
  // Read as a northern band the same figures land far north.
  UtmToGeo(n_south, e_south, 34, u'N', &lat, &lon);
  EXPECT_GT(lat, 80.0);
}

// Inside a region GeoToUtm projects the position in the regional datum and
// UtmToGeo shifts back, so a round trip returns the base-datum position.
TEST(GeoToUtm, InsideARegionShiftsBeforeProjectingAndBack) {
  const double lat = 39.95, lon = -75.17;
  double regional_lat = 0, regional_lon = 0;
  ASSERT_EQ(DatumConvert(lat, lon, 0, 55, &regional_lat, &regional_lon), 0);
  double want_n = 0, want_e = 0;
  TransverseMercatorForward(regional_lat, regional_lon, 18, &want_n, &want_e);

  double northing = 0, easting = 0;
  std::u16string zone;
  ASSERT_EQ(GeoToUtm(lat, lon, &northing, &easting, &zone), 1);
  EXPECT_EQ(zone, u"18S");
  EXPECT_DOUBLE_EQ(northing, want_n);
  EXPECT_DOUBLE_EQ(easting, want_e);
  // The shift is tens of metres here, so it does show.
  double bare_n = 0, bare_e = 0;
  TransverseMercatorForward(lat, lon, 18, &bare_n, &bare_e);
  EXPECT_GT(std::hypot(bare_n - northing, bare_e - easting), 5.0);

  double back_lat = 0, back_lon = 0;
  UtmToGeo(northing, easting, 18, u'S', &back_lat, &back_lon);
  EXPECT_LT(MetresApart(back_lat, back_lon, lat, lon), 0.01);
}

// Both polar areas are band 'Z'. Their northings cannot be confused (the
// south's carry the false northing and stay below 1,200 km, the north's
// start near 9,300 km), so the way back tells them apart by the figure and
// every round trip lands where it started.
TEST(UtmToGeo, PolarAreasRoundTripUnderBandZ) {
  for (double lat : {-80.5, -85.0, -89.0, -89.9, 84.5, 89.0}) {
    for (double lon : {-177.0, -60.5, 0.0, 3.0, 95.25, 179.9}) {
      double northing = 0, easting = 0;
      std::u16string zone;
      ASSERT_EQ(GeoToUtm(lat, lon, &northing, &easting, &zone), 1);
      ASSERT_EQ(zone.back(), u'Z') << lat;
      const std::int32_t number = std::stoi(std::string(zone.begin(), zone.end() - 1));
      double back_lat = 0, back_lon = 0;
      UtmToGeo(northing, easting, number, u'Z', &back_lat, &back_lon);
      EXPECT_LT(MetresApart(back_lat, back_lon, lat, lon), 0.01) << lat << ", " << lon;
    }
  }
}

TEST(GeoToUtm, InvalidPositionIsRefused) {
  double northing = 1, easting = 2;
  std::u16string zone = u"keep";
  EXPECT_EQ(GeoToUtm(90.5, 0, &northing, &easting, &zone), 0);
  EXPECT_EQ(GeoToUtm(0, -181, &northing, &easting, &zone), 0);
  EXPECT_EQ(GeoToUtm(std::nan(""), 0, &northing, &easting, &zone), 0);
  EXPECT_EQ(northing, 1);
  EXPECT_EQ(easting, 2);
  EXPECT_EQ(zone, u"keep");
}

TEST(GeoPointToUtm, OriginIsTheEquatorAtGreenwich) {
  double northing = 0, easting = 0;
  std::u16string zone;
  ASSERT_EQ(GeoPointToUtm(geoPoint{0x80000000u, 0x80000000u}, &northing, &easting, &zone), 1);
  EXPECT_EQ(zone, u"31N");
  EXPECT_NEAR(northing, 0.0, 1e-6);
  EXPECT_NEAR(easting, 166017.8185, 0.01);  // PROJ on Clarke 1866
}

TEST(UtmToGeoPoint, RoundsToTheNearestUnit) {
  // Outside the regions: the bare inverse projection, then rounding.
  const double easting = 699316.0, northing = 5710164.0;  // London area, 30U
  double lat = 0, lon = 0;
  UtmToGeo(northing, easting, 30, u'U', &lat, &lon);
  geoPoint p{};
  ASSERT_EQ(UtmToGeoPoint(30, u'U', easting, northing, &p), 1);
  EXPECT_EQ(p.y, static_cast<std::uint32_t>(std::floor((256.0 - lat) * 8388608.0 + 0.5)));
  EXPECT_EQ(p.x, static_cast<std::uint32_t>(std::floor((lon + 256.0) * 8388608.0 + 0.5)));

  // The truncating conversion differs where the fraction is above one half.
  geoPoint truncated{};
  DegreesToGeoPoint(lat, lon, &truncated);
  const double frac_y = (256.0 - lat) * 8388608.0 - std::floor((256.0 - lat) * 8388608.0);
  EXPECT_EQ(p.y - truncated.y, frac_y >= 0.5 ? 1u : 0u);
}

TEST(UtmToGeoPoint, ResultsOutsideTheGeoPointRangeFail) {
  geoPoint p{123, 456};
  // A northing thousands of kilometres beyond the pole.
  EXPECT_EQ(UtmToGeoPoint(31, u'N', 500000.0, 40000000.0, &p), 0);
  EXPECT_EQ(UtmToGeoPoint(31, u'N', std::nan(""), 0.0, &p), 0);
  EXPECT_EQ(UtmToGeoPoint(31, u'N', 1e12, 1e12, &p), 0);
  EXPECT_EQ(p.x, 123u);
  EXPECT_EQ(p.y, 456u);
  EXPECT_EQ(UtmToGeoPoint(31, u'N', 500000.0, 0.0, nullptr), 0);
}

}  // namespace
}  // namespace qarnhh
