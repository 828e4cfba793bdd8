// The search: its steps (open, next tile, close, done), the waypoint and
// contact searches, map results, adding to the ranked list, and the worker.
#include <cstdio>
#include <cstring>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "featdesc/featdesc.h"
#include "internal.h"
#include "lists/lists.h"
#include "map/text.h"
#include "map/textutil.h"
#include "platform/contacts.h"
#include "platform/threads.h"
#include "platform/wtext.h"
#include "qarnhh/resource_ids.h"
#include "route/geodesy.h"
#include "waypoint/waypoint.h"

namespace qarnhh::find {

// What the dialog thread and the worker share about the running search. The query and the contacts
// session are atomic so that whoever exchanges them for null is the one who closes them.
struct Search {
  std::atomic<DataQuery*> query{nullptr};
  // Set by the open step; read by the steps after it (one thread at a time).
  std::uint32_t houseNumber = kNoHouseNumber;
  // The search text from the end of the house number on; waypoints, contacts and the map query are
  // all matched against it.
  std::u16string name;
  // Null when the contacts could not be opened or logged on to; the contact search is then
  // skipped.
  std::atomic<IContactsApplication*> contacts{nullptr};
  HANDLE thread = nullptr;  // dialog thread only
  HANDLE wake = nullptr;    // auto-reset: a paused worker waits on it
  // The state the search is in when not paused: what Resume goes back to,
  // even when a pause came while a step was running and that step ended.
  std::atomic<int> intended{kSearchOpen};
};

// One object serves every search in turn and outlives the dialogs, which is why SearchBegin has to
// reset it.
Search& TheSearch() {
  static Search s;
  return s;
}

FindResults& Results() {
  static FindResults r;
  return r;
}

namespace {

// The icon number given to each inserted row. The tests read 2, 4 and 6 back from the list, so the
// gap before kImageHouse must stay.
enum Image { kImagePoint = 0, kImageLine = 1, kImageWaypoint = 2, kImageTown = 3, kImageContact = 4,
             kImageHouse = 6 };

// Records the next state as intended in every case, but shows it in searchState just when nobody
// has changed that meanwhile. If a click pauses during the open step, searchState stays
// kSearchPaused while intended becomes kSearchTile, and Resume goes on with the tiles.
void SetStateIf(int from, int to) {
  TheSearch().intended = to;
  int expected = from;
  State().searchState.compare_exchange_strong(expected, to);
  SearchWake();
}

geoPoint MapCentre() {
  geoPoint c{0, 0};
  mapGetCenter(FindMap(), &c);
  return c;
}

// The column text by the sort in force; keeps the distance in the record.
std::u16string ColumnText(FindResult& r) {
  // Under the match sort the distance is set to 0 and the column shows the score instead.
  if (State().sort.load() != kSortProximity) {
    r.distance = 0;
    return MatchText(r.score);
  }
  if (!PositionKnown(r.position)) {
    // This value ranks after the real distances, so results without a place end up at the bottom
    // of a proximity list.
    r.distance = kUnknownDistance;
    return u"?";
  }
  const geoPoint centre = MapCentre();
  r.distance = geodesy::GeoDistanceKm(&centre, &r.position);
  std::u16string text;
  FormatDistance(&text, r.distance);
  const auto bearing = static_cast<Int16>(geodesy::GeoBearing(&centre, &r.position, 1));
  return text + u" " + Widen8(Azimuth2Abbrev(bearing, 2));
}

void AddResult(HWND dialog, FindResult r, int image, std::u16string_view town = {}) {
  // Must run before Add: it fills in r.distance, which the proximity ranking needs.
  const std::u16string column = ColumnText(r);
  const FindResults::Added a = Results().Add(r, town);
  // A negative place means the result gets no row.
  if (a.place < 0) return;
  HWND list = GetDlgItem(dialog, IDC_RESULTS_LIST);
  const int row = ListViewInsertItem(list, a.place, image, r.name, 0);
  if (row < 0) return;
  // The row keeps its slot in the results, not its row number, because later insertions above it
  // shift the rows.
  ListViewSetItemParam(list, row, a.slot);
  ListViewSetItemText(list, row, 1, column.c_str());
  SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
  // The insertion made the list one row too long. With a limit of 10 there are now 11 rows, and
  // the last one, at index 10, goes.
  if (a.pushedOut) SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(Results().limit()), 0);
}

FindResult Blank() {
  FindResult r{};
  return r;
}

// --- Qualifiers -------------------------------------------------------------

// Every name of one list, over all loaded maps, into a buffer of the
// caller's (never the Find dialog's lists).
std::vector<std::u16string> AllNames(int which) {
  // The buffer receives the names one after another, each ended by a zero byte. The number which
  // picks the list: 0 states, 1 towns, 2 ZIPs, the same order as listed[] in ReadQualifiers.
  CDExtMem buffer;
  Int16 count = 0;
  MapHandle map = FindMap();
  if (which == 0) dataStateNames(map, count, buffer, nullptr);
  if (which == 1) dataTownNames(map, count, buffer, nullptr, nullptr);
  if (which == 2) dataZipNames(map, count, buffer, nullptr, nullptr, nullptr);
  std::vector<std::u16string> names;
  const std::uint8_t* bytes = buffer.GetBuffer();
  const std::size_t cap = buffer.GetLength();
  std::size_t at = 0;
  // Stops at the count or at the buffer's end, whichever comes first, and strnlen keeps a name
  // without a terminator inside the buffer. For "Maine" then "OR", the offset goes 0, 6, 9.
  for (int i = 0; i < count && bytes && at < cap; ++i) {
    const char* s = reinterpret_cast<const char*>(bytes + at);
    const std::size_t len = strnlen(s, cap - at);
    names.push_back(Widen8(std::string(s, len).c_str()));
    at += len + 1;
  }
  return names;
}

// Returns the list's own spelling, so a typed "portland" selects "Portland". The pointer is into
// names and holds as long as that vector is unchanged.
const std::u16string* FindNoCase(const std::vector<std::u16string>& names, std::u16string_view part) {
  for (const std::u16string& n : names)
    if (platform::WideEqualsNoCase(n, part)) return &n;
  return nullptr;
}

// Each part goes to the first of town, state and ZIP that is still free and whose list contains
// it. With the parts "Portland" and "ME", the first becomes the town; "ME" is not a town, is
// turned into "Maine" and becomes the state. A part that matches nothing is ignored.
void ReadQualifiers(const std::u16string& text) {
  const std::vector<std::u16string> parts = QualifierParts(text);
  if (parts.empty()) return;
  std::u16string town, state, zip;
  bool haveTown = false, haveState = false, haveZip = false;
  std::vector<std::u16string> towns, states, zips;
  // Each list is read on first need, as reading one means asking the maps for all their names.
  bool listed[3] = {false, false, false};
  for (const std::u16string& part : parts) {
    if (!haveTown) {
      if (!listed[1]) towns = AllNames(1), listed[1] = true;
      if (const std::u16string* t = FindNoCase(towns, part)) {
        town = *t;
        haveTown = true;
        continue;
      }
    }
    if (!haveState) {
      // The state is matched by its canonical name; the ZIP below still
      // reads the part as typed.
      std::u16string asState = part;
      const US_State s = Str2State(Narrow16(part).c_str());
      if (s != kStateNone) asState = Widen8(CanonicalStateName(s));
      if (!listed[0]) states = AllNames(0), listed[0] = true;
      if (const std::u16string* t = FindNoCase(states, asState)) {
        state = *t;
        haveState = true;
        continue;
      }
    }
    if (!haveZip) {
      if (!listed[2]) zips = AllNames(2), listed[2] = true;
      // Five characters are compared, so "04101-1234" still finds "04101".
      if (const std::u16string* t = FindNoCase(zips, std::u16string_view(part).substr(0, 5))) {
        zip = *t;
        haveZip = true;
      }
    }
  }
  // The lock is taken after the slow map reads. Fields that no part matched keep the choice made
  // in the Find dialog.
  std::lock_guard lock(State().selectionMutex);
  if (haveTown) State().selection.town = town;
  if (haveState) State().selection.state = state;
  if (haveZip) State().selection.zip = zip;
}

// --- Waypoints and contacts ------------------------------------------------

void SearchWaypoints(HWND dialog) {
  Search& s = TheSearch();
  bool any = false;
  const int n = CatalogCount(kKindWaypoints);
  for (int i = 0; i < n; ++i) {
    const std::u16string path = CatalogItemName(kKindWaypoints, i);
    if (path.empty()) continue;
    const char16_t* got = WaypointFileGetName(path.c_str());
    if (!got) continue;
    const std::u16string name = got;  // the reader's buffer is reused
    UInt16 score = kNoMatch;
    if (!dataUtilNameMatch(s.name.c_str(), name.c_str(), &score)) score = kNoMatch;
    if (score >= kNoMatch) continue;
    FindResult r = Blank();
    // A waypoint without a readable position is left out of the list.
    if (!WaypointFileGetPosition(path.c_str(), &r.position)) continue;
    std::uint32_t id = 0;
    WaypointFileGetId(path.c_str(), &id);
    std::u16string text = name;
    if (!name.empty()) {
      const char16_t* note = WaypointFileGetNote(id);
      // The note is added whole or not at all. The 3 is the length of " | ": a name of 250
      // characters leaves room for a note of 2, and a longer note is dropped.
      if (note && note[0] && name.size() + 3 + platform::WideLen(note) <= 255) text += u" | " + std::u16string(note);
    }
    SetResultName(r, text);
    r.score = score;
    r.classCode = kClassWaypoint;
    r.id = id;
    AddResult(dialog, r, kImageWaypoint);
    any = true;
  }
  if (any) WriteCountLine(dialog);
}

// Takes over the string: it is copied and then freed, so the caller must not use b again. A null
// string gives an empty text.
std::u16string Take(BSTR b) {
  std::u16string out = b ? b : u"";
  SysFreeString(b);
  return out.substr(0, 255);
}

struct Address {
  std::u16string street, city, state, zip;
};

Address ReadAddress(IContactItem* c, bool business) {
  // Null to begin with, so a field that the contact does not supply is read as empty.
  BSTR s = nullptr, t = nullptr, u = nullptr, v = nullptr;
  if (business) {
    c->get_BusinessAddressStreet(&s);
    c->get_BusinessAddressCity(&t);
    c->get_BusinessAddressState(&u);
    c->get_BusinessAddressPostalCode(&v);
  } else {
    c->get_HomeAddressStreet(&s);
    c->get_HomeAddressCity(&t);
    c->get_HomeAddressState(&u);
    c->get_HomeAddressPostalCode(&v);
  }
  return {Take(s), Take(t), Take(u), Take(v)};
}

void SearchContacts(HWND dialog) {
  IContactsApplication* app = TheSearch().contacts.load();
  // Without a contacts session the search just goes on without contacts.
  if (!app) return;
  IContactsFolder* folder = nullptr;
  if (app->GetDefaultFolder(kFolderContacts, &folder) != S_OK || !folder) return;
  IUnknown* items = nullptr;
  IContactsCollection* coll = nullptr;
  if (folder->get_Items(&items) == S_OK && items) {
    void* p = nullptr;
    if (items->QueryInterface(IID_IContactsCollection, &p) == S_OK) coll = static_cast<IContactsCollection*>(p);
  }
  int count = 0;
  // Without a collection the count stays 0 and the loop below is skipped, so coll is not used
  // while null.
  if (coll) coll->get_Count(&count);
  // The collection counts from 1, so the last item has the index count.
  for (int i = 1; i <= count; ++i) {
    IContactItem* c = nullptr;
    if (coll->Item(i, &c) != S_OK || !c) continue;
    BSTR f = nullptr, m = nullptr, l = nullptr;
    c->get_FirstName(&f);
    c->get_MiddleName(&m);
    c->get_LastName(&l);
    const std::u16string first = Take(f), middle = Take(m), last = Take(l);
    std::u16string full = middle.empty() ? first + u" " + last : first + u" " + middle + u" " + last;
    UInt16 score = kNoMatch;
    if (!dataUtilNameMatch(TheSearch().name.c_str(), full.c_str(), &score)) score = kNoMatch;
    if (score < kNoMatch) {
      FindResult r = Blank();
      std::u16string located;
      Address a = ReadAddress(c, true);
      int rating = LocateAddress(FindMap(), a.street, a.city, a.state, a.zip, &r.position, &located);
      // The business address is tried first and the home address when that one cannot be located.
      // The text below then shows the address tried last, even if neither was found.
      if (!rating) {
        a = ReadAddress(c, false);
        rating = LocateAddress(FindMap(), a.street, a.city, a.state, a.zip, &r.position, &located);
      }
      // Clears whatever a failed attempt may have left, so the contact counts as having no known
      // position.
      if (!rating) r.position = {0, 0};
      std::u16string text = full;
      // Empty fields bring no separator: a full address reads "Ann Business | 12 Main St |
      // Portland, ME 04101", and one with just city and state reads "Bob Q Home | Portland, ME".
      if (!a.street.empty()) text += u" | " + a.street;
      if (!a.city.empty()) text += u" | " + a.city;
      if (!a.state.empty()) text += u", " + a.state;
      if (!a.zip.empty()) text += u" " + a.zip;
      SetResultName(r, text);
      r.score = score;
      r.classCode = kClassContact;
      // Not a place key; Item Info looks no place up for contacts.
      r.id = 0xFFFFFFFF;
      AddResult(dialog, r, kImageContact);
    }
    c->Release();
  }
  if (coll) coll->Release();
  if (items) items->Release();
  folder->Release();
}

// --- Map results -----------------------------------------------------------

void AddMapResult(HWND dialog, const Primitive* p) {
  FindResult r = Blank();
  r.classCode = p->classCode;
  int image = kImagePoint;
  const Search& s = TheSearch();
  WChar text[kFeatureTextSize] = {};
  FeatureDescribeW(p, text, 0);
  std::u16string name = text;
  if ((p->kind == kFeatureLine || p->kind == kFeatureLine2) && p->count > 0) {
    image = kImageLine;
    const auto* rec = static_cast<const PrimShapeRecord*>(p->record);
    double fraction = 0.5;
    // The number must lie in the range of this piece of street and give a fraction along it;
    // otherwise the result is the street itself, without the number in its name.
    if (s.houseNumber != kNoHouseNumber && rec && FeatureAddressInRange(s.houseNumber, rec) &&
        AddressFraction(s.houseNumber, rec->range, &fraction)) {
      image = kImageHouse;
      r.classCode = kClassHouseNumber;
      const std::string n = std::to_string(s.houseNumber);
      name = std::u16string(n.begin(), n.end()) + u" " + name;
    } else {
      // AddressFraction may have changed the value before it failed, so the middle of the line is
      // set again.
      fraction = 0.5;
    }
    r.position = PointAlongLine(p->points, p->count, fraction);
  } else if (p->count > 0 && p->points) {
    r.position = p->points[0];
  }
  // The mask keeps the top nine bits, so classes 0x11800000 to 0x11FFFFFF get the town icon.
  // 0x11070C10 masks to 0x11000000 and keeps its line icon. A found house keeps its own.
  if (image != kImageHouse && (p->classCode & 0xFF800000u) == 0x11800000u) image = kImageTown;
  r.score = p->score;
  r.id = p->id;
  SetResultName(r, name);
  // The town of the place key: one street through two ZIP areas of a town
  // is found once in each, and listed once.
  WChar state[256] = {}, town[256] = {}, zip[256] = {};
  std::u16string where;
  // The town and state, as in "Portland, Maine", go to Add for telling repeats apart; without a
  // town the text stays empty.
  if (dataGetPrimInfo(FindMap(), p->id, state, town, zip) == 0 && town[0]) where = std::u16string(town) + u", " + state;
  AddResult(dialog, r, image, where);
}

// Ends the search for good: with intended also at kSearchEnded, Resume has nothing to go back to.
// Both states are set before any message goes to the dialog, so its handlers already see the
// search as ended.
void Done(HWND dialog) {
  TheSearch().query.store(nullptr);
  TheSearch().intended = kSearchEnded;
  State().searchState = kSearchEnded;
  SearchWake();
  PostMessageW(dialog, kMsgStep, 0, 0);
  SetDlgItemTextW(dialog, IDC_RESULTS_STATUS, u"Search done.");
  WriteCountLine(dialog);
  SendMessageW(dialog, kMsgHidePause, 0, 0);
}

void OpenStep(HWND dialog) {
  Search& s = TheSearch();
  FindState& st = State();
  const std::u16string text = st.searchText;
  // Comes before CurrentSelection, because the qualifiers in the text replace the choices that are
  // read there.
  ReadQualifiers(text);
  const Selection sel = CurrentSelection();
  // A null pointer means no restriction. The result points into sel, which must therefore outlive
  // the dataOpenQuery call.
  auto restrict = [](const std::u16string& v) -> const WChar* { return v.empty() || v == u"all" ? nullptr : v.c_str(); };
  const HouseNumber h = ReadHouseNumber(text);
  s.houseNumber = h.number;
  s.name = text.substr(h.nameStart);
  const std::uint32_t filter = st.classFilter.load();
  const std::uint8_t shift = st.classShift.load();
  // With no type chosen, waypoints, contacts and the map are all searched; the contacts type
  // searches contacts alone; other types go straight to the map query.
  if (filter == 0 && shift == 0) SearchWaypoints(dialog);
  if ((filter == 0 && shift == 0) || filter == kContactsFilter) SearchContacts(dialog);
  if (filter == kContactsFilter) {
    // No query has been opened, so the search goes to kSearchDone and passes over the close step.
    SetStateIf(kSearchOpen, kSearchDone);
    return;
  }
  DataQueryHandle q = nullptr;
  if (dataOpenQuery(FindMap(), &q, s.name.c_str(), restrict(sel.state), restrict(sel.town), restrict(sel.zip),
                    0x1000, filter, shift) != 0 || !q) {
    SetStateIf(kSearchOpen, kSearchDone);
    return;
  }
  // Stored before the state moves on, since a tile step that finds no query ends the search.
  s.query.store(q);
  SetStateIf(kSearchOpen, kSearchTile);
  // The found count goes on from the waypoints and contacts already shown.
  WriteCountLine(dialog);
}

DWORD FindSearchThread(void* parameter) {
  HWND dialog = static_cast<HWND>(parameter);
  FindState& st = State();
  while (st.searchState.load() != kSearchEnded) {
    if (st.searchState.load() == kSearchPaused) {
      // A paused worker waits for a change instead of spinning.
      WaitForSingleObject(TheSearch().wake, INFINITE);
      continue;
    }
    SearchStep(dialog);
  }
  return 0;
}

}  // namespace

