// Imports arbitrary bytes as an OSM XML document, from memory: the importer
// must answer with a store or an error, never crash or throw.
#include <cstdint>
#include <string>

#include "host/import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::FeatureStore store;
  std::string error;
  host::ImportOsmBytes(data, size, "osm", {}, store, &error);
  return 0;
}
