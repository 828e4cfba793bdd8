// The first map serializer's lines: a line is walked point by point and cut
// into parts at the piece's edges and where it passes from one group's area
// into another's; each part becomes a line record of its group, or is
// joined to the group's last line.
#include <algorithm>
#include <cmath>

#include "export/vmapattr.h"
#include "palmserializer_internal.h"
#include "ztfc/ztfc.h"

using vmap::CollectedLineInfo;

namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // 2^23
constexpr std::uint32_t kGroupPreferenceBits = 0x01 | 0x08 | 0x10 | 0x20 | 0x80;
constexpr std::uint32_t kPlaceLineBits = 0x200 | 0x2000;
constexpr std::uint32_t kPieceOnlyBits = 0x40 | 0x80;
constexpr std::uint32_t kJoinPickFlag = 0x400;
constexpr std::size_t kJoinedPointsBelow = 257;  // a joined line's points, and so its start bytes

struct Degrees {
  double lon, lat;
};

Degrees ToDegrees(const geoPoint& p) {
  return Degrees{p.x / kUnitsPerDegree - 256.0, 256.0 - p.y / kUnitsPerDegree};
}

std::uint32_t ToUnits(double v) {
  const double u = std::floor(v * kUnitsPerDegree + 0.5);
  return static_cast<std::uint32_t>(std::clamp(u, 0.0, 4294967295.0));
}

// The piece in degrees.
struct Box {
  double west, east, north, south;
  explicit Box(const geoRect& r)
      : west(r.xmin / kUnitsPerDegree - 256.0),
        east(r.xmax / kUnitsPerDegree - 256.0),
        north(256.0 - r.ymin / kUnitsPerDegree),
        south(256.0 - r.ymax / kUnitsPerDegree) {}
};

geoPoint ClampTo(const geoRect& r, geoPoint p) {
  return geoPoint{std::clamp(p.x, r.xmin, r.xmax), std::clamp(p.y, r.ymin, r.ymax)};
}

// Where the segment from its inside end towards its outside end leaves the
// piece: a segment running east or west meets the east or west edge (by its
// direction) when it does so between the north and south edges, else the
// north edge when that meeting point lies north of the piece, else the
// south edge; a segment running due north or south meets the north or south
// edge. Computed in degrees and rounded to units.
geoPoint Crossing(const geoRect& rect, const geoPoint& inside, const geoPoint& outside) {
  const Box b(rect);
  const Degrees a = ToDegrees(inside), o = ToDegrees(outside);
  const double dx = o.lon - a.lon, dy = o.lat - a.lat;
  double lon, lat;
  auto onLatitude = [&](double edge) {
    lat = edge;
    lon = dy != 0 ? a.lon + (edge - a.lat) * dx / dy : a.lon;
  };
  if (dx != 0) {
    lon = dx > 0 ? b.east : b.west;
    lat = a.lat + (lon - a.lon) * dy / dx;
    if (lat > b.north) onLatitude(b.north);
    else if (lat < b.south) onLatitude(b.south);
  } else {
    onLatitude(dy > 0 ? b.north : b.south);
  }
  return ClampTo(rect, geoPoint{ToUnits(lon + 256.0), ToUnits(256.0 - lat)});
}

// Whether a segment with both ends outside the piece passes through it, and
// the point where it leaves it (in units). Segments whose ends lie beyond
// the same edge never do.
bool PassesThrough(const geoRect& r, const geoPoint& a, const geoPoint& b, geoPoint* leaves) {
  if ((a.x < r.xmin && b.x < r.xmin) || (a.x > r.xmax && b.x > r.xmax) || (a.y < r.ymin && b.y < r.ymin) ||
      (a.y > r.ymax && b.y > r.ymax)) {
    return false;
  }
  // The part of the segment inside the piece, as parameters along it.
  const double ax = a.x, ay = a.y, dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  if (!clip(-dx, ax - r.xmin) || !clip(dx, r.xmax - ax) || !clip(-dy, ay - r.ymin) || !clip(dy, r.ymax - ay)) {
    return false;
  }
  *leaves = ClampTo(r, geoPoint{static_cast<std::uint32_t>(std::llround(ax + t1 * dx)),
                                static_cast<std::uint32_t>(std::llround(ay + t1 * dy))});
  return true;
}

