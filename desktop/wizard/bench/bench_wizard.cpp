// Route point thinning as a road route's directions go to a receiver: 8,000
// shape points with a direction every 200 points, cut to the 250 waypoints a
// receiver holds, against Boost.Geometry's simplify (Douglas-Peucker) on the
// same points with the tolerance that leaves about as many.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include "wizard/gps_transfer.h"
#include "wizard/transfer_wizard.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

namespace {

constexpr int kPoints = 8000;
constexpr int kLimit = 250;
constexpr int kDirectionEvery = 200;

// A road that winds: a heading that drifts and turns now and then, steps of
// 10 to 60 metres, around 47 N 9 E.
std::vector<wizard::RoutePoint> Road() {
  std::mt19937 random(8000);
  std::uniform_real_distribution<double> drift(-0.15, 0.15), step(10, 60), turn(0, 1);
  double heading = 0.3, x = 0x81000000u, y = 0x6B800000u;
  const double unitsPerMetre = 8388608.0 / 111320.0;
  std::vector<wizard::RoutePoint> road;
  for (int i = 0; i < kPoints; ++i) {
    heading += drift(random) + (turn(random) < 0.01 ? 1.5 : 0);
    const double s = step(random) * unitsPerMetre;
    x += s * std::cos(heading);
    y += s * std::sin(heading) * 1.4;
    wizard::RoutePoint p;
    p.x = static_cast<std::uint32_t>(x);
    p.y = static_cast<std::uint32_t>(y);
    road.push_back(p);
  }
  return road;
}

std::vector<std::int32_t> Directions() {
  std::vector<std::int32_t> keep;
  for (int i = 0; i < kPoints; i += kDirectionEvery) keep.push_back(i);
  keep.push_back(kPoints - 1);
  return keep;
}

BLine ToBoost(const std::vector<wizard::RoutePoint>& road) {
  BLine line;
  for (const auto& p : road) line.emplace_back(static_cast<double>(p.x), static_cast<double>(p.y));
  return line;
}

// The tolerance at which simplify leaves about kLimit points.
double Tolerance(const BLine& line) {
  double low = 0, high = 1e7;
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2;
    BLine out;
    bg::simplify(line, out, mid);
    (static_cast<int>(out.size()) > kLimit ? low : high) = mid;
  }
  return high;
}

void BM_ThinRoutePoints(benchmark::State& state) {
  const auto road = Road();
  const auto keep = Directions();
  int kept = 0;
  for (auto _ : state) {
    auto points = road;
    auto mustKeep = keep;
    kept = wizard::TransferWizard::ThinRoutePoints(points, mustKeep, kLimit);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["kept"] = kept;
}
BENCHMARK(BM_ThinRoutePoints)->Unit(benchmark::kMillisecond);

void BM_BoostSimplify(benchmark::State& state) {
  const BLine line = ToBoost(Road());
  const double tolerance = Tolerance(line);
  std::size_t kept = 0;
  for (auto _ : state) {
    BLine out;
    bg::simplify(line, out, tolerance);
    kept = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_BoostSimplify)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
