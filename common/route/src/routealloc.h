// Allocation for the route arrays. The arrays grow by reallocation, and a
// failed allocation must leave the old array valid, so they are plain
// malloc/realloc blocks of trivially copyable records.
//
// Tests can make allocations fail to reach the out-of-memory paths.
#pragma once

#include <cstddef>

namespace route_internal {

// Zeroed block of n x size bytes; null when n is 0 or memory runs out.
void* RouteCalloc(std::size_t n, std::size_t size);
// realloc; null when memory runs out (the old block stays valid).
void* RouteRealloc(void* p, std::size_t bytes);
void RouteFree(void* p);

// Test hook: the next `allowed` allocations succeed and all later ones fail,
// until the budget is set to -1 (no limit, the default).
void SetAllocationBudget(int allowed);

}  // namespace route_internal
