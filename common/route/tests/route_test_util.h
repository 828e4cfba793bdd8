// Helpers shared by the route class tests of both text widths.
#pragma once

#include <string>
#include <vector>

#include "route/routemgr.h"
#include "testing/routeimage.h"

namespace route_test {

using RString = std::basic_string<RouteChar>;

// A route text from ASCII (or raw bytes, zero-extended in the 16-bit form).
inline RString RT(const std::string& s) {
  RString out;
  for (unsigned char c : s) out.push_back(static_cast<RouteChar>(c));
  return out;
}

// A route text as bytes (low byte of each character), or "<null>".
inline std::string Str(const RouteChar* s) {
  if (!s) return "<null>";
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s & 0xFF));
  return out;
}

// Reaches the protected totals and flag.
struct Route : CRouteMgr {
  using CRouteMgr::items_;
  using CRouteMgr::lastItemIsVia_;
  using CRouteMgr::numItems_;
  using CRouteMgr::shape_;
  using CRouteMgr::totalMiles_;
  using CRouteMgr::totalTime_;
  using CRouteMgr::vias_;
};

inline std::int32_t Load(CRouteMgr& r, const std::vector<std::uint8_t>& image) {
  return r.create(image.data(), image.size());
}

// A small road route: 3 vias, 5 items on 9 shape points along the equator
// eastwards from longitude 10, every item point a shape point.
inline testing_route::ImageSpec SampleSpec() {
  using testing_route::GeoFromDegrees;
  testing_route::ImageSpec s;
  s.name = "Sample route";
  s.totalTime = 900;
  s.totalMiles = 5.5;
  for (int i = 0; i < 9; ++i) s.shape.push_back(GeoFromDegrees(0.0, 10.0 + 0.01 * i));
  const int at[] = {0, 2, 4, 6, 7};
  const char* dirs[] = {"E", "NE", "ENE", "N/A", ""};
  for (int i = 0; i < 5; ++i) {
    testing_route::ImageItem it;
    it.name = "Item " + std::to_string(i);
    it.dir = dirs[i];
    it.time = 100 * i;
    it.dist = 1000 * i;
    it.isVia = 0;
    it.cfcc = 2 + i;
    it.pt = s.shape[at[i]];
    s.items.push_back(it);
  }
  s.vias = {{"Home", s.shape[0]}, {"Shop", s.shape[4]}, {"Work", s.shape[8]}};
  return s;
}

}  // namespace route_test
