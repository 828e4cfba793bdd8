// Routing on a written map against a graph made without the importer and
// the writer (tests/make_graph.py over osmium-tool's output, checked in as
// tests/data/*.graph): for random stops at graph nodes, the map library's
// search costs what a plain Dijkstra between the same snapped candidates
// costs, a pair without a path gives 0x8502, and the route the library
// writes reads back through CRouteMgr with the total the road between the
// stops gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "geo/point.h"
#include "map/storage.h"
#include "route/network.h"
#include "testing/mapbuilder.h"

namespace route_check {

using Bytes = std::vector<std::uint8_t>;
inline constexpr std::uint64_t kNoPath = ~0ull;

// A directed graph: out[a] holds (b, tenths of a metre) for travel a -> b.
struct Graph {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> index;
  std::vector<geoPoint> points;
  std::vector<std::vector<std::pair<int, std::uint32_t>>> out;
  int Of(geoPoint p);
  // The node at a point, -1 when none.
  int Find(geoPoint p) const;
};
// tests/data/<name>.graph
Graph LoadGraph(const std::string& name);
std::uint64_t Dijkstra(const Graph& g, const std::vector<int>& from, const std::vector<int>& to);

// The records of a database file.
std::vector<Bytes> ReadRecords(const std::filesystem::path& file);

// A map opened for routing through the map library.
class MapRoutes {
 public:
  explicit MapRoutes(const Graph& graph) : graph_(graph) {}
  ~MapRoutes();
  MapRoutes(const MapRoutes&) = delete;
  MapRoutes& operator=(const MapRoutes&) = delete;

  // Adds the map's records as "<name>" to a map folder and opens the
  // routing state on it.
  void Open(const std::vector<Bytes>& records, const char* name);
  const DataSourceDBRef& Ref() const { return ref_; }
  maplib::route::RoutingState* State() { return state_; }

  struct Result {
    int found = 0;   // pairs with a path
    int exact = 0;   // of them, searches that cost the least
    int images = 0;  // routes read back
  };
  // For `pairs` random pairs of graph nodes: the search's cost under
  // "Shortest" is at least Dijkstra's and at most `slack` tenths above; for
  // the first `images` pairs with a path whose stops lie on nodes of the
  // road records, the route image check.
  Result ComparePairs(int pairs, unsigned seed, std::uint32_t slack, int images);

 private:
  std::vector<int> Candidates(geoPoint p, std::vector<UInt32>* ids);
  bool OnCandidate(geoPoint stop, const std::vector<UInt32>& ids);
  void CheckRouteImage(geoPoint from, geoPoint to, std::uint64_t best, const std::vector<UInt32>& origins,
                       const std::vector<UInt32>& dests, UInt32 reached, UInt32 seed);
  const Graph& graph_;
  mapbuilder::MapFolder folder_;
  mapbuilder::MapImage image_;
  DataSourceDBRef ref_{};
  maplib::route::RoutingState* state_ = nullptr;
};

}  // namespace route_check
