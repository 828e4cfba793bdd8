// The host's coordinates, the names of waypoints sent to a receiver or a
// handheld, and the thinning of a route's points to what a receiver holds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbenth/orbenth.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // 2^23

// The first point of at[a .. b] farthest (above 0) from the line a-b, as
// geoDistanceToLine measures; -1 when none is off the line. That measure
// settles the nearest point on the sphere by a long search, so over a
// stretch no more than kSmallSpan degrees across, below kPolar degrees of
// latitude, it is taken only where it can matter: the plane at each point
// (its longitude shortened by the cosine of its latitude, with the same
// first guess of the nearest point) gives every distance to within about
// tan(latitude) times the distance in radians, as the scale drifts with
// the latitude. Only the points the plane puts near enough the farthest to
// be farthest on the sphere are measured; the others cannot reach it, so
// the first farthest point is the one a measurement of every point gives.
// A wider stretch has every point measured.
struct Plane {
  std::vector<double> shrink;  // cos(latitude) of each point
};

std::int32_t Farthest(const std::vector<geoPoint>& at, const Plane& plane, std::int32_t a, std::int32_t b,
                      std::vector<double>& exact) {
  constexpr double kSmallSpan = 0.25;
  constexpr double kPolar = 75;
  constexpr double kRadian = 0.017453292519943295;
  // Well above the rounding of the nearest point (about 2e-5 km).
  constexpr double kSlackKm = 1e-4;
  const geoPoint* start = &at[static_cast<std::size_t>(a)];
  const geoPoint* end = &at[static_cast<std::size_t>(b)];
  auto measure = [&](std::int32_t j) {
    return geoDistanceToLine(&at[static_cast<std::size_t>(j)], start, end, nullptr);
  };
  const auto length = static_cast<std::size_t>(b - a + 1);
  exact.assign(length, -1.0);  // -1: not measured

  std::uint32_t xmin = start->x, xmax = start->x, ymin = start->y, ymax = start->y;
  for (std::int32_t j = a; j <= b; ++j) {
    const geoPoint& p = at[static_cast<std::size_t>(j)];
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  const bool small = (xmax - xmin) <= kSmallSpan * kUnitsPerDegree && (ymax - ymin) <= kSmallSpan * kUnitsPerDegree &&
                     std::fabs(HostLatitude(ymin)) < kPolar && std::fabs(HostLatitude(ymax)) < kPolar;
  if (small) {
    const double x0 = start->x, y0 = start->y;
    const double dx = static_cast<double>(end->x) - x0, dy = static_cast<double>(end->y) - y0;
    std::vector<double>& flat = exact;  // the plane's distances first, in units
    double flatMost = 0;
    for (std::int32_t j = a; j <= b; ++j) {
      const geoPoint& p = at[static_cast<std::size_t>(j)];
      const double c = plane.shrink[static_cast<std::size_t>(j)];
      const double ex = dx * c, ey = dy, len2 = ex * ex + ey * ey;
      double t = len2 > 0 ? ((p.x - x0) * c * ex + (p.y - y0) * ey) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ox = (p.x - (x0 + t * dx)) * c, oy = p.y - (y0 + t * dy);
      const double d = std::sqrt(ox * ox + oy * oy);
      flat[static_cast<std::size_t>(j - a)] = d;
      flatMost = std::max(flatMost, d);
    }
    // How far the plane at a point may be off at a distance d (radians)
    // from it: its longitude scale drifts by tan(latitude) per radian of
    // latitude, so by about tan(latitude) x d (three times that, to be
    // safe), and the sphere bends away by about d squared; what can be as
    // far as the farthest within that is measured.
    const double slope = std::tan(std::max(std::fabs(HostLatitude(ymin)), std::fabs(HostLatitude(ymax))) * kRadian);
    auto off = [slope](double units) {
      const double d = units / kUnitsPerDegree * kRadian;
      return 3 * slope * d + d * d + 1e-7;
    };
    const double slackUnits = kSlackKm / 111.0 * kUnitsPerDegree;
    const double least = flatMost * (1 - off(flatMost)) - slackUnits;
    for (std::int32_t j = a; j <= b; ++j) {
      double& d = exact[static_cast<std::size_t>(j - a)];
      d = d * (1 + off(d)) + slackUnits >= least ? measure(j) : -1.0;
    }
  } else {
    for (std::int32_t j = a; j <= b; ++j) exact[static_cast<std::size_t>(j - a)] = measure(j);
  }
  double farthest = 0;
  std::int32_t found = -1;
  for (std::int32_t j = a; j <= b; ++j) {
    const double d = exact[static_cast<std::size_t>(j - a)];
    if (d > farthest) {
      farthest = d;
      found = j;
    }
  }
  return found;
}

}  // namespace

