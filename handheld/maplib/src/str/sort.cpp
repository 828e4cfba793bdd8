// Sorting and the library's binary search.
#include <cstdlib>

#include "core/lock.h"
#include "map/str.h"
#include "str/binsearch.h"

namespace {

// The running sort's comparator and extra argument. qsort takes no context,
// so they are kept here, per thread; a nested sort saves and restores them.
thread_local CmpFuncPtr t_compare = nullptr;
thread_local void* t_other = nullptr;

int QsortCompare(const void* a, const void* b) {
  return t_compare(const_cast<void*>(a), const_cast<void*>(b), t_other);
}

}  // namespace

MAP_API void SysQSort(void* base, Int16 numOfElements, Int16 width, CmpFuncPtr compare, void* other) {
  MAP_LOCK();
  if (!base || !compare || numOfElements <= 0 || width <= 0) return;
  CmpFuncPtr saved_compare = t_compare;
  void* saved_other = t_other;
  t_compare = compare;
  t_other = other;
  std::qsort(base, static_cast<std::size_t>(numOfElements), static_cast<std::size_t>(width), QsortCompare);
  t_compare = saved_compare;
  t_other = saved_other;
}

namespace maplib {

bool SysBinarySearch(const void* base, Int16 numOfElements, Int16 width, SearchFuncPtr compare,
                     const void* key, void* other, Int32* position) {
  Int32 low = 0;
  if (base && compare && numOfElements > 0 && width > 0) {
    const auto* bytes = static_cast<const unsigned char*>(base);
    Int32 high = numOfElements - 1;
    while (low <= high) {
      Int32 mid = (low + high) / 2;
      if (compare(key, bytes + static_cast<std::size_t>(mid) * static_cast<std::size_t>(width), other) > 0)
        low = mid + 1;
      else
        high = mid - 1;
    }
    if (position) *position = low;
    return low < numOfElements &&
           compare(key, bytes + static_cast<std::size_t>(low) * static_cast<std::size_t>(width), other) == 0;
  }
  if (position) *position = 0;
  return false;
}

}  // namespace maplib
