/*
 * Turns the host's first source into one export job, with MapArea giving the ground to cut, and
 * hands back that area with the run's result.
 */
#include "makemap.h"

#include <algorithm>

#include "export/harness.h"
#include "export/palmserializer2.h"
#include "host/host_object.h"

namespace makemap {

geoRect MapArea(const host::FeatureStore& store) {
  // Line features can only widen the stored bounds, and other geometry leaves them alone.
  geoRect area = store.bounds;
  for (const host::Feature& f : store.features) {
    if (f.geometry != host::Geometry::kLine) continue;
    for (const geoPoint& p : f.points) {
      area.xmin = std::min(area.xmin, p.x);
      area.ymin = std::min(area.ymin, p.y);
      area.xmax = std::max(area.xmax, p.x);
      area.ymax = std::max(area.ymax, p.y);
    }
  }
  // A margin of some 50 m keeps the outermost nodes off the area's edge.
  constexpr std::uint32_t kMargin = 0x1000;
  area.xmin -= kMargin;
  area.ymin -= kMargin;
  area.xmax += kMargin;
  area.ymax += kMargin;
  return area;
}

Made ExportMap(host::HostObject& host, const std::string& desktopPath, const Options& options) {
  Made made;
  host::HostSource* source = host.map().NextSource(nullptr);
  if (source == nullptr) {
    made.result = kExportOpenFailed;
    return made;
  }
  made.area = MapArea(source->store());
  const geoRect& a = made.area;
  // Halving before adding avoids 32-bit wrap: 0xC0000000 and 0xE0000000 give 0xD0000000.
  const geoPoint centre{a.xmin / 2 + a.xmax / 2, a.ymin / 2 + a.ymax / 2};
  const MapDescriptor descriptor = MakeMapDescriptor(1, 1, 0, centre, 12);

  VectorExport job;
  job.streetMap = true;
  job.routing = options.roads;
  job.areaInfo.deviceKind = kDevicePalmOS;
  job.areaInfo.bitDepth = 8;
  job.areas = {made.area};
  // Levels 10 and 12 give the mask 0x1400; the range check keeps the shift defined.
  for (int level : options.levels)
    if (level >= 0 && level < 32) job.levelMask |= 1u << level;
  job.outputPath = desktopPath;
  job.cutterName = "QarnHH Rareves";
  // The job holds the address of a local, so the descriptor must stay in scope until
  // RunVectorExport returns.
  job.descriptor = &descriptor;
  job.colourDepth = 8;
  ExportComponent component;
  made.result = RunVectorExport(host, component, job);
  return made;
}

}  // namespace makemap
