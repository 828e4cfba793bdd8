// The routes the send and round-trip tests carry to a handheld: one the map
// library's router computes across the sample town, and the vias of a
// direct route between street corners of the West Oakland OSM extract.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/import.h"
#include "host/route_export_host.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace route_sources {

// Record 0 of the route the router writes between two points of the sample
// town; empty when it cannot route.
inline std::string TownRouteRecord() {
  namespace mb = mapbuilder;
  mb::MapFolder folder;
  DataSourceDBRef town = folder.Add("HarborFalls.pdb", mb::BuildTown());
  const auto a = mb::TownPoint(150, 100), b = mb::TownPoint(1450, 1000);
  const geoPoint stops[] = {{a.x, a.y}, {b.x, b.y}};
  if (RouteBetweenGeopoints(1, &town, 2, stops, "Town.rte", "Harbor Quay", "Mill Lane End", 0, nullptr, nullptr,
                            nullptr, nullptr) != 0)
    return {};
  std::string record;
  if (DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "Town.rte"), dmModeReadOnly)) {
    const MemHandle h = DmQueryRecord(db, 0);
    record.assign(static_cast<const char*>(MemHandleLock(h)), MemHandleSize(h));
    MemHandleUnlock(h);
    DmCloseDatabase(db);
  }
  return record;
}

// Three corners where two differently named streets of the West Oakland
// extract share a node; fewer when the extract cannot be read.
inline std::vector<host::RouteExportHost::Via> WestOaklandCorners() {
  host::FeatureStore store;
  std::string error;
  if (!host::ImportOsm(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, store, &error)) return {};
  std::map<std::int64_t, std::pair<std::set<std::string>, geoPoint>> nodes;
  for (const host::Feature& f : store.features) {
    if (f.geometry != host::Geometry::kLine || f.nodeIds.size() != f.points.size()) continue;
    const std::string name = host::UnmarkedName(f.name);
    if (name.empty()) continue;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
      auto& n = nodes[f.nodeIds[i]];
      n.first.insert(name);
      n.second = f.points[i];
    }
  }
  std::vector<host::RouteExportHost::Via> corners;
  for (const auto& [id, n] : nodes) {
    if (n.first.size() != 2) continue;
    corners.push_back({*n.first.begin() + " & " + *n.first.rbegin(), n.second});
    if (corners.size() == 3) break;
  }
  return corners;
}

}  // namespace route_sources
