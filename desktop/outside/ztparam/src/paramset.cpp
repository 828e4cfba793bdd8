// Parameter sets.
#include <cstring>

#include "ztparam/ztparam.h"

// The linear search keeps each name at most once; a replaced value keeps its original index.
int ParameterSet::AddParameter(const char* name, void* value) {
  if (name == nullptr) return -1;
  for (auto& e : entries_) {
    if (e.first == name) {
      e.second = value;
      return 0;
    }
  }
  // The name is copied into the entry, so the caller's string may go away; only the pointer of the
  // value is stored.
  entries_.emplace_back(name, value);
  return 0;
}

int ParameterSet::RemoveParameter(const char* name) {
  if (name == nullptr) return -1;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == name) {
      // Later entries move down by one, so indexes used with At shift.
      entries_.erase(it);
      return 0;
    }
  }
  return -1;
}

bool ParameterSet::At(std::size_t index, const char** name, void** value) const {
  if (index >= entries_.size()) return false;
  // Points into the entry's own string: adding or removing parameters may invalidate it.
  if (name != nullptr) *name = entries_[index].first.c_str();
  if (value != nullptr) *value = entries_[index].second;
  return true;
}

bool ParameterSet::Find(const char* name, void** value) const {
  if (name == nullptr) return false;
  for (const auto& e : entries_) {
    if (e.first == name) {
      if (value != nullptr) *value = e.second;
      return true;
    }
  }
  return false;
}

int paramGet(const ParameterSet* set, const char* name, void** value) {
  if (set == nullptr) return -1;
  return set->Find(name, value) ? 0 : -1;
}
