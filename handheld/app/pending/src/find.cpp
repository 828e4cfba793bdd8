// FindDialogShow, the menu's Find: the Find dialog of qarnhh_find. The
// calls are also counted, which tests read.
#include <atomic>

#include "find/find.h"
#include "qarnhh/pending.h"

namespace {
std::atomic<int> g_shows{0};
}

int FindDialogShow(void* parent) {
  g_shows.fetch_add(1);
  return qarnhh::FindDialogShow(static_cast<HWND>(parent));
}
int PendingFindDialogShows() { return g_shows.load(); }
