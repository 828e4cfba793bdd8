// The route search and its costs.
#include "route/search.h"

#include <cmath>
#include <vector>

#include "geo/geodesy.h"

namespace maplib::route {

using geo::GreatCircleAngle;
using geo::kEarthRadiusKm;

namespace {

constexpr int kNeighbourCapacity = 10;
constexpr UInt32 kPropagationMax = 1000;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Tenths of a metre per second, by class x 2 + slow flag.
constexpr double kSpeeds[32] = {
    -9999999.9, -9999999.9, 268.224, 223.52,  205.6384, 111.76,  187.7568, 111.76,
    156.464,    98.3488,    268.224, 223.52,  156.464,  98.3488, 67.056,   67.056,
    178.816,    102.8192,   111.76,  67.056,  223.52,   67.056,  2235.2,   2235.2,
    2235.2,     2235.2,     2235.2,  2235.2,  15.6464,  15.6464, 0.0,      0.0};

double Latitude(geoPoint p) { return (256.0 - p.y * 1.1920928955078125e-07) * kDegToRad; }
double Longitude(geoPoint p) { return (p.x * 1.1920928955078125e-07 - 256.0) * kDegToRad; }

double ClampCos(double c) {
  // The doubles next to 1 and -1 towards 0.
  constexpr double hi = 1.0 - 0x1p-53;
  constexpr double lo = -1.0 + 0x1p-53;
  return c > hi ? hi : (c < lo ? lo : c);
}

UInt32 ToCost(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return kCostMax;
  return static_cast<UInt32>(v);
}

// A point with the terms of the distance formula that depend on it alone:
// a search measures from every node it reaches to the same few targets.
struct DistanceEnd {
  geoPoint p;
  double lat, lon, sinLat, cosLat;
  static DistanceEnd Of(geoPoint p) {
    const double lat = Latitude(p);
    return DistanceEnd{p, lat, Longitude(p), std::sin(lat), std::cos(lat)};
  }
};

// Tenths of a metre along the great circle (StraightLineDistance).
UInt32 DistanceBetween(const DistanceEnd& a, const DistanceEnd& b) {
  if (a.p.x == b.p.x && a.p.y == b.p.y) return 0;
  double angle = std::acos(ClampCos(a.sinLat * b.sinLat + a.cosLat * b.cosLat * std::cos(b.lon - a.lon)));
  if (angle * kRadToDeg <= 0.001) angle = GreatCircleAngle(a.lat, a.lon, b.lat, b.lon, 0);
  return ToCost(angle * kEarthRadiusKm * 10000.0 + 0.5);
}

// DistanceBetween for a point and b, without a sine, cosine or arc cosine,
// when that settles the whole number it gives; false when it does not, and
// DistanceBetween must answer.
//
// The angle comes from the haversine form, whose sines and cosines of the
// small differences of latitude and longitude are short series (the point's
// cosine of latitude is b's turned by the difference), so it is the true
// angle to about 1e-15 of itself. DistanceBetween's own figure lies near
// the true one too: its cosine of the angle is off by at most 1e-15 (five
// values each within an ulp, three products and a sum, the two products'
// sizes summing to at most 1), which moves the arc cosine by at most
// 1e-15 / angle, and its last three steps round by a few ulps. When the
// figure here, widened by those bounds with room to spare (2.5e-15 / angle,
// and 5e-14 of itself), still truncates to one whole number and clears the
// 0.001-degree turn to the haversine form, that number is DistanceBetween's.
// Pairs more than 0.04 radians apart on either axis, or nearer than twice
// the turn, are left to DistanceBetween: the series are not meant for them.
struct QuickPoint {
  double lat, lon;
  double cosLat = 0.0;  // worked out from the first target near enough
  bool haveCos = false;
};

// The haversine of the angle from a to b (the square of the sine of half of
// it); false when the pair is too far apart for the series. Differences
// below 0.002 radians (most of a town's) take series cut three terms
// earlier: what those terms would add is below 1e-19 of the value.
inline bool QuickHaversine(QuickPoint& a, const DistanceEnd& b, double* h) {
  constexpr double kFar = 0.04, kShort = 0.002;
  // The series' coefficients as products, not quotients: the last bit of
  // each is far inside the bounds above.
  auto sine = [](double x) {
    const double x2 = x * x;
    return x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
  };
  auto cosine = [](double x) {
    const double x2 = x * x;
    return 1.0 + x2 * (-1.0 / 2 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800)))));
  };
  auto shortSine = [](double x) { return x * (1.0 + x * x * (-1.0 / 6 + x * x * (1.0 / 120))); };
  auto shortCosine = [](double x) { return 1.0 + x * x * (-1.0 / 2 + x * x * (1.0 / 24)); };
  const double dlat = b.lat - a.lat, dlon = b.lon - a.lon;
  // |x| < k is x < k && x > -k, NaN failing both, in one comparison.
  const double adlat = std::fabs(dlat), adlon = std::fabs(dlon);
  double sLat, sLon;
  if (adlat < kShort && adlon < kShort) {
    if (!a.haveCos) {
      a.cosLat = b.cosLat * shortCosine(dlat) + b.sinLat * shortSine(dlat);
      a.haveCos = true;
    }
    sLat = shortSine(0.5 * dlat);
    sLon = shortSine(0.5 * dlon);
  } else {
    if (!(adlat < kFar && adlon < kFar)) return false;
    if (!a.haveCos) {
      a.cosLat = b.cosLat * cosine(dlat) + b.sinLat * sine(dlat);
      a.haveCos = true;
    }
    sLat = sine(0.5 * dlat);
    sLon = sine(0.5 * dlon);
  }
  *h = sLat * sLat + a.cosLat * b.cosLat * sLon * sLon;
  return *h > 0.0;
}

