// Street grids with routing records.
#include "testing/roadgrid.h"

#include <cassert>
#include <cmath>
#include <map>
#include <random>

namespace mapbuilder {

// Turns a grid spec into node points, plain edges, node ids and a finished map image, so that the
// edges in the image can be compared with the same edges in a simple list. BuildRoadGrid lays out
// the points, splits them into rectangular routing records, draws the optional street tile, then
// walks the segments once to fill both edge lists. Node index, record number and place within the
// record are all derived from column and row, so the numbering lambdas and the loops that fill the
// records must agree. Lengths come from the haversine distance between points stored in 1/8388608
// degree, with y growing southward. They are rounded up plus 1, so equal points give 1.
std::uint32_t RoutingDistance(geoPoint a, geoPoint b) {
  auto lat = [](geoPoint p) { return (256.0 - p.y * 1.1920928955078125e-07) * 0.017453292519943295; };
  auto lon = [](geoPoint p) { return (p.x * 1.1920928955078125e-07 - 256.0) * 0.017453292519943295; };
  const double h = std::sin((lat(b) - lat(a)) / 2) * std::sin((lat(b) - lat(a)) / 2) +
                   std::cos(lat(a)) * std::cos(lat(b)) * std::sin((lon(b) - lon(a)) / 2) *
                       std::sin((lon(b) - lon(a)) / 2);
  return static_cast<std::uint32_t>(std::ceil(2 * std::asin(std::sqrt(h)) * 6372.56392139949 * 10000.0)) + 1;
}

// Finds a node by exact position only: a point between nodes, or outside the grid, gives -1.
int RoadGrid::IndexAt(geoPoint p) const {
  // Tested before the subtraction, which is unsigned and would wrap to a huge offset for a point
  // west or north of the origin.
  if (p.x < spec.x0 || p.y < spec.y0) return -1;
  const std::uint32_t dx = p.x - spec.x0, dy = p.y - spec.y0;
  if (dx % spec.spacing || dy % spec.spacing) return -1;
  const int c = static_cast<int>(dx / spec.spacing), r = static_cast<int>(dy / spec.spacing);
  if (c >= spec.cols || r >= spec.rows) return -1;
  return Index(c, r);
}

RoadGrid BuildRoadGrid(const GridSpec& s) {
  RoadGrid g;
  g.spec = s;
  std::mt19937 rng(s.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = s.cols * s.rows;
  g.points.resize(n);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.cols; ++c)
      g.points[g.Index(c, r)] = geoPoint{s.x0 + std::uint32_t(c) * s.spacing, s.y0 + std::uint32_t(r) * s.spacing};

  // Records: blocks of columns and rows; within a record nodes are sorted
  // by x, then y, so column-major.
  const int bcs = (s.cols + s.blockCols - 1) / s.blockCols;
  // Rounds up so that a partial block gets its own record: 10 rows in blocks of 4 give (10 + 3) /
  // 4 = 3.
  const int brs = (s.rows + s.blockRows - 1) / s.blockRows;
  auto blockOf = [&](int i) { return (i % s.cols) / s.blockCols + bcs * ((i / s.cols) / s.blockRows); };
  // The last block may be short, so the column stride is its real row count. With 10 by 10 nodes
  // and 4 by 4 blocks, column 5, row 9 is in a block of 2 rows and gets (5 - 4) * 2 + (9 - 8) = 3.
  auto localOf = [&](int i) {
    const int c = i % s.cols, r = i / s.cols;
    const int bc = c / s.blockCols, br = r / s.blockRows;
    const int rowsHere = std::min(s.blockRows, s.rows - br * s.blockRows);
    return (c - bc * s.blockCols) * rowsHere + (r - br * s.blockRows);
  };
  const std::uint16_t tiles = s.streets ? 1 : 0;
  // The street tile, when there is one, takes record 1 and pushes the routing records up by one;
  // links between records need this base.
  const std::uint16_t firstRouting = static_cast<std::uint16_t>(1 + tiles);
  g.ids.resize(n);
  // The high half is the block number counted from 1, the low half the place in the block: block
  // 2, place 3 gives 0x00030003.
  for (int i = 0; i < n; ++i) g.ids[i] = (std::uint32_t(blockOf(i) + 1) << 16) | std::uint32_t(localOf(i));

  std::vector<RoutingRecord> recs(bcs * brs);
  for (int b = 0; b < bcs * brs; ++b) {
    const int bc = b % bcs, br = b / bcs;
    const int c0 = bc * s.blockCols, c1 = std::min(s.cols, c0 + s.blockCols) - 1;
    const int r0 = br * s.blockRows, r1 = std::min(s.rows, r0 + s.blockRows) - 1;
    recs[b].tileRecord = tiles ? 1 : 0;
    // Boxes reach up to the next record's first column and row, so that
    // they cover the grid without overlapping.
    const std::uint32_t xmax = c1 + 1 < s.cols ? g.points[g.Index(c1 + 1, r0)].x - 1 : g.points[g.Index(c1, r0)].x;
    const std::uint32_t ymax = r1 + 1 < s.rows ? g.points[g.Index(c0, r1 + 1)].y - 1 : g.points[g.Index(c0, r1)].y;
    recs[b].box = {g.points[g.Index(c0, r0)].x, g.points[g.Index(c0, r0)].y, xmax, ymax};
    recs[b].nodes.reserve(std::size_t(c1 - c0 + 1) * std::size_t(r1 - r0 + 1));
    // Columns outside, rows inside: a node's position in the list must equal localOf, which
    // addEdge uses to find it.
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r) {
        Node node;
        node.x = g.points[g.Index(c, r)].x;
        node.y = g.points[g.Index(c, r)].y;
        recs[b].nodes.push_back(node);
      }
  }

