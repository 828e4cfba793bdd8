// Feeds arbitrary bytes to CRouteMgr::create as a native route image, then
// asks every accessor about every index the route admits and a few beyond.
// Built once per text width (fuzz_route_create, fuzz_route_create_a).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "route/routemgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copy so the image is exactly `size` bytes on the heap: a read past it
  // is caught.
  std::vector<std::uint8_t> image(data, data + size);
  CRouteMgr r;
  if (r.create(image.data(), image.size()) != kRouteOk) return 0;

  volatile std::uint64_t sink = 0;
  const int items = r.getNumberOfItin();
  for (int i = -2; i <= items + 1; ++i) {
    geoPoint p{0, 0};
    r.getItinGeo(i, &p);
    const RouteChar* name = r.getItinName(i);
    const RouteChar* dir = r.getItinDir(i);
    if (name)
      for (; *name; ++name) sink = sink + static_cast<std::uint64_t>(*name);
    if (dir)
      for (; *dir; ++dir) sink = sink + static_cast<std::uint64_t>(*dir);
    sink = sink + static_cast<std::uint64_t>(r.getItinTime(i)) + static_cast<std::uint64_t>(r.getItinDist(i)) +
           static_cast<std::uint64_t>(r.getItinIsVia(i)) + static_cast<std::uint64_t>(r.getItinCfcc(i)) + p.x +
           p.y;
    (void)r.getItinDistKm(i);
  }
  for (int i = -1; i <= r.getNumberOfVias(); ++i) {
    geoPoint p{0, 0};
    r.getViaGeo(i, &p);
    const RouteChar* name = r.getViaName(i);
    if (name)
      for (; *name; ++name) sink = sink + static_cast<std::uint64_t>(*name);
    sink = sink + p.x;
  }
  const int shape = r.getNumberOfShape();
  if (const geoPoint* all = r.getAllShapeGeo(shape))
    for (int i = 0; i < shape; ++i) sink = sink + all[i].x + all[i].y;
  for (const RouteChar* n = r.getRouteName(); *n; ++n) sink = sink + static_cast<std::uint64_t>(*n);

  // A direct route through whatever vias were loaded, then empty it.
  r.calculateRoute(static_cast<double>(size % 90));
  r.destroy();
  r.clearRoute();
  return 0;
}
