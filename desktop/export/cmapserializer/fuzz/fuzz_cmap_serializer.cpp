// Arbitrary runs of picked primitives for one piece (areas, lines in and out
// of the piece, labels, secondary primitives, postal and named areas, kinds
// 6 and 7), cut at a level from the input, with the road lines also handed
// out as the road source's features, through PalmSerializer2 into a map;
// the map is read back through the map library: its header, every tile and
// feature of every piece, the links of the lines, and a road route between
// two of the input's points when the map has road records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/palmserializer2.h"
#include "export/roadrecords.h"
#include "fake_source.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/mapdb.h"
#include "map/route.h"
#include "platform/bytes.h"
#include "route/scratch.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"
#include "tiles/tile.h"

namespace {

using namespace maplib::tiles;
using Bytes = std::vector<std::uint8_t>;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  std::uint8_t U8() { return p_ < end_ ? *p_++ : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() << 8 | U8()); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) << 16 | U16(); }
  std::string Text() {
    const std::size_t n = U8() % 12;
    std::string s;
    for (std::size_t i = 0; i < n && p_ < end_; ++i) s += static_cast<char>(U8() % 4 == 0 ? 'a' + U8() % 3 : U8());
    return s;
  }
  bool empty() const { return p_ >= end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Classes the serializer treats apart, and a few others.
constexpr std::uint32_t kClasses[] = {
    0x11070410, 0x11070430, 0x11070460, 0x11070480, 0x11070810, 0x11070840, 0x11070C20, 0x11070CA0,
    0x11071010, 0x11071410, 0x11071830, 0x11071860, 0x11071C30, 0x11071C80, 0x11080420, 0x110E0410,
    0x11040830, 0x11050C10, 0x11051010, 0x11841020, 0x11851010, 0x118608F0, 0x118A0840, 0x118A1020,
    0x118B0840, 0x118B0843, 0x118C0410, 0x118C0412, 0x118D0430, 0x40000010, 0x08813C60, 0x08813810,
    0x08814410, 0x08815020, 0x08812410, 0x60000217, 0x08860410, 0x08870400};

struct Primitive {
  pkallData r{};
  std::string texts, label;
  std::vector<geoPoint> points;
  std::uint32_t address[4] = {0, 0, 0, 0};
  int call = 0;  // 0 single, 1 first, 2 next, 3 last
};

struct World {
  testing_support::TempDir desktop;
  testing_support::TempDir handheld;
  World() {
    setenv("QARN_DESKTOP_ROOT", desktop.str().c_str(), 1);
    setenv("QARN_HANDHELD_ROOT", handheld.str().c_str(), 1);
    std::filesystem::create_directories(desktop.path() / "C");
  }
};

// Every tile and feature of the map as the library reads it; the links of
// the lines lead to lines or stretches of their record.
void ReadBack(const std::vector<Bytes>& records) {
  mapbuilder::MapFolder folder;
  mapbuilder::MapImage image;
  image.records = records;
  const DataSourceDBRef ref = folder.Add("Fuzz.pdb", image);
  mapDataSourceProperties p{};
  Check(dataInfo(ref, &p) == 0);
  for (const Bytes& b : records) {
    if (b.size() < 2 || b[0] != 'V' || b[1] != 'T') continue;
    const TileRecord t{b.data(), static_cast<UInt32>(b.size())};
    TileHeader h;
    Check(TileReadHeader(t, &h));
    for (UInt16 i = 0; i < h.shapes; ++i) {
      const Feature f = TileGetFeature(t, i);
      ShapeHeader s;
      Check(ShapeReadHeader(f, &s));
      std::vector<geoPoint> pts(s.points);
      UInt16 n = 0;
      Check(FeatureGetTilePoints(f, &n, pts.data(), s.points, h) && n == s.points);
      UInt16 link = 0;
      if ((s.kind == 3 || s.kind == 10) && ShapeGetLink(f, &link) && (link & 0xFFFE)) {
        const Feature next = TilePointer(t, link & 0xFFFE);
        Check(next && (next.kind() == 3 || next.kind() == 10 || next.kind() == 65));
      }
    }
    for (UInt16 i = 0; i < h.labels; ++i) {
      LabelHeader l;
      Check(LabelReadHeader(TileGetLabel(t, i), &l));
      char text[600];
      LabelJoinNames(LabelGetNames(TileGetLabel(t, i)), text, sizeof text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Input in(data, size);
  const int level = 9 + in.U8() % 6;
  const bool roads = in.U8() & 1;
  const std::uint32_t x0 = 0x70000000 + (in.U16() << 4), y0 = 0x50000000 + (in.U16() << 4);
  const std::uint32_t w = 0x400 + in.U16(), h = 0x400 + in.U16();
  const geoRect piece{x0, y0, x0 + w, y0 + h};
  auto point = [&] {
    // Around the piece, half a piece beyond it on each side.
    const std::int64_t dx = static_cast<std::int64_t>(in.U16()) * 2 * w / 65536 - w / 2;
    const std::int64_t dy = static_cast<std::int64_t>(in.U16()) * 2 * h / 65536 - h / 2;
    return geoPoint{static_cast<std::uint32_t>(x0 + dx), static_cast<std::uint32_t>(y0 + dy)};
  };

  std::vector<Primitive> prims;
  const std::size_t count = in.U8() % 24;
  prims.reserve(count);
  for (std::size_t i = 0; i < count && !in.empty(); ++i) {
    Primitive& pr = prims.emplace_back();
    const std::uint8_t kind = in.U8();
    pr.r.kind = 1 + kind % 7;
    const std::uint8_t c = in.U8();
    pr.r.classCode = c < 200 ? kClasses[c % std::size(kClasses)] : in.U32();
    pr.call = in.U8() % 4;
    pr.r.priority = in.U8();
    pr.r.id1 = in.U32();
    pr.r.id2 = in.U32();
    const int texts = in.U8() % 3;
    for (int t = 0; t < texts; ++t) pr.texts += in.Text() + std::string(1, '\0');
    pr.r.textCount = texts;
    pr.label = in.Text();
    if (in.U8() & 1) {
      for (auto& a : pr.address) a = in.U8() & 1 ? in.U32() : in.U16();
    }
    pr.r.colour21 = in.U32() & 0xFFFFFF;
    pr.r.colour22 = in.U32() & 0xFFFFFF;
    pr.r.colour23 = in.U8() % 8;
    pr.r.lineWord25 = in.U8() % 8;
    pr.r.point = point();
    const std::size_t n = pr.r.kind == kSymLine || pr.r.kind == kSymArea ? in.U8() % 12 : 0;
    for (std::size_t k = 0; k < n; ++k) pr.points.push_back(point());
  }
  // The records point at the primitives' own data once no more are added.
  std::vector<roads_test::Feature> features;
  for (Primitive& pr : prims) {
    pr.r.texts = pr.texts.empty() ? nullptr : pr.texts.data();
    pr.r.label = pr.r.kind == kSymText ? pr.label.c_str() : nullptr;
    pr.r.address = pr.address[0] | pr.address[1] | pr.address[2] | pr.address[3] ? pr.address : nullptr;
    pr.r.points = pr.points.empty() ? nullptr : pr.points.data();
    pr.r.pointCount = static_cast<std::int32_t>(pr.points.size());
    if (pr.r.kind == kSymLine && roads::RoadClassOf(pr.r.classCode) && pr.points.size() >= 2)
      features.push_back({pr.r.classCode, pr.r.textCount ? std::string(pr.texts.c_str()) : std::string(), pr.points});
  }

  roads_test::FakeSource source(features);
  cmapser::PalmSerializer2 s(in.U8() & 1 ? cmapser::kStreetMapName : "Fuzz");
  s.SetScratchInMemory(true);
  if (roads) s.SetRoadSource(&source);
  s.SetVersion(in.U8() & 1 ? 3.0f : 2.0f);
  s.SetColourDepth(in.U8() & 1 ? 8 : 4);
  Check(s.Open("C:\\fuzz.pdb", nullptr, "fuzz"));
  s.SetArea(piece, level);
  _subtile_region_info info{};
  info.kind = 5;
  info.level = level;
  info.x1 = piece.xmin;
  info.y1 = piece.ymin;
  info.x2 = piece.xmax;
  info.y2 = piece.ymax;
  s.BeginPiece(info);
  for (bool first = true; s.MorePasses(); first = false) {
    s.BeginPass();
    for (const Primitive& pr : prims) {
      if (first && pr.r.kind != kSymArea) continue;
      switch (pr.call) {
        case 0: s.AddFeature(&pr.r, 1); break;
        case 1: s.AddFeature(&pr.r, 0); break;
        case 2: s.AddFeatureNext(&pr.r); break;
        default: s.AddFeatureLast(&pr.r); break;
      }
      s.GetDiagnosticValue();
    }
    s.EndPass();
  }
  const bool kept = s.GetPieceStatus() == 0;
  if (kept) s.CommitPiece();
  else s.DiscardPiece();
  s.EndCut();
  // Finish answers the bytes of the map it wrote: never nothing for a kept or
  // discarded piece (the header and directory are always there), and exactly the file's size.
  const std::int32_t written = s.Finish();
  Check(written > 0);
  {
    std::error_code ec;
    const auto fileBytes = std::filesystem::file_size(world.desktop.path() / "C" / "fuzz.pdb", ec);
    Check(!ec && fileBytes == static_cast<std::uintmax_t>(written));
  }

  const std::vector<Bytes> records = [] {
    std::vector<Bytes> out;
    FILE* f = std::fopen((world.desktop.path() / "C" / "fuzz.pdb").c_str(), "rb");
    if (!f) return out;
    Bytes all;
    std::uint8_t buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.insert(all.end(), buf, buf + n);
    std::fclose(f);
    if (all.size() < 78) return out;
    const std::uint16_t n = platform::GetBE16(all.data() + 76);
    for (std::uint16_t i = 0; i < n; ++i) {
      const std::uint32_t start = platform::GetBE32(all.data() + 78 + 8 * i);
      const std::uint32_t end = i + 1 < n ? platform::GetBE32(all.data() + 78 + 8 * (i + 1))
                                          : static_cast<std::uint32_t>(all.size());
      Check(start <= end && end <= all.size());
      out.emplace_back(all.begin() + start, all.begin() + end);
    }
    return out;
  }();
  Check(records.size() >= 2);
  ReadBack(records);

  // A route between two points of the input over the road records.
  if (roads && kept && level >= 12 && prims.size() >= 2) {
    mapbuilder::MapFolder folder;
    mapbuilder::MapImage image;
    image.records = records;
    const DataSourceDBRef ref = folder.Add("Route.pdb", image);
    const geoPoint stops[2] = {prims.front().r.point, prims.back().r.point};
    RouteBetweenGeopoints(1, &ref, 2, stops, "Fuzz.rte", "a", "b", 0, nullptr, nullptr, nullptr, nullptr);
    if (const LocalID id = DmFindDatabase(0, "Fuzz.rte")) DmDeleteDatabase(0, id);
    maplib::route::TempDbDeleteStale();
  }
  return 0;
}
