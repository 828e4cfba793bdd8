// Imports arbitrary bytes as an OSM XML file: the importer must answer with a
// store or an error, never crash or throw.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "host/import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_osm_import_" + std::to_string(getpid()) + ".osm";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  host::FeatureStore store;
  std::string error;
  host::ImportOsm(path, {}, store, &error);
  std::remove(path.c_str());
  return 0;
}
