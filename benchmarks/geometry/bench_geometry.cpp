// clipPolyToRect and pointInsidePoly against Boost.Geometry's intersection
// and within on the same star-shaped outline (concave, every other vertex
// inside the rectangle), the way the serializers clip area outlines to a
// piece and look points up in group outlines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "orbenth/orbenth.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>;  // counter-clockwise, open

namespace {

// Middle of the unsigned 32-bit range, so the offsets of at most 3,000,000 used below cannot wrap
// on either side.
constexpr std::uint32_t kCentre = 0x80000000u;

// Goes once round, counter-clockwise with y up, alternating between two radii. `points` should be
// even, as 64 and 1024 are; with an odd count the first and last vertices would both be outer
// ones.
std::vector<geoPoint> Star(int points) {
  std::vector<geoPoint> v;
  for (int i = 0; i < points; ++i) {
    const double a = 6.283185307179586 * i / points;
    const double r = (i % 2 == 0) ? 3000000.0 : 1200000.0;
    v.push_back({static_cast<std::uint32_t>(kCentre + std::lround(r * std::cos(a))),
                 static_cast<std::uint32_t>(kCentre + std::lround(r * std::sin(a)))});
  }
  return v;
}

// The half side of 2,000,000 lies between the star's radii. The corners are about 2,828,427 from
// the centre, so even there the 3,000,000 tips stick out and each spike is cut.
const geoRect kPiece{kCentre - 2000000, kCentre - 2000000, kCentre + 2000000, kCentre + 2000000};

BPolygon ToBoost(const std::vector<geoPoint>& pts) {
  BPolygon p;
  for (const geoPoint& q : pts) bg::append(p.outer(), BPoint(q.x, q.y));
  // Brings the ring to the orientation BPolygon declares, which the area and overlay algorithms
  // rely on.
  bg::correct(p);
  return p;
}

void BM_ClipPolyToRect(benchmark::State& state) {
  geoPoly in;
  const auto star = Star(static_cast<int>(state.range(0)));
  in.importContour(star.data(), static_cast<std::int32_t>(star.size()));
  for (auto _ : state) {
    // Made anew in each pass, so its allocation and release are timed, as they are for the Boost
    // output below.
    geoPoly out;
    clipPolyToRect(&in, &kPiece, &out);
    benchmark::DoNotOptimize(out.contours.data());
  }
}
BENCHMARK(BM_ClipPolyToRect)->Arg(64)->Arg(1024);

void BM_BoostIntersection(benchmark::State& state) {
  const BPolygon p = ToBoost(Star(static_cast<int>(state.range(0))));
  const bg::model::box<BPoint> box(BPoint(kPiece.xmin, kPiece.ymin), BPoint(kPiece.xmax, kPiece.ymax));
  for (auto _ : state) {
    bg::model::multi_polygon<BPolygon> out;
    bg::intersection(p, box, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BoostIntersection)->Arg(64)->Arg(1024);

void BM_PointInsidePoly(benchmark::State& state) {
  geoPoly in;
  const auto star = Star(static_cast<int>(state.range(0)));
  in.importContour(star.data(), static_cast<std::int32_t>(star.size()));
  std::uint32_t k = 0;
  for (auto _ : state) {
    // Both coordinates stay within kCentre - 1500000 and kCentre + 1499999. For k = 1 the offsets
    // from the centre are -1492081 and -1395271.
    const geoPoint q{kCentre - 1500000 + (k * 7919u) % 3000000, kCentre - 1500000 + (k * 104729u) % 3000000};
    benchmark::DoNotOptimize(in.pointInsidePoly(q));
    ++k;
  }
}
BENCHMARK(BM_PointInsidePoly)->Arg(64)->Arg(1024);

void BM_BoostWithin(benchmark::State& state) {
  const BPolygon p = ToBoost(Star(static_cast<int>(state.range(0))));
  std::uint32_t k = 0;
  for (auto _ : state) {
    // The remainders are still taken in 32-bit unsigned arithmetic, so query k is the same point
    // as in BM_PointInsidePoly.
    const BPoint q(kCentre - 1500000.0 + (k * 7919u) % 3000000, kCentre - 1500000.0 + (k * 104729u) % 3000000);
    benchmark::DoNotOptimize(bg::within(q, p));
    ++k;
  }
}
BENCHMARK(BM_BoostWithin)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
