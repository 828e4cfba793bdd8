// Least form of FindDialogShow: there is no Find dialog yet, so the call
// is only counted.
#include <atomic>

#include "qarnhh/pending.h"

namespace {
std::atomic<int> g_shows{0};
}

int FindDialogShow(void*) {
  g_shows.fetch_add(1);
  return 1;
}
int PendingFindDialogShows() { return g_shows.load(); }