// The distance from its haversine, when the bounds settle it.
inline bool QuickFromHaversine(double h, UInt32* out) {
  constexpr double kNear = 2.0 * 0.001 / kRadToDeg;
  constexpr double kScale = kEarthRadiusKm * 10000.0;
  // asin(u) for u at most 0.03; below 0.001, three terms fewer.
  const double u = std::sqrt(h);
  const double angle =
      h < 1e-6 ? 2.0 * u * (1.0 + h * (1.0 / 6 + h * (3.0 / 40)))
               : 2.0 * u *
                     (1.0 + h * (1.0 / 6 + h * (3.0 / 40 + h * (15.0 / 336 + h * (105.0 / 3456 + h * (945.0 / 42240))))));
  if (!(angle > kNear)) return false;
  const double v = angle * kScale + 0.5;
  // The arc cosine's bound taken at its largest (the nearest pairs) first;
  // only figures close to a whole number pay for the division.
  const double near = kScale * (2.5e-15 / kNear) + 5e-14 * v + 1e-9;
  const auto whole = static_cast<UInt32>(v);
  if (!(v + near < 4294967295.0)) return false;
  if (static_cast<UInt32>(v - near) != whole || static_cast<UInt32>(v + near) != whole) {
    const double slack = kScale * 2.5e-15 / angle + 5e-14 * v + 1e-9;
    if (!(v - slack > 0.0) || static_cast<UInt32>(v - slack) != whole || static_cast<UInt32>(v + slack) != whole)
      return false;
  }
  *out = whole;
  return true;
}

bool QuickDistance(QuickPoint& a, const DistanceEnd& b, UInt32* out) {
  double h = 0.0;
  return QuickHaversine(a, b, &h) && QuickFromHaversine(h, out);
}

