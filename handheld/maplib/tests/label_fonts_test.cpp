// Street names of the sample town under both label faces.
#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "map/data.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace mb = mapbuilder;

namespace {

class LabelFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxInit();
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    ASSERT_EQ(dataLoad(map, folder.Add("town.pdb", mb::BuildTown()), nullptr), 0);
    mapSetCenter(map, geoPoint{mb::TownCenterX(), mb::TownCenterY()});
    mapSetMag(map, 13);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(240, 320, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dataUnload(map);
    mapDestroy(map);
    mapSetFont(mapFontSmall);
    gfxDeInit();
  }
  std::vector<COLORREF> Draw(Int16 flags) {
    maplib::draw::ResetPollClock();
    EXPECT_EQ(dataQuery(map, dc, nullptr, nullptr, flags, nullptr, nullptr), 0);
    EXPECT_EQ(mapDraw(map, dc, 0, 65535), 0);
    std::vector<COLORREF> px;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) px.push_back(GetPixel(dc, x, y));
    return px;
  }
  // The pixels the street names change: the town drawn with them and
  // without them (query flag 0x20).
  int StreetNameInk() {
    const std::vector<COLORREF> with = Draw(mb::kTownQueryFlags);
    const std::vector<COLORREF> without = Draw(mb::kTownQueryFlags & ~0x20);
    int ink = 0;
    for (std::size_t i = 0; i < with.size(); ++i) ink += with[i] != without[i];
    return ink;
  }

  mb::MapFolder folder;  // outlives the view, whose cache holds its tiles
  MapHandle map = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// The town's streets have a point every half block, under 20 pixels at
// magnification 13: each segment alone is too short for most names in the
// larger face, which then showed none at all. The names run along the
// straight street instead, in either face.
TEST_F(LabelFonts, BothFacesNameTheTownsStreets) {
  mapSetFont(mapFontSmall);
  const int small = StreetNameInk();
  mapSetFont(mapFontLarge);
  const int large = StreetNameInk();
  EXPECT_GT(small, 500);
  // The larger face's names take more ink each; a few fewer fit.
  EXPECT_GT(large, small * 3 / 4);
}

}  // namespace
