/*
 * Checks route databases end to end: records are written, read back, loaded into the shared route
 * state and renamed, and the results are compared with expected bytes and values. Test images are
 * built in the host's byte order, turned into the stored big-endian form and saved as record 0 of
 * a database under a temporary handheld root. The RouteDb readers then take single fields or the
 * whole image from that record, while RouteLoad fills the state from which RouteNavigator answers.
 * Because that state is global, the fixture releases and recreates it before each test and
 * releases it again afterwards.
 */
#include "routes/routedb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "navigate/navigatemgr.h"
#include "platform/bytes.h"
#include "testing/mapbuilder.h"
#include "testing/routeimage.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"

namespace {

namespace mb = mapbuilder;
namespace tr = testing_route;

// A handheld root with "\My Documents" active.
class RouteDbTest : public ::testing::Test {
 protected:
  // env_ takes its value from dir_.str(), so dir_ has to be declared, and therefore constructed,
  // before env_. The folders must exist before a test writes into them.
  RouteDbTest() : env_("QARN_HANDHELD_ROOT", dir_.str()) {
    std::filesystem::create_directories(dir_.path() / "My Documents");
    std::filesystem::create_directories(dir_.path() / "Maps");
    DmSuppSetActivePath(u"\\My Documents");
    // The route state outlives a single test, so whatever is left in it is dropped before a new
    // one is created. Without this, a null check on RouteNavigator could see an earlier test's
    // route.
    RouteStateReleaseRoute();
    RouteStateCreate();
  }
  ~RouteDbTest() override { RouteStateReleaseRoute(); }

  // Record 0 as the database holds it.
  std::vector<std::uint8_t> Record(const char* name) {
    std::vector<std::uint8_t> out;
    // Failure to open the database, or to get record 0, gives an empty vector. Callers check the
    // size before they index into the result.
    DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, name), dmModeReadOnly);
    if (!db) return out;
    if (const MemHandle h = DmQueryRecord(db, 0)) {
      const auto* p = static_cast<const std::uint8_t*>(MemHandleLock(h));
      // The bytes are copied while the handle is locked, so the returned vector stays valid after
      // the unlock and the close.
      out.assign(p, p + MemHandleSize(h));
      MemHandleUnlock(h);
    }
    DmCloseDatabase(db);
    return out;
  }

  // Members are destroyed in reverse order, so env_ goes before the directory it points to.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
};

// The stored, big-endian form of a native test image (little-endian host).
std::vector<std::uint8_t> BigEndian(std::vector<std::uint8_t> image) {
  // Reverses one 32-bit word in place. A word that would run past the end is left alone, so a
  // count larger than the image cannot write outside it. The copy through v avoids an unaligned
  // read.
  auto swap = [&](std::size_t at) {
    if (at + 4 > image.size()) return;
    std::uint32_t v;
    std::memcpy(&v, &image[at], 4);
    platform::PutBE32(&image[at], v);
  };
  // An image shorter than the 76-byte header has no counts to walk by and comes back unchanged.
  if (image.size() < 76) return image;
  swap(0);
  swap(40);
  // The double at 44 is stored as two big-endian words, high half first, so it is one 8-byte
  // reversal and not two separate word swaps.
  std::uint64_t bits;
  std::memcpy(&bits, &image[44], 8);
  platform::PutBE32(&image[44], static_cast<std::uint32_t>(bits >> 32));
  platform::PutBE32(&image[48], static_cast<std::uint32_t>(bits));
  // The three counts, at 56, 64 and 72, must be taken before the next loop swaps the header words.
  // Read afterwards, a count of 2 would be 0x02000000 and the loops below would run far past the
  // image.
  std::int32_t counts[3];
  for (int i = 0; i < 3; ++i) std::memcpy(&counts[i], &image[56 + 8 * i], 4);
  for (std::size_t at = 52; at < 76; at += 4) swap(at);
  std::size_t at = 76;
  // An item is 60 bytes: a 32-byte name, a 4-byte direction and six words from offset 36. Only the
  // words are swapped, since text has no byte order.
  for (int i = 0; i < counts[0]; ++i, at += 60)
    for (std::size_t f = 36; f < 60; f += 4) swap(at + f);
  // A via is 40 bytes: a 32-byte name, then x and y.
  for (int i = 0; i < counts[1]; ++i, at += 40) {
    swap(at + 32);
    swap(at + 36);
  }
  for (int i = 0; i < counts[2]; ++i, at += 8) {
    swap(at);
    swap(at + 4);
  }
  return image;
}

