/*
 * Checks the conversion between geographic units and device pixels in both directions. Centre,
 * magnification and device centre are set on a projection record, a recomputation derives the
 * state from them, and the point and rectangle conversions work from that state until the next
 * recomputation. The tests pin down the scale, exact round trips, the seam opposite the centre,
 * clamping at the poles and wrapping of the centre's longitude. Expected values are worked out
 * from 2^23 units per degree and a circle of 1024 * 2^m pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "proj/projection.h"

namespace {

using maplib::proj::ViewProjection;

// Zero degrees on both axes: 256 * 2^23.
constexpr std::uint32_t kZero = 0x80000000u;

std::uint32_t Lon(double degrees) { return static_cast<std::uint32_t>(std::llround((degrees + 256) * 8388608.0)); }
std::uint32_t Lat(double degrees) { return static_cast<std::uint32_t>(std::llround((256 - degrees) * 8388608.0)); }

// Owns one projection record for the length of a test. The constructor recomputes after the
// setters because they do not affect conversions by themselves. Copying is disabled, since two
// owners would destroy the same record.
struct Proj {
  Proj(geoPoint center, std::int8_t mag, devPoint device = {120, 160}) : p(maplib::proj::ProjectionCreate()) {
    maplib::proj::ProjectionSetCenter(p, center);
    maplib::proj::ProjectionSetMag(p, mag);
    maplib::proj::ProjectionSetDeviceCenter(p, device);
    maplib::proj::ProjectionRecompute(p);
  }
  ~Proj() { maplib::proj::ProjectionDestroy(p); }
  Proj(const Proj&) = delete;
  Proj& operator=(const Proj&) = delete;
  devPoint Fwd(geoPoint g) const {
    devPoint d;
    maplib::proj::ProjectPoint(p, &d, g);
    return d;
  }
  geoPoint Back(devPoint d) const {
    geoPoint g;
    maplib::proj::DeprojectPoint(p, &g, d);
    return g;
  }
  ViewProjection* p;
};

TEST(ProjProjection, NewRecordProjectsTheOriginToTheOrigin) {
  ViewProjection* p = maplib::proj::ProjectionCreate();
  ASSERT_NE(p, nullptr);
  // There is no derived state before the first recomputation, so nothing may be projected until
  // then.
  EXPECT_EQ(p->state, nullptr);
  EXPECT_EQ(maplib::proj::ProjectionGetMag(p), 0);
  ASSERT_TRUE(maplib::proj::ProjectionRecompute(p));
  devPoint d{7, 7};
  maplib::proj::ProjectPoint(p, &d, geoPoint{kZero, kZero});
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  maplib::proj::ProjectionDestroy(p);
  maplib::proj::ProjectionDestroy(nullptr);
}

// One pixel north moves y by the table's geoPoint units per pixel, and the
// circle of longitude at the equator is 1024 * 2^m pixels.
TEST(ProjProjection, ScaleAtEveryMagnification) {
  for (int m : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    Proj pr({kZero, kZero}, static_cast<std::int8_t>(m), {0, 0});
    // 360 degrees * 2^23 units / 1024 pixels = 2949120 units per pixel at magnification 0, halved
    // at each step. The shift loses nothing up to 14, where it gives 180.
    const std::uint32_t unitsPerPixel = 2949120u >> m;
    EXPECT_EQ(pr.Back({0, -1}).y, kZero - unitsPerPixel) << m;
    EXPECT_EQ(pr.Back({0, 1}).y, kZero + unitsPerPixel) << m;
    EXPECT_EQ(pr.Back({1, 0}).x, kZero + unitsPerPixel) << m;
    // 90 degrees east is a quarter of the circle.
    EXPECT_EQ(pr.Fwd({Lon(90), kZero}).x, 256 << m) << m;
  }
}

// Device to geographic to device is exact at every magnification, for
// centres east, west, north and south, across the whole screen and beyond,
// wherever deprojection does not clamp to a pole or the seam.
TEST(ProjProjection, DeviceRoundTripIsExact) {
  const geoPoint centers[] = {{kZero, kZero},        {Lon(-122.4), Lat(37.8)}, {Lon(170), Lat(-41.3)},
                              {Lon(-179.9), Lat(64)}, {Lon(151.2), Lat(-33.9)}, {Lon(10), Lat(75)}};
  for (const auto& c : centers) {
    for (int m = 2; m <= 14; ++m) {
      Proj pr(c, static_cast<std::int8_t>(m));
      for (int y = -400; y <= 720; y += 40) {
        for (int x = -2000; x <= 2240; x += 40) {
          // The trip starts from the device side because many geographic units share one pixel;
          // starting from a geographic point could not come back exactly.
          const geoPoint g = pr.Back({x, y});
          const auto& st = *pr.p->state;
          // Clamped results are skipped: many pixels collapse onto one pole or edge value, so the
          // original pixel cannot be recovered.
          if (g.y == 0x53000000u || g.y == 0xAD000000u || g.x == st.eastEdgeX || g.x == st.westEdgeX) continue;
          const devPoint back = pr.Fwd(g);
          ASSERT_EQ(back.x, x) << m << " " << c.x << " " << c.y << " at " << x << "," << y;
          ASSERT_EQ(back.y, y) << m << " " << c.x << " " << c.y << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ProjProjection, CentreLandsOnTheDeviceCentre) {
  Proj pr({Lon(-73.99), Lat(40.75)}, 12, {120, 160});
  const devPoint d = pr.Fwd({Lon(-73.99), Lat(40.75)});
  EXPECT_EQ(d.x, 120);
  EXPECT_EQ(d.y, 160);
  // Longitude is shrunk by the cosine of the centre's latitude.
  const devPoint east = pr.Fwd({Lon(-73.99 + 0.01), Lat(40.75)});
  // At magnification 12 the circle is 1024 * 4096 pixels, so 0.01 degree is about 116.5 pixels at
  // the equator and 88 after the cosine of 40.75 degrees.
  EXPECT_EQ(east.x - 120, std::lround(0.01 * 1024 * 4096 / 360.0 * std::cos(40.75 * M_PI / 180)));
}

TEST(ProjProjection, PointsAcrossTheAntimeridianStayNearTheCentre) {
  Proj pr({Lon(170), kZero}, 4, {0, 0});
  // The seam lies 180 degrees from the centre, so 175 W is measured as 15 degrees east of 170 E:
  // 15 * 16384 / 360 rounds to 683 pixels, not a trip round the globe.
  EXPECT_EQ(pr.p->state->seam, Lon(-10));
  EXPECT_EQ(pr.Fwd({Lon(-175), kZero}).x, std::lround(15 * 16384 / 360.0));  // 15 degrees east
  Proj west({Lon(-170), kZero}, 4, {0, 0});
  EXPECT_EQ(west.Fwd({Lon(175), kZero}).x, -std::lround(15 * 16384 / 360.0));
}

TEST(ProjProjection, DeprojectionClampsAtTheSeamAndThePoles) {
  Proj pr({kZero, kZero}, 2, {0, 0});
  EXPECT_EQ(pr.p->state->seam, 0x26000000u);
  // The east edge is one unit short of 180 E (0xDA000000), because 180 E and 180 W are the same
  // meridian and only the western value is kept.
  EXPECT_EQ(pr.p->state->eastEdgeX, 0xD9FFFFFFu);
  EXPECT_EQ(pr.Back({100000, 0}).x, 0xD9FFFFFFu);
  EXPECT_EQ(pr.p->state->eastEdge, 2048);
  EXPECT_EQ(pr.p->state->westEdge, -2048);
  EXPECT_EQ(pr.Back({2048, 0}).x, 0xD9FFFFFFu);  // the edge itself
  EXPECT_LT(pr.Back({2047, 0}).x, 0xD9FFFFFFu);
  EXPECT_EQ(pr.Back({-2048, 0}).x, 0x26000000u);
  EXPECT_EQ(pr.Back({-100000, 0}).x, 0x26000000u);
  EXPECT_EQ(pr.Back({0, -100000}).y, 0x53000000u);  // 90 N
  EXPECT_EQ(pr.Back({0, 100000}).y, 0xAD000000u);   // 90 S
  // At 737280 units per pixel this offset is far beyond 32 bits, so it has to be clamped before it
  // is narrowed or it would wrap to some other latitude.
  EXPECT_EQ(pr.Back({0, 2000000000}).y, 0xAD000000u);
}

// Longitudes outside 180 W to just under 180 E move by a full 360 degrees. Input 0 stands for -256
// degrees and becomes 104, which is 360 * 2^23 = 0xB4000000.
TEST(ProjProjection, RecomputationWrapsTheCentre) {
  struct Case {
    std::uint32_t in, want;
  } cases[] = {
      {0xDA000000u, 0x26000000u},  // 180 E is 180 W
      {0x25FFFFFFu, 0xD9FFFFFFu},
      {0x00000000u, 0xB4000000u},
      {0xFFFFFFFFu, 0x4BFFFFFFu},
      {0x80000000u, 0x80000000u},
  };
  for (const auto& c : cases) {
    Proj pr({c.in, kZero}, 5);
    geoPoint got;
    maplib::proj::ProjectionGetCenter(pr.p, &got);
    EXPECT_EQ(got.x, c.want) << std::hex << c.in;
    // The unwrapped input still lands on the device centre, so projecting a point copes with the
    // same range as the centre does.
    EXPECT_EQ(pr.Fwd({c.in, kZero}).x, 120) << std::hex << c.in;
  }
}

TEST(ProjProjection, SettersTakeEffectAtTheNextRecomputation) {
  Proj pr({kZero, kZero}, 5, {0, 0});
  maplib::proj::ProjectionSetDeviceCenter(pr.p, {50, 60});
  maplib::proj::ProjectionSetMag(pr.p, 9);
  EXPECT_EQ(pr.Fwd({kZero, kZero}).x, 0);
  EXPECT_EQ(pr.Back({0, -1}).y, kZero - (2949120u >> 5));
  devPoint dc;
  // The getter returns the new value at once, while conversions go on using the old state until
  // the recomputation below.
  maplib::proj::ProjectionGetDeviceCenter(pr.p, &dc);
  EXPECT_EQ(dc.x, 50);
  maplib::proj::ProjectionRecompute(pr.p);
  EXPECT_EQ(pr.Fwd({kZero, kZero}).x, 50);
  EXPECT_EQ(pr.Fwd({kZero, kZero}).y, 60);
  EXPECT_EQ(pr.Back({50, 59}).y, kZero - (2949120u >> 9));
}

TEST(ProjProjection, RectanglesConvertCornerByCorner) {
  Proj pr({Lon(-100), Lat(40)}, 10);
  devPoint a, b;
  // Corners go in north-west first. At magnification 10, 0.01 degree is about 29 pixels vertically
  // and 22 horizontally at latitude 40, so the two corners fall on opposite sides of (120,160).
  maplib::proj::ProjectRect(pr.p, &a, &b, {Lon(-100.01), Lat(40.01)}, {Lon(-99.99), Lat(39.99)});
  EXPECT_LT(a.x, 120);
  EXPECT_LT(a.y, 160);
  EXPECT_GT(b.x, 120);
  EXPECT_GT(b.y, 160);
  geoPoint g1, g2;
  maplib::proj::DeprojectRect(pr.p, &g1, &g2, a, b);
  const devPoint a2 = pr.Fwd(g1), b2 = pr.Fwd(g2);
  EXPECT_EQ(a2.x, a.x);
  EXPECT_EQ(b2.y, b.y);
}

}  // namespace
