// A 240 x 320 drawing surface with the graphics globals set up (gfxInit),
// a map view over it (the draw rectangle) and tiles made with the map
// builder whose 0..255 tile units span the whole surface.
#pragma once

#include <vector>

#include "gfx/gfx.h"
#include "gfx_fixture.h"
#include "map/declutter.h"
#include "map/gfx.h"
#include "style/style.h"
#include "testing/mapbuilder.h"
#include "tiles/tile.h"

class StyleSurface : public GfxSurface {
 protected:
  void SetUp() override {
    Make(240, 320);
    gfxInit();
    ASSERT_EQ(mapCreate(&map_, devRect{0, 0, 240, 320}), 0);
    gc_ = gfxCreateGC();
    gc_->dc = dc_;
  }
  void TearDown() override {
    EndDrawResources();
    gfxDestroyGC(gc_);
    mapDestroy(map_);
    gfxDeInit();
    GfxSurface::TearDown();
  }

  // Encodes the tile; features are then found by the ids the builder gave.
  void Use(const mapbuilder::Tile& tile) {
    bytes_ = tile.Encode(&offsets_);
    record_ = maplib::tiles::TileRecord{bytes_.data(), static_cast<UInt32>(bytes_.size())};
  }
  maplib::tiles::Feature F(mapbuilder::FeatureId id) const {
    return maplib::tiles::TilePointer(record_, offsets_.at(static_cast<std::size_t>(id)));
  }
  // Tile units 0..255 onto pixels 0..239 and 0..319.
  maplib::view::TileTransform Transform(Int8 mag = 12) const {
    maplib::view::TileTransform t;
    t.valid = 1;
    t.xstep = (239u << 16) / 255;
    t.ystep = (319u << 16) / 255;
    t.mag = mag;
    return t;
  }
  maplib::view::DrawRequest Request(const maplib::view::TileTransform* t) const {
    maplib::view::DrawRequest r;
    r.map = map_;
    r.tile = record_;
    r.transform = t;
    return r;
  }
  // gfxInitPrimitive, then the installed routine.
  void Draw(mapbuilder::FeatureId id, Int8 mag = 12) {
    const auto t = Transform(mag);
    const auto f = F(id);
    gfxInitPrimitive(gc_, f.data);
    maplib::view::GfxDraw(gc_, f, Request(&t));
  }
  // Draws a feature record of the draw loop's own kind, with given points.
  void DrawGiven(const std::vector<UInt8>& record, const std::vector<devPoint>& pts, Int32 width = 1) {
    maplib::view::DrawRequest r;
    r.map = map_;
    r.points = pts.data();
    r.count = static_cast<UInt16>(pts.size());
    r.width = width;
    gfxInitPrimitive(gc_, record.data());
    maplib::view::GfxDraw(gc_, maplib::tiles::Feature{record.data(), static_cast<UInt32>(record.size())}, r);
  }

  MapHandle map_ = nullptr;
  GfxContext* gc_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> offsets_;
  maplib::tiles::TileRecord record_{};
};

// The pixel of a tile unit under StyleSurface's transform.
inline int PxX(int b) { return static_cast<int>((static_cast<std::uint64_t>(b) * ((239u << 16) / 255)) >> 16); }
inline int PxY(int b) { return static_cast<int>((static_cast<std::uint64_t>(b) * ((319u << 16) / 255)) >> 16); }
