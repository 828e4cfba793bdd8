#include "makemap.h"

#include <algorithm>

#include "export/harness.h"
#include "export/palmserializer2.h"
#include "host/host_object.h"

namespace makemap {

geoRect MapArea(const host::FeatureStore& store) {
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
  const geoPoint centre{a.xmin / 2 + a.xmax / 2, a.ymin / 2 + a.ymax / 2};
  const MapDescriptor descriptor = MakeMapDescriptor(1, 1, 0, centre, 12);

  // The road source is the host's source that carries roads; its folder of
  // routing connectivity is written once and opened by the serializer.
  host::HostSource* roads = nullptr;
  if (options.roads) {
    for (host::HostSource* s = source; s != nullptr; s = host.map().NextSource(s)) {
      if (s->usage() & host::HostSource::kUsageRoads) {
        roads = s;
        break;
      }
    }
  }
  std::string folder;
  const bool connectivity = roads && !options.connectivity.empty() &&
                            host.GetProductData(host::kRoutingConnectivity, &folder) == 0;

  ExportAreaInfo info{};
  info.deviceKind = kDevicePalmOS;
  info.bitDepth = 8;
  VectorExport job;
  job.makeSerializer = [&]() -> CDSerializer* {
    auto* s = new cmapser::PalmSerializer2(cmapser::kStreetMapName);
    s->ConnectProgress(&host);
    s->SetAreaInfo(info);
    if (roads) {
      s->SetRoadSource(roads);
      if (connectivity) s->SetConnectivityPath(options.connectivity.c_str(), 9);
    }
    return s;
  };
  job.areas = {made.area};
  for (int level : options.levels)
    if (level >= 0 && level < 32) job.levelMask |= 1u << level;
  job.outputPath = desktopPath;
  job.cutterName = "QarnHH Rareves";
  job.descriptor = &descriptor;
  job.colourDepth = 8;
  ExportComponent component;
  made.result = RunVectorExport(host, component, job);
  return made;
}

}  // namespace makemap
