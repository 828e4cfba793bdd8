/*
 * Gathers the roads of a rectangular map piece, turns them into a big-endian graph record of nodes
 * and directed edges, and later joins records of the same level. WriteRoadRecord collects from
 * vector features, or from routing data when there are none, passes the list to BuildRoadRecord
 * and appends the result to the scratch database, halving a piece that grows too large. Edges
 * leaving a piece point into a table of outside points at the record's end. LinkRoadRecords must
 * run after the records are written; it replaces those points by record and node numbers found
 * through FindRoadNode, which depends on the builder's node order.
 */
#include "export/roadrecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "handheld/palmdatabase.h"
#include "export/cmapitems.h"
#include "export/dataengin.h"
#include "orbenth/orbenth.h"
#include "platform/bytes.h"
#include "ztdata/ztdata.h"
#include "ztfc/ztfc.h"
#include "ztparam/ztparam.h"

namespace roads {
namespace {

// The order of nodes, outside points and line ends alike. Every binary search below depends on its
// list having been sorted with this same comparison.
bool PointLess(geoPoint a, geoPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
bool PointEq(geoPoint a, geoPoint b) { return a.x == b.x && a.y == b.y; }

// Inside a piece: greater than the minimum, not greater than the maximum.
bool Inside(const geoRect& r, geoPoint p) {
  return p.x > r.xmin && p.x <= r.xmax && p.y > r.ymin && p.y <= r.ymax;
}
// Accepts all four borders, so a point on a shared border matches both neighbours. Linking uses it
// to pick candidate records, whose node lists then decide.
bool InsideInclusive(const geoRect& r, geoPoint p) {
  return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

// Masks off the high bits because the collector may add 0x10 to the class: 0x15 still counts as
// class 5.
bool Major(std::uint8_t classByte) {
  const int c = classByte & 0x0F;
  return c == 1 || c == 5;
}

// A directed edge while the graph is in memory. The target is kept both as a point, which is what
// gets written, and as an index, which serves the merging of nodes.
struct NetEdge {
  geoPoint target{0, 0};
  int targetNode = -1;  // index among the network's nodes, -1 for none
  std::uint8_t classByte = 0;
  std::uint32_t length = 0;
  std::uint32_t featureClass = 0;
  // Borrowed from the caller's road list, which has to outlive the graph.
  const std::string* name = nullptr;
  std::uint8_t direction = 0;
  // Set when the target point was split in two and this edge belongs to the highway half.
  bool wantTwin = false;
};

// Names an edge by the index of its node and its place in that node's list. Indices stay valid
// because merging edits edges in place and never erases one.
struct Incoming {
  int node = -1;
  int edge = -1;
};

// Nodes that drop out are only flagged, not erased, so that the indices held by edges and incoming
// entries keep their meaning.
struct NetNode {
  geoPoint at{0, 0};
  std::vector<NetEdge> edges;
  std::vector<Incoming> in;
  bool confirmed = false, twin = false, removed = false, inside = false;
};

// Both operands fit 24 bits, so the sum cannot wrap in 32; the cap keeps it within the three bytes
// the record has for a length.
std::uint32_t AddLengths(std::uint32_t a, std::uint32_t b) { return std::min<std::uint32_t>(a + b, 0xFFFFFF); }

// Tells whether the routing data has a node at about this point. The search window reaches 513
// units each way, clamped at the ends of the coordinate range so that it cannot wrap round.
bool Confirmed(DataEngin* reader, geoPoint p) {
  const geoPoint lo{p.x >= 513 ? p.x - 513 : 0, p.y >= 513 ? p.y - 513 : 0};
  const geoPoint hi{p.x <= UINT32_MAX - 513 ? p.x + 513 : UINT32_MAX, p.y <= UINT32_MAX - 513 ? p.y + 513 : UINT32_MAX};
  if (!reader->BeginArea(lo, hi)) return false;
  ConnNode n;
  bool entered = false;
  if (!reader->NextNodeInside(&n, &entered)) return false;
  // Compares 512-unit cells rather than distances: 1023 and 1024 fall in cells 1 and 2 and are
  // near, while 1000 and 1600 fall in cells 1 and 3 and are not. The signed type lets the
  // difference go below zero.
  const auto near = [](std::uint32_t a, std::uint32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a / 512) - static_cast<std::int64_t>(b / 512);
    return d >= -1 && d <= 1;
  };
  return near(n.at.x, p.x) && near(n.at.y, p.y);
}

// A real junction of the routing data at the point: the nearest node of its
// tile within one 512-unit cell, with a non-zero second identifier.
bool RealJunction(DataEngin* reader, geoPoint p) {
  if (reader == nullptr) return false;
  ConnNode n;
  if (!reader->NearestNodeInTile(p, &n)) return false;
  const auto near = [](std::uint32_t a, std::uint32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a / 512) - static_cast<std::int64_t>(b / 512);
    return d >= -1 && d <= 1;
  };
  return near(n.at.x, p.x) && near(n.at.y, p.y) && reader->Identifier(n.number, 1) != 0;
}

// The line reference of an edge from node `at` to `target`.
std::uint16_t LineReference(const std::vector<const LineEndPoint*>& ends, geoPoint at, geoPoint target,
                            const NetEdge& e) {
  // Needs the ends sorted by point. An item qualifies when it has one end at each point, the end
  // at the start node carrying the edge's direction as its mark. An empty list yields 0, the value
  // for no reference.
  auto range = [&](geoPoint p) {
    return std::equal_range(ends.begin(), ends.end(), p, [](const auto& a, const auto& b) {
      // equal_range calls the comparison with the point on either side, so the lambda has to tell
      // from the type which argument is the point.
      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, geoPoint>)
        return PointLess(a, b->point);
      else
        return PointLess(a->point, b);
    });
  };
  const auto first = range(at), second = range(target);
  if (first.first == first.second || second.first == second.second) return 0;
  int counted = 0;
  std::uint16_t offset = 0;
  for (auto i = first.first; i != first.second; ++i) {
    const LineEndPoint& a = **i;
    if (a.mark != e.direction || a.item == nullptr) continue;
    if (a.item->writeMode != cmap::CollectedVectorInfo2::kModeLine) continue;
    if (a.item->ItemClass() == cmap::CollectedVectorInfo2::Class::kLine) {
      const auto* line = static_cast<const cmap::CollectedLineInfo2*>(a.item);
      // A named line must also agree in first name line and feature class. Lines without a name,
      // and items of other classes, are matched by their end points alone.
      if (line->name != nullptr) {
        const std::string firstLine = line->name->lines.empty() ? std::string() : line->name->lines[0];
        if (e.name == nullptr || firstLine != *e.name || line->classCode != e.featureClass) continue;
      }
    }
    for (auto j = second.first; j != second.second; ++j) {
      const LineEndPoint& b = **j;
      if (b.item == a.item && b.mark != e.direction) {
        ++counted;
        offset = a.item->offset;
      }
    }
  }
  // Two or more matches are ambiguous and give no reference, just as none does.
  if (counted != 1) return 0;
  // The lowest bit of the offset gives way to the direction: offset 0x0135 with direction 0
  // becomes 0x0134, with direction 1 it stays 0x0135.
  return static_cast<std::uint16_t>((offset & 0xFFFE) | (e.direction & 1));
}

// Appends values high byte first whatever the host's byte order, matching the GetBE16 and GetBE32
// reads on the linking side.
class RecordBytes {
 public:
  void U8(std::uint8_t v) { b_.push_back(v); }
  void BE16(std::uint16_t v) {
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
    b_.push_back(static_cast<std::uint8_t>(v));
  }
  void BE32(std::uint32_t v) {
    BE16(static_cast<std::uint16_t>(v >> 16));
    BE16(static_cast<std::uint16_t>(v));
  }
  std::size_t size() const { return b_.size(); }
  std::vector<std::uint8_t>& bytes() { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

}  // namespace

// The result becomes the low four bits of the class byte. A code not listed gives 0, and the
// feature collector drops such items.
int RoadClassOf(std::uint32_t classCode) {
  switch (classCode) {
    case 0x11070410: case 0x11070430: case 0x11070460: case 0x11070480:
      return 1;
    case 0x11070810: case 0x11070820: case 0x11070870:
      return 2;
    case 0x11070840:
      return 3;
    case 0x11070C20: case 0x11070C30: case 0x11070CB0:
      return 4;
    case 0x11070420: case 0x11070440: case 0x11070470: case 0x11070490:
      return 5;
    case 0x11070CE0:
      return 6;
    case 0x11070CA0: case 0x11071030: case 0x11071C80:
      return 7;
    case 0x11070860:
      return 8;
    case 0x11070C10: case 0x11070C40: case 0x11070C50: case 0x11070C60: case 0x11070C70: case 0x11070C80:
    case 0x11070C90: case 0x11070CC0: case 0x11071010: case 0x11071410: case 0x11071810: case 0x11071830:
    case 0x11071880: case 0x11071890:
      return 9;
    default:
      return 0;
  }
}

// Adds up the segments in metres and rounds to tenths: 1234.56 m becomes 12346. Fewer than two
// points give 0.
std::uint32_t RoadLength(const geoPoint* points, std::size_t count) {
  double metres = 0;
  for (std::size_t i = 1; i < count; ++i) metres += geoDistance(&points[i - 1], &points[i]) * 1000.0;
  const double tenths = std::floor(metres * 10.0 + 0.5);
  // The field is 24 bits wide.
  return tenths >= 16777215.0 ? 0xFFFFFFu : static_cast<std::uint32_t>(tenths);
}

// Appends to the list, one entry for each direction of travel. Sequence numbers continue from the
// entries already there. On false the list may hold a partial result.
bool CollectFeatureRoads(const geoRect& rect, int level, ztDataConnection* source, std::vector<CollectedRoad>* out) {
  if (source == nullptr || out == nullptr) return false;
  const ztFilter filter = FilterCreate(1);
  FilterAdd(filter, kRoadFamily);
  static std::int32_t one = 1, zero = 0;
  ParameterSet params;
  params.AddParameter("ZTS.DataDriver.Vector.BlockRetrieval", &one);
  params.AddParameter("ZTS.DataDriver.Vector.DoNotParseName", &zero);
  params.AddParameter("ZTS.DataDriver.Vector.IncludeOneWay", &zero);
  std::vector<geoPoint> points(kMaxRoadPoints);
  ztFeatureRecord record{};
  record.points = points.data();
  record.pointCapacity = static_cast<std::int32_t>(points.size());
  ztQuery query{};
  query.level = -1;
  query.level = level;
  query.rect = rect;
  query.state = 1;
  query.result = &record;
  bool ok = source->BeginQuery(&query, filter, &params) == 0;
  std::uint32_t sequence = static_cast<std::uint32_t>(out->size());
  while (ok && source->NextItem(0) == 0) {
    const int roadClass = RoadClassOf(record.classCode);
    if (roadClass == 0) continue;
    // The reported count may be negative or exceed the buffer, so it is clamped before it is used
    // as an index.
    const std::size_t n =
        static_cast<std::size_t>(std::clamp<std::int32_t>(record.pointCount, 0, record.pointCapacity));
    if (n == 0) continue;
    const geoPoint a = points[0], b = points[n - 1];
    // One end inside is enough. A road that merely crosses the piece, with both ends outside,
    // would give no node here and is left out.
    if (!Inside(rect, a) && !Inside(rect, b)) continue;
    CollectedRoad road;
    if (record.nameCount > 0 && record.names[0] != nullptr) {
      road.name = record.names[0];
      // Keeps the part before the first bar: "A|B" becomes "A". Names are compared when nodes are
      // merged, so the cut also decides which roads count as the same.
      const std::size_t bar = road.name.find('|');
      if (bar != std::string::npos) road.name.resize(bar);
    }
    road.featureClass = record.classCode;
    road.classByte = static_cast<std::uint8_t>(roadClass | ((record.flags & 0x2) ? 0x10 : 0));
    road.length = RoadLength(points.data(), n);
    road.id[0] = record.id[0];
    road.id[1] = record.id[1];
    road.sequence = sequence++;
    road.first = a;
    road.second = b;
    road.direction = 0;
    // A leading '!' marks a one-way road, which gets a single entry. Other roads get a second one
    // with the ends swapped and direction 1. The mark stays in the name.
    const bool oneWay = !road.name.empty() && road.name[0] == '!';
    out->push_back(road);
    if (!oneWay) {
      road.sequence = sequence++;
      road.direction = 1;
      std::swap(road.first, road.second);
      out->push_back(road);
    }
    // Too many roads fail the whole collection instead of cutting it short; the query and the
    // filter are still released below.
    if (out->size() > kMaxRoads) ok = false;
  }
  source->EndQuery(0);
  FilterDestroy(filter);
  return ok;
}

// Widens only the search area by the margin. The ends of an edge are still tested against the
// piece's own rectangle, so the margin just brings in edges that begin outside it.
std::size_t CollectConnectivityRoads(const geoRect& rect, DataEngin* reader, std::vector<CollectedRoad>* out) {
  if (reader == nullptr || out == nullptr) return 0;
  // Saturates at 0 and at the largest value, since a wrapped corner would turn the search area
  // inside out.
  const auto widen = [](std::uint32_t v, bool up) {
    if (up) return v <= UINT32_MAX - kConnectivityMargin ? v + kConnectivityMargin : UINT32_MAX;
    return v >= kConnectivityMargin ? v - kConnectivityMargin : 0u;
  };
  const geoPoint lo{widen(rect.xmin, false), widen(rect.ymin, false)};
  const geoPoint hi{widen(rect.xmax, true), widen(rect.ymax, true)};
  const std::size_t before = out->size();
  if (!reader->BeginArea(lo, hi)) return 0;
  std::vector<geoPoint> points(kMaxRoadPoints);
  int kind = 0;
  std::uint32_t ordinal = 0, node = 0;
  geoPoint corner{};
  while (reader->NextEdge(&kind, &ordinal, &node, &corner)) {
    if (kind == 2 || reader->CurrentEdge() < 0) continue;
    ConnNode end;
    // Fetched only as a check: an edge whose end node cannot be read is skipped.
    if (!reader->EdgeEnd(&end)) continue;
    const int n = reader->EdgeShape(points.data(), static_cast<int>(points.size()));
    if (n < 2) continue;  // more than 8192 points, or damaged
    const geoPoint a = points[0], b = points[static_cast<std::size_t>(n) - 1];
    if (!InsideInclusive(rect, a) && !InsideInclusive(rect, b)) continue;
    CollectedRoad road;
    road.sequence = static_cast<std::uint32_t>(out->size());
    road.classByte = reader->EdgeClass();
    road.direction = 1;
    road.length = RoadLength(points.data(), static_cast<std::size_t>(n));
    road.id[0] = ordinal;
    road.id[1] = node;
    road.first = geoPoint{a.x >> 9, a.y >> 9};
    road.second = geoPoint{b.x >> 9, b.y >> 9};
    out->push_back(road);
  }
  return out->size() - before;
}

// Builds the graph in memory, simplifies it, then lays it out as bytes. An empty result is
// explained by the status: nothing to store, too big for the piece's limit, or failed. The caller
// halves the piece only on too big.
std::vector<std::uint8_t> BuildRoadRecord(const std::vector<CollectedRoad>& roadsIn, const RoadPiece& piece,
                                          BuildStatus* status) {
  BuildStatus dummy;
  if (status == nullptr) status = &dummy;
  *status = BuildStatus::kEmpty;
  if (roadsIn.empty()) return {};
  const geoRect& rect = piece.rect;

  // 1. Nodes at the second points, edges to the first points.
  std::vector<const CollectedRoad*> roads;
  roads.reserve(roadsIn.size());
  for (const CollectedRoad& r : roadsIn) roads.push_back(&r);
  // Brings roads with the same second point together, so one pass can build the nodes, and leaves
  // the nodes in the order findNode searches by. Pointers are sorted to avoid moving the names.
  std::stable_sort(roads.begin(), roads.end(), [](const CollectedRoad* a, const CollectedRoad* b) {
    if (!PointEq(a->second, b->second)) return PointLess(a->second, b->second);
    return PointLess(a->first, b->first);
  });
  std::vector<NetNode> nodes;
  for (const CollectedRoad* r : roads) {
    if (nodes.empty() || !PointEq(nodes.back().at, r->second)) {
      nodes.emplace_back();
      nodes.back().at = r->second;
    }
    // A road that ends where it starts still creates its node but adds no edge.
    if (PointEq(r->first, r->second)) continue;
    NetEdge e;
    e.target = r->first;
    e.classByte = r->classByte;
    e.length = r->length;
    e.featureClass = r->featureClass;
    e.name = &r->name;
    e.direction = r->direction;
    nodes.back().edges.push_back(e);
  }
  const auto findNode = [&](geoPoint p) -> int {
    auto it = std::lower_bound(nodes.begin(), nodes.end(), p,
                               [](const NetNode& n, geoPoint q) { return PointLess(n.at, q); });
    return it != nodes.end() && PointEq(it->at, p) ? static_cast<int>(it - nodes.begin()) : -1;
  };
  // Junctions are checked against the routing data only when the roads themselves came from
  // features.
  const bool confirm = piece.features != nullptr && piece.reader != nullptr;

  // 2, 3. Targets, inside nodes, incoming edges; the outside points.
  std::vector<geoPoint> outside;
  // Points outside keep their node, which is never written, but lose their edges: those belong to
  // the record of the piece that contains the point.
  for (NetNode& n : nodes) {
    n.inside = Inside(rect, n.at);
    if (!n.inside) {
      outside.push_back(n.at);
      n.edges.clear();
    } else if (confirm) {
      n.confirmed = Confirmed(piece.reader, n.at);
    }
  }
  for (std::size_t u = 0; u < nodes.size(); ++u) {
    for (std::size_t k = 0; k < nodes[u].edges.size(); ++k) {
      NetEdge& e = nodes[u].edges[k];
      // Stays -1 when no collected road has its second point there, as can happen at the far end
      // of a one-way road.
      e.targetNode = findNode(e.target);
      if (e.targetNode >= 0 && nodes[static_cast<std::size_t>(e.targetNode)].inside)
        nodes[static_cast<std::size_t>(e.targetNode)].in.push_back(Incoming{static_cast<int>(u), static_cast<int>(k)});
      // Every outside point a kept edge leads to is listed, so that a one-way
      // road entering the piece keeps its way in even where no road ends.
      if (!Inside(rect, e.target)) outside.push_back(e.target);
    }
  }
  std::sort(outside.begin(), outside.end(), PointLess);
  // Once duplicates are gone, a point's position here is the number edges use for it, so the list
  // must not change after this.
  outside.erase(std::unique(outside.begin(), outside.end(), PointEq), outside.end());

  // 4. Nodes that only pass a road on.
  const auto sameRoad = [](const NetEdge& a, const NetEdge& b) {
    return a.classByte == b.classByte && a.wantTwin == b.wantTwin && a.name && b.name && *a.name == *b.name;
  };
  const auto liveTarget = [&](const NetEdge& e) {
    return e.targetNode >= 0 && nodes[static_cast<std::size_t>(e.targetNode)].inside &&
           !nodes[static_cast<std::size_t>(e.targetNode)].removed;
  };
  const auto replaceIncoming = [&](int at, Incoming from, Incoming to) {
    for (Incoming& i : nodes[static_cast<std::size_t>(at)].in)
      if (i.node == from.node && i.edge == from.edge) i = to;
  };
  // Joins the two stretches of road on either side of a node of degree two. Chains collapse step
  // by step, because later nodes see the already updated neighbours. The node vector must not grow
  // during the loop, as references into it are held.
  for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
    NetNode& n = nodes[ni];
    const int self = static_cast<int>(ni);
    if (!n.inside || n.removed || n.confirmed) continue;
    // Two edges out and two in is a two-way road passing through, one and one a one-way road.
    // Different counts mean that roads really meet or end here.
    if (n.edges.empty() || n.edges.size() > 2 || n.in.size() != n.edges.size()) continue;
    if (!std::all_of(n.edges.begin(), n.edges.end(), liveTarget)) continue;
    bool same = true;
    // A change of class or name keeps the node, since the joined edge has room for only one of
    // each.
    for (const Incoming& i : n.in) {
      const NetEdge& e = nodes[static_cast<std::size_t>(i.node)].edges[static_cast<std::size_t>(i.edge)];
      same = same && sameRoad(e, n.edges[0]) && !nodes[static_cast<std::size_t>(i.node)].removed;
    }
    for (const NetEdge& e : n.edges) same = same && sameRoad(e, n.edges[0]);
    if (!same) continue;
    if (n.edges.size() == 2) {
      const int p = n.edges[0].targetNode, q = n.edges[1].targetNode;
      const int a = n.in[0].node, b = n.in[1].node;
      // Leaves loops and two parallel roads between the same pair of nodes alone; joining those
      // would give an edge from a node to itself.
      if (p == q || p == self || q == self || !((a == p && b == q) || (a == q && b == p))) continue;
      // The incoming list follows the order in which edges were scanned, not that of the node's
      // own edges, so each entry is matched to its neighbour first.
      const Incoming fromP = n.in[0].node == p ? n.in[0] : n.in[1];
      const Incoming fromQ = n.in[0].node == p ? n.in[1] : n.in[0];
      NetEdge& ep = nodes[static_cast<std::size_t>(p)].edges[static_cast<std::size_t>(fromP.edge)];
      NetEdge& eq = nodes[static_cast<std::size_t>(q)].edges[static_cast<std::size_t>(fromQ.edge)];
      // Q -> N -> P becomes Q -> P in P's list, P -> N -> Q in Q's.
      ep.target = nodes[static_cast<std::size_t>(q)].at;
      ep.targetNode = q;
      // P's edge ran to N and now continues to Q, so it gains the length of N's edge to Q: 300 and
      // 200 make 500. Q's edge gains the other one.
      ep.length = AddLengths(ep.length, n.edges[1].length);
      eq.target = nodes[static_cast<std::size_t>(p)].at;
      eq.targetNode = p;
      eq.length = AddLengths(eq.length, n.edges[0].length);
      // Q's incoming entry named N's edge and has to name P's instead, or a later merge at Q would
      // edit an edge of a removed node.
      replaceIncoming(q, Incoming{self, 1}, fromP);
      replaceIncoming(p, Incoming{self, 0}, fromQ);
    } else {
      const int p = n.edges[0].targetNode, q = n.in[0].node;
      // A dead end of a two-way road also has one edge in and one out, but both lead to the same
      // neighbour. This test keeps it.
      if (p == q || p == self || q == self) continue;
      NetEdge& eq = nodes[static_cast<std::size_t>(q)].edges[static_cast<std::size_t>(n.in[0].edge)];
      eq.target = nodes[static_cast<std::size_t>(p)].at;
      eq.targetNode = p;
      eq.length = AddLengths(eq.length, n.edges[0].length);
      replaceIncoming(p, Incoming{self, 0}, n.in[0]);
    }
    n.removed = true;
  }