void WriteCountLine(HWND dialog) {
  SetDlgItemTextW(dialog, IDC_RESULTS_COUNT, CountLineText(Results().found(), Results().shown()).c_str());
}

void SearchWake() {
  if (TheSearch().wake) SetEvent(TheSearch().wake);
}

// Does one step and returns, so a pause or a stop takes effect between steps. Each step names its
// successor through SetStateIf; kSearchPaused and kSearchEnded do nothing.
void SearchStep(HWND dialog) {
  Search& s = TheSearch();
  switch (State().searchState.load()) {
    case kSearchOpen:
      OpenStep(dialog);
      break;
    case kSearchTile: {
      DataQuery* q = s.query.load();
      // A nonzero result means there are no more tiles, or that the search failed; either way the
      // query is closed next.
      if (!q || dataQuerySearchNextTile(q) != 0) {
        SetStateIf(kSearchTile, kSearchClose);
        break;
      }
      while (const Primitive* p = dataQueryGetNext(q)) AddMapResult(dialog, p);
      break;
    }
    case kSearchClose:
      // The exchange makes sure that this step and SearchRelease cannot both close the same query.
      if (DataQuery* q = s.query.exchange(nullptr)) dataCloseQuery(q);
      Done(dialog);
      break;
    case kSearchDone:
      Done(dialog);
      break;
    default:
      break;
  }
}