// The least DistanceBetween from a to the targets, without working out the
// farther ones: when one target's haversine is below every other's by more
// than 1e-4 of itself, the others' angles are above its own by more than
// 5e-5 of it; with its angle above QuickDistance's nearest (twice the
// haversine turn), DistanceBetween's figures lie within 5e-15 / angle^2 +
// 1e-13 of themselves (at most 4.2e-6) of the true ones, so that the
// nearest target's distance is the least. False when that does not settle
// it.
inline bool QuickNearest(QuickPoint& a, const DistanceEnd* targets, const bool* known, UInt16 count, UInt32* out) {
  constexpr double kClear = 1e-4;
  constexpr double kLeastH = 3.1e-10;  // the haversine of QuickDistance's nearest angle
  constexpr double kNone = 1e300;
  double best = kNone, next = kNone;
  bool any = false;
  for (UInt16 i = 0; i < count; ++i) {
    if (!known[i]) continue;
    double h = 0.0;
    if (!QuickHaversine(a, targets[i], &h)) return false;
    any = true;
    if (h < best) {
      next = best;
      best = h;
    } else if (h < next) {
      next = h;
    }
  }
  if (!any || best < kLeastH || !(next > best * (1.0 + kClear))) return false;
  return QuickFromHaversine(best, out);
}

// The module's one search context: one search at a time.
struct Context {
  RoutingState* state = nullptr;
  const UInt32* seeds = nullptr;
  UInt16 seedCount = 0;
  const UInt32* targets = nullptr;
  UInt16 targetCount = 0;
  UInt32 preference = 0;
  ProgressCallback progress = nullptr;
  CancelCallback cancel = nullptr;
  UInt32 largest = 0;
  bool largestKnown = false;
  UInt8 lastProgress = 0;
  struct Pending {
    UInt32 node, parent, cost;
  };
  Pending list[kPropagationMax];
  UInt32 listCount = 0;
  // The targets' positions, read once per search.
  geoPoint targetPoints[8];
  DistanceEnd targetEnds[8];
  bool targetKnown[8] = {};
  bool bothKnown = false;  // two targets, both known
  bool quickTwo = false;   // and a straight-line preference
  // The walk's stack, kept between walks so that each walk does not
  // allocate it again, and its list for a node read through Neighbours
  // (not made afresh by every walk).
  std::vector<UInt32> walkStack;
  Neighbour walkList[kNeighbourCapacity];
};
Context g_context;

UInt32 EstimateTo(UInt32 preference, geoPoint a, geoPoint b) {
  switch (preference) {
    case 0:
    case 7:
      return StraightLineDistance(a, b);
    case 1:
    case 8: {
      const geoPoint corner{b.x, a.y};
      return SatAdd(StraightLineDistance(a, corner), StraightLineDistance(corner, b));
    }
    case 2:
      return static_cast<UInt32>(StraightLineDistance(a, b) * 0.006391246548726864);
    case 3:
    case 4:
    case 5:
    case 6:
      return 0;
    default:
      return 0xDEADBEEF;
  }
}

// The estimate from the node at p to every target, one by one.
[[gnu::noinline]] UInt32 EstimateEachTarget(Context& c, geoPoint p, UInt32 preference) {
  // The straight-line preferences measure from the node's terms, worked
  // out once for all targets, and only when the quick form cannot settle a
  // distance.
  const bool straight = preference == 0 || preference == 7 || preference == 2;
  DistanceEnd from{};
  bool haveFrom = false;
  QuickPoint quick{Latitude(p), Longitude(p)};
  UInt32 best = kCostMax;
  for (UInt16 i = 0; i < c.targetCount; ++i) {
    geoPoint t{};
    UInt32 e = 0;
    if (i < 8) {
      if (!c.targetKnown[i]) continue;
      if (straight) {
        const DistanceEnd& to = c.targetEnds[i];
        UInt32 d = 0;
        if ((p.x != to.p.x || p.y != to.p.y) && !QuickDistance(quick, to, &d)) {
          if (!haveFrom) from = DistanceEnd::Of(p);
          haveFrom = true;
          d = DistanceBetween(from, to);
        }
        e = preference == 2 ? static_cast<UInt32>(d * 0.006391246548726864) : d;
      } else {
        e = EstimateTo(preference, p, c.targetPoints[i]);
      }
    } else if (c.state->NodePoint(c.targets[i], &t) != errNone) {
      continue;
    } else {
      e = EstimateTo(preference, p, t);
    }
    if (e < best) best = e;
  }
  return best;
}

