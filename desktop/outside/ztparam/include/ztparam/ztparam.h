// ztParam: named parameter sets that drivers and data sources receive.
//
// A ParameterSet maps names (exact, case-sensitive) to untyped pointers that
// it does not own: the caller keeps what each value points to alive as long
// as the set. Answers are 0 for success.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ParameterSet {
 public:
  ParameterSet() = default;
  ParameterSet(const ParameterSet&) = default;
  ParameterSet& operator=(const ParameterSet&) = default;

  // Adds the name with its value, or replaces the value of a name already
  // held. -1 for a null name.
  int AddParameter(const char* name, void* value);

  // Removes the name; -1 when it is not held.
  int RemoveParameter(const char* name);

  std::size_t Count() const { return entries_.size(); }

  // The name and value at index (in the order added), for drivers that copy
  // a set; false past the end.
  bool At(std::size_t index, const char** name, void** value) const;

  // The value of name, or false when the set does not hold it.
  bool Find(const char* name, void** value) const;

 private:
  std::vector<std::pair<std::string, void*>> entries_;
};

// 0 when set holds name, writing its value into *value when value is not
// null; -1 otherwise (also for a null set or name).
int paramGet(const ParameterSet* set, const char* name, void** value);
