// The views of the drawing benchmark (a dense builder-made town at three
// magnifications and one turned view), drawn through the whole library and
// compared pixel for pixel with pictures recorded from the drawing before it
// was made faster: a faster redraw must light exactly the same pixels. After
// a deliberate change of the drawing, run with QARN_UPDATE_IMAGES=1, look at
// the new pictures and commit them.
#include <gtest/gtest.h>

#include <string>

#include "map/data.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/storage.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/image.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"

namespace mb = mapbuilder;

namespace {

mb::TownOptions Dense() {
  mb::TownOptions o;
  o.avenues = 200;
  o.streets = 200;
  o.tilesX = 16;
  o.tilesY = 16;
  o.spanLon = 0.10;
  o.spanLat = 0.075;
  return o;
}

TEST(RedrawPictures, TheBenchmarkViewsDrawAsRecorded) {
  mb::MapFolder folder;
  const DataSourceDBRef town = folder.Add("dense.pdb", mb::BuildTown(Dense()));
  DataSourceDBOpenRef held{};
  ASSERT_EQ(DStorageMgrOpen(town, &held), 0);
  gfxInit();
  MapHandle map = nullptr;
  mapCreate(&map, devRect{0, 0, 240, 320});
  dataLoad(map, town, nullptr);
  mapSetCenter(map, geoPoint{mb::TownCenterX(Dense()), mb::TownCenterY(Dense())});
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 320);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ReleaseDC(nullptr, screen);

  testing_support::TempDir dir;
  const struct View {
    Int8 mag;
    Int16 heading;
    const char* name;
  } views[] = {{11, 0, "redraw_mag11.png"}, {13, 0, "redraw_mag13.png"}, {14, 0, "redraw_mag14.png"},
               {13, 30, "redraw_mag13_turned30.png"}};
  for (const View& v : views) {
    mapSetMag(map, v.mag);
    mapSetRotation(map, v.heading, 90, 0, nullptr);
    UInt16 total = 0;
    dataQuery(map, dc, nullptr, &total, mb::kTownQueryFlags, nullptr, nullptr);
    // Twice: the second redraw runs with everything the first one made.
    mapDraw(map, dc, 0, 65535);
    mapDraw(map, dc, 0, 65535);
    const std::string actual = dir.str() + "/" + v.name;
    ASSERT_TRUE(platform::gdi::SaveSurfacePng(dc, actual.c_str()));
    EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(MAPLIB_TEST_DATA) + "/" + v.name), "")
        << v.name;
  }

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  mapDestroy(map);
  gfxDeInit();
  DStorageMgrClose(held);
}

}  // namespace