// QuickNearest for two targets, both known (a stop snapped to a segment):
// the same steps without the loop.
inline bool QuickNearestOfTwo(QuickPoint& a, const DistanceEnd* targets, UInt32* out) {
  constexpr double kClear = 1e-4;
  constexpr double kLeastH = 3.1e-10;
  double h0 = 0.0, h1 = 0.0;
  if (!QuickHaversine(a, targets[0], &h0) || !QuickHaversine(a, targets[1], &h1)) return false;
  const double best = h1 < h0 ? h1 : h0, next = h1 < h0 ? h0 : h1;
  if (best < kLeastH || !(next > best * (1.0 + kClear))) return false;
  return QuickFromHaversine(best, out);
}

// WorkOutEstimate for a node at p (with a target or more).
UInt32 WorkOutEstimateAt(Context& c, geoPoint p, UInt32 preference) {
  // The straight-line preferences, most often: the nearest target alone.
  if ((preference == 0 || preference == 2 || preference == 7) && c.targetCount <= 8) {
    QuickPoint quick{Latitude(p), Longitude(p)};
    UInt32 d = 0;
    if (c.bothKnown ? QuickNearestOfTwo(quick, c.targetEnds, &d)
                    : QuickNearest(quick, c.targetEnds, c.targetKnown, c.targetCount, &d))
      return preference == 2 ? static_cast<UInt32>(d * 0.006391246548726864) : d;
  }
  return EstimateEachTarget(c, p, preference);
}

UInt32 WorkOutEstimate(Context& c, UInt32 node, UInt32 preference) {
  if (c.targetCount == 0) return kCostMax;
  geoPoint p{};
  if (c.state->NodePoint(node, &p) != errNone) return kCostMax;
  return WorkOutEstimateAt(c, p, preference);
}

// The estimate of the cost from a node at p to the nearest target, under
// the search's own preference.
UInt32 EstimateAt(Context& c, geoPoint p) {
  const UInt32 preference = c.preference;
  // A straight-line search towards a snapped stop, most often: the two
  // targets' nearest worked out here, as WorkOutEstimate would.
  if (c.quickTwo) {
    QuickPoint quick{Latitude(p), Longitude(p)};
    UInt32 d = 0;
    if (QuickNearestOfTwo(quick, c.targetEnds, &d))
      return preference == 2 ? static_cast<UInt32>(d * 0.006391246548726864) : d;
    return EstimateEachTarget(c, p, preference);
  }
  if (c.targetCount == 0) return kCostMax;
  return WorkOutEstimateAt(c, p, preference);
}

// The estimate of the cost from the node to the nearest target.
UInt32 Estimate(Context& c, UInt32 node, UInt32 preference) {
  if (preference == c.preference && c.quickTwo) {
    geoPoint p{};
    if (c.state->NodePoint(node, &p) != errNone) return kCostMax;
    return EstimateAt(c, p);
  }
  return WorkOutEstimate(c, node, preference);
}

// What a node taken from the queue or re-keyed in it was queued with under
// the search's own preference, read back from its key: a queued node's key
// is always its cost plus its estimate (saturated), and its cost is in its
// cell. Worked out again when the key saturated, the node has no cell, or
// the queue cannot say where the node is.
UInt32 QueuedEstimate(Context& c, UInt32 node, UInt32 key, UInt32 cost, bool haveKey) {
  if (haveKey && key < kCostMax && key >= cost) return key - cost;
  return Estimate(c, node, c.preference);
}

// EdgeCost's most common answer without the call: an edge's length under
// the two distance preferences.
UInt32 CostOf(RoutingState* state, UInt32 preference, UInt32 node, const Neighbour& edge) {
  if (preference <= 1 && (edge.classByte & 0x0F) != kConnectorClass) return edge.length;
  return EdgeCost(state, preference, node, edge);
}

