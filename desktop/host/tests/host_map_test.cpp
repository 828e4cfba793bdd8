/*
 * Draws imported extracts and hand-made areas into an off-screen bitmap and checks three things:
 * how positions map to pixels, which primitives a draw lists, and which colours end up on the
 * canvas. The extract tests go from a store through a numbered source into the map; after a draw
 * they take the listed primitives and use each one's id pair to get back to its feature. The style
 * tests skip the import and feed the map one rectangle through a minimal data connection, then
 * read single pixels. In both, a changed setting shows only after another draw.
 */
#include "host/host_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "host/connection_drawing.h"
#include "host/import.h"

namespace host {
namespace {

// The check is a non-fatal one because a fatal gtest assertion cannot be used in a function that
// returns a value.
std::shared_ptr<FeatureStore> Load(const std::string& file) {
  auto store = std::make_shared<FeatureStore>();
  std::string error;
  EXPECT_TRUE(ImportOsm(std::string(QARN_OSM_DATA) + "/" + file, {}, *store, &error)) << error;
  return store;
}

// A 32-bit memory context of the given size for the map to draw into.
class Canvas {
 public:
  // A new memory context holds only a one-pixel monochrome bitmap, so a real one has to be
  // selected before drawing. The bitmap is created without initial bits and its contents are
  // undefined: a test that reads pixels must paint the background first. screen_ is declared
  // before dc_ because dc_ is created from it.
  Canvas(int w, int h) : screen_(GetDC(nullptr)), dc_(CreateCompatibleDC(screen_)) {
    bitmap_ = CreateBitmap(w, h, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
  }
  // The order matters: GDI does not delete a bitmap that is still selected into a context, so the
  // old object goes back first. A context from CreateCompatibleDC is deleted, one from GetDC is
  // released.
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC screen_, dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST(HostMap, DevicePositionsRoundTrip) {
  HostMap map;
  Canvas canvas(640, 480);
  const geoPoint c = GeoFromDegrees(-122.3, 37.8);
  for (int level : {8, 12, 14, 17, 20}) {
    map.SetMagnification(level);
    map.SetCenter(c);
    // The draw gives the map its device rectangle; the expected centre pixel, 320,240, is half of
    // 640 by 480.
    map.Draw(canvas.dc(), RECT{0, 0, 640, 480});
    EXPECT_EQ(map.GeoToDevice(c).x, 320);
    EXPECT_EQ(map.GeoToDevice(c).y, 240);
    EXPECT_EQ(map.DeviceToGeo(POINT{320, 240}), c);
    const std::int64_t upp = map.UnitsPerPixel();
    for (std::uint32_t k = 0; k < 50; ++k) {
      // The 50 points spread around the centre: x offsets run from -2000000 in steps of 102947 to
      // 3044403, y offsets from -2500000 in steps of 104729 to 2631721.
      const geoPoint p{c.x + k * 7919u * 13u - 2000000u, c.y + k * 104729u - 2500000u};
      const geoPoint back = map.DeviceToGeo(map.GeoToDevice(p));
      // A pixel covers UnitsPerPixel units, so a trip through whole pixels may lose up to that
      // much. The cast makes the subtraction signed; in 32-bit unsigned arithmetic a result one
      // unit too small would look like an error of about four billion.
      EXPECT_LE(std::llabs(static_cast<std::int64_t>(back.x) - p.x), upp) << level;
      EXPECT_LE(std::llabs(static_cast<std::int64_t>(back.y) - p.y), upp) << level;
    }
  }
  // A level above the range is held at the highest one, 20, not refused.
  map.SetMagnification(99);
  EXPECT_EQ(map.GetMagnification(), 20);
}

TEST(HostMap, StateCentreMagnificationDisplayValueAndSources) {
  auto store = Load("west-oakland-extra.osm");
  HostSource a(store, 1), b(store, -3);
  HostMap map;
  map.AddSource(&a);
  map.AddSource(&b);
  map.AddSource(&a);  // once only
  // Null asks for the first source, and a source asks for the one added after it; null comes back
  // at the end of the list.
  EXPECT_EQ(map.NextSource(nullptr), &a);
  EXPECT_EQ(map.NextSource(&a), &b);
  EXPECT_EQ(map.NextSource(&b), nullptr);
  EXPECT_TRUE(map.RemoveSource(&a));
  EXPECT_FALSE(map.RemoveSource(&a));
  EXPECT_EQ(map.NextSource(nullptr), &b);
  // This is the centre that Reset goes back to. The one set by SetCenter on the next line is
  // dropped, so {1, 2} is expected afterwards and not {5, 6}.
  map.SetCenterSecond(geoPoint{1, 2});
  map.SetCenter(geoPoint{5, 6});
  map.SetMagnification(11);
  map.SetDisplayValue(22);
  map.Reset();
  EXPECT_EQ(map.GetCenter(), (geoPoint{1, 2}));
  EXPECT_EQ(map.GetMagnification(), 14);
  EXPECT_EQ(map.GetDisplayValue(), 0);
  // The 300 characters are cut, leaving a text of 255.
  map.SetNamedSetting(std::string(300, 'x'), 1);
  EXPECT_EQ(map.NamedSettingText().size(), 255u);
  // A source's ids find its features again; another source's do not.
  std::uint32_t id1 = 0, id2 = 0;
  // The upper 16 bits of id1 carry the source's number as a signed value, so -3 is stored there as
  // 0xFFFD and needs the cast to int16_t to be read back.
  b.IdsOf(5, &id1, &id2);
  EXPECT_EQ(static_cast<std::int16_t>(id1 >> 16), -3);
  EXPECT_EQ(b.Find(id1, id2), &store->features[5]);
  EXPECT_EQ(a.Find(id1, id2), nullptr);
  // The source number is right but no feature belongs to this id2, so the lookup gives null.
  EXPECT_EQ(b.Find(id1, 1u << 30), nullptr);
}

// The runs a draw emits, feature by feature.
class HostMapDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = Load("west-oakland-extra.osm");
    source_ = std::make_unique<HostSource>(store_, 2);
    map_.AddSource(source_.get());
    map_.SetMagnification(16);
    map_.SetCenter(GeoFromDegrees(-122.302, 37.81));
  }
  // Draws anew on each call, so settings changed since the last one take effect. Primitives keep
  // their drawing order, and those whose ids the source does not know are skipped. The pointers
  // lead into the list of the latest draw: finish with one run before asking for the next.
  std::vector<const HostPrimitive*> RunOf(const std::string& name) {
    map_.Draw(canvas_.dc(), RECT{0, 0, 1600, 1600});
    std::vector<const HostPrimitive*> out;
    for (const auto& p : map_.LastDraw()) {
      const Feature* f = source_->Find(p.id1, p.id2);
      if (f && f->name == name) out.push_back(&p);
    }
    return out;
  }
  // Members are destroyed in reverse order, so the map goes before the source it was given as a
  // bare pointer.
  std::shared_ptr<FeatureStore> store_;
  std::unique_ptr<HostSource> source_;
  HostMap map_;
  Canvas canvas_{1600, 1600};
};

TEST_F(HostMapDraw, ARoadWithAShieldIsLineCasingLabel) {
  const auto run = RunOf("!Nimitz Freeway");
  // Each piece gives three primitives, line, casing and label, so two pieces make six; the checks
  // below follow the first piece.
  ASSERT_EQ(run.size(), 6u);  // two pieces
  EXPECT_EQ(run[0]->kind, kPrimLine);
  EXPECT_EQ(run[0]->runFlags, kRunOpens);
  EXPECT_GT(run[0]->width, 0u);
  EXPECT_EQ(run[1]->kind, kPrimLine);
  EXPECT_EQ(run[1]->runFlags, 0u);
  EXPECT_EQ(run[1]->width, run[0]->width + 2);
  EXPECT_EQ(run[2]->kind, kPrimText);
  EXPECT_EQ(run[2]->runFlags, kRunCloses);
  EXPECT_EQ(run[2]->text, "I 880");
  EXPECT_TRUE(run[2]->texts.empty()) << "the shield number is the label only, no text of the record";
  EXPECT_EQ(run[0]->texts, (std::vector<std::string>{"!Nimitz Freeway"}));
  EXPECT_EQ(static_cast<std::int16_t>(run[0]->id1 >> 16), 2);
}

TEST_F(HostMapDraw, ARoadWithoutAShieldIsLineAndCasing) {
  const auto run = RunOf("Mill Street");
  // With no label to follow, the casing is the last of the run and carries the closing flag.
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0]->runFlags, kRunOpens);
  EXPECT_EQ(run[1]->runFlags, kRunCloses);
  EXPECT_EQ(run[0]->classCode, 0x11071010u);
}

