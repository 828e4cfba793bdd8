// Route point thinning as the tests check it: a plain reading of its steps
// (every sum recomputed on every pass, every pass run) and the operation
// itself on a list of positions, each giving the kept source indexes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbenth/orbenth.h"
#include "wizard/gps_transfer.h"
#include "wizard/transfer_wizard.h"

namespace {

using wizard::RoutePoint;
using wizard::TransferWizard;

// Starts from the indexes in keep and, until limit is reached, splits the longest stretch between
// two kept points at the point farthest from the line joining them. A list no longer than limit
// comes back whole, whatever keep holds.
std::vector<int> PlainThinning(const std::vector<geoPoint>& in, std::vector<int> keep, int limit) {
  const int n = static_cast<int>(in.size());
  if (n == 0) return {};
  std::vector<int> all(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i;
  if (n <= limit) return all;
  std::vector<int> kept;
  // Walking i upwards gives kept in ascending order with no index twice, which the stretch sums
  // need. With keep {0, 9, 4, 4} kept becomes {0, 4, 9}; the second 4 is ignored.
  for (int i = 0; i < n; ++i)
    for (auto it = keep.begin(); it != keep.end(); ++it)
      if (*it == i) {
        kept.push_back(i);
        keep.erase(it);
        break;
      }
  // A pass that finds no point leaves kept as it was, so the pass count is what ends the loop
  // then.
  for (int pass = 0; pass < n && static_cast<int>(kept.size()) < limit; ++pass) {
    double best = -1;
    std::size_t pair = 0;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      double sum = 0;
      for (int j = kept[k]; j < kept[k + 1]; ++j) sum += geoDistance(&in[static_cast<std::size_t>(j)], &in[static_cast<std::size_t>(j) + 1]);
      if (sum > best) best = sum, pair = k;
    }
    if (kept.size() < 2) continue;
    const int a = kept[pair], b = kept[pair + 1];
    double far = 0;
    int found = -1;
    for (int j = a; j <= b; ++j) {
      const double d = geoDistanceToLine(&in[static_cast<std::size_t>(j)], &in[static_cast<std::size_t>(a)],
                                         &in[static_cast<std::size_t>(b)], nullptr);
      // The strict comparison from 0 passes over points lying on the line and gives a tie to the
      // earlier point.
      if (d > far) far = d, found = j;
    }
    if (found >= 0 && static_cast<int>(kept.size()) < limit)
      kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(pair) + 1, found);
  }
  return kept;
}

std::vector<int> Thinned(const std::vector<geoPoint>& in, std::vector<std::int32_t> keep, int limit) {
  std::vector<RoutePoint> points;
  for (std::size_t i = 0; i < in.size(); ++i) {
    RoutePoint p;
    p.x = in[i].x;
    p.y = in[i].y;
    // The source index travels in extra, and value and name are derived from it, so a point whose
    // fields were mixed up shows below.
    p.extra = static_cast<std::int32_t>(i);
    p.value = static_cast<double>(i) / 2;
    p.name = "p" + std::to_string(i);
    points.push_back(p);
  }
  const int count = TransferWizard::ThinRoutePoints(points, keep, limit);
  EXPECT_EQ(count, static_cast<int>(points.size()));
  std::vector<int> indexes;
  for (const RoutePoint& p : points) {
    EXPECT_EQ(p.name, "p" + std::to_string(p.extra)) << "points move whole";
    EXPECT_EQ(p.value, p.extra / 2.0);
    indexes.push_back(p.extra);
  }
  return indexes;
}

}  // namespace