// Two items, two vias and three shape points, so each table has more than one entry and a wrong
// entry size shows up. The total of 3.25 miles has all its set bits in the high half of the
// double, so exchanged halves would show too.
tr::ImageSpec SampleSpec() {
  tr::ImageSpec s;
  s.name = "Harbor loop";
  s.totalTime = 600;
  s.totalMiles = 3.25;
  const geoPoint a = tr::GeoFromDegrees(47.60, -122.33);
  const geoPoint b = tr::PointAtBearing(a, 90, 1.0);
  const geoPoint c = tr::PointAtBearing(b, 0, 2.0);
  s.items = {{"Main St", "E", 120, 3280, 0, 4, a}, {"Pike Ave", "N", 600, 9840, 1, 3, b}};
  s.vias = {{"Home", a}, {"Work", c}};
  s.shape = {a, b, c};
  return s;
}

// Has to return void because it uses ASSERT_EQ. A failure there leaves only this helper, and the
// calling test carries on.
void WriteRoute(const char* name, const std::vector<std::uint8_t>& record, std::uint32_t type = routes::kTypeRoad) {
  mb::MapImage image;
  image.records.push_back(record);
  ASSERT_EQ(image.Write(name, type, routes::kCreatorQarn), 0);
}

TEST_F(RouteDbTest, ReadersAnswerAsTheStoredImageSays) {
  const tr::ImageSpec spec = SampleSpec();
  const std::vector<std::uint8_t> native = tr::EncodeRouteImage(spec);
  WriteRoute("Loop.rte", BigEndian(native));
  const char16_t* path = u"\\My Documents\\Loop.rte";

  UInt16 size = 0, items = 0, shape = 0;
  ASSERT_TRUE(RouteDbGetImageSize(path, &size));
  // The header, two items, two vias and three shape points come to 76 + 120 + 80 + 24 = 300 bytes.
  EXPECT_EQ(size, 76 + 2 * 60 + 2 * 40 + 3 * 8);
  ASSERT_TRUE(RouteDbGetItemCount(path, &items));
  EXPECT_EQ(items, 2);
  ASSERT_TRUE(RouteDbGetShapeCount(path, &shape));
  EXPECT_EQ(shape, 3);

  geoPoint p{};
  Int32 feet = 0;
  ASSERT_TRUE(RouteDbGetItemPoint(path, 1, &p, &feet));
  EXPECT_EQ(p.x, spec.items[1].pt.x);
  EXPECT_EQ(p.y, spec.items[1].pt.y);
  EXPECT_EQ(feet, 9840);
  // Indexes count from 0, so with two items index 2 is the first one refused.
  EXPECT_FALSE(RouteDbGetItemPoint(path, 2, &p, &feet));

  ASSERT_TRUE(RouteDbGetShapePoint(path, 2, &p));
  EXPECT_EQ(p.x, spec.shape[2].x);
  // The marker shows that a refused read leaves the caller's point untouched.
  const geoPoint marker{7, 7};
  p = marker;
  EXPECT_FALSE(RouteDbGetShapePoint(path, 3, &p));
  EXPECT_EQ(p.x, 7u);
  EXPECT_EQ(p.y, 7u);

  UInt16 count = 0;
  geoPoint* all = nullptr;
  ASSERT_TRUE(RouteDbGetShapePoints(path, &count, &all));
  ASSERT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i].y, spec.shape[i].y) << i;
  // The reader allocates the array and the caller owns it, to be released with free.
  std::free(all);

  // The converted image is the native image, numbers and texts alike.
  std::vector<std::uint8_t> image(size);
  ASSERT_TRUE(RouteDbReadImage(path, image.data(), image.size()));
  EXPECT_EQ(image, native);
  // A buffer one byte short of the 300 needed is refused, not filled in part.
  EXPECT_FALSE(RouteDbReadImage(path, image.data(), image.size() - 1));

  EXPECT_FALSE(RouteDbGetImageSize(u"\\My Documents\\Missing.rte", &size));
}