TEST_F(HostMapDraw, OneWaysArriveInTravelOrder) {
  const auto run = RunOf("!Back Street");
  ASSERT_FALSE(run.empty());
  // The way runs 1053 -> 1061 but is tagged oneway=-1: travel starts at 1061.
  EXPECT_EQ(run[0]->points.front(), GeoFromDegrees(-122.2940, 37.8120));
  EXPECT_EQ(run[0]->points.back(), GeoFromDegrees(-122.2970, 37.8120));
}

TEST_F(HostMapDraw, AreasArePolygonsWithHoles) {
  const auto pond = RunOf("Test Pond");
  ASSERT_EQ(pond.size(), 2u);
  EXPECT_EQ(pond[0]->kind, kPrimArea);
  EXPECT_EQ(pond[0]->runFlags, kRunOpens);
  EXPECT_EQ(pond[1]->kind, kPrimArea);
  EXPECT_EQ(pond[1]->runFlags, kRunCloses);
  EXPECT_EQ(pond[1]->colour3, 5u);
  EXPECT_EQ(pond[0]->points.size(), 5u);
  const auto reservoir = RunOf("Test Reservoir");
  ASSERT_EQ(reservoir.size(), 2u);
  // Outer ring (5), the island (5) and the seam back to the outer ring.
  EXPECT_EQ(reservoir[0]->points.size(), 11u);
  EXPECT_EQ(reservoir[0]->points.back(), reservoir[0]->points.front());
}

