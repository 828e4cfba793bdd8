/*
 * Serves imported map extracts to a map and to clients that ask for services by interface id.
 * AddExtract imports a file, keeps its postal entries and gives the map a source; the lookups for
 * phone numbers and road connectivity then walk the map's sources, while towns and regions come
 * from the postal list. Separately, a registered driver makes sources from a parameter set and
 * shares one imported store among those with the same path.
 */
#include "host/host_object.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "host/connectivity.h"
#include "host/import.h"

namespace host {
namespace {

constexpr char kIndexFile[] = "ZTS.DataDriver.Vect.IndexFile";
constexpr char kMagmapMode[] = "ZTS.DataDriver.Vect.MagmapMode";
constexpr char kMagmapString[] = "ZTS.DataDriver.Vect.MagmapString";
constexpr char kReturnAddresses[] = "ZTS.DataDriver.Vect.ReturnAddresses";

// Extracts imported by the driver, once per path, shared by its sources.
std::shared_ptr<const FeatureStore> ImportOnce(const std::string& path) {
  // Held during the import too, so a second caller for the same path waits and then gets the
  // finished store.
  static std::mutex mutex;
  // Weak pointers let a store go with its last user; a later request for the path imports it
  // again. A failed import leaves an empty entry, so the next call tries once more.
  static std::map<std::string, std::weak_ptr<const FeatureStore>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto kept = cache[path].lock()) return kept;
  auto store = std::make_shared<FeatureStore>();
  if (!ImportOsm(path, {}, *store, nullptr)) return nullptr;
  cache[path] = store;
  return store;
}

const ztParameterDefinition kDefinitions[] = {
    {kIndexFile, 1},
    {kMagmapMode, 1},
    {kMagmapString, 1},
    {kReturnAddresses, 0},
};
// The count must match the entries of kDefinitions.
const ztParameterDefinitionList kDefinitionList{kDefinitions, 4};

class Vector98Driver final : public ztDataDriver {
 public:
  int GetParameter(ztDataParameter* param) override {
    if (param == nullptr || param->name == nullptr) return -1;
    if (std::string(param->name) == kZtParameterDefinitions) {
      // The value is the address of a static list, so it stays valid and the caller has nothing to
      // free.
      param->value = reinterpret_cast<std::uintptr_t>(&kDefinitionList);
      return 0;
    }
    return -1;
  }

  int CreateDataSource(ztDataConnection** out, ParameterSet* params, std::int32_t, std::int32_t) override {
    void* value = nullptr;
    // The index file is required; the two magmap parameters below are optional and copied when
    // present.
    if (out == nullptr || paramGet(params, kIndexFile, &value) != 0 || value == nullptr) return -1;
    const std::string path = static_cast<const char*>(value);
    auto store = ImportOnce(path);
    if (!store) return -1;
    // Sources the driver makes are numbered apart from the host's own.
    static std::int16_t next = 100;
    // The driver keeps no record of the source; the caller gets the bare pointer.
    auto* source = new HostSource(std::move(store), next++);
    source->Set(kIndexFile, path);
    for (const char* name : {kMagmapMode, kMagmapString}) {
      if (paramGet(params, name, &value) == 0 && value != nullptr) {
        source->Set(name, static_cast<const char*>(value));
      }
    }
    *out = source;
    return 0;
  }
};

}  // namespace

void RegisterHostDrivers() {
  for (const char* name : {"Vector98Blocks", "vector98"}) {
    dataRegisterDriver(name, [] { return new Vector98Driver(); });
  }
}

HostObject::HostObject(std::string connectivityFolder)
    : connectivityFolder_(std::move(connectivityFolder)) {}

HostObject::~HostObject() {
  // The map was given bare pointers, so they are taken out before sources_ destroys the objects.
  for (auto& s : sources_) map_.RemoveSource(s.get());
}

