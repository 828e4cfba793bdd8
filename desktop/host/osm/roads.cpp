// Roads become junction-to-junction pieces: map production makes one edge of
// a feature's first and last point, and its line references need lines that
// end where roads meet.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "raw.h"

namespace host::osm {
namespace {

// A run of consecutive located nodes of a way: a way reaching outside the
// extract is cut at every gap.
std::vector<std::vector<RawNode>> LocatedRuns(const RawRoad& road, bool* cut) {
  std::vector<std::vector<RawNode>> runs(1);
  for (const auto& n : road.nodes) {
    if (!n.valid) {
      if (!runs.back().empty()) runs.emplace_back();
      *cut = true;
      continue;
    }
    runs.back().push_back(n);
  }
  std::erase_if(runs, [](const auto& r) { return r.size() < 2; });
  return runs;
}

}  // namespace

void BuildRoads(const RawData& raw, FeatureStore& store) {
  // How often each node is used by a road: a node used twice or more (by two
  // roads, or twice by one, as at the closing node of a loop) is a junction.
  std::unordered_map<std::int64_t, int> uses;
  for (const auto& r : raw.roads) {
    if (!r.cls.road) continue;
    for (const auto& n : r.nodes) ++uses[n.id];
  }
  for (const auto& r : raw.roads) {
    bool cut = false;
    auto runs = LocatedRuns(r, &cut);
    if (cut) ++store.stats.cutWays;
    if (runs.empty()) continue;
    if (r.cls.road) {
      ++store.stats.roadWays;
      if (r.cls.oneway != 0) ++store.stats.oneWays;
    }
    std::uint32_t piece = 0;
    for (auto& run : runs) {
      // Split at interior junctions (roads only: other lines are drawn whole).
      std::size_t start = 0;
      for (std::size_t i = 1; i < run.size(); ++i) {
        const bool last = i + 1 == run.size();
        if (!last && !(r.cls.road && uses[run[i].id] > 1)) continue;
        Feature f;
        f.classCode = r.cls.classCode;
        f.geometry = Geometry::kLine;
        f.flags = r.cls.slow ? kFlagSlow : 0;
        f.ref = r.cls.ref;
        f.osmType = 'w';
        f.osmId = r.wayId;
        f.piece = piece++;
        for (std::size_t k = start; k <= i; ++k) {
          f.points.push_back(run[k].at);
          f.nodeIds.push_back(run[k].id);
        }
        if (r.cls.oneway < 0) {
          std::reverse(f.points.begin(), f.points.end());
          std::reverse(f.nodeIds.begin(), f.nodeIds.end());
        }
        f.name = r.cls.oneway != 0 ? "!" + r.name : r.name;
        if (!r.zipLeft.empty()) f.zip = r.zipLeft;
        else f.zip = r.zipRight;
        if (r.cls.road) ++store.stats.roadPieces;
        store.features.push_back(std::move(f));
        start = i;
      }
    }
  }
}

namespace {

// Squared distance in degrees-like units from p to segment ab, x scaled by
// the cosine of the latitude so that distances are about right at any
// latitude of a city-sized extract.
double DistanceToSegment(geoPoint p, geoPoint a, geoPoint b, double xScale) {
  const double ax = a.x * xScale, ay = a.y, bx = b.x * xScale, by = b.y;
  const double px = p.x * xScale, py = p.y;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return qx * qx + qy * qy;
}

void Extend(std::uint32_t n, std::uint32_t& from, std::uint32_t& to) {
  if (from == 0 || n < from) from = n;
  if (to == 0 || n > to) to = n;
}

}  // namespace

void AssignAddressRanges(const RawData& raw, FeatureStore& store) {
  // Named road pieces by street name.
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < store.features.size(); ++i) {
    const Feature& f = store.features[i];
    if (f.geometry != Geometry::kLine || RoadClassOf(f.classCode) == 0) continue;
    const std::string name = UnmarkedName(f.name);
    if (!name.empty()) byName[name].push_back(i);
  }
  const double lat = store.features.empty() || store.features.front().points.empty()
                         ? 0.0
                         : 256.0 - store.features.front().points.front().y / 8388608.0;
  const double xScale = std::cos(lat * 3.14159265358979323846 / 180.0);

  // Each house number goes to the nearest piece of its street, odd numbers
  // to the left side and even ones to the right. On each side the ends of
  // interpolation lines rule over loose numbers.
  struct Side { bool interp = false; std::uint32_t from = 0, to = 0; };
  struct Found { Side left, right; };
  std::unordered_map<std::size_t, Found> found;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& h : raw.houses) {
      if (h.interpolated != (pass == 0)) continue;
      auto it = byName.find(h.street);
      if (it == byName.end()) continue;
      double best = std::numeric_limits<double>::max();
      std::size_t bestIndex = 0;
      for (std::size_t fi : it->second) {
        const auto& pts = store.features[fi].points;
        for (std::size_t k = 1; k < pts.size(); ++k) {
          const double d = DistanceToSegment(h.at, pts[k - 1], pts[k], xScale);
          if (d < best) {
            best = d;
            bestIndex = fi;
          }
        }
      }
      Side& side = h.number % 2 == 1 ? found[bestIndex].left : found[bestIndex].right;
      if (pass == 1 && side.interp) continue;
      side.interp = pass == 0;
      Extend(h.number, side.from, side.to);
    }
  }
  for (auto& [name, pieces] : byName) {
    for (std::size_t fi : pieces) {
      Feature& f = store.features[fi];
      auto it = found.find(fi);
      if (it != found.end()) {
        f.leftFrom = it->second.left.from;
        f.leftTo = it->second.left.to;
        f.rightFrom = it->second.right.from;
        f.rightTo = it->second.right.to;
      } else {
        // No numbers known: a hundred numbers per piece along the way.
        const std::uint32_t base = 100 * (f.piece + 1);
        f.leftFrom = base + 1;
        f.leftTo = base + 99;
        f.rightFrom = base + 2;
        f.rightTo = base + 98;
      }
    }
  }
}

}  // namespace host::osm
