/*
 * Exercises the host the way its callers do: through parameters and queries on a source, through a
 * driver created by name, and through services fetched by interface id. The query tests share a
 * helper that plays the client's part, beginning a query, fetching items until a nonzero result
 * and ending it. The service tests load an extract into a host object first, because the answers
 * about postal codes, phones, drawing and routing come from its data. Calls that return a status
 * use 0 for success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/host_object.h"
#include "host/import.h"
#include "testing/tempdir.h"

namespace host {
namespace {

const std::string kData = QARN_OSM_DATA;

// A failed import is reported, yet the store is still returned and is never null.
std::shared_ptr<FeatureStore> Load(const std::string& file) {
  auto store = std::make_shared<FeatureStore>();
  std::string error;
  EXPECT_TRUE(ImportOsm(kData + "/" + file, {}, *store, &error)) << error;
  return store;
}

TEST(HostSourceParameters, UsageAndTexts) {
  HostSource source(Load("west-oakland-extra.osm"), 3);
  ztDataParameter usage{"ZTS.DataDriver.DataUsage.Value", 0};
  ASSERT_EQ(source.GetParameter(&usage), 0);
  EXPECT_EQ(usage.value, HostSource::kUsageReplaceable | HostSource::kUsageRoads);
  usage.value = 0x200;
  source.SetParameter(&usage);
  EXPECT_EQ(source.usage(), 0x200u);
  // The source was made straight from a store and nobody set this text, so asking for it fails.
  ztDataParameter missing{"ZTS.DataDriver.Vect.IndexFile", 0};
  EXPECT_NE(source.GetParameter(&missing), 0);
  // Texts travel through the integer value field as character pointers. The name alone tells
  // whether the value is a number or a pointer, so both sides have to agree on it.
  ztDataParameter yes{"ZTS.DataDriver.Vect.ReturnAddresses", reinterpret_cast<std::uintptr_t>("yes")};
  source.SetParameter(&yes);
  ztDataParameter read{"ZTS.DataDriver.Vect.ReturnAddresses", 0};
  ASSERT_EQ(source.GetParameter(&read), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(read.value), "yes");
}

// A copy of one result. The record and its point buffer are filled again for the next item, so
// whatever a test wants to keep has to be taken out in between.
struct Item {
  std::uint32_t classCode, flags, id1, id2;
  std::string name;
  std::vector<geoPoint> points;
};

// The capacity is the number of points the record can take at once; a longer line comes back as
// several items.
std::vector<Item> Query(HostSource& source, const geoRect& rect, ztFilter filter, int capacity = 8192) {
  std::vector<geoPoint> buffer(static_cast<std::size_t>(capacity));
  ztFeatureRecord result{};
  result.points = buffer.data();
  result.pointCapacity = capacity;
  ztQuery q{};
  q.level = 12;
  q.rect = rect;
  q.state = 1;
  q.result = &result;
  ParameterSet params;
  // Parameters are handed over by address, so these two must outlive the query.
  std::int32_t one = 1, zero = 0;
  params.AddParameter("ZTS.DataDriver.Vector.BlockRetrieval", &one);
  params.AddParameter("ZTS.DataDriver.Vector.IncludeOneWay", &zero);
  std::vector<Item> out;
  // A query that cannot begin gives an empty list, the same as one that finds nothing.
  if (source.BeginQuery(&q, filter, &params) != 0) return out;
  while (source.NextItem(0) == 0) {
    out.push_back({result.classCode, result.flags, result.id[0], result.id[1],
                   result.nameCount > 0 ? result.names[0] : "",
                   std::vector<geoPoint>(buffer.begin(), buffer.begin() + result.pointCount)});
  }
  source.EndQuery(0);
  return out;
}

TEST(HostRoadQuery, EveryRoadOfTheRectangleWithItsClassFlagsIdsAndNames) {
  auto store = Load("west-oakland-extra.osm");
  HostSource source(store, 1);
  // Naming the family is enough to get every road class under it. The filter is a handle that has
  // to be destroyed by hand, after the last query that uses it.
  const ztFilter roads = FilterCreate(1);
  FilterAdd(roads, 0x11070000);
  const auto items = Query(source, store->bounds, roads);
  // The rectangle is the extract's full bounds, so no road piece may be missing.
  EXPECT_EQ(items.size(), store->stats.roadPieces);
  bool sawBack = false, sawSlow = false;
  for (const auto& it : items) {
    EXPECT_TRUE(fcInFamily(it.classCode, 0x11070000));
    const Feature* f = source.Find(it.id1, it.id2);
    ASSERT_NE(f, nullptr);
    // Equal points also show that each piece fitted into the buffer and came whole.
    EXPECT_EQ(f->points, it.points);
    if (it.name == "!Back Street") sawBack = true;  // the one-way mark is kept
    if (it.flags & kFlagSlow) sawSlow = true;
  }
  EXPECT_TRUE(sawBack);
  EXPECT_TRUE(sawSlow);
  // A rectangle away from everything gives nothing.
  EXPECT_TRUE(Query(source, geoRect{1, 1, 2, 2}, roads).empty());
  FilterDestroy(roads);
}

TEST(HostRoadQuery, LongWaysComeInPiecesThatShareTheirJoiningPoint) {
  auto store = std::make_shared<FeatureStore>();
  Feature f;
  f.classCode = 0x11071010;
  f.geometry = Geometry::kLine;
  for (std::uint32_t i = 0; i < 10000; ++i) f.points.push_back({0x80000000u + i, 0x60000000u});
  store->features.push_back(f);
  HostSource source(store, 1);
  // A filter of 0 leaves no class out, and the rectangle spans the whole coordinate range.
  const auto items = Query(source, geoRect{0, 0, UINT32_MAX, UINT32_MAX}, 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].points.size(), 8192u);
  // The second piece starts again at index 8191, the last point of the first, and so has 10000 -
  // 8191 = 1809 points. Without the shared point the line would show a gap.
  EXPECT_EQ(items[1].points.size(), 10000u - 8191u);
  EXPECT_EQ(items[0].points.back(), items[1].points.front());
  const auto small = Query(source, geoRect{0, 0, UINT32_MAX, UINT32_MAX}, 0, 5000);
  // The shared points cost a third piece: indices 0 to 4999, 4999 to 9998, and 9998 to 9999.
  EXPECT_EQ(small.size(), 3u);
}

TEST(HostDriver, MakesSourcesFromAnExtract) {
  // Drivers can be created by name only once they are registered.
  RegisterHostDrivers();
  for (const char* name : {"Vector98Blocks", "vector98"}) {
    ztDataDriver* driver = nullptr;
    dataCreateDriver(&driver, name, name, nullptr);
    ASSERT_NE(driver, nullptr) << name;
    // The definitions come back as a pointer to a list in the value field.
    ztDataParameter defs{kZtParameterDefinitions, 0};
    ASSERT_EQ(driver->GetParameter(&defs), 0);
    const auto* list = reinterpret_cast<const ztParameterDefinitionList*>(defs.value);
    ASSERT_EQ(list->count, 4);
    EXPECT_STREQ(list->first[0].name, "ZTS.DataDriver.Vect.IndexFile");
    EXPECT_NE(list->first[0].carry, 0);
    EXPECT_EQ(list->first[3].carry, 0);

    ParameterSet params;
    const std::string path = kData + "/west-oakland-extra.osm";
    // The mode is a writable array because AddParameter takes a pointer to non-const data; the
    // path below needs a const_cast for the same reason.
    char mode[] = "1";
    params.AddParameter("ZTS.DataDriver.Vect.IndexFile", const_cast<char*>(path.c_str()));
    params.AddParameter("ZTS.DataDriver.Vect.MagmapMode", mode);
    ztDataConnection* made = nullptr;
    ASSERT_EQ(driver->CreateDataSource(&made, &params, 0, 0), 0);
    ASSERT_NE(made, nullptr);
    // The cast relies on this driver making HostSource objects; nothing checks it at run time.
    auto* source = static_cast<HostSource*>(made);
    EXPECT_FALSE(source->store().features.empty());
    std::string value;
    // Parameters given at creation stay readable on the source.
    EXPECT_TRUE(source->Get("ZTS.DataDriver.Vect.MagmapMode", &value));
    EXPECT_EQ(value, "1");
    // The caller owns the source, and the driver as well, which is deleted once both attempts are
    // over.
    delete made;

    ParameterSet bad;
    std::string missing = kData + "/no-such-file.osm";
    bad.AddParameter("ZTS.DataDriver.Vect.IndexFile", missing.data());
    // The pointer still names the deleted source. Clearing it lets the null check below show that
    // a failed creation leaves nothing behind.
    made = nullptr;
    EXPECT_NE(driver->CreateDataSource(&made, &bad, 0, 0), 0);
    EXPECT_EQ(made, nullptr);
    delete driver;
  }
}

class HostServices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here keeps the test body from running against a host without data.
    ASSERT_TRUE(host_.AddExtract(kData + "/West-Oakland.osm.bz2", {}, &error)) << error;
  }
  // Declared before host_, which is given a path inside it; the folder therefore exists before the
  // host and is removed after it.
  testing_support::TempDir dir_;
  HostObject host_{(dir_.path() / "connectivity").string()};
};

TEST_F(HostServices, PostalTownsAndRegions) {
  // The interface id alone decides what the pointer is, so each cast has to match its id.
  auto* postal = static_cast<HostPostal*>(host_.QueryService(kIidPostal));
  auto* region = static_cast<HostRegion*>(host_.QueryService(kIidRegion));
  ASSERT_NE(postal, nullptr);
  ASSERT_NE(region, nullptr);
  for (std::int32_t zip : {94607, 94608}) {
    std::string town, name;
    std::uint32_t key = 0;
    // The lookup is in two steps: the postal service gives the town and a key, and the region
    // service turns that key into the region's name.
    ASSERT_EQ(postal->TownOfZip(zip, &town, &key), 0) << zip;
    EXPECT_EQ(town, "Oakland");
    ASSERT_EQ(region->RegionOf(key, "US", &name), 0);
    EXPECT_EQ(name, "CA");
  }
  std::string town;
  std::uint32_t key = 0;
  EXPECT_NE(postal->TownOfZip(12345, &town, &key), 0);
  EXPECT_EQ(host_.QueryService("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST_F(HostServices, ProgressLineFlagAndCancel) {
  auto* progress = static_cast<HostProgress*>(host_.QueryService(kIidProgress));
  ASSERT_NE(progress, nullptr);
  std::int32_t lineFlag = 1;
  // The host keeps the address of the caller's variable, not a copy of its value, so the variable
  // must stay alive as long as the host may write to it.
  EXPECT_EQ(progress->Request(kRequestLineFlag, &lineFlag), 0);
  EXPECT_EQ(host_.lineFlagSetting(), &lineFlag);
  *host_.lineFlagSetting() = 0;  // the host may change the serializer's setting
  EXPECT_EQ(lineFlag, 0);
  // A request code the service does not know is refused.
  EXPECT_NE(progress->Request(1, &lineFlag), 0);
  EXPECT_FALSE(progress->CancelRequested());
  host_.SetCancelRequested(true);
  EXPECT_TRUE(progress->CancelRequested());
  progress->Refresh(50);
  EXPECT_EQ(host_.refreshes(), 1);
}

TEST_F(HostServices, PicksThroughTheSymbolizerAndThePhoneRequest) {
  HostMap& map = *static_cast<HostMapInterface*>(host_.QueryService(kIidMap))->GetDrawingEngine();
  EXPECT_EQ(&map, &host_.map());
  map.SetMagnification(16);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateBitmap(1200, 1200, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Picking walks the primitives of the latest draw, so the draw has to come first.
  ASSERT_TRUE(map.Draw(dc, RECT{0, 0, 1200, 1200}));
  symPick pick = symCreatePickAll(map.GetSymContext(), nullptr);
  pkallData r{};
  std::size_t count = 0, phones = 0, residential = 0;
  auto* phone = static_cast<HostPhone*>(host_.QueryService(kIidPhone));
  // A result of 0 means another pick was found. count advances with the picks and indexes the draw
  // list, which checks that both have the same order; at() throws if there are more picks than
  // primitives.
  for (int more = symPickFirst(pick, &r); more == 0; more = symPickNext(pick, &r), ++count) {
    const HostPrimitive& p = map.LastDraw().at(count);
    EXPECT_EQ(r.kind, static_cast<std::int32_t>(p.kind));
    EXPECT_EQ(r.runFlags, p.runFlags);
    EXPECT_EQ(r.id1, p.id1);
    EXPECT_EQ(r.address, nullptr);  // ReturnAddresses is "no"
    if (r.kind == kSymLine) {
      EXPECT_EQ(r.lineWord25, p.width);
    }
    if (r.classCode == 0x11071010) ++residential;
    std::string number;
    // Only points are asked for a phone number, and the request may succeed with an empty text, so
    // both the status and the text are tested.
    if (r.kind == kSymPoint && phone->Request(kRequestPhone, r.id1, r.id2, r.classCode, 1, &number) == 0 &&
        !number.empty()) {
      EXPECT_EQ(number, "+1 (510) 625-0149");
      ++phones;
    }
  }
  symClosePickAll(pick);
  EXPECT_EQ(count, map.LastDraw().size());
  EXPECT_EQ(phones, 1u);
  EXPECT_GT(residential, 0u);
  std::string number;
  // The upper half of the id is the source number, here 0x7FFF, which no source of this host has.
  EXPECT_NE(phone->Request(kRequestPhone, 0x7FFF0000u, 0, 0, 1, &number), 0);

  // A filtered class is not drawn, so not picked.
  const ztFilter filter = FilterCreate(1);
  // Here the filter names classes to leave out, whereas in the road queries it names the classes
  // to return.
  FilterAdd(filter, 0x11071010);
  map.SetFilter(filter);
  map.Draw(dc, RECT{0, 0, 1200, 1200});
  for (const auto& p : map.LastDraw()) EXPECT_NE(p.classCode, 0x11071010u);
  // The map lets go of the filter before its handle is destroyed.
  map.SetFilter(0);
  FilterDestroy(filter);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(HostServices, TheRoutingConnectivityFolderOnRequest) {
  std::string folder;
  ASSERT_EQ(host_.GetProductData(kRoutingConnectivity, &folder), 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "Nodes.ind"));
  // The length has to be a multiple of 11, so an entry cut short would show; an empty file would
  // pass too.
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(folder) / "Edges.dat") % 11, 0u);
  EXPECT_NE(host_.GetProductData("?ProductData.Other", &folder), 0);
}

}  // namespace
}  // namespace host
