// Draws the features of a map made with the map builder through the styling
// (shapes first, then labels, as the two tile passes do) and compares the
// picture with tests/data/styled_map.png pixel for pixel. After a deliberate
// change of the styling, run with QARN_UPDATE_IMAGES=1, look at the new
// picture and commit it.
#include <string>

#include "style_fixture.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

using mapbuilder::FeatureId;
using mapbuilder::Pt;
using mapbuilder::Tile;

Tile Town() {
  Tile t = Tile::Spanning({0x3D800000, 0x59F00000, 0x3D900000, 0x5A100000});
  // Areas: a lake, a park, a marsh, a sandy patch, a hatched campus and a
  // paved square.
  t.AddShape({.kind = 4, .colour1 = 95, .flags = 1, .classCode = 0x11840010,
               .points = {{150, 20}, {235, 30}, {245, 90}, {190, 110}, {140, 70}}});
  t.AddShape({.kind = 4, .colour1 = 120, .flags = 1, .classCode = 0x118A1000,
               .points = {{15, 20}, {100, 20}, {100, 80}, {15, 80}}});
  t.AddShape({.kind = 4, .colour1 = 120, .flags = 1, .classCode = 0x11864400,
               .points = {{15, 200}, {70, 190}, {90, 245}, {20, 245}}});
  t.AddShape({.kind = 4, .colour1 = 120, .flags = 1, .classCode = 0x118A1C00,
               .points = {{110, 200}, {150, 200}, {150, 245}, {110, 245}}});
  t.AddShape({.kind = 4, .colour1 = 227, .flags = 0x05, .classCode = 0x11870000,
               .points = {{170, 190}, {240, 190}, {240, 245}, {170, 245}}});
  t.AddShape({.kind = 4, .colour1 = 120, .flags = 1, .classCode = 0x118D0400,
               .points = {{115, 120}, {150, 120}, {150, 150}, {115, 150}}});
  // Lines: a river, a county line, a railway, a track, a trail, streets and
  // a highway with its centre line.
  t.AddShape({.kind = 3, .colour1 = 95, .classCode = 0x11040800, .points = {{0, 100}, {60, 110}, {120, 95}, {150, 70}}});
  t.AddShape({.kind = 3, .colour1 = 95, .classCode = 0x11020800, .points = {{5, 5}, {250, 5}}});
  t.AddShape({.kind = 3, .colour1 = 215, .classCode = 0x11080000, .points = {{0, 180}, {255, 170}}});
  t.AddShape({.kind = 3, .colour1 = 226, .classCode = 0x11090421, .points = {{160, 250}, {160, 120}, {250, 120}}});
  t.AddShape({.kind = 3, .colour1 = 228, .flags = 0x02, .classCode = 0x11050000,
               .points = {{20, 90}, {60, 60}, {95, 40}}});
  const FeatureId main = t.AddShape({.kind = 10, .colour1 = 215, .classCode = 0x11070440,
                                     .points = {{0, 140}, {100, 140}, {255, 140}}});
  const FeatureId oak = t.AddShape({.kind = 3, .colour1 = 219, .classCode = 0x11070C10, .points = {{105, 0}, {105, 120}, {105, 255}}});
  const FeatureId elm = t.AddShape({.kind = 3, .colour1 = 219, .classCode = 0x11070C10, .points = {{30, 150}, {90, 230}}});
  const FeatureId hwy = t.AddShape({.kind = 3, .colour1 = 215, .flags = 1, .classCode = 0x110610D0,
                                    .points = {{0, 60}, {130, 45}, {255, 50}}});
  // Labels: towns with their symbols, street names and road-number badges.
  t.AddLabel({.kind = 128, .badge = 1, .classCode = 0x08814400, .levelClass = 3, .point = {40, 25}, .names = {"Parkside"}});
  t.AddLabel({.kind = 128, .badge = 2, .classCode = 0x08814800, .point = {200, 150}, .names = {"Harbor"}});
  t.AddLabel({.kind = 128, .badge = 3, .classCode = 0x08814C00, .point = {185, 85}, .names = {"Marina"}});
  t.AddLabel({.kind = 129, .classCode = 0x08813C00, .point = {20, 125}, .names = {"Old Mill"}});
  t.AddLabel({.kind = 130, .classCode = 0x08810000, .shapes = {main}, .names = {"!main st"}});
  t.AddLabel({.kind = 130, .classCode = 0x08810000, .shapes = {oak}, .names = {"Oak Ave"}});
  t.AddLabel({.kind = 130, .classCode = 0x08810000, .shapes = {elm}, .names = {"Elm"}});
  t.AddLabel({.kind = 131, .badge = 3, .classCode = 0x08810000, .shapes = {hwy}, .names = {"5"}});
  t.AddLabel({.kind = 131, .badge = 1, .classCode = 0x08810000, .shapes = {main}, .names = {"12"}});
  t.AddLabel({.kind = 131, .badge = 2, .classCode = 0x08810000, .shapes = {oak}, .names = {"99"}});
  return t;
}

class StyleMap : public StyleSurface {};

TEST_F(StyleMap, BuilderMapDrawnThroughTheStyling) {
  mapbuilder::MapBuilder b;
  b.Name("Town").Center(0x3D880000, 0x5A000000).Mag(13);
  b.AddTile(12, Town());
  const mapbuilder::MapImage image = b.Build();
  bytes_ = image.records.at(image.tileRecords.at(0));
  record_ = maplib::tiles::TileRecord{bytes_.data(), static_cast<UInt32>(bytes_.size())};
  maplib::tiles::TileHeader header;
  ASSERT_TRUE(maplib::tiles::TileReadHeader(record_, &header));

  const auto transform = Transform(13);
  const auto request = Request(&transform);
  BeginDrawResources();
  for (UInt16 i = 0; i < header.shapes; ++i) {
    const auto f = maplib::tiles::TileGetFeature(record_, i);
    gfxInitPrimitive(gc_, f.data);
    maplib::view::GfxDraw(gc_, f, request);
  }
  for (UInt16 j = 0; j < header.labels; ++j) {
    const auto f = maplib::tiles::TileGetLabel(record_, j);
    gfxInitPrimitive(gc_, f.data);
    maplib::view::GfxDraw(gc_, f, request);
  }
  EndDrawResources();

  // The parts that matter, pinned by themselves.
  EXPECT_EQ(At(PxX(200), PxY(60)), RGB(0, 153, 255));  // the lake, solid
  EXPECT_EQ(At(PxX(105) + 1, PxY(100)), Colour(219));   // Oak Ave (3 pixels at magnification 13)
  int yellow = 0;
  for (int x = 0; x < 240; ++x) yellow += At(x, PxY(50) - 1) == RGB(255, 255, 0) || At(x, PxY(50)) == RGB(255, 255, 0);
  EXPECT_GT(yellow, 10);  // the highway's dashed centre line
  int blue = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) blue += At(x, y) == RGB(0, 0, 255);
  EXPECT_GT(blue, 30);  // the highway shield

  testing_support::TempDir dir;
  const std::string actual = dir.str() + "/styled_map.png";
  ASSERT_TRUE(platform::gdi::SaveSurfacePng(dc_, actual.c_str()));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(MAPLIB_TEST_DATA) + "/styled_map.png"), "");
}

}  // namespace
