// The host's coordinates, the names of waypoints sent to a receiver or a
// handheld, and the thinning of a route's points to what a receiver holds.
#include <cmath>
#include <string>
#include <vector>

#include "orbenth/orbenth.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // 2^23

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
  auto length = [&](std::int32_t from, std::int32_t to) {
    double sum = 0;
    for (auto j = static_cast<std::size_t>(from); j < static_cast<std::size_t>(to); ++j)
      sum += geoDistance(&at[j], &at[j + 1]);
    return sum;
  };
  std::vector<double> sums;
  for (std::size_t k = 0; k + 1 < kept.size(); ++k) sums.push_back(length(kept[k], kept[k + 1]));

  for (std::int32_t pass = 0; pass < n && static_cast<std::int32_t>(kept.size()) < limit; ++pass) {
    if (sums.empty()) break;
    std::size_t pair = 0;
    for (std::size_t k = 1; k < sums.size(); ++k)
      if (sums[k] > sums[pair]) pair = k;
    const std::int32_t a = kept[pair], b = kept[pair + 1];
    double farthest = 0;
    std::int32_t found = -1;
    for (std::int32_t j = a; j <= b; ++j) {
      const double d = geoDistanceToLine(&at[static_cast<std::size_t>(j)], &at[static_cast<std::size_t>(a)],
                                         &at[static_cast<std::size_t>(b)], nullptr);
      if (d > farthest) {
        farthest = d;
        found = j;
      }
    }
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