bool IsTarget(const Context& c, UInt32 node) {
  // Two targets, most often (a stop snapped to a segment).
  if (c.targetCount == 2) return c.targets[0] == node || c.targets[1] == node;
  for (UInt16 i = 0; i < c.targetCount; ++i) {
    if (c.targets[i] == node) return true;
  }
  return false;
}

// `estimate`: the node's estimate under the search's preference.
void ReportProgress(Context& c, UInt32 node, UInt32 estimate) {
  if (!c.largestKnown) {
    c.largestKnown = true;
    for (UInt16 s = 0; s < c.seedCount; ++s) {
      geoPoint a{};
      if (c.state->NodePoint(c.seeds[s], &a) != errNone) continue;
      for (UInt16 t = 0; t < c.targetCount; ++t) {
        geoPoint b{};
        if (c.state->NodePoint(c.targets[t], &b) != errNone) continue;
        const UInt32 d = StraightLineDistance(a, b);
        if (d > c.largest) c.largest = d;
      }
    }
  }
  double p = 100.0;
  // Seeds and targets at one place: no distance to divide by.
  if (c.largest > 0) {
    const UInt32 e = c.preference == 0 ? estimate : Estimate(c, node, 0);
    p = 100.0 - 100.0 * static_cast<double>(e) / c.largest;
  }
  if (p < 0.0) return;
  if (p > 100.0) p = 100.0;
  const UInt8 v = static_cast<UInt8>(p);
  if (v > c.lastProgress) {
    c.lastProgress = v;
    c.progress(v);
  }
}

bool Cancelled(const Context& c) { return c.cancel && c.cancel() != 0; }

// Sets a better (or, for the bearing preferences, re-derived) cost and
// parent, keeping the queue's key for an open node in step.
void UpdateNode(Context& c, UInt32 node, UInt32 parent, UInt32 oldCost, UInt32 newCost) {
  c.state->SetNode(node, parent, newCost);
  if (c.state->IsOpen(node)) {
    UInt32 key = 0;
    const bool queued = c.state->QueuedKey(node, &key);
    const UInt32 h = QueuedEstimate(c, node, key, oldCost, queued);
    c.state->QueueChangeKey(node, SatAdd(oldCost, h), SatAdd(newCost, h));
  }
}

// UpdateNode for an open node whose fresh cell the search has just looked
// up: the same writes and the same new key, with the node's place in the
// queue found once.
void UpdateOpenNode(Context& c, UInt32 node, SearchSpace::Cell* cell, UInt32 parent, UInt32 oldCost,
                    UInt32 newCost) {
  cell->parent = parent;
  cell->cost = newCost;
  UInt32 at = 0;
  if (!c.state->QueuedPlace(node, &at)) {
    UpdateNode(c, node, parent, oldCost, newCost);  // the walks find it
    return;
  }
  if (!at) return;  // not queued: no key to change
  const UInt32 h = QueuedEstimate(c, node, c.state->QueueAt(at).key, oldCost, true);
  c.state->QueueChangeKeyAt(at, SatAdd(newCost, h));
}