TEST_F(HostMapDraw, PointsOfInterestAndLabels) {
  const auto bakery = RunOf("Corner Bakery");
  ASSERT_EQ(bakery.size(), 2u);
  EXPECT_EQ(bakery[0]->kind, kPrimPoint);
  EXPECT_EQ(bakery[0]->runFlags, kRunOpens);
  EXPECT_EQ(bakery[1]->kind, kPrimText);
  EXPECT_EQ(bakery[1]->runFlags, kRunCloses);
  EXPECT_EQ(bakery[1]->text, "Corner Bakery");
  const auto city = RunOf("Oakland");
  // A place is a label alone: a run of one primitive neither opens nor closes, so its flags are 0.
  ASSERT_EQ(city.size(), 1u);
  EXPECT_EQ(city[0]->kind, kPrimText);
  EXPECT_EQ(city[0]->runFlags, 0u);
  const auto zip = RunOf("94607");
  ASSERT_EQ(zip.size(), 2u);
  EXPECT_EQ(zip[0]->classCode, 0x118C0410u);
}

TEST_F(HostMapDraw, AddressesOnlyWhenTheSourceReturnsThem) {
  auto run = RunOf("Mill Street");
  ASSERT_FALSE(run.empty());
  EXPECT_FALSE(run[0]->hasAddress);
  source_->Set("ZTS.DataDriver.Vect.ReturnAddresses", "yes");
  run = RunOf("Mill Street");
  ASSERT_FALSE(run.empty());
  ASSERT_TRUE(run[0]->hasAddress);
  // The four numbers are the left side's from and to, then the right side's, as the importer
  // stores them for this street.
  EXPECT_EQ(run[0]->address[0], 11u);
  EXPECT_EQ(run[0]->address[1], 41u);
  EXPECT_EQ(run[0]->address[2], 12u);
  EXPECT_EQ(run[0]->address[3], 36u);
  source_->Set("ZTS.DataDriver.Vect.ReturnAddresses", "no");
  EXPECT_FALSE(RunOf("Mill Street")[0]->hasAddress);
}

