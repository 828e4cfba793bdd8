// ZIP and state groups. The extract carries postal codes only as samples
// (TIGER's codes on street sides, addresses with a postcode), so the ZIP
// areas are grown on a grid: each cell takes the code of its nearest sample,
// and the cells of one code merge into rings.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "raw.h"

namespace host::osm {
namespace {

struct Vertex {
  std::uint32_t i, j;
  bool operator<(const Vertex& o) const { return i != o.i ? i < o.i : j < o.j; }
  bool operator==(const Vertex& o) const { return i == o.i && j == o.j; }
};

// The boundary of a set of grid cells as closed rings of grid vertices. Each
// cell side with an outside neighbour is an edge, all walked the same way
// round their cell, so every vertex has as many edges leaving as arriving and
// chaining them end to start closes every ring. Where two parts touch only
// at a corner, the chaining turns the same way each time, which keeps the
// parts apart.
std::vector<std::vector<Vertex>> TraceCells(const std::vector<std::vector<bool>>& in,
                                            std::uint32_t n) {
  auto inside = [&](long i, long j) {
    return i >= 0 && j >= 0 && i < static_cast<long>(n) && j < static_cast<long>(n) && in[j][i];
  };
  std::multimap<Vertex, Vertex> edges;  // start -> end
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!in[j][i]) continue;
      // Cell (i, j) spans vertices i..i+1, j..j+1; its sides are walked
      // clockwise as the map shows it (j grows southwards, as y does).
      if (!inside(i, static_cast<long>(j) - 1)) edges.insert({{i, j}, {i + 1, j}});
      if (!inside(i + 1, j)) edges.insert({{i + 1, j}, {i + 1, j + 1}});
      if (!inside(i, j + 1)) edges.insert({{i + 1, j + 1}, {i, j + 1}});
      if (!inside(static_cast<long>(i) - 1, j)) edges.insert({{i, j + 1}, {i, j}});
    }
  }
  std::vector<std::vector<Vertex>> rings;
  while (!edges.empty()) {
    auto it = edges.begin();
    const Vertex first = it->first;
    Vertex prev = first, cur = it->second;
    edges.erase(it);
    std::vector<Vertex> ring{first};
    while (!(cur == first)) {
      ring.push_back(cur);
      auto range = edges.equal_range(cur);
      if (range.first == range.second) break;  // cannot happen for a closed boundary
      // At a corner shared by two parts, always take the same turn.
      auto pick = range.first;
      if (std::next(range.first) != range.second) {
        const long dx = static_cast<long>(cur.i) - prev.i, dy = static_cast<long>(cur.j) - prev.j;
        for (auto e = range.first; e != range.second; ++e) {
          const long ex = static_cast<long>(e->second.i) - cur.i,
                     ey = static_cast<long>(e->second.j) - cur.j;
          if (dx * ey - dy * ex > 0) pick = e;
        }
      }
      prev = cur;
      cur = pick->second;
      edges.erase(pick);
    }
    // Drop the vertices in the middle of straight runs.
    std::vector<Vertex> simple;
    const std::size_t m = ring.size();
    for (std::size_t k = 0; k < m; ++k) {
      const Vertex& a = ring[(k + m - 1) % m];
      const Vertex& b = ring[k];
      const Vertex& c = ring[(k + 1) % m];
      const long cross = (static_cast<long>(b.i) - a.i) * (static_cast<long>(c.j) - b.j) -
                         (static_cast<long>(b.j) - a.j) * (static_cast<long>(c.i) - b.i);
      if (cross != 0) simple.push_back(b);
    }
    if (simple.size() >= 3) rings.push_back(std::move(simple));
  }
  return rings;
}

std::string Majority(const std::map<std::string, int>& votes) {
  std::string best;
  int most = 0;
  for (const auto& [name, n] : votes) {
    if (n > most) {
      most = n;
      best = name;
    }
  }
  return best;
}

}  // namespace