TEST_F(RouteDbTest, ReadImageCutsNamesAndDirectionsAtTheirLastByte) {
  // A 32-character name fills its field and leaves no room for a terminator. The reader has to put
  // a zero in the last byte, which keeps 31 characters, and likewise turns the direction "WNWX"
  // into "WNW".
  tr::ImageSpec spec = SampleSpec();
  spec.name = std::string(32, 'R');
  spec.items[0].name = std::string(32, '\xE9');
  spec.items[0].dir = "WNWX";
  spec.vias[1].name = std::string(32, 'V');
  WriteRoute("Long.rte", BigEndian(tr::EncodeRouteImage(spec)));
  std::vector<std::uint8_t> image(76 + 2 * 60 + 2 * 40 + 3 * 8);
  ASSERT_TRUE(RouteDbReadImage(u"Long.rte", image.data(), image.size()));
  EXPECT_EQ(image[4 + 30], 'R');
  EXPECT_EQ(image[4 + 31], 0);
  EXPECT_EQ(image[76 + 31], 0);
  EXPECT_EQ(image[76 + 30], 0xE9);
  EXPECT_EQ(image[76 + 32 + 2], 'W');
  EXPECT_EQ(image[76 + 32 + 3], 0);
  // The second via's name starts after the header, two items and one via, at 76 + 120 + 40 = 236,
  // and its last byte is at 267.
  EXPECT_EQ(image[76 + 120 + 40 + 31], 0);

  CNavigateMgr nav;
  ASSERT_EQ(nav.create(image.data(), image.size()), 0);
  // The navigator widens each name byte to one character, so 0xE9 becomes U+00E9.
  EXPECT_EQ(std::u16string(nav.getItinName(0)), std::u16string(31, u'\u00E9'));
  EXPECT_EQ(std::u16string(nav.getItinDir(0)), u"WNW");
}

// Damaged records are refused by every reader and by the load.
TEST_F(RouteDbTest, DamagedRecordsAreRefused) {
  const std::vector<std::uint8_t> good = BigEndian(tr::EncodeRouteImage(SampleSpec()));
  struct Damage {
    const char* what;
    std::size_t at;  // big-endian word to set, or the size to cut to
    std::uint32_t value;
    bool cut;
  };
  // Undamaged, the sample has its items at 76, vias at 196 and shape at 276, and ends at 300. A
  // shape count of 0x10000003 times 8 bytes is 0x80000018, negative as a signed 32-bit number, so
  // a length check done in that width would let it through.
  const Damage damages[] = {
      {"short header", 75, 0, true},
      {"short shape", good.size() - 1, 0, true},
      {"magic", 0, 0x49544E33, false},
      {"items not at 76", 52, 80, false},
      {"vias moved", 60, 200, false},
      {"shape moved", 68, 300, false},
      {"negative items", 56, 0xFFFFFFFF, false},
      {"items past the record", 56, 3, false},
      {"huge shape count", 72, 0x10000003, false},
      {"shape past 65535 bytes", 72, 9000, false},
  };
  int n = 0;
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> rec = good;
    if (d.cut)
      rec.resize(d.at);
    else
      platform::PutBE32(&rec[d.at], d.value);
    if (std::string(d.what) == "shape past 65535 bytes") rec.resize(70000);  // the record holds it, the limit not
    const std::string name = "Bad" + std::to_string(n++) + ".rte";
    WriteRoute(name.c_str(), rec);
    std::u16string path(name.begin(), name.end());
    UInt16 v = 0;
    geoPoint p{};
    std::vector<std::uint8_t> image(70000);
    EXPECT_FALSE(RouteDbGetImageSize(path.c_str(), &v)) << d.what;
    EXPECT_FALSE(RouteDbGetShapeCount(path.c_str(), &v)) << d.what;
    EXPECT_FALSE(RouteDbGetShapePoint(path.c_str(), 0, &p)) << d.what;
    EXPECT_FALSE(RouteDbGetItemPoint(path.c_str(), 0, &p, nullptr)) << d.what;
    EXPECT_FALSE(RouteDbReadImage(path.c_str(), image.data(), image.size())) << d.what;
    EXPECT_FALSE(RouteLoad(&RouteStateGet(), path.c_str())) << d.what;
    // A refused load must leave no navigator behind, neither from this record nor from the one
    // before it.
    EXPECT_EQ(RouteNavigator(), nullptr) << d.what;
  }
}

