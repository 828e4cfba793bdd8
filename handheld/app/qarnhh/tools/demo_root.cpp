#include "demo_root.h"

#include <cstdlib>

#include "map/dm.h"
#include "map/route.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace qarnhh_demo {

std::string PrepareRoot(const std::filesystem::path& root, const std::filesystem::path& helpDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(root / "My Documents", ec);
  fs::create_directories(root / "Windows", ec);
  if (ec) return "cannot make the folders under " + root.string() + ": " + ec.message();
  setenv("QARN_HANDHELD_ROOT", root.c_str(), 1);

  DmSuppSetActivePath(u"\\My Documents");
  if (const LocalID old = DmFindDatabase(0, "Sample-Map.pdb")) DmDeleteDatabase(0, old);
  if (const LocalID old = DmFindDatabase(0, "Sample-Route.rte")) DmDeleteDatabase(0, old);
  // Find searches level-12 tiles only, which the town is made without
  // unless asked.
  mapbuilder::TownOptions options;
  options.searchLevel = true;
  if (mapbuilder::BuildTown(options).Write("Sample-Map.pdb") != 0) return "the sample map could not be written";
  const DataSourceDBRef town = DataSourceMakeSourceRef(0, DmFindDatabase(0, "Sample-Map.pdb"));
  // From the street in front of Memorial Hospital (south-west of the
  // centre) to the one in front of Harbor Falls High School (north-east),
  // as the route's first and last rows name them.
  const auto from = mapbuilder::TownPoint(550, 1000, options), to = mapbuilder::TownPoint(1250, 400, options);
  const geoPoint stops[] = {{from.x, from.y}, {to.x, to.y}};
  if (RouteBetweenGeopoints(1, &town, 2, stops, "Sample-Route.rte", "Memorial Hospital", "High School", 0, nullptr,
                            nullptr, nullptr, nullptr) != 0)
    return "the sample route could not be computed";

  // On its very first start the program shows no route (no active route
  // is set yet, and only a named one is put on the map), so the demo's
  // first start would differ from every later one. A fresh root gets the
  // settings a first run leaves behind: the sample map and route active,
  // the map at the town's centre and its magnification.
  qarnhh::SettingsLoad();
  if (qarnhh::SettingsGetActiveMap()[0] == 0 && qarnhh::SettingsGetActiveItin()[0] == 0) {
    qarnhh::SettingsSetActiveMap(u"\\My Documents\\Sample-Map.pdb");
    qarnhh::SettingsSetActiveItin(u"\\My Documents\\Sample-Route.rte");
    const double lon = mapbuilder::TownCenterX(options) / 8388608.0 - 256.0;
    const double lat = 256.0 - mapbuilder::TownCenterY(options) / 8388608.0;
    qarnhh::SettingsSetMapCenter(lat, lon);
    qarnhh::SettingsSetMag(13);
    if (qarnhh::SettingsSave(qarnhh::kSectionData) != 0 || qarnhh::SettingsSave(qarnhh::kSectionMap) != 0)
      return "the demo's settings could not be written";
  }

  if (fs::is_directory(helpDir)) {
    for (const auto& page : fs::directory_iterator(helpDir)) {
      if (page.path().extension() != ".htm") continue;
      fs::copy_file(page.path(), root / "Windows" / page.path().filename(), fs::copy_options::overwrite_existing,
                    ec);
      if (ec) return "cannot copy " + page.path().string() + ": " + ec.message();
    }
  }
  return {};
}

}  // namespace qarnhh_demo
