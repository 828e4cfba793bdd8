// qarn_osmhost: imports an OpenStreetMap extract into the desktop host's
// feature store and reports what came in; optionally writes the routing
// connectivity folder of its roads.
//
//   qarn_osmhost EXTRACT [--state NAME] [--town NAME] [--connectivity DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "host/connectivity.h"
#include "host/import.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s EXTRACT [--state NAME] [--town NAME] [--connectivity DIR]\n",
                 argv[0]);
    return 2;
  }
  host::ImportConfig config;
  std::string connectivity;
  for (int i = 2; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--state") == 0 && hasValue) config.stateName = argv[++i];
    else if (std::strcmp(argv[i], "--town") == 0 && hasValue) config.townName = argv[++i];
    else if (std::strcmp(argv[i], "--connectivity") == 0 && hasValue) connectivity = argv[++i];
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  host::FeatureStore store;
  std::string error;
  if (!host::ImportOsm(argv[1], config, store, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto& s = store.stats;
  std::printf("features %zu\nroad ways %zu\nroad pieces %zu\none-ways %zu\ncut ways %zu\n"
              "broken multipolygons %zu\npoints of interest %zu (%zu with a phone)\n",
              store.features.size(), s.roadWays, s.roadPieces, s.oneWays, s.cutWays,
              s.brokenMultipolygons, s.pointsOfInterest, s.pointsWithPhone);
  for (const auto& st : store.states) std::printf("state %s\n", st.name.c_str());
  for (const auto& p : store.postal) {
    std::printf("zip %s %s, %s\n", p.zip.c_str(), p.town.c_str(), p.region.c_str());
  }
  if (!connectivity.empty() && !host::WriteConnectivity(store, connectivity, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