// Walks down the parent links from `start`, giving every descendant the
// cost through its parent, and lists the other neighbours that a lower
// cost could now improve. `near`: the record of the node the search is
// expanding, whose nodes are read through it.
void Walk(Context& c, UInt32 start, const RoutingState::NearRecord& near) {
  std::vector<UInt32>& stack = c.walkStack;
  stack.assign(1, start);
  Neighbour* const nb = c.walkList;
  // Parent links form a tree while costs are exact; the cap only guards
  // against a damaged network making it loop.
  UInt32 steps = 0;
  while (!stack.empty() && ++steps < 4000000) {
    const UInt32 w = stack.back();
    stack.pop_back();
    // Its cost, and its edges straight from its decoded list, or through
    // Neighbours.
    UInt32 cw = 0;
    const SearchEdge *edges = nullptr, *last = nullptr;
    UInt32 base = 0;
    bool decoded = true;
    // Whether two of the edges may end at the same node, which is taken
    // once (at its first edge).
    bool repeats = true;
    if (const UInt32 iw = near.Index(w); iw < near.nodes) {
      const SearchSpace::Cell* cell = near.cells + iw;
      if (c.state->Fresh(cell)) cw = cell->cost;
      near.Edges(iw, kNeighbourCapacity, &edges, &last);
      base = near.base;
      repeats = near.edges->Repeats(iw);
    } else {
      UInt32 pw = 0;
      c.state->GetNode(w, &pw, &cw);
      decoded = c.state->DecodedEdges(w, kNeighbourCapacity, &edges, &last, &base);
    }
    const int n = decoded ? static_cast<int>(last - edges) : c.state->Neighbours(w, nb, kNeighbourCapacity, true);
    for (int k = 0; k < n; ++k) {
      Neighbour e;
      bool seen = false;
      if (decoded) {
        e = Neighbour{edges[k].node + base, 0, edges[k].classByte(), edges[k].length()};
        if (repeats)
          for (int j = 0; j < k && !seen; ++j) seen = edges[j].node == edges[k].node;
      } else {
        e = nb[k];
        for (int j = 0; j < k && !seen; ++j) seen = nb[j].id == nb[k].id;
      }
      const UInt32 m = e.id;
      if (seen || m == w) continue;
      // Its parent, cost and marks, read once (an edge's cost never changes
      // them).
      const UInt32 im = near.Index(m);
      const SearchSpace::Cell* cell = im < near.nodes ? near.cells + im : c.state->Look(m);
      const bool fresh = c.state->Fresh(cell);
      const UInt32 pm = fresh ? cell->parent : 0, cm = fresh ? cell->cost : 0;
      const bool reached = fresh && (cell->mark & (SearchSpace::kOpen | SearchSpace::kClosed)) != 0;
      const UInt32 edge = CostOf(c.state, c.preference, w, e);
      const UInt32 through = SatAdd(cw, edge);
      if (pm == w) {
        if (through != cm) {
          UpdateNode(c, m, w, cm, through);
          stack.push_back(m);
        }
      } else if (cw < cm && through < cm && reached) {
        const bool same = c.listCount > 0 && c.list[c.listCount - 1].node == m &&
                          c.list[c.listCount - 1].parent == w && c.list[c.listCount - 1].cost == edge;
        if (c.listCount < kPropagationMax && !same) c.list[c.listCount++] = {m, w, edge};
      }
    }
  }
}

// Applies an improvement at `node` to its descendants and then to the
// listed neighbours. False when cancelled.
bool Propagate(Context& c, UInt32 node, const RoutingState::NearRecord& near) {
  Walk(c, node, near);
  for (UInt32 i = 0; i < c.listCount; ++i) {
    if (Cancelled(c)) {
      c.listCount = 0;
      return false;
    }
    const Context::Pending e = c.list[i];
    UInt32 pm = 0, cm = 0, pp = 0, cp = 0;
    c.state->GetNode(e.node, &pm, &cm);
    c.state->GetNode(e.parent, &pp, &cp);
    const UInt32 through = SatAdd(cp, e.cost);
    if (through < cm && pp != e.node) {
      UpdateNode(c, e.node, e.parent, cm, through);
      Walk(c, e.node, near);
    }
  }
  c.listCount = 0;
  return true;
}

}  // namespace

UInt32 StraightLineDistance(geoPoint a, geoPoint b) {
  if (a.x == b.x && a.y == b.y) return 0;
  const DistanceEnd to = DistanceEnd::Of(b);
  UInt32 d = 0;
  QuickPoint from{Latitude(a), Longitude(a)};
  if (QuickDistance(from, to, &d)) return d;
  return DistanceBetween(DistanceEnd::Of(a), to);
}

