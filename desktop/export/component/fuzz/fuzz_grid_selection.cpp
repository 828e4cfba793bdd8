// Arbitrary features, as a grid or quadrangle source might deliver them (0
// to 6 points, rectangles empty, reversed or repeated, names or none), to
// the selection that keeps their rectangles as areas. Only valid rectangles
// are kept, each once, named by the first feature that gave it; merged to
// one area over their union with the single-area switch; nothing at all
// from a source that refuses the query.
//
// Input: a flag byte (bit 0 names, bit 1 merge, bit 2 refuse), then
// features: a point count byte (mod 7), 8 bytes per point (x, y
// little-endian), a name count byte (mod 3), each name a length byte and
// its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "component/grid_selection.h"
#include "export/dataobjects/mapdrawdata.h"
#include "scripted_source.h"
#include "ztparam/ztparam.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  bool Byte(std::uint8_t* out) {
    if (n == 0) return false;
    *out = *p++;
    --n;
    return true;
  }
  bool Word(std::uint32_t* out) {
    if (n < 4) return false;
    *out = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    p += 4;
    n -= 4;
    return true;
  }
};

using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
Key KeyOf(const geoRect& r) { return {r.xmin, r.ymin, r.xmax, r.ymax}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  std::uint8_t flags = 0;
  if (!in.Byte(&flags)) return 0;
  const bool withNames = flags & 1, merge = flags & 2;
  ScriptedSource source;
  source.refuse = flags & 4;
  std::uint8_t count = 0;
  while (source.features.size() < 64 && in.Byte(&count)) {
    ScriptedSource::Feature f;
    for (int i = 0; i < count % 7; ++i) {
      geoPoint g{};
      if (!in.Word(&g.x) || !in.Word(&g.y)) break;
      f.points.push_back(g);
    }
    std::uint8_t names = 0, length = 0;
    in.Byte(&names);
    for (int i = 0; i < names % 3 && in.Byte(&length); ++i) {
      const std::size_t take = length < in.n ? length : in.n;
      // A name ends at its first zero, as the source's texts do.
      std::string text(reinterpret_cast<const char*>(in.p), take);
      f.names.push_back(text.substr(0, text.find('\0')));
      in.p += take;
      in.n -= take;
    }
    source.features.push_back(std::move(f));
  }

  // What the features give: the valid rectangles, and each one's first names.
  std::map<Key, std::vector<std::string>> valid;
  std::vector<Key> order;
  for (const auto& f : source.features) {
    if (f.points.size() <= 2) continue;
    const geoPoint a = f.points[0], b = f.points[2];
    if (!(a.x < b.x && a.y < b.y)) continue;
    const Key k{a.x, a.y, b.x, b.y};
    if (valid.emplace(k, f.names).second) order.push_back(k);
  }

  CKelvoExport_MapDrawData areas;
  std::vector<geoPoint> room(256);
  ztFeatureRecord record{};
  record.points = room.data();
  record.pointCapacity = 256;
  ztQuery query{};
  query.kind = 1;
  query.result = &record;
  ParameterSet params;
  const int answer = AddQueriedAreas(source, query, &params, areas, withNames);
  if (source.refuse) {
    Check(answer == -1 && areas.Count() == 0);
    return 0;
  }
  Check(answer == 0 && source.ended == 1);
  Check(static_cast<std::size_t>(areas.Count()) == order.size());
  for (int i = 0; i < areas.Count(); ++i) {
    const CKelvoExport_DatData& area = areas.AreaAt(i);
    const geoRect r = area.GetRect();
    Check(r.xmin < r.xmax && r.ymin < r.ymax);
    Check(KeyOf(r) == order[static_cast<std::size_t>(i)]);
    Check(areas.FindByRect(r) == i);
    std::string name;
    const bool named = area.Name(&name);
    const auto& names = valid[KeyOf(r)];
    if (withNames && !names.empty()) Check(named && name == names[0]);
    if (!withNames) Check(!named);
  }
  if (merge) {
    areas.MergeToUnion();
    Check(areas.Count() == (order.empty() ? 0 : 1));
    if (!order.empty()) {
      geoRect u{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
      for (const Key& k : order) {
        u.xmin = std::min(u.xmin, std::get<0>(k));
        u.ymin = std::min(u.ymin, std::get<1>(k));
        u.xmax = std::max(u.xmax, std::get<2>(k));
        u.ymax = std::max(u.ymax, std::get<3>(k));
      }
      Check(KeyOf(areas.AreaAt(0).GetRect()) == KeyOf(u));
    }
  }
  return 0;
}
