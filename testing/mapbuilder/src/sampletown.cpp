// The sample town: laid out in town units, clipped into tiles, written as a
// map database through the map builder.
#include "testing/sampletown.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "map/view.h"
#include "testing/roadgrid.h"

namespace mapbuilder {
namespace {

struct XY {
  double x, y;
};

struct Road {
  std::uint32_t classCode;
  std::uint8_t colour1, colour2, flags;
  std::string name;
  std::vector<XY> points;
  bool numbersAlongX;  // house numbers grow with x (east-west streets) or y
  bool overview;       // also in the level-11 tiles
  std::uint8_t badge = 0;
  std::string badgeText;
};

struct Area {
  std::uint32_t classCode;
  std::uint8_t colour;
  std::vector<XY> points;
  bool overview = true;
};

struct Poi {
  XY at;
  std::uint32_t classCode;
  std::uint8_t symbol;      // 0 none, 1 diamond, 2 house, 3 flag
  std::uint8_t levelClass;  // bits 6-7 of the label's byte 8
  std::string name;
  bool overviewOnly = false;
};

struct Town {
  double width = 0, height = 0;  // town units
  std::vector<Road> roads;
  std::vector<Area> areas;
  std::vector<Poi> pois;
};

std::uint8_t Colour(int r, int g, int b) {
  return PaletteIndexFromRGB(static_cast<UInt8>(r), static_cast<UInt8>(g), static_cast<UInt8>(b));
}

std::string Ordinal(int n) {
  const int t = n % 100;
  const char* s = (t >= 11 && t <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  return std::to_string(n) + s;
}

// Broadway and Main St: "State Route Primary Road", drawn as wide as the
// grid streets at magnification 13 and a little wider zoomed out.
constexpr std::uint32_t kArterial = 0x11070860u;

const char* const kStreetNames[] = {"Pine",   "Oak",    "Maple",   "Cedar",  "Elm",     "Birch",  "Walnut",
                                    "Spruce", "Alder",  "Willow",  "Cherry", "Laurel",  "Aspen",  "Hemlock",
                                    "Poplar", "Juniper", "Magnolia", "Cypress", "Holly", "Chestnut"};

Town LayOut(const TownOptions& o) {
  Town t;
  const double land = 100.0 * o.streets + 60;  // the shore
  t.width = 100.0 * o.avenues + 100;
  t.height = land + (o.extras ? 180 : 40);
  const std::uint8_t grey = Colour(153, 153, 153), orange = Colour(255, 102, 0), brown = Colour(204, 102, 0);
  const int mainStreet = o.streets / 2, broadway = o.avenues / 2;
  // The park: two blocks wide, two deep, with no street through it.
  const int parkA = std::max(1, o.avenues / 4), parkS = std::max(1, o.streets / 4);
  const XY parkMin{100.0 + 100 * parkA - 90, 100.0 + 100 * parkS - 90};
  const XY parkMax{100.0 + 100 * (parkA + 1) + 90, 100.0 + 100 * (parkS + 1) + 90};
  auto inPark = [&](double x, double y) {
    return o.extras && x > parkMin.x && x < parkMax.x && y > parkMin.y && y < parkMax.y;
  };
  for (int i = 0; i < o.avenues; ++i) {
    const double x = 100.0 + 100 * i;
    const bool arterial = o.extras && i == broadway;
    const std::string name = arterial ? "Broadway" : Ordinal(i + 1) + " Ave";
    std::vector<XY> run;
    for (double y = 50; y <= land - 10; y += 50) {
      if (inPark(x, y)) {
        if (run.size() >= 2) t.roads.push_back({arterial ? kArterial : 0x11070C10u, arterial ? orange : grey,
                                                0, 0,
                                                name, run, false, arterial});
        run.clear();
        continue;
      }
      run.push_back({x, y});
    }
    if (run.size() >= 2) t.roads.push_back({arterial ? kArterial : 0x11070C10u, arterial ? orange : grey,
                                            0, 0, name,
                                            run, false, arterial});
  }
  for (int j = 0; j < o.streets; ++j) {
    const double y = 100.0 + 100 * j;
    const bool arterial = o.extras && j == mainStreet;
    std::string name = kStreetNames[j % 20];
    if (j >= 20) name.append(" ").append(std::to_string(j / 20 + 1));
    name.append(" St");
    if (arterial) name = "Main St";
    std::vector<XY> run;
    for (double x = 50; x <= t.width - 50; x += 50) {
      if (inPark(x, y)) {
        if (run.size() >= 2) t.roads.push_back({0x11070C10u, grey, 0, 0, name, run, true, false});
        run.clear();
        continue;
      }
      run.push_back({x, y});
    }
    if (run.size() >= 2) t.roads.push_back({arterial ? kArterial : 0x11070C10u, arterial ? orange : grey,
                                            0, 0, name,
                                            run, true, arterial});
  }
  if (!o.extras) return t;

  // Lake Shore Dr: a collector curving from the north edge down to the bay.
  {
    Road r{0x11070820u, brown, 0, 0, "Lake Shore Dr", {}, true, true};
    for (int k = 0; k <= 24; ++k) {
      const double a = k / 24.0;
      r.points.push_back({t.width * (0.62 + 0.33 * a), 30 + (land - 60) * (a * a * 0.6 + a * 0.4)});
    }
    t.roads.push_back(r);
  }
  // The highway down the west side, with its route badge.
  {
    Road r{0x110610D0u, 0, 0, 0, "Pacific Hwy", {}, false, true, 1, "5"};
    for (int k = 0; k <= 30; ++k) {
      const double y = t.height * k / 30.0;
      r.points.push_back({45 + 18 * std::sin(y / 260.0), y});
    }
    t.roads.push_back(r);
  }
  // Where a street crosses the highway both lines get a point, so that the
  // crossing is a junction of the road network.
  {
    Road& hwy = t.roads.back();
    for (Road& r : t.roads) {
      if (!r.numbersAlongX || r.classCode == 0x11070820u || r.points.size() < 2) continue;
      const double y = r.points.front().y;
      for (std::size_t k = 0; k + 1 < hwy.points.size(); ++k) {
        const XY a = hwy.points[k], b = hwy.points[k + 1];
        if (y <= a.y || y >= b.y) continue;
        const XY at{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        if (at.x <= r.points.front().x || at.x >= r.points.back().x) break;
        hwy.points.insert(hwy.points.begin() + static_cast<std::ptrdiff_t>(k + 1), at);
        const auto pos = std::find_if(r.points.begin(), r.points.end(), [&](const XY& p) { return p.x > at.x; });
        r.points.insert(pos, at);
        r.points.shrink_to_fit();  // the insert doubled its room; the town is held while every tile is made
        break;
      }
    }
  }
  // The bay along the south, its shore gently waved.
  {
    Area bay{0x11840000u, 0, {}};
    bay.points.push_back({0, t.height});
    for (int k = 0; k <= 40; ++k) {
      const double x = t.width * k / 40.0;
      bay.points.push_back({x, land + 25 + 20 * std::sin(x / 170.0) + 10 * std::cos(x / 61.0)});
    }
    bay.points.push_back({t.width, t.height});
    t.areas.push_back(bay);
  }
  // The park and its pond.
  t.areas.push_back({0x11870000u, Colour(153, 204, 153),
                     {{parkMin.x, parkMin.y}, {parkMax.x, parkMin.y}, {parkMax.x, parkMax.y}, {parkMin.x, parkMax.y}}});
  {
    Area pond{0x11840000u, 0, {}};
    const XY c{(parkMin.x + parkMax.x) / 2 + 20, (parkMin.y + parkMax.y) / 2 + 10};
    for (int k = 0; k < 16; ++k) {
      const double a = 2 * 3.141592653589793 * k / 16;
      pond.points.push_back({c.x + 45 * std::cos(a), c.y + 28 * std::sin(a)});
    }
    t.areas.push_back(pond);
  }
  auto block = [&](int i, int j) { return XY{150.0 + 100 * i, 150.0 + 100 * j}; };
  const int a = o.avenues, s = o.streets;
  t.pois = {
      {block(broadway, mainStreet - 1), 0x08814C00u, 2, 2, "City Hall"},
      {block(broadway - 2, mainStreet), 0x08814800u, 1, 2, "Central Library"},
      {block(std::min(a - 2, broadway + 3), std::max(0, mainStreet - 3)), 0x08814400u, 3, 0,
       "Harbor Falls High School"},
      {block(std::max(0, broadway - 4), std::min(s - 2, mainStreet + 2)), 0x08814C00u, 1, 2, "Memorial Hospital"},
      {block(std::min(a - 2, broadway + 1), std::min(s - 2, mainStreet + 1)), 0x08813C00u, 2, 0, "Post Office"},
      {block(std::min(a - 2, broadway + 5), std::min(s - 2, mainStreet + 3)), 0x08813C00u, 1, 0, "Fire Station 3"},
      {block(std::max(0, broadway - 1), std::min(s - 2, mainStreet + 4)), 0x08814400u, 3, 0, "Farmers Market"},
      {XY{t.width * 0.5, land + 95}, 0x08813820u, 0, 3, "Harbor Bay"},  // a body of water
      {XY{(parkMin.x + parkMax.x) / 2, parkMin.y + 25}, 0x08814400u, 0, 2, "Lincoln Park"},
      {XY{t.width * 0.5, t.height * 0.35}, 0x08813C00u, 0, 3, "Harbor Falls", true},
  };
  return t;
}

// ---------------------------------------------------------------- clipping --

struct BoxD {
  double x0, y0, x1, y1;
};

// Liang-Barsky; false when nothing of the segment is inside.
bool ClipSegment(XY& a, XY& b, const BoxD& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const XY a0 = a;
  a = {a0.x + t0 * dx, a0.y + t0 * dy};
  b = {a0.x + t1 * dx, a0.y + t1 * dy};
  return true;
}

std::vector<std::vector<XY>> ClipPolyline(const std::vector<XY>& pts, const BoxD& r) {
  std::vector<std::vector<XY>> runs;
  std::vector<XY> cur;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
    XY a = pts[k], b = pts[k + 1];
    if (!ClipSegment(a, b, r)) {
      if (cur.size() >= 2) runs.push_back(cur);
      cur.clear();
      continue;
    }
    if (cur.empty() || std::hypot(cur.back().x - a.x, cur.back().y - a.y) > 1e-9) {
      if (cur.size() >= 2) runs.push_back(cur);
      cur = {a};
    }
    cur.push_back(b);
  }
  if (cur.size() >= 2) runs.push_back(cur);
  return runs;
}

std::vector<XY> ClipPolygon(std::vector<XY> poly, const BoxD& r) {
  auto edge = [&](auto inside, auto cross) {
    std::vector<XY> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const XY a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = out;
  };
  auto atX = [](XY a, XY b, double x) { return XY{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  auto atY = [](XY a, XY b, double y) { return XY{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  edge([&](XY p) { return p.x >= r.x0; }, [&](XY a, XY b) { return atX(a, b, r.x0); });
  edge([&](XY p) { return p.x <= r.x1; }, [&](XY a, XY b) { return atX(a, b, r.x1); });
  edge([&](XY p) { return p.y >= r.y0; }, [&](XY a, XY b) { return atY(a, b, r.y0); });
  edge([&](XY p) { return p.y <= r.y1; }, [&](XY a, XY b) { return atY(a, b, r.y1); });
  return poly;
}

// ------------------------------------------------------------------ tiles --

struct Geo {
  const TownOptions& o;
  double width, height;
  std::uint32_t X(double x) const {
    return static_cast<std::uint32_t>(std::llround((o.west + o.spanLon * x / width + 256.0) * 8388608.0));
  }
  std::uint32_t Y(double y) const {
    return static_cast<std::uint32_t>(std::llround((256.0 - (o.north - o.spanLat * y / height)) * 8388608.0));
  }
};

class TileMaker {
 public:
  TileMaker(const Geo& g, const BoxD& b, bool overview) : g_(g), b_(b), overview_(overview) {
    tile_ = Tile::Spanning({g.X(b.x0), g.Y(b.y0), g.X(b.x1), g.Y(b.y1)});
    tile_.background = Colour(255, 255, 238);
    tile_.flags = 1;
  }

  Pt ToTile(XY p) const {
    const double bx = (double(g_.X(p.x)) - tile_.box.xmin) / tile_.xstep;
    const double by = (double(g_.Y(p.y)) - tile_.box.ymin) / tile_.ystep;
    return Pt{static_cast<std::uint8_t>(std::clamp(std::lround(bx), 0L, 255L)),
              static_cast<std::uint8_t>(std::clamp(std::lround(by), 0L, 255L))};
  }

  std::vector<Pt> ToTile(const std::vector<XY>& pts) const {
    std::vector<Pt> out;
    for (const XY& p : pts) {
      const Pt q = ToTile(p);
      if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
    }
    return out;
  }

  void AddArea(const Area& a) {
    const std::vector<Pt> pts = ToTile(ClipPolygon(a.points, b_));
    if (pts.size() < 3) return;
    Shape s{.kind = 4, .colour1 = a.colour, .colour2 = a.colour, .flags = 1, .classCode = a.classCode, .points = pts};
    Note(tile_.AddShape(s), true);
  }

  // Returns the road's line feature when the tile holds it in one run.
  FeatureId AddRoad(const Road& r) {
    std::vector<FeatureId> runs;
    for (const auto& run : ClipPolyline(r.points, b_)) {
      const std::vector<Pt> pts = ToTile(run);
      if (pts.size() < 2) continue;
      Shape s{.kind = 3, .colour1 = r.colour1, .colour2 = r.colour2, .flags = r.flags, .classCode = r.classCode,
              .points = pts};
      // House numbers by position along the street: even on one side, odd on
      // the other.
      const double from = r.numbersAlongX ? run.front().x : run.front().y;
      const double to = r.numbersAlongX ? run.back().x : run.back().y;
      const auto lo = static_cast<std::uint32_t>(std::min(from, to)) / 100 * 100;
      const auto hi = static_cast<std::uint32_t>(std::max(from, to)) / 100 * 100 + 98;
      s.ranges = {{lo, hi, lo + 1, hi + 1, 0}};
      const FeatureId id = tile_.AddShape(s);
      Note(id, true);
      if (runs.size() < 31) runs.push_back(id);
    }
    if (runs.empty()) return kNone;
    pendingLabels_.push_back({&r, runs});
    return runs.size() == 1 ? runs[0] : kNone;
  }

  void AddPoi(const Poi& p) {
    if (p.at.x < b_.x0 || p.at.x >= b_.x1 || p.at.y < b_.y0 || p.at.y >= b_.y1) return;
    pendingPois_.push_back(p);
  }

  Tile Finish(std::uint16_t place) {
    // Labels are drawn in the tile's order, and a label that would cover
    // one drawn before it is left out: the places come first, so that a
    // street name never pushes "City Hall" off the map.
    std::vector<FeatureId> places;
    for (const Poi& p : pendingPois_) {
      const FeatureId label = tile_.AddLabel({.kind = 128, .classCode = p.classCode, .levelClass = p.levelClass,
                                              .point = ToTile(p.at), .names = {p.name}});
      tile_.label(label).badge = p.symbol;  // byte 3: the symbol of a point label
      Note(label, false);
      places.push_back(label);
    }
    for (const auto& [roadAt, runs] : pendingLabels_) {
      const Road& road = *roadAt;
      const FeatureId label = tile_.AddLabel(
          {.kind = 130, .classCode = road.classCode, .levelClass = 0, .shapes = runs, .names = {road.name}});
      Note(label, false);
      tile_.searchTable.push_back(label);
      for (FeatureId run : runs) tile_.shape(run).label = label;
      if (road.badge) {
        Note(tile_.AddLabel({.kind = 131, .badge = road.badge, .classCode = road.classCode, .shapes = {runs[0]},
                             .names = {road.badgeText}}),
             false);
      }
    }
    // The search table keeps the streets before the places.
    tile_.searchTable.insert(tile_.searchTable.end(), places.begin(), places.end());
    if (firstShape_ != kNone || firstLabel_ != kNone) {
      tile_.AddGroup({place, firstShape_, lastShape_, firstLabel_, lastLabel_});
    }
    return std::move(tile_);  // the maker is done with it
  }

  bool overview() const { return overview_; }

 private:
  void Note(FeatureId id, bool shape) {
    FeatureId& first = shape ? firstShape_ : firstLabel_;
    FeatureId& last = shape ? lastShape_ : lastLabel_;
    if (first == kNone) first = id;
    last = id;
  }

  const Geo& g_;
  BoxD b_;
  bool overview_;
  Tile tile_;
  // The roads are the town's, which outlives its makers.
  std::vector<std::pair<const Road*, std::vector<FeatureId>>> pendingLabels_;
  std::vector<Poi> pendingPois_;
  FeatureId firstShape_ = kNone, lastShape_ = kNone, firstLabel_ = kNone, lastLabel_ = kNone;
};

// `roadFeatures`, when given, gets the line feature of every road in the
// last tile made (kNone for a road it does not hold in one run).
std::vector<Tile> MakeTiles(const Town& t, const Geo& g, int nx, int ny, bool overview, bool everything,
                            std::vector<FeatureId>* roadFeatures = nullptr) {
  std::vector<Tile> tiles;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const BoxD b{t.width * i / nx, t.height * j / ny, t.width * (i + 1) / nx, t.height * (j + 1) / ny};
      TileMaker m(g, b, overview);
      for (const Area& a : t.areas) m.AddArea(a);
      if (roadFeatures) roadFeatures->assign(t.roads.size(), kNone);
      for (std::size_t k = 0; k < t.roads.size(); ++k) {
        const Road& r = t.roads[k];
        if (!overview || r.overview || everything) {
          const FeatureId id = m.AddRoad(r);
          if (roadFeatures) (*roadFeatures)[k] = id;
        }
      }
      for (const Poi& p : t.pois) {
        if (overview ? (p.overviewOnly || p.levelClass == 3) : !p.overviewOnly) m.AddPoi(p);
      }
      tiles.push_back(m.Finish(static_cast<std::uint16_t>(2 * i >= nx ? 1 : 0)));
    }
  }
  return tiles;
}

// The road class a road has in the routing records: the highway is the
// fast road, Broadway and Main St arterials, the grid local streets. Lake
// Shore Dr is drawn only (it crosses the grid between its junctions).
std::uint8_t RoutingClass(const Road& r) {
  switch (r.classCode) {
    case 0x110610D0u: return 1;
    case kArterial: return 2;
    case 0x11070C10u: return 4;
    default: return 0;
  }
}

// The routing record of the town: one record whose streets are the line
// features of the overview tile `tileRecord` (that tile holds every road in
// one run). Nodes are the points that two routed roads share and the ends
// of every routed road; each road's run between two nodes is an edge both
// ways, as long as the sum of the router's distances along its points plus
// 2. False when the town does not fit one record.
bool TownRouting(const Town& t, const Geo& g, const std::vector<FeatureId>& features,
                 const std::vector<std::uint16_t>& offsets, std::uint16_t tileRecord, RoutingRecord* out) {
  auto geo = [&](XY p) { return geoPoint{g.X(p.x), g.Y(p.y)}; };
  auto key = [&](XY p) { return std::pair<std::uint32_t, std::uint32_t>(g.X(p.x), g.Y(p.y)); };
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
  for (std::size_t k = 0; k < t.roads.size(); ++k) {
    const Road& r = t.roads[k];
    if (!RoutingClass(r) || features[k] == kNone) continue;
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      const bool end = i == 0 || i + 1 == r.points.size();
      uses[key(r.points[i])] += end ? 2 : 1;
    }
  }
  RoutingRecord rec;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> index;  // sorted by x, then y
  for (const auto& [at, n] : uses)
    if (n >= 2) index.emplace(at, 0);
  if (index.size() >= 0x8000) return false;
  for (auto& [at, i] : index) {
    i = static_cast<int>(rec.nodes.size());
    Node node;
    node.x = at.first;
    node.y = at.second;
    rec.nodes.push_back(node);
  }
  // Traffic runs from -> to: the edge is listed at `to`.
  auto add = [&](int from, int to, std::uint16_t feature, bool forward, std::uint8_t cls, std::uint32_t length) {
    Edge e;
    e.target = static_cast<std::uint16_t>(from);
    e.street = static_cast<std::uint16_t>(feature | (forward ? 0 : 1));
    e.classByte = cls;
    e.length = length;
    rec.nodes[to].edges.push_back(e);
    if (cls == 1 || cls == 5) rec.nodes[to].flags |= 0x02;
  };
  for (std::size_t k = 0; k < t.roads.size(); ++k) {
    const Road& r = t.roads[k];
    const std::uint8_t cls = RoutingClass(r);
    if (!cls || features[k] == kNone) continue;
    const std::uint16_t feature = offsets[features[k]];
    int last = index.at(key(r.points.front()));
    std::uint32_t length = 0;
    for (std::size_t i = 1; i < r.points.size(); ++i) {
      length += RoutingDistance(geo(r.points[i - 1]), geo(r.points[i]));
      const auto node = index.find(key(r.points[i]));
      if (node == index.end()) continue;
      if (node->second != last) {
        add(last, node->second, feature, true, cls, length + 2);
        add(node->second, last, feature, false, cls, length + 2);
      }
      last = node->second;
      length = 0;
    }
  }
  rec.tileRecord = tileRecord;
  rec.box = {g.X(0), g.Y(0), g.X(t.width), g.Y(t.height)};
  // Header, node table, edge lists and an empty boundary table.
  std::size_t size = 28 + 10 * rec.nodes.size() + 4;
  for (const Node& node : rec.nodes) size += 2 + 8 * node.edges.size();
  if (size > 65535) return false;
  *out = std::move(rec);
  return true;
}

}  // namespace

std::uint32_t TownCenterX(const TownOptions& o) {
  return static_cast<std::uint32_t>(std::llround((o.west + o.spanLon / 2 + 256.0) * 8388608.0));
}
std::uint32_t TownCenterY(const TownOptions& o) {
  return static_cast<std::uint32_t>(std::llround((256.0 - (o.north - o.spanLat / 2)) * 8388608.0));
}

TownGeoPoint TownPoint(double x, double y, const TownOptions& o) {
  const Town town = LayOut(o);
  const Geo g{o, town.width, town.height};
  return {g.X(x), g.Y(y)};
}

MapImage BuildTown(const TownOptions& o) {
  MapBuilder b;
  b.Name("Harbor Falls").Center(TownCenterX(o), TownCenterY(o)).Mag(13);
  RoutingRecord routing;
  bool routable = false;
  {
    // The layout is needed for the tiles and the routing only: it is let go
    // before the image is written, which is when the most is held.
    const Town town = LayOut(o);
    const Geo g{o, town.width, town.height};
    b.AddTiles(13, MakeTiles(town, g, o.tilesX, o.tilesY, false, true));
    const int ox = std::max(1, o.tilesX / 4), oy = std::max(1, o.tilesY / 4);
    std::vector<FeatureId> features;
    std::vector<Tile> overview = MakeTiles(town, g, ox, oy, true, true, &features);
    // The routing record draws its streets from the overview tile, so it is
    // made only when that is a single tile.
    routable = o.routing && overview.size() == 1 &&
               TownRouting(town, g, features, overview[0].Offsets(),
                           static_cast<std::uint16_t>(1 + o.tilesX * o.tilesY), &routing);
    b.AddTiles(11, std::move(overview));
    // After the overview, so that the routing record's tile keeps its number.
    if (o.searchLevel)
      b.AddTiles(12, MakeTiles(town, g, (o.tilesX + 1) / 2, (o.tilesY + 1) / 2, false, true));
  }
  if (routable) {
    DirEntry dir;
    dir.box = routing.box;
    dir.level = 13;
    dir.first = dir.last = 0;
    b.Routing({std::move(routing)}, {dir});
  }
  b.Places({{"WA", "Harbor Falls", "98101"},
            {"WA", "Harbor Falls", "98102"},
            {"WA", "Cedar Point", "98110"},
            {"OR", "Riverton", "97201"},
            {"OR", "Salem", "97301"}});
  return std::move(b).Build();
}

}  // namespace mapbuilder