bool HostObject::AddExtract(const std::string& path, const ImportConfig& config, std::string* error) {
  auto store = std::make_shared<FeatureStore>();
  // Fails before anything in the host has changed.
  if (!ImportOsm(path, config, *store, error)) return false;
  for (const auto& e : store->postal) {
    // Text that does not start with a number becomes 0, which TownOfZip refuses to match.
    postal_.push_back({static_cast<std::int32_t>(std::atoi(e.zip.c_str())), e.town, e.region});
  }
  auto source = std::make_unique<HostSource>(store, static_cast<std::int16_t>(sources_.size() + 1));
  source->Set(kIndexFile, path);
  source->Set(kReturnAddresses, "no");
  map_.AddSource(source.get());
  if (sources_.empty()) {
    const geoRect& b = store->bounds;
    // Halving before adding avoids overflow: 0x80000000 and 0xC0000000 give 0xA0000000, while
    // their sum would need 33 bits. The first extract alone sets the centre.
    map_.SetCenterSecond(geoPoint{b.xmin / 2 + b.xmax / 2, b.ymin / 2 + b.ymax / 2});
  }
  sources_.push_back(std::move(source));
  // Makes the next GetProductData write the folder again with the new roads.
  connectivityWritten_ = false;
  return true;
}

void* HostObject::QueryService(const std::string& iid) {
  // Each cast yields the address of that base, so the caller must turn the void pointer back into
  // exactly the interface it asked for.
  if (iid == kIidProgress) return static_cast<HostProgress*>(this);
  if (iid == kIidPostal) return static_cast<HostPostal*>(this);
  if (iid == kIidRegion) return static_cast<HostRegion*>(this);
  if (iid == kIidPhone) return static_cast<HostPhone*>(this);
  if (iid == kIidMap) return static_cast<HostMapInterface*>(this);
  return nullptr;
}

int HostObject::GetProductData(const std::string& name, std::string* value) {
  if (name != kRoutingConnectivity || value == nullptr) return -1;
  if (!connectivityWritten_) {
    // One folder for the roads of every source of the map.
    FeatureStore roads;
    for (HostSource* s = map_.NextSource(nullptr); s != nullptr; s = map_.NextSource(s)) {
      if ((s->usage() & HostSource::kUsageRoads) == 0) continue;
      for (const auto& f : s->store().features) {
        if (f.geometry == Geometry::kLine) roads.features.push_back(f);
      }
    }
    if (!WriteConnectivity(roads, connectivityFolder_, nullptr)) return -1;
    // Set after a successful write, so a failure is tried again on the next request.
    connectivityWritten_ = true;
  }
  *value = connectivityFolder_;
  return 0;
}

int HostObject::Request(std::int32_t code, void* data) {
  if (code != kRequestLineFlag || data == nullptr) return -1;
  // Keeps the caller's pointer, not the value, so the integer must outlive its use here.
  lineFlag_ = static_cast<std::int32_t*>(data);
  return 0;
}

void HostObject::Refresh(std::int32_t /*percent*/) { ++refreshes_; }

int HostObject::TownOfZip(std::int32_t zip, std::string* town, std::uint32_t* key) {
  for (std::size_t i = 0; i < postal_.size(); ++i) {
    if (postal_[i].zip == zip && zip != 0) {
      if (town) *town = postal_[i].town;
      // The key is the position plus one, which leaves 0 free to mean none: the first entry has
      // key 1, and RegionOf(1) reads postal_[0].
      if (key) *key = static_cast<std::uint32_t>(i + 1);
      return 0;
    }
  }
  return -1;
}

int HostObject::RegionOf(std::uint32_t key, const char* /*country*/, std::string* region) {
  if (key == 0 || key > postal_.size()) return -1;
  if (region) *region = postal_[key - 1].region;
  return 0;
}

int HostObject::Request(std::int32_t code, std::uint32_t id1, std::uint32_t id2, std::uint32_t classCode,
                        std::int32_t /*flag*/, std::string* number) {
  if (code != kRequestPhone || number == nullptr) return -1;
  for (HostSource* s = map_.NextSource(nullptr); s != nullptr; s = map_.NextSource(s)) {
    if (const Feature* f = s->Find(id1, id2)) {
      // The first source that knows the id pair decides; a different class ends the search without
      // trying later sources.
      if (f->classCode != classCode) return -1;
      *number = f->phone;
      return 0;
    }
  }
  return -1;
}

}  // namespace host