// The view's hidden classes are families: every code under one is left
// out of the drawing and of what map production picks; the rest stay as
// they were, and an empty list shows everything again.
TEST_F(HostMapDraw, HiddenClassFamiliesAreNeitherDrawnNorEmitted) {
  // Lists the classes of a fresh draw in drawing order, under whatever hidden list is set at the
  // time.
  auto classes = [&] {
    map_.Draw(canvas_.dc(), RECT{0, 0, 1600, 1600});
    std::vector<std::uint32_t> out;
    for (const auto& p : map_.LastDraw()) out.push_back(p.classCode);
    return out;
  };
  const std::vector<std::uint32_t> all = classes();
  for (std::uint32_t family : {0x11070000u, 0x11071000u, 0x08810000u, 0x11840000u}) {
    SCOPED_TRACE(std::to_string(family));
    auto inFamily = [family](std::uint32_t c) { return fcInFamily(c, family); };
    // Without a member of the family in the full drawing, the count of zero below would prove
    // nothing.
    ASSERT_GT(std::count_if(all.begin(), all.end(), inFamily), 0);
    // Each call replaces the earlier list: the comparison with rest would fail if the family
    // hidden in the previous round were still missing. Comparing whole vectors also shows that
    // hiding does not reorder what stays.
    map_.SetHiddenClasses({family});
    const std::vector<std::uint32_t> shown = classes();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), inFamily), 0);
    std::vector<std::uint32_t> rest;
    std::copy_if(all.begin(), all.end(), std::back_inserter(rest), [&](std::uint32_t c) { return !inFamily(c); });
    EXPECT_EQ(shown, rest);
  }
  map_.SetHiddenClasses({});
  EXPECT_EQ(classes(), all);
}

TEST_F(HostMapDraw, OnlyWhatTheViewShows) {
  map_.SetMagnification(8);  // residential streets are not drawn this far out
  EXPECT_TRUE(RunOf("Mill Street").empty());
  map_.SetMagnification(16);
  map_.SetCenter(GeoFromDegrees(10.0, 50.0));  // far away
  EXPECT_TRUE(RunOf("Mill Street").empty());
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// One area of a component's style class, as the export's data connection
// yields its selected areas: a closed ring of five points, kind 10.
class OneArea final : public ztDataConnection {
 public:
  OneArea(std::uint32_t classCode, geoRect r) : class_(classCode), rect_(r) {}
  // Starting a query makes the area available again, so the same object can answer several draws.
  // The query is kept by pointer and has to live until the last NextItem.
  int BeginQuery(ztQuery* query, ztFilter, ParameterSet*) override {
    query_ = query;
    given_ = false;
    return 0;
  }
  int NextItem(std::int32_t) override {
    // Any nonzero result ends the caller's loop. It is given after the one area, and also when no
    // query has begun or the query has no record to fill.
    if (given_ || !query_ || !query_->result) return -9;
    given_ = true;
    ztFeatureRecord& f = *query_->result;
    f.kind = 10;
    f.classCode = class_;
    const geoPoint ring[5] = {{rect_.xmin, rect_.ymin}, {rect_.xmax, rect_.ymin}, {rect_.xmax, rect_.ymax},
                              {rect_.xmin, rect_.ymax}, {rect_.xmin, rect_.ymin}};
    // The points go into the caller's buffer, so the count is held to its capacity; below five the
    // ring would arrive unclosed.
    f.pointCount = std::min<std::int32_t>(5, f.pointCapacity);
    std::copy_n(ring, f.pointCount, f.points);
    return 0;
  }
  int EndQuery(std::int32_t) override { return 0; }

 private:
  std::uint32_t class_;
  geoRect rect_;
  ztQuery* query_ = nullptr;
  bool given_ = false;
};

// The style records components were given classes for: the line colour
// and width outline the area, the fill colour fills it when fill is on.
TEST(ComponentStyles, AnAreaIsFilledAndOutlinedAsItsRecordSays) {
  // The expected pixels tie the record to the picture: the first number is the outline's colour,
  // the fifth the fill's, and the sixth switches the fill. Colours are COLORREF values with red in
  // the low byte, so 0x0505A5 is red 165, green 5, blue 5.
  struct Case {
    const char* what;
    std::int32_t record[6];
    COLORREF edge, inside;
  } cases[] = {
      {"normal: red over grey", {0x0505A5, 3, 0, 3, 0xC8C8C8, 1}, 0x0505A5, 0xC8C8C8},
      {"highlighted", {0x4343FB, 3, 0, 3, 0xE1E1E1, 1}, 0x4343FB, 0xE1E1E1},
      {"fill off", {0x0505A5, 1, 0, 3, 0xC8C8C8, 0}, 0x0505A5, RGB(255, 255, 255)},
  };
  // Each case registers a code of its own, 0x4F000001 to 0x4F000003, so no case depends on
  // replacing the record of another.
  std::uint32_t classCode = 0x4F000001;
  for (const Case& c : cases) {
    RegisterComponentStyle(classCode, c.record);
    HostMap map;
    // Sizing the area in pixels makes its place on the canvas known. The map is left at its
    // initial centre, which the test takes to be 0x80000000 both ways: 100 pixels to either side
    // of 320 puts the vertical edges at x = 220 and 420, and 50 around 240 puts the others at y =
    // 190 and 290.
    const std::uint32_t u = map.UnitsPerPixel();
    OneArea area(classCode, geoRect{0x80000000u - 100 * u, 0x80000000u - 50 * u, 0x80000000u + 100 * u,
                                    0x80000000u + 50 * u});
    map.AddDataSource(&area);
    Canvas canvas(640, 480);
    // White is the background that the checks for unpainted pixels compare against.
    PatBlt(canvas.dc(), 0, 0, 640, 480, WHITENESS);
    ASSERT_TRUE(map.Draw(canvas.dc(), RECT{0, 0, 640, 480}));
    // Three pixels on the middle row: 220 on the left edge, 320 at the centre, and 200, which is
    // 20 pixels outside.
    EXPECT_EQ(GetPixel(canvas.dc(), 220, 240), c.edge) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc(), 320, 240), c.inside) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc(), 200, 240), RGB(255, 255, 255)) << c.what;  // outside
    // The area is declared after the map and so is destroyed first; taking it out keeps the map
    // from holding a pointer to it.
    map.RemoveDataSource(&area);
    ++classCode;
  }
}

