// The host map's data sources around a cut: sources that may be replaced are
// swapped for fresh ones that return addresses, and everything is put back
// afterwards.
#include <cstring>

#include "export/cutter.h"

namespace {

constexpr char kUsage[] = "ZTS.DataDriver.DataUsage.Value";
constexpr char kIndexFile[] = "ZTS.DataDriver.Vect.IndexFile";
constexpr char kMagmapMode[] = "ZTS.DataDriver.Vect.MagmapMode";
constexpr char kMagmapString[] = "ZTS.DataDriver.Vect.MagmapString";
constexpr char kReturnAddresses[] = "ZTS.DataDriver.Vect.ReturnAddresses";
constexpr std::uintptr_t kReplaceable = 0x10000000;
constexpr std::uintptr_t kExcluded = 0x200;

// GetParameter answers 0 when it succeeds; on any other answer value is left alone.
bool Has(ztDataConnection* source, const char* name, std::uintptr_t* value = nullptr) {
  ztDataParameter p{name, 0};
  if (source->GetParameter(&p) != 0) return false;
  if (value) *value = p.value;
  return true;
}

void SetText(ztDataConnection* source, const char* name, const char* text) {
  ztDataParameter p{name, reinterpret_cast<std::uintptr_t>(text)};
  source->SetParameter(&p);
}

}  // namespace

// Saves the view and readies the sources; RestoreSources must follow, as it puts the old ones back
// and deletes the created ones. A source is switched or swapped only if its usage has the
// kReplaceable bit and it has an index file. One with kReturnAddresses is just switched to "yes";
// one without it is replaced.
void CDCutter::PrepareSources(HostMapObject& map) {
  savedCenter_ = map.GetMapCenter();
  map.SetMapCenterSecond(savedCenter_);
  savedMagnification_ = map.GetMapMagnification();
  savedDisplayValue_ = map.GetMapDisplayValue();
  map.SetMapDisplayValue(kDisplayValueDuringCut);
  replaced_.clear();
  created_.clear();

  ztDataDriver* driver = nullptr;
  dataCreateDriver(&driver, "Vector98Blocks", "Vector98Blocks", nullptr);
  ParameterSet set;
  for (ztDataConnection* source = map.NextDataSource(nullptr); source != nullptr;
       source = map.NextDataSource(source)) {
    std::uintptr_t usage = 0;
    if (!Has(source, kUsage, &usage) || (usage & kReplaceable) == 0) continue;
    // Taken before the index file test, so a source without one can be excluded too. With several
    // such sources the last number stays.
    if (usage & kExcluded) excluded_ = map.DataSourceNumber(source);
    if (!Has(source, kIndexFile)) continue;
    if (Has(source, kReturnAddresses)) {
      SetText(source, kReturnAddresses, "yes");
      continue;
    }
    // Without a driver, or with kMaxSources swaps already listed, the source stays as it is.
    if (driver == nullptr || static_cast<std::int32_t>(replaced_.size()) >= kMaxSources) continue;
    const char* const carried[] = {kIndexFile, kMagmapMode, kMagmapString};
    for (const char* name : carried) {
      std::uintptr_t value = 0;
      if (Has(source, name, &value)) set.AddParameter(name, reinterpret_cast<void*>(value));
    }
    ztDataConnection* made = nullptr;
    const int failed = driver->CreateDataSource(&made, &set, 0, 0);
    // set is shared by the whole loop; what one source left in it must not reach the next.
    for (const char* name : carried) set.RemoveParameter(name);
    if (failed != 0 || made == nullptr) continue;
    // Parameters the driver says carry over come from the old source.
    ztDataParameter defs{kZtParameterDefinitions, 0};
    if (driver->GetParameter(&defs) == 0 && defs.value != 0) {
      const auto* list = reinterpret_cast<const ztParameterDefinitionList*>(defs.value);
      for (std::int32_t i = 0; i < list->count; ++i) {
        const ztParameterDefinition& d = list->first[i];
        std::uintptr_t value = 0;
        if (d.carry && d.name && Has(source, d.name, &value)) {
          ztDataParameter p{d.name, value};
          made->SetParameter(&p);
        }
      }
    }
    SetText(made, kReturnAddresses, "yes");
    replaced_.push_back(source);
    created_.push_back(made);
  }
  // The swap waits until the walk is over, because NextDataSource goes on from a source that
  // should still be in the map. The old sources are only taken out, not deleted.
  for (ztDataConnection* s : replaced_) map.RemoveDataSource(s);
  for (ztDataConnection* s : created_) map.AddDataSource(s);
  delete driver;
}

void CDCutter::RestoreSources(HostMapObject& map) {
  map.ResetMap();
  map.SetMapCenter(savedCenter_);
  map.SetMapMagnification(savedMagnification_);
  map.SetMapDisplayValue(savedDisplayValue_);
  for (ztDataConnection* s : replaced_) map.AddDataSource(s);
  for (ztDataConnection* s : created_) {
    // Taken out of the map before it is deleted, so that the map is not left with a dangling
    // pointer.
    map.RemoveDataSource(s);
    delete s;
  }
  replaced_.clear();
  created_.clear();
  // The created sources are gone by now, so this walk meets the map's own.
  for (ztDataConnection* source = map.NextDataSource(nullptr); source != nullptr;
       source = map.NextDataSource(source)) {
    if (Has(source, kIndexFile) && Has(source, kReturnAddresses)) SetText(source, kReturnAddresses, "no");
  }
}