// Puts the two big-endian words at 44 and 48 together as an integer and copies its bits into a
// double. The record must hold at least 52 bytes.
double HeaderMiles(const std::vector<std::uint8_t>& rec) {
  const std::uint64_t bits = (static_cast<std::uint64_t>(platform::GetBE32(&rec[44])) << 32) |
                             platform::GetBE32(&rec[48]);
  double miles;
  std::memcpy(&miles, &bits, 8);
  return miles;
}

// Reads up to the first zero byte, so the field at that offset must be terminated; a full field
// would run on into the next one.
std::string Text(const std::vector<std::uint8_t>& rec, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(&rec[at]));
}

TEST_F(RouteDbTest, DirectRouteOfThreePointsMatchesItsBytes) {
  const geoPoint a = tr::GeoFromDegrees(47.6, -122.3);
  const geoPoint b = tr::PointAtBearing(a, 0, 1.0);
  const geoPoint c = tr::PointAtBearing(b, 0, 1.0);
  const geoPoint pts[] = {a, b, c};
  DataSourceDBRef ref{};
  // Made by the full path while a map folder is the active one.
  DmSuppSetActivePath(u"\\Maps");
  ASSERT_TRUE(RouteDbWriteDirect(u"\\My Documents\\Walk.rte", routes::kCreatorQarn, routes::kTypeDirect, 3, pts,
                                 &ref));
  EXPECT_EQ(ref.volume, 1);
  EXPECT_NE(ref.localID, 0u);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "My Documents" / "Walk.rte"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Maps" / "Walk.rte"));

  const std::vector<std::uint8_t> rec = Record("Walk.rte");
  // Only the middle point becomes an item; the first and last become the vias. That makes 76 + 60
  // + 2 * 40 + 3 * 8 = 240 bytes.
  ASSERT_EQ(rec.size(), 240u);
  std::vector<std::uint8_t> want(240, 0);
  platform::PutBE32(&want[0], 0x49544E32);
  std::memcpy(&want[4], "Walk", 4);
  // Each leg of 1 km is cut to 3280 whole feet, and times are feet divided by 4: 820 for one leg,
  // 1640 for both.
  platform::PutBE32(&want[40], 1640);
  // Offset and count for items, vias and shape in turn: 76 + 60 = 136, and 136 + 2 * 40 = 216.
  const std::uint32_t hdr[] = {76, 1, 136, 2, 216, 3};
  for (int i = 0; i < 6; ++i) platform::PutBE32(&want[52 + 4 * i], hdr[i]);
  std::memcpy(&want[76], "point 1", 7);
  platform::PutBE32(&want[76 + 36], 820);
  platform::PutBE32(&want[76 + 40], 3280);
  platform::PutBE32(&want[76 + 48], 6);
  platform::PutBE32(&want[76 + 52], b.x);
  platform::PutBE32(&want[76 + 56], b.y);
  std::memcpy(&want[136], "Start", 5);
  platform::PutBE32(&want[136 + 32], a.x);
  platform::PutBE32(&want[136 + 36], a.y);
  std::memcpy(&want[176], "Finish", 6);
  platform::PutBE32(&want[176 + 32], c.x);
  platform::PutBE32(&want[176 + 36], c.y);
  for (int i = 0; i < 3; ++i) {
    platform::PutBE32(&want[216 + 8 * i], pts[i].x);
    platform::PutBE32(&want[220 + 8 * i], pts[i].y);
  }
  const double miles = HeaderMiles(rec);
  // The miles come from the sum of the cut legs, 2 * 3280 = 6560 feet, not from the 6561 that 2 km
  // measured at once would give.
  EXPECT_DOUBLE_EQ(miles, 6560 * 0.00018939356275901343);
  // The miles were compared as a double above, so their eight bytes are cleared on both sides. The
  // rest must match byte for byte, unused bytes being zero.
  std::memset(want.data() + 44, 0, 8);
  std::vector<std::uint8_t> got = rec;
  std::memset(got.data() + 44, 0, 8);
  EXPECT_EQ(got, want);

  // It loads back through the reader and the route class.
  ASSERT_TRUE(RouteLoad(&RouteStateGet(), u"\\My Documents\\Walk.rte"));
  ASSERT_NE(RouteNavigator(), nullptr);
  EXPECT_EQ(RouteStateGet().itemCount, 1);
  EXPECT_EQ(RouteStateGet().viaCount, 2);
  EXPECT_EQ(RouteStateGet().shapeCount, 3);
  EXPECT_EQ(std::u16string(RouteActiveFileName()), u"Walk.rte");
  EXPECT_EQ(std::u16string(RouteNavigator()->getItinName(0)), u"point 1");
  EXPECT_EQ(RouteNavigator()->getItinDist(0), 3280);
  EXPECT_EQ(std::u16string(RouteNavigator()->getRouteName()), u"Walk");

  // A second load of the loaded state changes nothing.
  RouteStateGet().loaded = 1;
  // Success for a file that does not exist shows that the loaded flag alone decides here, before
  // the path matters.
  EXPECT_TRUE(RouteLoad(&RouteStateGet(), u"\\My Documents\\Missing.rte"));
  EXPECT_EQ(std::u16string(RouteActiveFileName()), u"Walk.rte");
}