// What the view's hidden classes do to other connections' items: a
// component's style class shows as a selection outline (0x11850410), so a
// hidden family holding that class hides it; quadrangle borders are drawn
// in their own style by family, from level 8 on.
TEST(ComponentStyles, HiddenFamiliesHideConnectionItemsByWhatTheyShowAs) {
  const std::int32_t record[6] = {0x0505A5, 3, 0, 3, 0xC8C8C8, 1};
  constexpr std::uint32_t kComponentClass = 0x4F000101;
  RegisterComponentStyle(kComponentClass, record);
  struct Case {
    const char* what;
    std::uint32_t classCode;
    std::vector<std::uint32_t> hidden;
    bool drawn;
  } cases[] = {
      {"an area of a component", kComponentClass, {}, true},
      {"its outlines hidden", kComponentClass, {0x11850410}, false},
      {"a wider family hidden", kComponentClass, {0x11850000}, false},
      {"the quadrangles hidden", kComponentClass, {0x18840000}, true},
      {"a quadrangle border", 0x18840410, {}, true},
      {"the border's family hidden", 0x18840410, {0x18840000}, false},
      {"the outlines hidden", 0x18840410, {0x11850410}, true},
      {"the grid is neither", 0x11101431, {0x11850410, 0x18840000}, true},
  };
  for (const Case& c : cases) {
    HostMap map;
    // Quadrangle borders need level 8 or more, so 12 leaves the hidden list as the only reason for
    // one to be missing.
    map.SetMagnification(12);
    const std::uint32_t u = map.UnitsPerPixel();
    OneArea area(c.classCode, geoRect{0x80000000u - 100 * u, 0x80000000u - 50 * u, 0x80000000u + 100 * u,
                                      0x80000000u + 50 * u});
    map.AddDataSource(&area);
    map.SetHiddenClasses(c.hidden);
    Canvas canvas(640, 480);
    PatBlt(canvas.dc(), 0, 0, 640, 480, WHITENESS);
    ASSERT_TRUE(map.Draw(canvas.dc(), RECT{0, 0, 640, 480}));
    // The classes are drawn in different colours, so anything but white on the left edge counts as
    // drawn.
    EXPECT_EQ(GetPixel(canvas.dc(), 220, 240) != RGB(255, 255, 255), c.drawn) << c.what;
    map.RemoveDataSource(&area);
  }
}

}  // namespace
}  // namespace host