// True from the start of a worker until SearchStopWorker drops its handle, even if the thread has
// ended by itself meanwhile. SearchWorkerEnded asks the system instead.
bool SearchWorkerRunning() { return TheSearch().thread != nullptr; }

bool SearchWorkerEnded() {
  DWORD code = 0;
  return !TheSearch().thread || (GetExitCodeThread(TheSearch().thread, &code) && code != STILL_ACTIVE);
}
bool SearchQueryOpen() { return TheSearch().query.load() != nullptr; }

void SearchStartWorker(HWND dialog) {
  Search& s = TheSearch();
  if (!s.wake) s.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (s.thread) {
    // SearchStopWorker leaves kSearchEnded behind, which would end the new worker at once, so the
    // state is saved and put back. The old thread must be gone first, as both would use the same
    // Search object.
    const int keep = State().searchState.load();
    SearchStopWorker();
    State().searchState = keep;
  }
  s.thread = CreateThread(nullptr, 0, &FindSearchThread, dialog, 0, nullptr);
}

// Sets the ended state and waits for the worker to end, carrying out its
// messages meanwhile; only then may the query and the results go.
void SearchStopWorker() {
  Search& s = TheSearch();
  // Set before the wake, so that a paused worker wakes up to the ended state and leaves its loop
  // instead of waiting again.
  State().searchState = kSearchEnded;
  SearchWake();
  if (!s.thread) return;
  ++WorkerWaitDepth();
  // AddResult and Done send messages from the worker to the dialog, and each send returns when
  // this thread has handled it. A wait that left them unhandled would not end.
  WaitForSingleObject(s.thread, INFINITE);
  --WorkerWaitDepth();
  platform::base::CloseWaitable(s.thread);
  s.thread = nullptr;
}