TEST_F(RouteDbTest, DirectRouteSizesAndRefusals) {
  const geoPoint a = tr::GeoFromDegrees(10, 10);
  const geoPoint b = tr::PointAtBearing(a, 45, 3.0);
  const geoPoint two[] = {a, b};
  ASSERT_TRUE(RouteDbWriteDirect(u"\\My Documents\\Two.rte", routes::kCreatorQarn, routes::kTypeDirect, 2, two,
                                 nullptr));
  const std::vector<std::uint8_t> rec = Record("Two.rte");
  // Two points make no items, so the vias start right after the header: 76 + 2 * 40 + 2 * 8 = 172
  // bytes.
  ASSERT_EQ(rec.size(), 172u);
  EXPECT_EQ(platform::GetBE32(&rec[56]), 0u);
  EXPECT_EQ(platform::GetBE32(&rec[60]), 76u);
  EXPECT_EQ(Text(rec, 76), "Start");
  EXPECT_EQ(Text(rec, 116), "Finish");
  const std::uint32_t feet = static_cast<std::uint32_t>(3.0 * 3280.839895);  // whole feet, about
  // 3 km is about 9842 feet, giving 2460. The tolerance allows for the distance being measured
  // again between whole-number coordinates.
  EXPECT_NEAR(platform::GetBE32(&rec[40]), feet / 4, 1);

  // One point, or more than one record holds, make nothing.
  EXPECT_FALSE(RouteDbWriteDirect(u"\\My Documents\\One.rte", routes::kCreatorQarn, routes::kTypeDirect, 1, two,
                                  nullptr));
  // A route of n points takes 68 * n + 36 bytes: 963 points make 65520, while 964 make 65588, more
  // than 65535. Repeating one point also shows that legs of zero length are accepted.
  std::vector<geoPoint> many(964, a);
  EXPECT_FALSE(RouteDbWriteDirect(u"\\My Documents\\Many.rte", routes::kCreatorQarn, routes::kTypeDirect, 964,
                                  many.data(), nullptr));
  // A refused write leaves no empty database behind under its name.
  EXPECT_EQ(DmFindDatabase(0, "One.rte"), 0u);
  EXPECT_EQ(DmFindDatabase(0, "Many.rte"), 0u);
  many.resize(963);
  EXPECT_TRUE(RouteDbWriteDirect(u"\\My Documents\\Most.rte", routes::kCreatorQarn, routes::kTypeDirect, 963,
                                 many.data(), nullptr));
  EXPECT_EQ(Record("Most.rte").size(), 65520u);
  // An existing name is refused.
  EXPECT_FALSE(RouteDbWriteDirect(u"\\My Documents\\Two.rte", routes::kCreatorQarn, routes::kTypeDirect, 2, two,
                                  nullptr));
}

