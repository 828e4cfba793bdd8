// Imports an OpenStreetMap extract (.osm, .osm.bz2 or .pbf) into a feature
// store. Every failure is a false result with a message; nothing throws
// through this call.
#pragma once

#include <cstddef>
#include <string>

#include "host/store.h"

namespace host {

// Fills `store` from the extract at `path`. On failure returns false, leaves
// `store` empty and says why in `error` (when given).
bool ImportOsm(const std::string& path, const ImportConfig& config, FeatureStore& store,
               std::string* error);
// The same from bytes in memory in the given format ("osm" for XML, "pbf"),
// with no file: what the fuzzer feeds.
bool ImportOsmBytes(const void* data, std::size_t size, const std::string& format, const ImportConfig& config,
                    FeatureStore& store, std::string* error);

}  // namespace host