  // 5. Where highways (classes 1 and 5) meet other roads without a junction
  // of the routing data, they get a twin node of their own at the point.
  std::vector<char> major(nodes.size(), 0), other(nodes.size(), 0);
  // Marks both ends of an edge, so a node counts as touched by a highway even if the highway only
  // arrives there.
  for (std::size_t u = 0; u < nodes.size(); ++u) {
    const NetNode& n = nodes[u];
    if (!n.inside || n.removed) continue;
    for (const NetEdge& e : n.edges) {
      (Major(e.classByte) ? major : other)[u] = 1;
      if (liveTarget(e)) (Major(e.classByte) ? major : other)[static_cast<std::size_t>(e.targetNode)] = 1;
    }
  }
  std::vector<geoPoint> split;
  const std::size_t plain = nodes.size();
  // The bound is fixed beforehand so that the appended twins are not visited. Nodes are reached by
  // index because the append may move the vector.
  for (std::size_t u = 0; u < plain; ++u) {
    if (!nodes[u].inside || nodes[u].removed || !major[u] || !other[u]) continue;
    if (RealJunction(piece.reader, nodes[u].at)) continue;
    NetNode twin;
    twin.at = nodes[u].at;
    twin.inside = true;
    twin.twin = true;
    std::vector<NetEdge> keep;
    // Highway edges go to the twin and the rest stay. If highways only arrive here, the twin has
    // no edges but is still needed as their target.
    for (NetEdge& e : nodes[u].edges) (Major(e.classByte) ? twin.edges : keep).push_back(e);
    nodes[u].edges = std::move(keep);
    split.push_back(twin.at);
    nodes.push_back(std::move(twin));
  }
  std::sort(split.begin(), split.end(), PointLess);
  if (!split.empty()) {
    for (NetNode& n : nodes) {
      // Runs over the twins as well, since a highway edge may lead from one split point to
      // another.
      for (NetEdge& e : n.edges) {
        if (Major(e.classByte) && std::binary_search(split.begin(), split.end(), e.target, PointLess))
          e.wantTwin = true;
      }
    }
  }