void BuildGroups(const RawData& raw, const ImportConfig& config, FeatureStore& store) {
  const geoRect b = store.bounds;
  // The state: admin_level=4 areas came in as groups already; otherwise a
  // rectangle around the extract, named from the data or the configuration.
  if (store.states.empty() && b.xmax > b.xmin && b.ymax > b.ymin) {
    Group g;
    g.classCode = 0x118B0840;
    g.name = Majority(raw.stateVotes);
    if (g.name.empty()) g.name = config.stateName;
    g.rings.push_back({{b.xmin, b.ymin}, {b.xmax, b.ymin}, {b.xmax, b.ymax}, {b.xmin, b.ymax}});
    store.states.push_back(std::move(g));
  }
  const std::string region = store.states.empty() ? config.stateName : store.states.front().name;

  // Samples: TIGER's street-side codes at the middle of each segment, and
  // addresses with a postcode.
  std::vector<ZipSample> samples = raw.zipSamples;
  for (const auto& r : raw.roads) {
    for (const std::string* zip : {&r.zipLeft, &r.zipRight}) {
      if (zip->empty()) continue;
      for (std::size_t k = 1; k < r.nodes.size(); ++k) {
        if (!r.nodes[k - 1].valid || !r.nodes[k].valid) continue;
        const geoPoint a = r.nodes[k - 1].at, c = r.nodes[k].at;
        samples.push_back({*zip, {a.x / 2 + c.x / 2, a.y / 2 + c.y / 2}});
      }
    }
  }
  const std::uint32_t n = std::max<std::uint32_t>(1, config.zipGridCells);
  if (!samples.empty() && b.xmax > b.xmin && b.ymax > b.ymin) {
    const double lat = 256.0 - (b.ymin / 2.0 + b.ymax / 2.0) / 8388608.0;
    const double xScale = std::cos(lat * 3.14159265358979323846 / 180.0);
    const double w = static_cast<double>(b.xmax - b.xmin) / n;
    const double h = static_cast<double>(b.ymax - b.ymin) / n;
    std::vector<std::vector<int>> code(n, std::vector<int>(n, -1));
    std::vector<std::string> codes;
    for (const auto& s : samples) {
      if (std::find(codes.begin(), codes.end(), s.zip) == codes.end()) codes.push_back(s.zip);
    }
    std::sort(codes.begin(), codes.end());
    for (std::uint32_t j = 0; j < n; ++j) {
      for (std::uint32_t i = 0; i < n; ++i) {
        const double cx = b.xmin + (i + 0.5) * w, cy = b.ymin + (j + 0.5) * h;
        double best = std::numeric_limits<double>::max();
        const std::string* bestZip = nullptr;
        for (const auto& s : samples) {
          const double dx = (s.at.x - cx) * xScale, dy = s.at.y - cy;
          const double d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            bestZip = &s.zip;
          }
        }
        code[j][i] = static_cast<int>(std::find(codes.begin(), codes.end(), *bestZip) - codes.begin());
      }
    }
    auto vertexAt = [&](std::uint32_t i, std::uint32_t j) {
      // The last grid line lands exactly on the bounds.
      const std::uint32_t x = i == n ? b.xmax : b.xmin + static_cast<std::uint32_t>(std::llround(i * w));
      const std::uint32_t y = j == n ? b.ymax : b.ymin + static_cast<std::uint32_t>(std::llround(j * h));
      return geoPoint{x, y};
    };
    for (std::size_t c = 0; c < codes.size(); ++c) {
      std::vector<std::vector<bool>> in(n, std::vector<bool>(n, false));
      double sx = 0, sy = 0;
      int cells = 0;
      for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
          if (code[j][i] != static_cast<int>(c)) continue;
          in[j][i] = true;
          sx += b.xmin + (i + 0.5) * w;
          sy += b.ymin + (j + 0.5) * h;
          ++cells;
        }
      }
      if (cells == 0) continue;
      Group g;
      g.classCode = 0x118C0410;
      g.name = codes[c];
      for (const auto& ring : TraceCells(in, n)) {
        g.rings.emplace_back();
        for (const auto& v : ring) g.rings.back().push_back(vertexAt(v.i, v.j));
      }
      store.zips.push_back(std::move(g));

      // The town: the city most addresses of the code name (by their
      // postcode, or lying in its cells); else the place nearest the middle
      // of its cells; else the city most addresses of the extract name; else
      // the configuration.
      PostalEntry e;
      e.zip = codes[c];
      e.region = region;
      std::map<std::string, int> votes;
      for (const auto& city : raw.cities) {
        if (city.zip.empty()) {
          const long ci = static_cast<long>((city.at.x - static_cast<double>(b.xmin)) / w);
          const long cj = static_cast<long>((city.at.y - static_cast<double>(b.ymin)) / h);
          if (ci >= 0 && cj >= 0 && ci < static_cast<long>(n) && cj < static_cast<long>(n) &&
              code[cj][ci] == static_cast<int>(c))
            ++votes[city.city];
        } else if (city.zip == codes[c]) {
          ++votes[city.city];
        }
      }
      e.town = Majority(votes);
      if (e.town.empty() && !raw.places.empty()) {
        const double mx = sx / cells, my = sy / cells;
        double best = std::numeric_limits<double>::max();
        for (const auto& p : raw.places) {
          const double dx = (p.at.x - mx) * xScale, dy = p.at.y - my;
          if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            e.town = p.name;
          }
        }
      }
      if (e.town.empty()) {
        std::map<std::string, int> all;
        for (const auto& city : raw.cities) ++all[city.city];
        e.town = Majority(all);
      }
      if (e.town.empty()) e.town = config.townName;
      store.postal.push_back(std::move(e));
    }
  }
}

void AddGroupFeatures(FeatureStore& store) {
  // Postal and state groups are areas of the map too: the host emits them
  // with their names for map production, which builds its place lists from
  // them, and never paints them.
  for (const auto* groups : {&store.states, &store.zips}) {
    for (const Group& g : *groups) {
      Feature f;
      f.classCode = g.classCode;
      f.geometry = Geometry::kArea;
      f.name = g.name;
      for (const auto& ring : g.rings) {
        f.ringStarts.push_back(static_cast<std::uint32_t>(f.points.size()));
        f.points.insert(f.points.end(), ring.begin(), ring.end());
      }
      f.osmType = 'g';
      store.features.push_back(std::move(f));
    }
  }
}

}  // namespace host::osm
