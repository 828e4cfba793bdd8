/*
 * Exercises the map view calls by changing a view's settings and projecting points through it, so
 * that a setting is judged by where points land. The fixture owns one 240 x 320 view per test, and
 * its two helpers turn calls that return a status and fill an output into plain values. The dirty
 * flag and the projection are checked separately, because a new display area reaches the
 * projection only after a later setter call. Tests outside the fixture cover state reached without
 * a handle: the last created view's rectangles and the font.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "map/view.h"

namespace {

// Zero degrees on both axes: 256 * 8388608 = 0x80000000.
constexpr std::uint32_t kZero = 0x80000000u;

// Units are 1/8388608 degree, offset by 256 degrees so that western longitudes stay positive: 180
// E gives 436 * 8388608 = 0xDA000000. Arguments must lie from -256 to just under 256 to fit 32
// bits.
std::uint32_t Lon(double degrees) { return static_cast<std::uint32_t>(std::llround((degrees + 256) * 8388608.0)); }
// Latitude runs the other way and grows southwards: 10 N gives 246 * 8388608 = 0x7B000000.
std::uint32_t Lat(double degrees) { return static_cast<std::uint32_t>(std::llround((256 - degrees) * 8388608.0)); }

class MapView : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0); }
  // Runs even when the ASSERT in SetUp fails, so the handle may still be null here.
  void TearDown() override {
    if (map) {
      EXPECT_EQ(mapDestroy(map), 0);
    }
  }
  // ASSERT macros need a void function, so a failed call is recorded with EXPECT and the test goes
  // on with d, which starts as zeros.
  devPoint Proj(geoPoint g) {
    devPoint d{};
    EXPECT_EQ(mapProjPt(map, &d, g), 0);
    return d;
  }
  geoPoint Deproj(devPoint d) {
    geoPoint g{};
    EXPECT_EQ(mapDeprojPt(map, &g, d), 0);
    return g;
  }
  MapHandle map = nullptr;
};

TEST_F(MapView, NewViewState) {
  Int8 mag = -1;
  EXPECT_EQ(mapGetMag(map, &mag), 0);
  EXPECT_EQ(mag, 0);
  UInt8 dirty = 0;
  EXPECT_EQ(mapGetDirty(map, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  geoPoint c{};
  EXPECT_EQ(mapGetCenter(map, &c), 0);
  EXPECT_EQ(c.x, kZero);
  EXPECT_EQ(c.y, kZero);
  // The device centre set at creation shows at the next recomputation.
  EXPECT_EQ(Proj({kZero, kZero}).x, 0);
  // Setting the magnification brings the recomputation, and the centre becomes 240 / 2 = 120 and
  // 320 / 2 = 160.
  EXPECT_EQ(mapSetMag(map, 5), 0);
  EXPECT_EQ(Proj({kZero, kZero}).x, 120);
  EXPECT_EQ(Proj({kZero, kZero}).y, 160);

  // A non-null marker, so that the check below proves mapCreate stored a handle.
  MapHandle none = reinterpret_cast<MapHandle>(1);
  EXPECT_EQ(mapCreate(nullptr, devRect{0, 0, 1, 1}), mapErrBadArgument);
  MapHandle second = none;
  ASSERT_EQ(mapCreate(&second, devRect{-5, -5, 0, 0}), 0);
  EXPECT_NE(second, none);
  EXPECT_EQ(mapDestroy(second), 0);
}

TEST_F(MapView, MagnificationRangeAndScale) {
  struct Case {
    Int8 mag;
    Err code;
  } cases[] = {{1, mapErrBadArgument}, {15, mapErrBadArgument}, {-3, mapErrBadArgument}, {2, 0}, {14, 0}, {10, 0}};
  // The refused values come first and must leave the initial 0 in place; each accepted one then
  // replaces it. The last case has to stay 10, because the scale below is worked out for 2^10 =
  // 1024.
  Int8 expected = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(mapSetMag(map, c.mag), c.code) << int(c.mag);
    if (c.code == 0) expected = c.mag;
    Int8 got = -1;
    mapGetMag(map, &got);
    EXPECT_EQ(got, expected);
  }
  double ppm = 0;
  EXPECT_EQ(mapGetPixelsPerMile(map, &ppm), 0);
  EXPECT_DOUBLE_EQ(ppm, 1024 * 0.014469626373626374);
  EXPECT_NEAR(ppm, 14.816897, 1e-6);
}

// The getter still stores 1.0 while it reports the error, and a null output gets the same error,
// where other getters answer mapErrBadArgument.
TEST_F(MapView, ZoomIsNotSupported) {
  double z = 0;
  EXPECT_EQ(mapGetZoom(map, &z), mapErrViewNotSupported);
  EXPECT_EQ(z, 1.0);
  EXPECT_EQ(mapGetZoom(map, nullptr), mapErrViewNotSupported);
  EXPECT_EQ(mapSetZoom(map, 2.0), mapErrViewNotSupported);
}

TEST_F(MapView, CentreIsWrappedAndMarksDirty) {
  // A new view is already dirty, so the flag is cleared first to show that mapSetCenter sets it.
  mapSetDirty(map, 0);
  EXPECT_EQ(mapSetCenter(map, geoPoint{0xDA000000u, Lat(10)}), 0);  // 180 E
  geoPoint c{};
  mapGetCenter(map, &c);
  // The wrap takes off a full turn: 0xDA000000 - 360 * 8388608 (0xB4000000) = 0x26000000.
  EXPECT_EQ(c.x, 0x26000000u);  // 180 W
  EXPECT_EQ(c.y, Lat(10));
  UInt8 dirty = 0;
  mapGetDirty(map, &dirty);
  EXPECT_EQ(dirty, 1);
}

TEST_F(MapView, DisplayAreaMovesTheDeviceCentreAtTheNextRecomputation) {
  mapSetMag(map, 8);
  mapSetDirty(map, 0);
  mapUpdateDisplayArea(map, devRect{0, 0, 101, 51});
  UInt8 dirty = 1;
  mapGetDirty(map, &dirty);
  EXPECT_EQ(dirty, 0);
  EXPECT_EQ(Proj({kZero, kZero}).x, 120);
  // The position is the one the view already has; the call alone brings the recomputation. Half of
  // 101 x 51 is then cut to whole pixels, 50 and 25.
  mapSetCenter(map, geoPoint{kZero, kZero});
  EXPECT_EQ(Proj({kZero, kZero}).x, 50);
  EXPECT_EQ(Proj({kZero, kZero}).y, 25);
  RectangleType r{};
  mapGetRect(&r);
  EXPECT_EQ(r.width, 101);
  EXPECT_EQ(r.height, 51);
}

TEST_F(MapView, RotationFlag) {
  const eyePoint eye{120, 160, 0};
  struct Case {
    Int16 heading, tilt, third;
    bool rotated;
  } cases[] = {{0, 90, 0, false}, {1, 90, 0, true}, {0, 45, 0, true}, {30, 90, 0, true}, {0, 90, 5, true},
               {360, 90, 0, true}};
  mapSetMag(map, 12);
  mapSetCenter(map, {Lon(-0.5), Lat(51.5)});
  const geoPoint east{Lon(-0.49), Lat(51.5)};
  const devPoint plain = Proj(east);
  for (const auto& c : cases) {
    mapSetDirty(map, 0);
    EXPECT_EQ(mapSetRotation(map, c.heading, c.tilt, c.third, &eye), 0);
    UInt8 dirty = 0;
    mapGetDirty(map, &dirty);
    EXPECT_EQ(dirty, 1);
    const devPoint p = Proj(east);
    // Tilt, the third angle and a full turn mark the view dirty but must leave this point where it
    // was; only headings 1 and 30 have to move it.
    if (c.rotated && c.heading % 360 != 0) {
      EXPECT_NE(p.y, plain.y) << c.heading;
    } else {
      EXPECT_EQ(p.x, plain.x) << c.heading << " " << c.tilt << " " << c.third;
      EXPECT_EQ(p.y, plain.y);
    }
  }
  EXPECT_EQ(mapSetRotation(map, 0, 90, 0, nullptr), 0);  // a missing eye point is accepted
}

TEST_F(MapView, QuarterTurnMovesEastToUp) {
  mapSetMag(map, 14);
  mapSetCenter(map, {kZero, kZero});
  const devPoint before = Proj({Lon(0.001), kZero});
  ASSERT_EQ(before.y, 160);
  const int dx = before.x - 120;
  mapSetRotation(map, 90, 90, 0, nullptr);
  const devPoint after = Proj({Lon(0.001), kZero});
  EXPECT_EQ(after.x, 120);
  // The point lies on the centre's latitude, so its offset is purely horizontal. The turn makes dx
  // pixels right into dx pixels up, and device y grows downwards.
  EXPECT_EQ(after.y, 160 - dx);
  const geoPoint back = Deproj(after);
  // A device point is a whole pixel, so the longitude comes back only approximately; 180 units are
  // about 0.00002 degree.
  EXPECT_NEAR(static_cast<double>(back.x), Lon(0.001), 180);
}

// Device to geographic to device is exact unrotated and at the quarter
// turns. At other headings the inverse turn and the forward turn each
// truncate toward zero, and the first truncation's error is turned by the
// second, so a point comes back within two pixels on each axis.
TEST_F(MapView, DeviceRoundTrip) {
  const Int16 headings[] = {0, 90, 180, 270, 30, -45, 123};
  for (int m : {2, 9, 14}) {
    mapSetMag(map, static_cast<Int8>(m));
    mapSetCenter(map, {Lon(-122.42), Lat(37.77)});
    for (Int16 h : headings) {
      mapSetRotation(map, h, 90, 0, nullptr);
      // In C++ -45 % 90 is -45, not 0, so that heading gets the tolerance too.
      const int tolerance = h % 90 == 0 ? 0 : 2;
      for (int y = 0; y <= 320; y += 16) {
        for (int x = 0; x <= 240; x += 12) {
          const devPoint back = Proj(Deproj({x, y}));
          ASSERT_LE(std::abs(back.x - x), tolerance) << m << " " << h << " at " << x << "," << y;
          ASSERT_LE(std::abs(back.y - y), tolerance) << m << " " << h << " at " << x << "," << y;
        }
      }
    }
  }
}

// A missing view answers mapErrNoView, even from mapDraw with a null context as well. With a live
// view, a null output or context answers mapErrBadArgument.
TEST_F(MapView, MissingViewAndMissingOutputs) {
  Int8 mag;
  double d;
  UInt8 u8;
  geoPoint g;
  devPoint p;
  const eyePoint eye{0, 0, 0};
  EXPECT_EQ(mapDestroy(nullptr), mapErrNoView);
  EXPECT_EQ(mapSetRotation(nullptr, 0, 90, 0, &eye), mapErrNoView);
  EXPECT_EQ(mapProjPt(nullptr, &p, g), mapErrNoView);
  EXPECT_EQ(mapDeprojPt(nullptr, &g, p), mapErrNoView);
  EXPECT_EQ(mapSetMag(nullptr, 5), mapErrNoView);
  EXPECT_EQ(mapGetMag(nullptr, &mag), mapErrNoView);
  EXPECT_EQ(mapSetCenter(nullptr, g), mapErrNoView);
  EXPECT_EQ(mapGetCenter(nullptr, &g), mapErrNoView);
  EXPECT_EQ(mapGetPixelsPerMile(nullptr, &d), mapErrNoView);
  EXPECT_EQ(mapGetDirty(nullptr, &u8), mapErrNoView);
  EXPECT_EQ(mapSetDirty(nullptr, 1), mapErrNoView);
  EXPECT_EQ(mapDraw(nullptr, nullptr, 0, 65535), mapErrNoView);
  // These two return no status, so the check is that they come back from a null view.
  mapSetCallback(nullptr, nullptr);
  mapUpdateDisplayArea(nullptr, devRect{0, 0, 1, 1});

  EXPECT_EQ(mapProjPt(map, nullptr, g), mapErrBadArgument);
  EXPECT_EQ(mapDeprojPt(map, nullptr, p), mapErrBadArgument);
  EXPECT_EQ(mapGetMag(map, nullptr), mapErrBadArgument);
  EXPECT_EQ(mapGetCenter(map, nullptr), mapErrBadArgument);
  EXPECT_EQ(mapGetPixelsPerMile(map, nullptr), mapErrBadArgument);
  EXPECT_EQ(mapGetDirty(map, nullptr), mapErrBadArgument);
  EXPECT_EQ(mapDraw(map, nullptr, 0, 65535), mapErrBadArgument);
}

TEST(MapViewRects, LastCreatedViewAndItsDestruction) {
  MapHandle a = nullptr, b = nullptr;
  ASSERT_EQ(mapCreate(&a, devRect{0, 0, 100, 100}), 0);
  ASSERT_EQ(mapCreate(&b, devRect{10, 20, 250, 400}), 0);
  RectangleType r{};
  mapGetRect(&r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.width, 240);
  EXPECT_EQ(r.height, 380);
  // From left 10 and top 20, 240 - 10 = 230 columns and 320 - 20 = 300 rows remain.
  mapGetDrawRect(&r);  // clipped to the 240 x 320 screen
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.width, 230);
  EXPECT_EQ(r.height, 300);
  mapGetRect(nullptr);

  // Destroying another view keeps the last created; destroying it forgets it.
  EXPECT_EQ(mapDestroy(a), 0);
  mapGetRect(&r);
  EXPECT_EQ(r.width, 240);
  EXPECT_EQ(mapDestroy(b), 0);
  mapGetRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  // Filled with other values so that the zeros below must come from mapGetDrawRect.
  r = RectangleType{1, 2, 3, 4};
  mapGetDrawRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.width, 0);
}

// The font is set without a view handle and outlives a test, so the starting value is read, not
// assumed. The value 7 changes nothing, yet the call still returns the current font.
TEST(MapViewFont, SetReturnsThePreviousAndIgnoresOtherValues) {
  const MapFont start = mapGetFont();
  EXPECT_EQ(mapSetFont(mapFontLarge), start);
  EXPECT_EQ(mapSetFont(static_cast<MapFont>(7)), mapFontLarge);
  EXPECT_EQ(mapGetFont(), mapFontLarge);
  EXPECT_EQ(mapSetFont(mapFontSmall), mapFontLarge);
  EXPECT_EQ(mapGetFont(), mapFontSmall);
}

TEST_F(MapView, DrawPaintsTheDisplayAreaWhiteWithThePenBorder) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);  // a memory DC's own bitmap is monochrome
  HBITMAP bmp = CreateCompatibleBitmap(screen, 10, 8);  // black
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, red);
  HGDIOBJ oldBrush = SelectObject(dc, grey);
  // Right and bottom are exclusive, so columns 2 to 7 and rows 1 to 5 are painted. The grey brush
  // must not show anywhere: the inside has to come out white.
  mapUpdateDisplayArea(map, devRect{2, 1, 8, 6});
  mapSetDirty(map, 0);
  EXPECT_EQ(mapDraw(map, dc, 0, 65535), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool in = x >= 2 && x < 8 && y >= 1 && y < 6;
      const bool border = in && (x == 2 || x == 7 || y == 1 || y == 5);
      const COLORREF want = !in ? RGB(0, 0, 0) : border ? RGB(255, 0, 0) : RGB(255, 255, 255);
      EXPECT_EQ(GetPixel(dc, x, y), want) << x << "," << y;
    }
  UInt8 dirty = 1;
  mapGetDirty(map, &dirty);
  EXPECT_EQ(dirty, 0);  // a completed draw leaves the flag
  // SelectObject returns the object it replaces, which reveals the brush mapDraw left selected.
  EXPECT_EQ(SelectObject(dc, oldBrush), grey);  // the context's brush is back
  // GDI objects must be out of the context before they are deleted, so the old ones go back first.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBmp);
  DeleteObject(red);
  DeleteObject(grey);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