double SearchBearing(geoPoint a, geoPoint b) {
  if (a.x == b.x && a.y == b.y) return 0.0;
  const double lat1 = Latitude(a), lon1 = Longitude(a), lat2 = Latitude(b), lon2 = Longitude(b);
  const double dlon = lon2 - lon1;
  const double d = std::acos(
      ClampCos(std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon)));
  double course = 0.0;
  if (d < 1.7453292519943296e-5) {
    course = std::atan2(dlon * std::cos(lat2), lat2 - lat1) * kRadToDeg;
  } else {
    const double c1 = 90.0 * kDegToRad - lat1, c2 = 90.0 * kDegToRad - lat2;
    course = std::acos(ClampCos((std::cos(c2) - std::cos(c1) * std::cos(d)) / (std::sin(c1) * std::sin(d)))) *
             kRadToDeg;
    if (std::sin(dlon) < 0.0) course = 360.0 - course;
  }
  while (course < 0.0) course += 360.0;
  while (course >= 360.0) course -= 360.0;
  return course;
}

double ClassSpeed(UInt8 classByte) { return kSpeeds[(classByte & 0x0F) * 2 + ((classByte >> 4) & 1)]; }

UInt32 EdgeCost(RoutingState* state, UInt32 preference, UInt32 node, const Neighbour& edge) {
  if ((edge.classByte & 0x0F) == kConnectorClass) return 0;
  switch (preference) {
    case 0:
    case 1:
      return edge.length;
    case 2:
      // Class 0's negative speed would give a negative time: it costs 0.
      return ToCost(edge.length / ClassSpeed(edge.classByte) + 0.5);
    case 3:
      return 1;
    case 4:
      return state->EdgeCount(edge.id) >= 3 ? 1 : 0;
    case 5:
    case 6: {
      UInt32 parent = 0, cost = 0;
      state->GetNode(node, &parent, &cost);
      if (!parent) return 0;
      geoPoint p{}, n{}, m{};
      if (state->NodePoint(parent, &p) || state->NodePoint(node, &n) || state->NodePoint(edge.id, &m)) return 0;
      double change = SearchBearing(n, m) - SearchBearing(p, n);
      if (change > 180.0) change -= 360.0;
      if (change < -180.0) change += 360.0;
      if (preference == 5) return std::fabs(change) >= 40.0 ? 1 : 0;
      return change <= -40.0 ? 1 : 0;
    }
    case 7:
    case 8:
    case 9:
      return 0;
    default:
      return 0xDEADBEEF;
  }
}

void SetSearchCallbacks(ProgressCallback progress, CancelCallback cancel) {
  g_context.progress = progress;
  g_context.cancel = cancel;
}