  // 6. The node list: inside, kept; by x, then y, the node without the twin
  // flag first.
  std::vector<NetNode*> list;
  // Pointers are taken only now, after the last append to the node vector.
  for (NetNode& n : nodes)
    if (n.inside && !n.removed) list.push_back(&n);
  std::stable_sort(list.begin(), list.end(), [](const NetNode* a, const NetNode* b) {
    if (!PointEq(a->at, b->at)) return PointLess(a->at, b->at);
    return !a->twin && b->twin;
  });

  // 7. Sizes. The estimate counts what the record may grow to once linked.
  std::size_t edgeArea = 0;
  // Two bytes of flags and edge count for each node, then eight for each edge.
  for (const NetNode* n : list) edgeArea += 2 + 8 * n->edges.size();
  // Three nodes with two edges each and one outside point: 28 + 30 + 54 + 4 + 12 = 128. The record
  // as first written takes 8 bytes for that point, so 124.
  const std::size_t estimate = 28 + 10 * list.size() + edgeArea + 4 + 12 * outside.size();
  if (estimate > piece.limit) {
    *status = BuildStatus::kTooBig;
    return {};
  }
  if (list.empty()) return {};
  *status = BuildStatus::kFailed;

  // 8, writing.
  std::vector<const LineEndPoint*> ends;
  // Below level 12 the list stays empty and every line reference comes out as 0.
  if (piece.level >= 12 && piece.lineEnds != nullptr) {
    for (const LineEndPoint& e : *piece.lineEnds) ends.push_back(&e);
    std::stable_sort(ends.begin(), ends.end(),
                     [](const LineEndPoint* a, const LineEndPoint* b) { return PointLess(a->point, b->point); });
  }
  const std::size_t n = list.size();
  const std::size_t linkAt = 28 + 10 * n + edgeArea;
  // Offsets are stored in 16 bits, and node numbers must stay below 0x8000 because the high bit of
  // a target marks an outside point.
  if (linkAt + 4 + 8 * outside.size() > 0xFFFF || n > 0x7FFF) return {};
  RecordBytes w;
  w.bytes().reserve(linkAt + 4 + 8 * outside.size());
  w.BE16(kRoadTag);
  w.BE16(piece.pieceRecord);
  w.BE32(rect.xmin);
  w.BE32(rect.ymin);
  w.BE32(rect.xmax);
  w.BE32(rect.ymax);
  w.BE16(static_cast<std::uint16_t>(n));
  w.BE16(static_cast<std::uint16_t>(linkAt));
  w.U8(piece.features ? kSourceFeatures : kSourceConnectivity);
  w.U8(0);
  w.BE16(0);
  std::size_t running = 0;
  std::vector<std::size_t> offsets;
  for (const NetNode* node : list) {
    offsets.push_back(28 + 10 * n + running);
    w.BE32(node->at.x);
    w.BE32(node->at.y);
    w.BE16(static_cast<std::uint16_t>(offsets.back()));
    running += 2 + 8 * node->edges.size();
  }
  // The search lands on the plain node of a split pair, and the twin follows directly. At a point
  // with a single node that node is returned whichever kind was asked for.
  const auto nodeIndex = [&](geoPoint p, bool wantTwin) -> int {
    auto it = std::lower_bound(list.begin(), list.end(), p,
                               [](const NetNode* a, geoPoint q) { return PointLess(a->at, q); });
    if (it == list.end() || !PointEq((*it)->at, p)) return -1;
    if ((*it)->twin != wantTwin && it + 1 != list.end() && PointEq((*(it + 1))->at, p)) ++it;
    return static_cast<int>(it - list.begin());
  };
  for (std::size_t i = 0; i < n; ++i) {
    const NetNode* node = list[i];
    // Each edge list must begin where its node entry says, and every node
    // target lie within the node table.
    if (node->edges.size() > 255 || offsets[i] != w.size()) return {};
    w.U8(static_cast<std::uint8_t>((node->confirmed ? kFlagConfirmed : 0) | (node->twin ? kFlagTwin : 0)));
    w.U8(static_cast<std::uint8_t>(node->edges.size()));
    for (const NetEdge& e : node->edges) {
      // Stands for no target, when the point lies inside but has no node in the list. Its high bit
      // is set, so the range check below lets it through.
      std::uint16_t target = 0xFFFF;
      if (!Inside(rect, e.target)) {
        auto it = std::lower_bound(outside.begin(), outside.end(), e.target, PointLess);
        // The third outside point becomes 0x8002.
        if (it != outside.end() && PointEq(*it, e.target)) target = static_cast<std::uint16_t>(0x8000 + (it - outside.begin()));
      } else {
        const int t = nodeIndex(e.target, e.wantTwin);
        if (t >= 0) target = static_cast<std::uint16_t>(t);
      }
      if (!(target & 0x8000) && target >= n) return {};
      w.BE16(target);
      w.BE16(LineReference(ends, node->at, e.target, e));
      w.U8(e.classByte);
      // Length takes 24 bits, high byte first: 70000 is 0x011170, written as 0x01 and then 0x1170.
      w.U8(static_cast<std::uint8_t>(e.length >> 16));
      w.BE16(static_cast<std::uint16_t>(e.length));
    }
  }
  w.BE16(static_cast<std::uint16_t>(outside.size()));
  // The number of links, zero until linking; LinkRoadRecords skips a record where it is already
  // set.
  w.BE16(0);
  for (geoPoint p : outside) {
    w.BE32(p.x);
    w.BE32(p.y);
  }
  *status = BuildStatus::kBuilt;
  // bytes() hands out a reference to the member, so without the move the whole buffer would be
  // copied.
  return std::move(w.bytes());
}

namespace {

// 1 written, 0 nothing to write, -1 failed.
int WriteRecords(CPalmDatabase* scratch, const RoadPiece& piece) {
  std::vector<CollectedRoad> roads;
  if (piece.features != nullptr) {
    if (!CollectFeatureRoads(piece.rect, piece.level, piece.features, &roads)) return -1;
  } else {
    CollectConnectivityRoads(piece.rect, piece.reader, &roads);
  }
  if (roads.empty()) return 0;
  BuildStatus status = BuildStatus::kEmpty;
  std::vector<std::uint8_t> bytes = BuildRoadRecord(roads, piece, &status);
  // Frees the list before any recursion, so that nested calls do not pile up road lists. The
  // finished bytes do not refer to it.
  roads.clear();
  roads.shrink_to_fit();
  if (status == BuildStatus::kTooBig) {
    // Cut across the longer side. The halves share the middle line, which
    // belongs to the first: a node lies inside above the minimum, so the
    // second half starts at the middle itself.
    const geoRect& r = piece.rect;
    const std::uint64_t width = r.xmax - static_cast<std::uint64_t>(r.xmin);
    const std::uint64_t height = r.ymax - static_cast<std::uint64_t>(r.ymin);
    RoadPiece a = piece, b = piece;
    if (height < width) {
      // A side shorter than two units has no middle that would make both halves smaller, so the
      // recursion stops with a failure.
      if (width < 2) return -1;
      // The sum may exceed 32 bits and is taken in 64. With 100 and 201 the middle is 150: the
      // first half holds 101 to 150, the second 151 to 201.
      const auto mid = static_cast<std::uint32_t>((static_cast<std::uint64_t>(r.xmin) + r.xmax) / 2);
      a.rect.xmax = mid;
      b.rect.xmin = mid;
    } else {
      if (height < 2) return -1;
      const auto mid = static_cast<std::uint32_t>((static_cast<std::uint64_t>(r.ymin) + r.ymax) / 2);
      a.rect.ymax = mid;
      b.rect.ymin = mid;
    }
    const int first = WriteRecords(scratch, a);
    if (first < 0) return -1;
    const int second = WriteRecords(scratch, b);
    // One half with a record is enough to report 1; a failure in either makes the whole piece
    // fail.
    return second < 0 ? -1 : std::max(first, second);
  }
  if (status == BuildStatus::kEmpty) return 0;
  if (status != BuildStatus::kBuilt) return -1;
  scratch->SetTempFilePosition(0, CFile::end);
  scratch->AddRecord();
  scratch->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return 1;
}

}  // namespace

// Features win when both sources are given, and the reader then serves only to check junctions.
// False covers both a failure and a piece without roads.
bool WriteRoadRecord(CPalmDatabase* scratch, const RoadPiece& piece) {
  if (scratch == nullptr || (piece.features == nullptr && piece.reader == nullptr)) return false;
  return WriteRecords(scratch, piece) > 0;
}

// ------------------------------------------------------------- linking --

bool FindRoadNode(const std::uint8_t* record, std::uint32_t size, std::uint32_t x, std::uint32_t y, int* node,
                  int* twin) {
  // The outputs are reset first, so they hold -1 after any failure. Either pointer may be null.
  if (node) *node = -1;
  if (twin) *twin = -1;
  if (record == nullptr || size < 28) return false;
  const std::uint32_t n = platform::GetBE16(record + 20);
  if (28 + 10 * n > size) return false;
  const auto at = [&](std::uint32_t i) { return record + 28 + 10 * i; };
  // Finds the first entry not below the point. For a split point that is the earlier of its two
  // entries.
  std::uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint32_t mx = platform::GetBE32(at(mid)), my = platform::GetBE32(at(mid) + 4);
    if (mx < x || (mx == x && my < y))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo >= n || platform::GetBE32(at(lo)) != x || platform::GetBE32(at(lo) + 4) != y) return false;
  int found = static_cast<int>(lo), other = -1;
  // Two entries with the same point are a node and its twin. The flag in the second one's edge
  // list tells which is which, so the result holds for either order.
  if (lo + 1 < n && platform::GetBE32(at(lo + 1)) == x && platform::GetBE32(at(lo + 1) + 4) == y) {
    const std::uint32_t offset = platform::GetBE16(at(lo + 1) + 8);
    const bool neighbourTwin = offset < size && (record[offset] & kFlagTwin);
    if (neighbourTwin) {
      other = static_cast<int>(lo + 1);
    } else {
      other = found;
      found = static_cast<int>(lo + 1);
    }
  }
  if (node) *node = found;
  if (twin) *twin = other;
  return true;
}