bool ValidHostPosition(const geoPoint& p) {
  return p.y >= kHostNorthY && p.y <= kHostSouthY && p.x >= kHostWestX && p.x <= kHostEastX;
}

double HostLatitude(std::uint32_t y) { return 256.0 - y / kUnitsPerDegree; }
double HostLongitude(std::uint32_t x) { return x / kUnitsPerDegree - 256.0; }

bool DegreesToHost(double latitude, double longitude, geoPoint* out) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  const double x = std::floor((longitude + 256.0) * kUnitsPerDegree + 0.5);
  const double y = std::floor((256.0 - latitude) * kUnitsPerDegree + 0.5);
  if (!(y >= kHostNorthY && y <= kHostSouthY && x >= kHostWestX && x <= kHostEastX)) return false;
  *out = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
  return true;
}

std::string TransferWizard::MakeGpsWaypointName(const std::string& text, bool prefixNumber, int number) {
  auto trim = [](std::string s) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
  };
  std::string name = text;
  if (prefixNumber && !text.empty()) name = trim(std::to_string(number) + text);
  if (name.empty()) {
    name = std::to_string(number);
    if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
    name = trim(name);
  }
  return name;
}

std::string TransferWizard::MakeHandheldName(const std::string& text) {
  // Bytes are taken as unsigned: one above 127 is no letter here (the
  // handheld's file names keep to ASCII) and becomes part of a run.
  std::string name;
  bool inRun = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (kept) {
      name += ch;
      inRun = false;
    } else if (!inRun) {
      name += '-';
      inRun = true;
    }
  }
  return name;
}

int TransferWizard::ThinRoutePoints(std::vector<RoutePoint>& points, std::vector<std::int32_t>& mustKeep,
                                    int limit) {
  if (points.empty()) return 0;
  if (points.size() <= static_cast<std::size_t>(limit < 0 ? 0 : limit)) return static_cast<int>(points.size());
  const std::vector<RoutePoint> input = std::move(points);
  points.clear();
  const auto n = static_cast<std::int32_t>(input.size());
  std::vector<geoPoint> at(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) at[i] = {input[i].x, input[i].y};

  // The kept points by source index, in input order.
  std::vector<std::int32_t> kept;
  for (std::int32_t i = 0; i < n; ++i) {
    for (auto it = mustKeep.begin(); it != mustKeep.end(); ++it) {
      if (*it != i) continue;
      kept.push_back(i);
      mustKeep.erase(it);
      break;
    }
  }

  // The great-circle length of the input between two source indexes, summed
  // from the first in order. Each pair's sum is kept until the pair splits,
  // so every sum compared is the one a fresh summation would give.
  // The distances between consecutive points are measured once; each sum
  // adds them in the same order a fresh summation would.
  std::vector<double> step(input.size() > 1 ? input.size() - 1 : 0);
  for (std::size_t j = 0; j < step.size(); ++j) step[j] = geoDistance(&at[j], &at[j + 1]);
  auto length = [&](std::int32_t from, std::int32_t to) {
    double sum = 0;
    for (auto j = static_cast<std::size_t>(from); j < static_cast<std::size_t>(to); ++j) sum += step[j];
    return sum;
  };
  std::vector<double> sums;
  for (std::size_t k = 0; k + 1 < kept.size(); ++k) sums.push_back(length(kept[k], kept[k + 1]));

  std::vector<double> scratch;
  Plane plane;
  plane.shrink.resize(input.size());
  for (std::size_t j = 0; j < input.size(); ++j) plane.shrink[j] = std::cos(HostLatitude(at[j].y) * 0.017453292519943295);
  for (std::int32_t pass = 0; pass < n && static_cast<std::int32_t>(kept.size()) < limit; ++pass) {
    if (sums.empty()) break;
    std::size_t pair = 0;
    for (std::size_t k = 1; k < sums.size(); ++k)
      if (sums[k] > sums[pair]) pair = k;
    const std::int32_t a = kept[pair], b = kept[pair + 1];
    const std::int32_t found = Farthest(at, plane, a, b, scratch);
    // Nothing off the line: every later pass would pick the same pair and
    // find nothing again, so they can be spared.
    if (found < 0) break;
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(pair) + 1, found);
    sums[pair] = length(a, found);
    sums.insert(sums.begin() + static_cast<std::ptrdiff_t>(pair) + 1, length(found, b));
  }

  points.reserve(kept.size());
  for (std::int32_t i : kept) points.push_back(input[static_cast<std::size_t>(i)]);
  return static_cast<int>(points.size());
}

}  // namespace wizard