double Distance(const geoPoint& a, const geoPoint& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool Inside(const geoRect& r, const geoPoint& p) {
  return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

std::uint16_t Scaled(std::uint16_t number, double fraction) {
  return static_cast<std::uint16_t>(std::trunc(number * std::clamp(fraction, 0.0, 1.0)));
}

}  // namespace

void PalmSerializer::AddLine(const pkallData& r, bool open) {
  if (fcInFamily(r.classCode, vmap::kFamilyWaterAreas) || r.classCode == vmap::kSkippedLineClass) return;
  if (r.points == nullptr || r.pointCount <= 0 || groups_.empty()) return;

  std::uint16_t address[4] = {0, 0, 0, 0};
  bool hasAddress = false;
  for (int i = 0; r.address != nullptr && i < 4; ++i) {
    address[i] = static_cast<std::uint16_t>(r.address[i]);
    hasAddress |= address[i] != 0;
  }
  std::uint32_t flags = VMapRoadWord(r.classCode, roadWordFlag_ != 0);
  if (r.lineWord26 != 0 || (r.lineWord20 & 1) != 0) flags |= vmap::kLineAttribute;
  if (hasAddress) flags |= vmap::kLineAddresses;

  int preferred, second;
  if (mode_ == 1) {
    preferred = Group::kPostal;
    second = Group::kPlace;
  } else {
    if ((flags & kGroupPreferenceBits) == 0) return;
    preferred = Group::kPlace;
    second = Group::kPiece;
  }
  if (flags & kPlaceLineBits) {
    preferred = Group::kPlace;
    second = Group::kPiece;
  }
  if (flags & kPieceOnlyBits) preferred = second = Group::kPiece;

  const vmap::RecordContext c = Context();
  const std::size_t n = static_cast<std::size_t>(r.pointCount);
  double total = 0;
  for (std::size_t i = 1; i < n; ++i) total += Distance(r.points[i - 1], r.points[i]);
  // The share of the line's length at a crossing, for its address numbers.
  auto share = [total](double length) { return total > 0 ? length / total : 1.0; };

  struct Part {
    std::vector<geoPoint> points;
    std::size_t group = 0;
    std::uint16_t address[4];
  };
  Part part;
  bool inPart = false;
  bool passing = false;  // a segment passed through the piece: never joined
  std::vector<Part> parts;
  auto start = [&](std::size_t group) {
    part = Part{{}, group, {address[0], address[1], address[2], address[3]}};
    inPart = true;
  };
  auto end = [&] {
    if (inPart) parts.push_back(std::move(part));
    inPart = false;
  };

  geoPoint prev = r.points[0];
  bool prevInside = Inside(rect_, prev);
  if (prevInside) {
    start(GroupOf(prev, preferred, second));
    part.points.push_back(prev);
  }
  double before = 0;  // the line's length up to `prev`
  for (std::size_t i = 1; i < n; ++i) {
    const geoPoint p = r.points[i];
    const double segment = Distance(r.points[i - 1], p);
    bool inside = Inside(rect_, p);
    geoPoint at = p;
    if (prevInside && inside) {
      const std::size_t g = GroupOf(p, preferred, second);
      part.points.push_back(p);
      if (g != part.group) {
        // Into another group's area: both parts hold the point.
        end();
        start(g);
        part.points.push_back(p);
      }
    } else if (prevInside) {
      const geoPoint exit = Crossing(rect_, prev, p);
      part.points.push_back(exit);
      const double f = share(before + segment * (segment > 0 ? 1.0 - Distance(prev, exit) / segment : 0.0));
      part.address[2] = Scaled(part.address[2], f);
      part.address[3] = Scaled(part.address[3], f);
      end();
    } else {
      geoPoint leaves;
      if (!inside && PassesThrough(rect_, prev, p, &leaves)) {
        // Handled as a segment that enters the piece and ends where it
        // leaves it.
        passing = true;
        at = leaves;
        inside = true;
      }
      if (inside) {
        const geoPoint entry = Crossing(rect_, at, prev);
        start(GroupOf(at, preferred, second));
        const double f = share(before + (segment > 0 ? Distance(at, entry) : 0.0));
        part.address[0] = Scaled(part.address[0], f);
        part.address[1] = Scaled(part.address[1], f);
        part.points.push_back(entry);
        part.points.push_back(at);
      }
    }
    before += segment;
    prev = at;
    prevInside = inside;
  }
  end();

  const bool mayJoin = version_ >= 3.0f && (r.runFlags & kJoinPickFlag) != 0 && !passing;
  for (Part& pt : parts) {
    std::vector<vmap::GridPoint> grid;
    grid.reserve(pt.points.size());
    for (const geoPoint& q : pt.points) grid.push_back(vmap::GridPoint{c.GridX(q.x), c.GridY(q.y)});
    auto rec = std::make_unique<CollectedLineInfo>();
    rec->FillLine(r, c, flags);
    Group& g = *groups_[pt.group];
    if (mayJoin && !g.finished.empty() && grid.size() > 1) {
      auto* last = dynamic_cast<CollectedLineInfo*>(g.finished.back().get());
      if (last != nullptr && !last->points.empty() && last->points.back() == grid.front() &&
          last->roadLevel == rec->roadLevel && last->colour == rec->colour &&
          (last->names.empty() ? std::string() : last->names.front()) ==
              (rec->names.empty() ? std::string() : rec->names.front()) &&
          last->parts.size() < vmap::kMaxJoins && last->points.size() + grid.size() < kJoinedPointsBelow) {
        last->parts.push_back({{pt.address[0], pt.address[1], pt.address[2], pt.address[3]},
                               static_cast<std::uint8_t>(last->points.size())});
        last->points.insert(last->points.end(), grid.begin(), grid.end());
        last->flags |= vmap::kLineAddresses;
        continue;
      }
    }
    rec->points = std::move(grid);
    rec->parts.push_back({{pt.address[0], pt.address[1], pt.address[2], pt.address[3]}, 0});
    Keep(pt.group, std::move(rec), open);
  }
}