TEST_F(RouteDbTest, SetPointNameMapsIndexesToViasAndItems) {
  const geoPoint a = tr::GeoFromDegrees(0, 0);
  std::vector<geoPoint> pts = {a, tr::PointAtBearing(a, 90, 1), tr::PointAtBearing(a, 90, 2),
                               tr::PointAtBearing(a, 90, 3)};
  ASSERT_TRUE(RouteDbWriteDirect(u"\\My Documents\\Names.rte", routes::kCreatorQarn, routes::kTypeDirect, 4,
                                 pts.data(), nullptr));
  const struct {
    Int32 index;
    std::size_t field;  // offset of the name renamed, 0: refused
  } cases[] = {{0, 196}, {3, 236}, {1, 76}, {2, 136}, {4, 0}, {-1, 0}};
  for (const auto& c : cases) {
    // The letter follows the index, from A for -1 to F for 4, so a name written to the wrong field
    // cannot pass for the right one.
    const std::u16string name = u"Renamed " + std::u16string(1, static_cast<char16_t>(u'A' + c.index + 1));
    EXPECT_EQ(RouteDbSetPointName(u"Names.rte", c.index, name.c_str()), c.field ? 1 : 0) << c.index;
    if (c.field) {
      EXPECT_EQ(Text(Record("Names.rte"), c.field), std::string(name.begin(), name.end())) << c.index;
    }
  }
  // Long names are cut to 31 and narrowed by low byte.
  const std::u16string longName(40, u'\u01E9');
  ASSERT_TRUE(RouteDbSetPointName(u"Names.rte", 1, longName.c_str()));
  EXPECT_EQ(Text(Record("Names.rte"), 76), std::string(31, '\xE9'));
}

// A route the router wrote loads and answers as its image says.
TEST_F(RouteDbTest, RouterRouteLoads) {
  ASSERT_EQ(mb::BuildTown().Write("HarborFalls.pdb"), 0);
  const DataSourceDBRef town = DataSourceMakeSourceRef(0, DmFindDatabase(0, "HarborFalls.pdb"));
  const auto a = mb::TownPoint(150, 100), b = mb::TownPoint(1450, 1000);
  const geoPoint stops[] = {{a.x, a.y}, {b.x, b.y}};
  ASSERT_EQ(RouteBetweenGeopoints(1, &town, 2, stops, "\\My Documents\\Town.rte", "From", "To", 0, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  const std::vector<std::uint8_t> rec = Record("Town.rte");
  ASSERT_GE(rec.size(), 76u);
  const std::uint32_t items = platform::GetBE32(&rec[56]), shape = platform::GetBE32(&rec[72]);
  ASSERT_TRUE(RouteLoad(&RouteStateGet(), u"\\My Documents\\Town.rte"));
  const CNavigateMgr* nav = RouteNavigator();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(RouteStateGet().itemCount, static_cast<Int32>(items));
  EXPECT_EQ(nav->getNumberOfShape(), static_cast<int>(shape));
  // The converted image takes exactly as many bytes as the stored record, since only the byte
  // order of its numbers changes.
  std::vector<std::uint8_t> image(rec.size());
  ASSERT_TRUE(RouteDbReadImage(u"Town.rte", image.data(), image.size()));
  std::uint32_t time;
  double miles;
  // The converted image is in host order, so plain copies suffice here, while the record needs the
  // big-endian readers.
  std::memcpy(&time, &image[40], 4);
  std::memcpy(&miles, &image[44], 8);
  EXPECT_EQ(time, platform::GetBE32(&rec[40]));
  EXPECT_DOUBLE_EQ(miles, HeaderMiles(rec));
  EXPECT_EQ(std::u16string(nav->getViaName(0)), u"From");
  for (std::uint32_t i = 0; i < items; ++i) {
    geoPoint p{};
    // Starting from -1 makes a distance that the reader never sets stand out. Each item is then
    // compared between the database reader and the loaded navigator.
    Int32 feet = -1;
    ASSERT_TRUE(RouteDbGetItemPoint(u"Town.rte", static_cast<UInt16>(i), &p, &feet));
    geoPoint q{};
    nav->getItinGeo(static_cast<int>(i), &q);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    EXPECT_EQ(feet, nav->getItinDist(static_cast<int>(i)));
  }
}

}  // namespace
