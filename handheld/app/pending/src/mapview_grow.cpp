// Least form of the map view's MapViewGrowDisplayArea: there is no map
// view yet to grow, so the call is only counted.
#include <atomic>

#include "qarnhh/pending.h"

namespace {
std::atomic<int> g_growth{0};
}

void MapViewGrowDisplayArea(int pixels) { g_growth.fetch_add(pixels); }
int PendingDisplayAreaGrowth() { return g_growth.load(); }
