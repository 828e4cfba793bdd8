// What Find's dialogs and workers share. Every word both threads touch is
// atomic or under a lock; no lock is held across a message to another
// thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "find/logic.h"
#include "map/search.h"
#include "map/view.h"
#include "platform/ui.h"

namespace qarnhh::find {

// Search types (the Type list) and the filter that selects the contacts.
struct SearchType {
  const char16_t* text;
  std::uint8_t shift;
  std::uint32_t filter;
};
inline constexpr int kSearchTypes = 20;
extern const SearchType kSearchTypeTable[kSearchTypes];
inline constexpr std::uint32_t kContactsFilter = 0x40000722;
inline constexpr std::uint32_t kClassWaypoint = 0x40000721;
inline constexpr std::uint32_t kClassContact = 0x40000722;
inline constexpr std::uint32_t kClassHouseNumber = 0x40000724;

// Name-list states and search states.
enum NameState { kNamesClearStates = 1, kNamesClearTowns, kNamesClearZips, kNamesStates, kNamesTowns, kNamesZips, kNamesEnd };
enum SearchState { kSearchOpen = 1, kSearchTile, kSearchPaused, kSearchClose, kSearchEnded, kSearchDone };

// The results dialog's own messages: 1281 runs a step on the dialog's
// thread; kMsgHidePause is how the worker hides the Pause button.
inline constexpr UINT kMsgStep = 1281;
inline constexpr UINT kMsgHidePause = WM_APP + 23;
inline constexpr UINT kMsgClick = WM_APP + 24;  // a click on row wParam, deferred

struct Selection {
  std::u16string state, town, zip;
};

struct FindState {
  // The Find text kept in the settings (79 characters) and the text typed
  // when Search was pressed (256).
  char16_t findText[80] = {};
  std::u16string searchText;

  std::mutex selectionMutex;
  Selection selection;  // under selectionMutex

  std::atomic<std::uint32_t> classFilter{0};
  std::atomic<std::uint8_t> classShift{0};
  std::atomic<int> sort{kSortMatch};
  std::atomic<int> limit{10};
  std::atomic<int> menuMode{1};  // 1 from the menu, 0 picking for a caller
  std::atomic<bool> chosen{false};
  FindResult chosenResult{};  // dialog thread only

  std::atomic<HWND> findDialog{nullptr};
  std::atomic<int> namesState{0};
  std::atomic<int> searchState{kSearchEnded};
};
FindState& State();

Selection CurrentSelection();
MapHandle FindMap();
// Benchmarks and tests without a map view: the map Find searches (null:
// the map view's).
void FindSetMap(MapHandle map);

// Depth of the dialog's thread's waits for a worker to end. Such a wait
// carries out messages sent from other threads; a command that arrives
// that way is posted again and handled once the wait is over, so that no
// worker is started or stopped from inside another's stop.
int& WorkerWaitDepth();
bool DeferIfWaiting(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The name-list worker.
void FindNamesStart(HWND dialog);
void FindNamesStop();
void FindNamesStep(HWND dialog);

// The search, run by the worker or on the dialog's thread when none runs.
struct Search;
Search& TheSearch();
void SearchBegin(HWND dialog);       // the opening's share of the search
void SearchStep(HWND dialog);
void SearchStartWorker(HWND dialog);
void SearchStopWorker();
bool SearchWorkerRunning();
bool SearchQueryOpen();
// Where a resumed search goes on: open, next tile, done, or ended.
int SearchResumeState();
void SearchRelease();
void SearchWake();
void WriteCountLine(HWND dialog);
FindResults& Results();

// The address locator: the rating (0 nothing, 2 town, 3 street, 4 house)
// with the position and the text of what was found.
int LocateAddress(MapHandle map, std::u16string_view street, std::u16string_view city, std::u16string_view state,
                  std::u16string_view zip, geoPoint* position, std::u16string* text);

INT_PTR RunResultsDialog(HWND owner);
// The Find and results dialogs made modeless on the calling thread, for
// benchmarks that time them from that thread.
HWND CreateFindDialog(HWND owner);
HWND CreateResultsDialog(HWND owner);
// For tests, on the dialog's thread: no worker of either kind is running.
bool FindWorkersIdle();
INT_PTR RunItemInfo(HWND owner, const FindResult* record);

std::u16string Widen8(const char* s);
std::string Narrow16(std::u16string_view s);

}  // namespace qarnhh::find