bool FindRoadNode(CPalmDatabase* scratch, int record, std::uint32_t x, std::uint32_t y, int* node, int* twin) {
  if (node) *node = -1;
  if (twin) *twin = -1;
  if (scratch == nullptr) return false;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> bytes(scratch->GetRecord(record, &size));
  return FindRoadNode(bytes.get(), size, x, y, node, twin);
}

// Record i of the run is stored at first + i, has its level in levels[i], and is named base + i in
// links. All records are loaded before any is changed, because a point may lie in an earlier or a
// later one.
void LinkRoadRecords(CPalmDatabase* scratch, int first, int count, std::uint16_t base,
                     const std::vector<int>& levels) {
  if (scratch == nullptr || count <= 0 || first < 0 || levels.size() < static_cast<std::size_t>(count)) return;
  struct Held {
    std::vector<std::uint8_t> bytes;
    geoRect rect{0, 0, 0, 0};
    bool ok = false;
  };
  std::vector<Held> recs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    std::unique_ptr<std::uint8_t[]> b(scratch->GetRecord(first + i, &size));
    Held& h = recs[static_cast<std::size_t>(i)];
    // An unreadable or short record keeps its place in the run but is neither linked nor used as a
    // target.
    if (!b || size < 28) continue;
    h.bytes.assign(b.get(), b.get() + size);
    h.rect = geoRect{platform::GetBE32(b.get() + 4), platform::GetBE32(b.get() + 8), platform::GetBE32(b.get() + 12),
                     platform::GetBE32(b.get() + 16)};
    h.ok = true;
  }
  struct Link {
    std::uint16_t record = 0, node = 0;
  };
  for (int i = 0; i < count; ++i) {
    Held& h = recs[static_cast<std::size_t>(i)];
    if (!h.ok) continue;
    std::vector<std::uint8_t>& r = h.bytes;
    const std::uint32_t size = static_cast<std::uint32_t>(r.size());
    const std::uint32_t linkAt = platform::GetBE16(r.data() + 22);
    if (linkAt + 4 > size) continue;
    const std::uint32_t p = platform::GetBE16(r.data() + linkAt);
    // A link count other than zero means the record was linked before, and running again leaves it
    // alone.
    if (platform::GetBE16(r.data() + linkAt + 2) != 0 || linkAt + 4 + 8 * p > size || p == 0) continue;
    // Each outside point: a link to the node of a record of the same level
    // that holds it, or it stays an outside point.
    std::vector<int> linkOf(p, -1), twinOf(p, -1), recordOf(p, -1);
    std::vector<std::uint32_t> remaining;
    std::vector<Link> links;
    for (std::uint32_t k = 0; k < p; ++k) {
      const std::uint32_t x = platform::GetBE32(r.data() + linkAt + 4 + 8 * k);
      const std::uint32_t y = platform::GetBE32(r.data() + linkAt + 8 + 8 * k);
      bool found = false;
      // A point on the edge of two pieces may be held by a record whose node
      // list lacks it (its node belongs to the other piece): further records
      // of the level are tried, so the road is not cut there.
      for (int j = 0; j < count && !found; ++j) {
        const Held& o = recs[static_cast<std::size_t>(j)];
        if (!o.ok || levels[static_cast<std::size_t>(j)] != levels[static_cast<std::size_t>(i)]) continue;
        // The record's own rectangle can match a point on its lower border, but its node list has
        // no such point, so the search moves on.
        if (!InsideInclusive(o.rect, geoPoint{x, y})) continue;
        int node = -1, twin = -1;
        // Works on the copies in memory. Linking alters only edge targets and the tail of a
        // record, so node tables and flags read here are the same before and after.
        if (!FindRoadNode(o.bytes.data(), static_cast<std::uint32_t>(o.bytes.size()), x, y, &node, &twin)) continue;
        found = true;
        linkOf[k] = static_cast<int>(links.size());
        twinOf[k] = twin;
        recordOf[k] = j;
        links.push_back(Link{static_cast<std::uint16_t>(base + j), static_cast<std::uint16_t>(node)});
      }
      if (!found) remaining.push_back(k);
    }
    // Nothing was found, so the record stays as it was, outside points and all.
    if (links.empty()) continue;
    const std::uint32_t kept = static_cast<std::uint32_t>(remaining.size());
    // Remaining points are numbered first, links after them. With four points of which 1 and 3 are
    // found, points 0 and 2 become 0 and 1, and the links become 2 and 3.
    std::vector<std::uint32_t> newIndex(p, 0);
    for (std::uint32_t m = 0; m < kept; ++m) newIndex[remaining[m]] = m;
    for (std::uint32_t k = 0; k < p; ++k)
      if (linkOf[k] >= 0) newIndex[k] = kept + static_cast<std::uint32_t>(linkOf[k]);
    // Highway edges go to the twin node where the other record has one.
    std::vector<std::pair<std::pair<int, int>, std::uint32_t>> twinLinks;
    const std::uint32_t n = platform::GetBE16(r.data() + 20);
    if (28 + 10 * n > linkAt) continue;
    for (std::uint32_t i2 = 0; i2 < n; ++i2) {
      const std::uint32_t list = platform::GetBE16(r.data() + 28 + 10 * i2 + 8);
      if (list + 2 > linkAt) continue;
      const std::uint32_t edges = r[list + 1];
      if (list + 2 + 8 * edges > linkAt) continue;
      for (std::uint32_t e = 0; e < edges; ++e) {
        std::uint8_t* ep = r.data() + list + 2 + 8 * e;
        const std::uint16_t t = platform::GetBE16(ep);
        // Skips edges to nodes of the same record and those without a target.
        if (!(t & 0x8000) || t == 0xFFFF) continue;
        const std::uint32_t k = t & 0x7FFF;
        if (k >= p) continue;
        std::uint32_t nt = newIndex[k];
        if (linkOf[k] >= 0 && twinOf[k] >= 0 && Major(ep[4])) {
          const std::pair<int, int> key{recordOf[k], twinOf[k]};
          auto it = std::find_if(twinLinks.begin(), twinLinks.end(), [&](const auto& v) { return v.first == key; });
          // Several highway edges may lead to one twin, which gets a single link. It is appended
          // at the end, so the numbers given out above stay right: with two kept points and two
          // links, it becomes 0x8004.
          if (it == twinLinks.end()) {
            twinLinks.push_back({key, static_cast<std::uint32_t>(links.size())});
            links.push_back(Link{static_cast<std::uint16_t>(base + recordOf[k]), static_cast<std::uint16_t>(twinOf[k])});
            it = twinLinks.end() - 1;
          }
          nt = kept + it->second;
        }
        platform::PutBE16(ep, static_cast<std::uint16_t>(0x8000 + nt));
      }
    }
    std::vector<std::uint8_t> section;
    section.reserve(4 + 8 * kept + 4 * links.size());
    const auto put16 = [&](std::uint16_t v) {
      section.push_back(static_cast<std::uint8_t>(v >> 8));
      section.push_back(static_cast<std::uint8_t>(v));
    };
    put16(static_cast<std::uint16_t>(kept));
    put16(static_cast<std::uint16_t>(links.size()));
    // Copied in ascending order, which is the order newIndex assumed.
    for (std::uint32_t k : remaining)
      section.insert(section.end(), r.begin() + linkAt + 4 + 8 * k, r.begin() + linkAt + 12 + 8 * k);
    for (const Link& l : links) {
      put16(l.record);
      put16(l.node);
    }
    // A found point gives up 8 bytes for at most two links of 4: the record
    // never grows, and is rewritten in place.
    r.resize(linkAt);
    r.insert(r.end(), section.begin(), section.end());
    const int index = first + i;
    scratch->SeekRecord(index, 0);
    scratch->Write(r.data(), static_cast<std::uint32_t>(r.size()));
    scratch->SetRecordSize(index, static_cast<std::uint32_t>(r.size()));
    // Behind the last record nothing follows, so the file is cut to its new end; otherwise bytes
    // of the longer old version would remain there.
    if (static_cast<std::uint32_t>(index) + 1 == scratch->GetRecordCount()) {
      std::uint32_t start = 0;
      std::uint16_t old = 0;
      scratch->GetRecordInfo(index, &start, &old);
      scratch->SetTempFileLength(start + static_cast<std::uint32_t>(r.size()));
    }
    // Rewriting moved the position into the middle of the file; it is put back at the end, where
    // new records are appended.
    scratch->SetTempFilePosition(0, CFile::end);
  }
}

}  // namespace roads
