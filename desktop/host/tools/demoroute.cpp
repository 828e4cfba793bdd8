// qarn_demoroute: a road route across a street map in a handheld folder, for
// the demo.
//
//   qarn_demoroute HANDHELD_ROOT MAP ROUTE
//
// Opens "\My Documents\MAP" under the handheld root, takes the road nodes of
// its road records, and routes (the library's router, "Shortest") from the
// node nearest the map's north-west corner to the one nearest its south-east
// corner, trying pairs further in when no road joins them; the route is
// written as "\My Documents\ROUTE".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geo/point.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "map/storage.h"
#include "platform/bytes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s HANDHELD_ROOT MAP ROUTE\n", argv[0]);
    return 2;
  }
  setenv("QARN_HANDHELD_ROOT", argv[1], 1);
  DmSuppSetActivePath(u"\\My Documents");
  const LocalID id = DmFindDatabase(0, argv[2]);
  DmOpenRef db = id ? DmOpenDatabase(0, id, dmModeReadOnly) : nullptr;
  if (!db) {
    std::fprintf(stderr, "no map %s\n", argv[2]);
    return 1;
  }
  std::vector<geoPoint> nodes;
  for (UInt16 r = 0; r < DmNumRecords(db); ++r) {
    const MemHandle h = DmQueryRecord(db, r);
    const auto* p = h ? static_cast<const UInt8*>(MemHandleLock(h)) : nullptr;
    if (!p) continue;
    const UInt32 size = MemHandleSize(h);
    if (size >= 28 && p[0] == 'C' && p[1] == 'T') {
      const UInt32 n = platform::GetBE16(p + 20);
      for (UInt32 i = 0; i < n && 28 + 10 * i + 8 <= size; ++i)
        nodes.push_back(geoPoint{platform::GetBE32(p + 28 + 10 * i), platform::GetBE32(p + 32 + 10 * i)});
    }
    MemHandleUnlock(h);
  }
  DmCloseDatabase(db);
  if (nodes.size() < 2) {
    std::fprintf(stderr, "%s has no road network\n", argv[2]);
    return 1;
  }
  // From the north-west to the south-east: nodes by x + y.
  std::sort(nodes.begin(), nodes.end(), [](geoPoint a, geoPoint b) {
    return std::uint64_t{a.x} + a.y < std::uint64_t{b.x} + b.y;
  });
  const DataSourceDBRef ref = DataSourceMakeSourceRef(0, id);
  const std::size_t n = nodes.size();
  for (std::size_t k = 0; k < 20 && 2 * k * n / 40 + 1 < n; ++k) {
    const geoPoint stops[2] = {nodes[k * n / 40], nodes[n - 1 - k * n / 40]};
    const UInt16 result =
        RouteBetweenGeopoints(1, &ref, 2, stops, argv[3], "Start", "Finish", 0, nullptr, nullptr, nullptr, nullptr);
    if (result == 0) {
      std::printf("routed %s\n", argv[3]);
      return 0;
    }
    if (const LocalID left = DmFindDatabase(0, argv[3])) DmDeleteDatabase(0, left);
  }
  std::fprintf(stderr, "no road joins the map's corners\n");
  return 1;
}