SearchOutcome Search(RoutingState* state, const UInt32* seeds, UInt16 seedCount, const UInt32* targets,
                     UInt16 targetCount, UInt32 preference) {
  Context& c = g_context;
  c.state = state;
  c.seeds = seeds;
  c.seedCount = seeds ? seedCount : 0;
  c.targets = targets;
  c.targetCount = targets ? targetCount : 0;
  c.preference = preference;
  c.listCount = 0;
  c.lastProgress = 0;
  c.largest = 0;
  c.largestKnown = false;
  SearchOutcome out;
  if (!state) return out;
  for (UInt16 i = 0; i < c.targetCount && i < 8; ++i) {
    c.targetKnown[i] = state->NodePoint(targets[i], &c.targetPoints[i]) == errNone;
    if (c.targetKnown[i]) c.targetEnds[i] = DistanceEnd::Of(c.targetPoints[i]);
  }
  c.bothKnown = c.targetCount == 2 && c.targetKnown[0] && c.targetKnown[1];
  c.quickTwo = c.bothKnown && (preference == 0 || preference == 2 || preference == 7);

  for (UInt16 i = 0; i < c.seedCount; ++i) {
    if (state->IsOpen(seeds[i])) continue;  // a seed given twice
    state->SetNode(seeds[i], 0, 0);
    state->SetOpen(seeds[i], true);
    state->SetClosed(seeds[i], false);
    state->QueuePush(seeds[i], Estimate(c, seeds[i], preference));
  }

  Neighbour nb[kNeighbourCapacity];
  UInt32 reached = 0;
  for (;;) {
    if (state->QueueSize() == 0) return out;
    if (Cancelled(c)) {
      out.cancelled = 1;
      return out;
    }
    const HeapEntry taken = state->TakeMin();
    const UInt32 node = taken.value;
    // Closed and no longer open; its parent and cost (zeros without a cell).
    const SearchSpace::Cell* closed = state->Close(node);
    const UInt32 cost = closed ? closed->cost : 0;
    if (c.progress) {
      // The key is the node's own while no node is queued twice.
      const bool own = closed != nullptr && state->QueueFindsByPlace();
      ReportProgress(c, node, QueuedEstimate(c, node, taken.key, cost, own));
    }
    if (IsTarget(c, node)) {
      reached = node;
      break;
    }
    // The node's edges straight from its decoded list, or from the record
    // through Neighbours when it has none; its record's nodes read directly.
    const RoutingState::NearRecord near = state->NearNoted(node);
    const SearchEdge *edge = nullptr, *last = nullptr;
    UInt32 base = 0;
    bool decoded = true;
    if (const UInt32 in = near.Index(node); in < near.nodes) {
      near.Edges(in, kNeighbourCapacity, &edge, &last);
      base = near.base;
    } else {
      decoded = state->DecodedEdges(node, kNeighbourCapacity, &edge, &last, &base);
    }
    const int n = decoded ? 0 : state->Neighbours(node, nb, kNeighbourCapacity, true);
    for (int k = 0;; ++k) {
      Neighbour e;
      if (decoded) {
        if (edge == last) break;
        e = Neighbour{edge->node + base, 0, edge->classByte(), edge->length()};
        ++edge;
      } else {
        if (k >= n) break;
        e = nb[k];
      }
      const UInt32 m = e.id;
      if (m == node) continue;
      const UInt32 through = SatAdd(cost, CostOf(state, preference, node, e));
      const UInt32 im = near.Index(m);
      const bool isNear = im < near.nodes;
      SearchSpace::Cell* seen = isNear ? near.cells + im : state->Look(m);
      if (state->Fresh(seen)) {
        // A closed node is no longer in the queue: nothing to lower.
        if (seen->mark & SearchSpace::kClosed) continue;
        if (seen->mark & SearchSpace::kOpen) {
          const UInt32 cm = seen->cost;
          if (through < cm) {
            // The better cost moves the node up in the queue too, so that
            // it is taken in the order of its true cost.
            UpdateOpenNode(c, m, seen, node, cm, through);
            if (!Propagate(c, m, near)) {
              out.cancelled = 1;
              return out;
            }
          }
          continue;
        }
      }
      SearchSpace::Cell* opened = state->Open(m, node, through, seen);
      if (isNear) {
        state->QueuePush(m, SatAdd(EstimateAt(c, near.Point(im)), through), opened);
        near.edges->PrefetchKnown(im);
      } else {
        state->QueuePush(m, SatAdd(Estimate(c, m, preference), through), opened);
        state->PrefetchEdges(m);
      }
    }
  }

  UInt32 root = 0, steps = 0;
  if (!WalkToRoot(state, reached, &root, &steps)) return out;
  out.seedUsed = root;
  out.targetReached = reached;
  out.found = 1;
  return out;
}

bool WalkToRoot(RoutingState* state, UInt32 node, UInt32* root, UInt32* steps) {
  // Brent's cycle detection: a saved node is compared with each step, and
  // re-saved at powers of two.
  UInt32 saved = node, power = 1, lambda = 0, count = 0;
  UInt32 cur = node;
  for (;;) {
    UInt32 parent = 0, cost = 0;
    state->GetNode(cur, &parent, &cost);
    if (parent == 0) {
      *root = cur;
      if (steps) *steps = count;
      return true;
    }
    cur = parent;
    ++count;
    if (cur == saved) return false;
    if (++lambda == power) {
      saved = cur;
      power *= 2;
      lambda = 0;
    }
  }
}

}  // namespace maplib::route
