/*
 * Puts calloc and realloc behind one shared atomic budget that can make them fail on demand;
 * freeing bypasses it.
 */
#include "routealloc.h"

#include <atomic>
#include <cstdlib>

namespace route_internal {

namespace {
std::atomic<int> g_budget{-1};

bool Allowed() {
  int b = g_budget.load(std::memory_order_relaxed);
  while (b >= 0) {
    if (b == 0) return false;
    // A failed exchange reloads b, so racing callers cannot push the budget below 0, which would
    // mean unlimited.
    if (g_budget.compare_exchange_weak(b, b - 1, std::memory_order_relaxed)) return true;
  }
  return true;
}
}  // namespace

void* RouteCalloc(std::size_t n, std::size_t size) {
  if (n == 0 || size == 0 || !Allowed()) return nullptr;
  return std::calloc(n, size);
}

void* RouteRealloc(void* p, std::size_t bytes) {
  // Zero bytes stop here because realloc might then free p.
  if (bytes == 0 || !Allowed()) return nullptr;
  return std::realloc(p, bytes);
}

void RouteFree(void* p) { std::free(p); }

void SetAllocationBudget(int allowed) { g_budget.store(allowed < 0 ? -1 : allowed, std::memory_order_relaxed); }

}  // namespace route_internal
