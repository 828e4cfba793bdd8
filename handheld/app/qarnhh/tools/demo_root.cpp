#include "demo_root.h"

#include <cstdlib>

#include "map/dm.h"
#include "map/route.h"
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
  // From the hospital's corner in the north-west to the school's in the
  // south-east of the town.
  const auto from = mapbuilder::TownPoint(250, 150, options), to = mapbuilder::TownPoint(1350, 1050, options);
  const geoPoint stops[] = {{from.x, from.y}, {to.x, to.y}};
  if (RouteBetweenGeopoints(1, &town, 2, stops, "Sample-Route.rte", "Memorial Hospital", "High School", 0, nullptr,
                            nullptr, nullptr, nullptr) != 0)
    return "the sample route could not be computed";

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