  // The tile: grid unit = spacing / 15; one line feature per segment.
  Tile tile;
  std::map<std::pair<int, int>, std::uint16_t> featureOf;  // (from, to) -> feature id, points run from -> to
  const std::uint32_t k = 15;
  if (s.streets) {
    // Tile coordinates are bytes: the 17th line lies at 16 * 15 = 240 and still fits. Spacing must
    // divide by 15 for nodes to fall exactly on tile units.
    assert(s.cols <= 17 && s.rows <= 17 && s.spacing % k == 0);
    const std::uint32_t unitStep = s.spacing / k;
    tile.box = {s.x0, s.y0, s.x0 + 255 * unitStep, s.y0 + 255 * unitStep};
    tile.xstep = tile.ystep = unitStep;
    tile.shift = 0;
    auto pt = [&](int c, int r) { return Pt{std::uint8_t(c * k), std::uint8_t(r * k)}; };
    auto street = [&](const std::vector<std::pair<int, int>>& segs, const std::string& name,
                      std::uint32_t classCode, bool horizontal) {
      std::vector<FeatureId> ids;
      for (auto [a, b] : segs) {
        Shape sh;
        sh.kind = 3;
        sh.classCode = classCode;
        const int ca = a % s.cols, ra = a / s.cols, cb = b % s.cols, rb = b / s.cols;
        Pt mid = horizontal ? Pt{std::uint8_t(ca * k + 7), std::uint8_t(ra * k)}
                            : Pt{std::uint8_t(ca * k), std::uint8_t(ra * k + 7)};
        sh.points = {pt(ca, ra), mid, pt(cb, rb)};
        ids.push_back(tile.AddShape(sh));
      }
      Label l;
      l.kind = 130;
      l.classCode = classCode;
      l.shapes = ids;
      l.names = {name};
      // The label needs the ids of its shapes, so the shapes are added first and get their label
      // id afterwards.
      const FeatureId lab = tile.AddLabel(l);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        tile.shape(ids[i]).label = lab;
        featureOf[segs[i]] = static_cast<std::uint16_t>(ids[i]);
        if (ids.size() > 1) {
          // The segments of a street form a ring: with three, 0 links to 1, 1 to 2, and 2 back to
          // 0 with linkWraps set. A lone segment gets no link.
          tile.shape(ids[i]).link = ids[(i + 1) % ids.size()];
          tile.shape(ids[i]).linkWraps = i + 1 == ids.size();
        }
      }
    };
    for (int r = 0; r < s.rows; ++r) {
      std::vector<std::pair<int, int>> segs;
      for (int c = 0; c + 1 < s.cols; ++c) segs.push_back({g.Index(c, r), g.Index(c + 1, r)});
      street(segs, "Row " + std::to_string(r) + " St" + s.nameSuffix, 0x11040000, true);
    }
    for (int c = 0; c < s.cols; ++c) {
      std::vector<std::pair<int, int>> segs;
      for (int r = 0; r + 1 < s.rows; ++r) segs.push_back({g.Index(c, r), g.Index(c, r + 1)});
      street(segs, "Col " + std::to_string(c) + " Ave" + s.nameSuffix, 0x11050000, false);
    }
  }
  // Taken once all shapes and labels are in the tile; addEdge looks offsets up by feature id.
  const std::vector<std::uint16_t> offsets = s.streets ? tile.Offsets() : std::vector<std::uint16_t>{};

  // Segments.
  auto classFor = [&](int a, int b) -> std::uint8_t {
    if (!s.classes) return 4;
    const bool horizontal = a / s.cols == b / s.cols;
    const int line = horizontal ? a / s.cols : a % s.cols;
    static const std::uint8_t kClasses[] = {4, 1, 6, 7, 3, 2, 8, 5};
    // The shift by 3 gives row n and column n different classes: row 0 gets 4, column 0 gets 7.
    return kClasses[(line + (horizontal ? 0 : 3)) % 8];
  };
  // Adds the edge that lets traffic run from -> to: listed at `to`.
  auto addEdge = [&](int from, int to, std::uint32_t length, std::uint8_t cls) {
    g.edges.push_back({from, to, length, cls});
    const int b = blockOf(to);
    RoutingRecord& rec = recs[b];
    Edge e;
    e.length = length;
    e.classByte = cls;
    if (s.streets) {
      const auto fwd = featureOf.find({from, to});
      if (fwd != featureOf.end()) e.street = offsets[fwd->second];  // points run target -> node
      const auto back = featureOf.find({to, from});
      // Bit 0 marks points that run against the traffic. Streets are stored from the lower column
      // or row to the higher, so just one of the two lookups succeeds.
      if (back != featureOf.end()) e.street = static_cast<std::uint16_t>(offsets[back->second] | 1);
    }
    if (blockOf(from) == b) {
      e.target = static_cast<std::uint16_t>(localOf(from));
    } else if (from / s.cols == to / s.cols) {
      // East-west across records: a boundary point at the other node.
      rec.boundary.push_back({g.points[from].x, g.points[from].y});
      e.target = static_cast<std::uint16_t>(0x8000 + rec.boundary.size() - 1);
    } else {
      rec.links.push_back({static_cast<std::uint16_t>(firstRouting + blockOf(from)),
                           static_cast<std::uint16_t>(localOf(from))});
      e.target = 0xFFFF;  // fixed below, once the boundary count is known
      // Until the final pass, street holds the link's index in place of an offset.
      e.street = static_cast<std::uint16_t>(rec.links.size() - 1);
      e.classByte = static_cast<std::uint8_t>(cls | 0x80);  // marker, cleared below
    }
    rec.nodes[localOf(to)].edges.push_back(e);
    // The mask drops the 0x10 slow bit, so slow roads of class 1 or 5 set the flag too.
    if ((cls & 0x0F) == 1 || (cls & 0x0F) == 5) rec.nodes[localOf(to)].flags |= 0x02;
  };
  // The order of the random draws decides the grid for a given seed. Jitter, slow and one-way are
  // drawn even when their share is 0, so changing jitter alone leaves the one-way choices as they
  // were.
  auto segment = [&](int a, int b) {
    std::uint32_t length = RoutingDistance(g.points[a], g.points[b]) + 2;
    length = static_cast<std::uint32_t>(length * (1.0 + s.jitter * unit(rng)));
    std::uint8_t cls = classFor(a, b);
    if (unit(rng) < s.slowShare) cls |= 0x10;
    if (unit(rng) < s.oneWayShare) {
      if (unit(rng) < 0.5) {
        addEdge(a, b, length, cls);
      } else {
        addEdge(b, a, length, cls);
      }
    } else {
      addEdge(a, b, length, cls);
      addEdge(b, a, length, cls);
    }
  };
  // Two edges a segment at most, made room for at once: a list this long
  // that doubles as it grows holds its old copy beside the new.
  g.edges.reserve(2 * std::size_t(s.rows * (s.cols - 1) + s.cols * (s.rows - 1)));
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.cols; ++c) {
      // Each node handles just its right and lower neighbour, so no segment is made twice.
      if (c + 1 < s.cols) segment(g.Index(c, r), g.Index(c + 1, r));
      if (r + 1 < s.rows) segment(g.Index(c, r), g.Index(c, r + 1));
    }
  // Link targets count from the end of the boundary table.
  for (auto& rec : recs)
    for (auto& node : rec.nodes)
      for (auto& e : node.edges)
        if (e.classByte & 0x80) {
          // With 5 boundary points, link 2 becomes 0x8000 + 5 + 2 = 0x8007.
          e.target = static_cast<std::uint16_t>(0x8000 + rec.boundary.size() + e.street);
          e.street = 0;
          e.classByte &= 0x7F;
        }

  MapBuilder mb;
  mb.Name("Grid").Center(s.x0, s.y0).Mag(12);
  if (s.streets) mb.AddTile(12, tile);
  DirEntry dir;
  // The last point is the far corner, so the grid needs at least one node.
  dir.box = {s.x0, s.y0, g.points[n - 1].x, g.points[n - 1].y};
  dir.level = 12;
  dir.first = 0;
  // Read before recs is moved into the builder below.
  dir.last = static_cast<std::uint16_t>(recs.size() - 1);
  mb.Routing(std::move(recs), {dir});
  g.image = std::move(mb).Build();
  return g;
}

}  // namespace mapbuilder
