// The Find dialog: its fields, the Type, Max Matches and Sort choices, the
// Find text kept in the settings, and the State, City and ZIP Code lists
// that a worker fills from the loaded maps.
#include <cstring>
#include <vector>

#include "find/find.h"
#include "helpers/dialogs.h"
#include "internal.h"
#include "map/extmem.h"
#include "mapview/mapview.h"
#include "platform/threads.h"
#include "shell/help.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "settings/settings.h"

namespace qarnhh::find {

// The row number is also the index in the Type list: FillChoices adds the rows in this order and
// OnChoice looks them up by the selected index. Row 0 is the choice at opening.
const SearchType kSearchTypeTable[kSearchTypes] = {
    {u"all", 0, 0x00000000},           {u"accommodations", 4, 0x008813CE}, {u"airports", 10, 0x00022042},
    {u"Contacts", 0, 0x40000722},      {u"educational", 10, 0x00022052},   {u"geo features", 10, 0x0002204E},
    {u"government", 10, 0x00022051},   {u"health care", 4, 0x008813D0},    {u"hwy exits", 10, 0x0002204A},
    {u"hydro features", 16, 0x00001104}, {u"islands", 4, 0x01183142},      {u"landmarks", 10, 0x00022050},
    {u"parks", 10, 0x00022049},        {u"populated places", 10, 0x00022054}, {u"railways", 16, 0x00001108},
    {u"recreation", 4, 0x008813CF},    {u"restaurants", 5, 0x004409E5},    {u"streets/roads", 16, 0x00001107},
    {u"trails", 10, 0x000441C7},       {u"transportation", 4, 0x008813C1},
};

namespace {

// Texts and values are matched by index, here and in the two arrays for Max Matches. OnChoice has
// the lengths 2 and 5 written out, so a new entry needs a change there too.
constexpr const char16_t* kSortTexts[] = {u"match quality", u"proximity"};
constexpr int kSortValues[] = {kSortMatch, kSortProximity};
constexpr const char16_t* kMaxTexts[] = {u"10", u"25", u"50", u"100", u"250"};
constexpr int kMaxValues[] = {10, 25, 50, 100, 250};
constexpr int kHelpFind = 4;

// One name list: its buffer and count, and how far it has been merged into
// its list control (names and bytes), with a copy of the control's entries
// so that a merge costs one message per name added, not a walk of the list.
struct NameList {
  // Names as 8-bit strings, one after another, each ended by a zero byte.
  CDExtMem buffer;
  Int16 count = 0;
  int mergedNames = 0;
  std::size_t mergedBytes = 0;
  std::vector<std::u16string> entries;
  int control = 0;
  // The Selection field that receives the list's first entry when Merge selects it.
  std::u16string Selection::*selected = nullptr;
};

// Owned by the name-list worker while one runs, else by the dialog's thread.
struct Names {
  NameList states, towns, zips;
  // One cursor serves all three lists, because they are filled one at a time and Clear sets it
  // back before each.
  UInt32 cursor = 0;
  // Stays set when the worker has run to its end by itself; FindNamesStop closes and clears it.
  HANDLE thread = nullptr;
};
// The control ids and selection fields are filled in once, on the first call, whichever thread
// makes it.
Names& N() {
  static Names n;
  static const bool ready = [] {
    n.states.control = IDC_FIND_STATE;
    n.states.selected = &Selection::state;
    n.towns.control = IDC_FIND_CITY;
    n.towns.selected = &Selection::town;
    n.zips.control = IDC_FIND_ZIP;
    n.zips.selected = &Selection::zip;
    return true;
  }();
  (void)ready;
  return n;
}

// Only A to Z are folded, so names that differ in the case of an accented letter count as
// different.
std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

void Clear(HWND dialog, NameList& list) {
  list.buffer.Empty();
  list.count = 0;
  list.mergedNames = 0;
  list.mergedBytes = 0;
  list.entries.clear();
  N().cursor = 0;
  SendDlgItemMessageW(dialog, list.control, CB_RESETCONTENT, 0, 0);
}

// Merges the names added since the last merge: a name the list holds in any
// case is skipped; the others go before the first greater entry (a
// case-sensitive comparison) from index 1, or at the end.
void Merge(HWND dialog, NameList& list) {
  // Taken anew on each merge and not kept, since the buffer is filled further between merges.
  const std::uint8_t* bytes = list.buffer.GetBuffer();
  const std::size_t capacity = list.buffer.GetLength();
  while (list.mergedNames < list.count && bytes && list.mergedBytes < capacity) {
    const char* name = reinterpret_cast<const char*>(bytes + list.mergedBytes);
    // The search for the end stops at the buffer's length, so a last name without its zero byte is
    // not read past the end. For "ME" and "NH" mergedBytes goes from 0 to 3 to 6.
    const std::size_t len = strnlen(name, capacity - list.mergedBytes);
    list.mergedBytes += len + 1;
    ++list.mergedNames;
    const std::u16string wide = Widen8(std::string(name, len).c_str());
    const std::u16string lower = Lower(wide);
    bool present = false;
    for (const std::u16string& e : list.entries)
      if (Lower(e) == lower) present = true;
    if (present) continue;
    // The first entry keeps index 0 whatever its spelling. With "all", "Maine" and "Vermont"
    // listed, "New York" goes in at index 2.
    std::size_t at = list.entries.empty() ? 0 : 1;
    while (at < list.entries.size() && !(list.entries[at] > wide)) ++at;
    if (SendDlgItemMessageW(dialog, list.control, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(wide.c_str())) < 0)
      continue;
    // Copied only after the control has accepted the name, so indexes in entries and in the
    // control stay the same.
    list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(at), wide);
    // The size passes 2 once after each Clear, so the first entry is selected a single time and
    // later merges leave the user's choice alone.
    if (list.entries.size() == 2) {
      SendDlgItemMessageW(dialog, list.control, CB_SETCURSEL, 0, 0);
      // Locked after the message has returned. The message is carried out on the dialog's thread,
      // which takes the same lock, so holding it across the send could leave both threads waiting
      // for each other.
      std::lock_guard lock(State().selectionMutex);
      State().selection.*list.selected = list.entries[0];
    }
  }
}

// The result points into s, so the string must outlive the call it is passed to; Fill keeps its
// own copy of the selection for that.
const char16_t* Filter(const std::u16string& s) { return s.empty() || s == u"all" ? nullptr : s.c_str(); }

// Reads one batch of names and merges it. While more names remain the state is left alone and the
// next step comes back here; after the last batch it moves to `next`.
void Fill(HWND dialog, NameList& list, int next) {
  FindState& st = State();
  const int mine = st.namesState.load();
  const Selection sel = CurrentSelection();
  Int16 more = 0;
  MapHandle map = FindMap();
  if (&list == &N().states)
    more = dataStateNames(map, list.count, list.buffer, &N().cursor);
  else if (&list == &N().towns)
    more = dataTownNames(map, list.count, list.buffer, Filter(sel.state), &N().cursor);
  else
    more = dataZipNames(map, list.count, list.buffer, Filter(sel.state), Filter(sel.town), &N().cursor);
  // A stop may have been asked for during the map read; the batch is then left unmerged, sparing
  // the waiting dialog its messages.
  if (st.namesState.load() == kNamesEnd) return;
  Merge(dialog, list);
  if (!more) {
    int expected = mine;
    // Moves on only if the state is still the one this step began with. A plain store could
    // overwrite the kNamesEnd of FindNamesStop, and the worker would run on while the dialog waits
    // for it.
    st.namesState.compare_exchange_strong(expected, next);
  }
}

// From kNamesClearStates the steps run through states, towns and ZIP codes, each list cleared and
// then filled, up to kNamesEnd. A newly chosen state or city enters this chain further down.
DWORD FindNamesThread(void* parameter) {
  HWND dialog = static_cast<HWND>(parameter);
  while (State().namesState.load() != kNamesEnd) FindNamesStep(dialog);
  return 0;
}

// Like the exchange in Fill, this leaves a stop request that came in during the step untouched.
void Advance(int from, int to) {
  int expected = from;
  State().namesState.compare_exchange_strong(expected, to);
}

// Reads the Find field into the Find text when it is not empty, forgets the
// dialog and saves.
void Save(HWND dialog) {
  FindNamesStop();
  char16_t typed[80] = {};
  // The field accepts 256 characters, but just the first 79 are kept for the settings.
  GetDlgItemTextW(dialog, IDC_FIND_TEXT, typed, 80);
  if (typed[0]) std::memcpy(State().findText, typed, sizeof typed);
  State().findText[79] = 0;
  State().findDialog.store(nullptr);
  FindSettingsSave();
}

void FillChoices(HWND dialog) {
  FindState& st = State();
  for (const SearchType& t : kSearchTypeTable)
    SendDlgItemMessageW(dialog, IDC_FIND_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.text));
  SendDlgItemMessageW(dialog, IDC_FIND_TYPE, CB_SETCURSEL, 0, 0);
  for (const char16_t* t : kSortTexts)
    SendDlgItemMessageW(dialog, IDC_FIND_SORT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendDlgItemMessageW(dialog, IDC_FIND_SORT, CB_SETCURSEL, 0, 0);
  for (const char16_t* t : kMaxTexts)
    SendDlgItemMessageW(dialog, IDC_FIND_MAX, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendDlgItemMessageW(dialog, IDC_FIND_MAX, CB_SETCURSEL, 2, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the matching values are set by hand. They must agree
  // with the rows selected above: index 2 of Max Matches is 50.
  st.limit = 50;
  st.classFilter = kSearchTypeTable[0].filter;
  st.classShift = kSearchTypeTable[0].shift;
  st.sort = kSortValues[0];
}

std::u16string ComboText(HWND dialog, int id) {
  const LRESULT sel = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  if (sel < 0) return u"";
  char16_t text[256] = {};
  // CB_GETLBTEXT takes no buffer size, so an entry that would not fit with its ending zero is
  // given up as empty.
  if (SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) >= 256) return u"";
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

void OnChoice(HWND dialog, int id) {
  FindState& st = State();
  const LRESULT sel = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  switch (id) {
    case IDC_FIND_TYPE:
      if (sel >= 0 && sel < kSearchTypes) {
        st.classFilter = kSearchTypeTable[sel].filter;
        st.classShift = kSearchTypeTable[sel].shift;
      }
      break;
    case IDC_FIND_MAX:
      if (sel >= 0 && sel < 5) st.limit = kMaxValues[sel];
      break;
    case IDC_FIND_SORT:
      if (sel >= 0 && sel < 2) st.sort = kSortValues[sel];
      break;
    case IDC_FIND_STATE:
    case IDC_FIND_CITY: {
      // The worker reads the selections: it stops before they change.
      FindNamesStop();
      const std::u16string text = ComboText(dialog, id);
      {
        std::lock_guard lock(st.selectionMutex);
        (id == IDC_FIND_STATE ? st.selection.state : st.selection.town) = text;
      }
      // Set after FindNamesStop, which leaves kNamesEnd, and before the start, as the new worker
      // begins at this state. A new state refills cities and then ZIP codes, a new city the ZIP
      // codes alone.
      st.namesState = id == IDC_FIND_STATE ? kNamesClearTowns : kNamesClearZips;
      FindNamesStart(dialog);
      return;
    }
    case IDC_FIND_ZIP: {
      // Read before the lock is taken, as no lock may be held across a message. No list depends on
      // the ZIP code, so the worker can go on.
      const std::u16string text = ComboText(dialog, id);
      std::lock_guard lock(st.selectionMutex);
      st.selection.zip = text;
      return;
    }
    default:
      return;
  }
  SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
}

void OnSearch(HWND dialog) {
  FindSettingsSave();
  // Holds the full 256 characters and the ending zero, while findText keeps its own shorter text
  // for the settings.
  char16_t typed[257] = {};
  GetDlgItemTextW(dialog, IDC_FIND_TEXT, typed, 257);
  State().searchText = typed;
  // The name lists are not restarted here, so they keep the names merged up to this point.
  FindNamesStop();
  RunResultsDialog(dialog);
  SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
}

BOOL FindDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  FindState& st = State();
  // List choices arrive as WM_COMMAND too, so they are put off as well. The list messages a worker
  // sends pass through, which its stop depends on.
  if ((msg == WM_COMMAND || msg == WM_CLOSE) && DeferIfWaiting(dialog, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: {
      DialogMakeFullScreen(dialog);
      st.findDialog.store(dialog);
      {
        std::lock_guard lock(st.selectionMutex);
        // Emptied before the worker starts, since Fill reads it; an empty field means no filter.
        st.selection = {};
      }
      st.namesState = kNamesClearStates;
      FindNamesStart(dialog);
      SendDlgItemMessageW(dialog, IDC_FIND_TEXT, EM_LIMITTEXT, 256, 0);
      const char16_t* query = SettingsGetQuery();
      if (query && query[0]) {
        std::u16string q(query);
        q.resize(std::min<std::size_t>(q.size(), 79));
        // The whole array is cleared first, so a shorter text leaves nothing of the old one behind
        // it.
        std::memset(st.findText, 0, sizeof st.findText);
        std::copy(q.begin(), q.end(), st.findText);
        SetDlgItemTextW(dialog, IDC_FIND_TEXT, st.findText);
      }
      FillChoices(dialog);
      // FindDialogRun goes by this flag, so a choice from an earlier run must not remain set.
      st.chosen = false;
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Tested before the ids, because the switch below looks at the id alone and does not tell
      // notifications apart.
      if (HIWORD(wParam) == CBN_SELCHANGE) {
        OnChoice(dialog, id);
        return TRUE;
      }
      switch (id) {
        case IDC_FIND_CLEAR:
          SetDlgItemTextW(dialog, IDC_FIND_TEXT, u"");
          return TRUE;
        case IDC_FIND_SEARCH:
          OnSearch(dialog);
          return TRUE;
        case IDOK:
          Save(dialog);
          // The 1 does not mean that a place was chosen: FindDialogRun ignores this value and
          // looks at `chosen`.
          EndDialog(dialog, 1);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_CLOSE:
      Save(dialog);
      EndDialog(dialog, 0);
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpFind);
      return TRUE;
    case WM_DESTROY:
      // However the dialog ends, no worker outlives it.
      FindNamesStop();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

FindState& State() {
  static FindState s;
  return s;
}

Selection CurrentSelection() {
  std::lock_guard lock(State().selectionMutex);
  return State().selection;
}

namespace {
// Atomic because the name-list worker reads it through FindMap.
std::atomic<MapHandle> g_mapOverride{nullptr};
}  // namespace

MapHandle FindMap() {
  MapHandle m = g_mapOverride.load();
  return m ? m : MapGetHandle();
}
void FindSetMap(MapHandle map) { g_mapOverride.store(map); }

std::u16string Widen8(const char* s) {
  std::u16string out;
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9. A null pointer gives an empty string.
  for (; s && *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

// Keeps the low byte of each character, so text up to 0xFF comes back unchanged through Widen8,
// while U+0141 turns into "A".
std::string Narrow16(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

bool SearchWorkerEnded();

HWND CreateFindDialog(HWND owner) {
  return CreateDialogParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_FIND), owner, &FindDialogProc, 0);
}

bool FindWorkersIdle() {
  DWORD code = 0;
  // A worker that ended by itself still has its handle here, so the exit code is asked as well.
  const bool namesEnded = !N().thread || (GetExitCodeThread(N().thread, &code) && code != STILL_ACTIVE);
  return namesEnded && SearchWorkerEnded();
}

// Does one step for the current state and returns, so the thread loop can look for a stop between
// steps.
void FindNamesStep(HWND dialog) {
  FindState& st = State();
  switch (st.namesState.load()) {
    case kNamesClearStates:
      Clear(dialog, N().states);
      Advance(kNamesClearStates, kNamesStates);
      break;
    case kNamesClearTowns:
      Clear(dialog, N().towns);
      Advance(kNamesClearTowns, kNamesTowns);
      break;
    case kNamesClearZips:
      Clear(dialog, N().zips);
      Advance(kNamesClearZips, kNamesZips);
      break;
    case kNamesStates:
      Fill(dialog, N().states, kNamesClearTowns);
      break;
    case kNamesTowns:
      Fill(dialog, N().towns, kNamesClearZips);
      break;
    case kNamesZips:
      Fill(dialog, N().zips, kNamesEnd);
      break;
    default:
      break;
  }
}

// A worker already running is stopped first (keeping the state word), so
// two never fill the same buffers.
void FindNamesStart(HWND dialog) {
  Names& n = N();
  if (n.thread) {
    // FindNamesStop overwrites the state with kNamesEnd; without putting it back the new worker
    // would end at once.
    const int keep = State().namesState.load();
    FindNamesStop();
    State().namesState = keep;
  }
  n.thread = CreateThread(nullptr, 0, &FindNamesThread, dialog, 0, nullptr);
}

// Stops the worker and waits for it to end; the wait carries out the list
// messages the worker sends meanwhile.
void FindNamesStop() {
  Names& n = N();
  // Set before the wait, as the worker's loop ends on this value alone.
  State().namesState = kNamesEnd;
  if (!n.thread) return;
  ++WorkerWaitDepth();
  WaitForSingleObject(n.thread, INFINITE);
  --WorkerWaitDepth();
  platform::base::CloseWaitable(n.thread);
  n.thread = nullptr;
}

int& WorkerWaitDepth() {
  // A plain int is enough because the dialog's thread alone counts its waits.
  static int depth = 0;
  return depth;
}

bool DeferIfWaiting(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (WorkerWaitDepth() == 0) return false;
  PostMessageW(dialog, msg, wParam, lParam);
  return true;
}

}  // namespace qarnhh::find

namespace qarnhh {

void FindSettingsReset() {
  std::memset(find::State().findText, 0, sizeof find::State().findText);
  // 0 is none of the NameState values; the dialog sets a real state before it starts a worker.
  find::State().namesState = 0;
}

void FindSettingsSave() {
  SettingsSetQuery(find::State().findText);
  SettingsSave(kSectionFind);
}

namespace {
int RunFind(HWND parent, int menuMode) {
  find::State().menuMode = menuMode;
  return static_cast<int>(
      DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_FIND), parent, &find::FindDialogProc, 0));
}
}  // namespace

int FindDialogShow(HWND parent) { return RunFind(parent, 1); }

int FindDialogRun(HWND parent, char16_t* name, geoPoint* position) {
  RunFind(parent, 0);
  find::FindState& st = find::State();
  // The name and position come from chosenResult only when the flag was set during this run,
  // however the dialog was closed.
  if (st.chosen) {
    if (name) {
      std::size_t i = 0;
      // Stops at 31 characters so that the ending zero still fits the caller's 32.
      for (; i < 31 && st.chosenResult.name[i]; ++i) name[i] = st.chosenResult.name[i];
      name[i] = 0;
    }
    if (position) *position = st.chosenResult.position;
    return 1;
  }
  if (name) name[0] = 0;
  if (position) *position = {0, 0};
  return 0;
}

}  // namespace qarnhh
