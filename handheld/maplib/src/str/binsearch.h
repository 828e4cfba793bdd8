// The library's binary search, used by the data-source list and the router.
#pragma once

#include "map/types.h"

namespace maplib {

// Compares the key with an element: positive when the key lies after it,
// 0 when equal, negative when before.
using SearchFuncPtr = Int16 (*)(const void* key, const void* element, void* other);

// Searches n sorted elements of width bytes for the lowest index whose
// element is not below the key, stores it in *position (n when every element
// is below the key) and returns true when that element compares equal. Equal
// elements resolve to the first of them. An empty array gives position 0 and
// false; n or width below 0 count as empty.
bool SysBinarySearch(const void* base, Int16 numOfElements, Int16 width, SearchFuncPtr compare,
                     const void* key, void* other, Int32* position);

}  // namespace maplib