// Meaningful to Resume once the worker has stopped; before that, a running step may still change
// it.
int SearchResumeState() { return TheSearch().intended.load(); }

void SearchBegin(HWND) {
  Search& s = TheSearch();
  s.intended = kSearchOpen;
  s.houseNumber = kNoHouseNumber;
  s.name.clear();
  IContactsApplication* app = nullptr;
  CoInitializeEx(nullptr, 0);
  void* p = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ContactsApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IContactsApplication,
                                 &p)) &&
      p) {
    app = static_cast<IContactsApplication*>(p);
    // A session that cannot log on is released here, so contacts holds either null or one that
    // SearchRelease must log off.
    if (FAILED(app->Logon(nullptr))) {
      app->Release();
      app = nullptr;
    }
  }
  s.contacts.store(app);
}

// The worker goes first, because it uses the query, the results and the contacts freed after it.
// The contacts are released before CoUninitialize, and the event goes last, since SearchStopWorker
// signals it.
void SearchRelease() {
  Search& s = TheSearch();
  SearchStopWorker();
  if (DataQuery* q = s.query.exchange(nullptr)) dataCloseQuery(q);
  Results().Free();
  if (IContactsApplication* app = s.contacts.exchange(nullptr)) {
    app->Logoff();
    app->Release();
  }
  CoUninitialize();
  if (s.wake) {
    platform::base::CloseWaitable(s.wake);
    s.wake = nullptr;
  }
}


}  // namespace qarnhh::find
