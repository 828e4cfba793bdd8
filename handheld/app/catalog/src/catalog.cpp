// The catalogue manager: the program's four catalogues behind one lock, the
// map folder list, the selections of the Data dialog, and opening routes
// and GPS logs on the map.
#include "catalog/catalog.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "alloc.h"
#include "coords/units.h"
#include "helpers/paths.h"
#include "map/dm.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "mapview/interact.h"
#include "platform/ui.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/msgpanel.h"
#include "routes/routedb.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "waypoint/waypoint.h"

namespace qarnhh {

namespace {

// Keeps one DataCatalog for each of four kinds and offers them as plain calls that take the lock,
// find the catalogue by kind and pass the work on. CatalogsInit starts the storage manager, makes
// the catalogues, scans the default folder and then walks the saved folder list; CatalogsShutdown
// takes this down again. Names and items are handed out as copies, because a catalogue's pool
// moves when it changes. Several calls copy what they need under the lock, release it, and only
// then open files or touch the map. The selections and the map folder list are kept here beside
// the catalogues.
constexpr int kKinds = 4;

// The path is a copy, so it outlives changes to the catalogue's pool. With nothing selected the
// path is empty and the position is kNoSelection.
struct Selection {
  char16_t path[kCatalogNameChars];
  std::uint16_t position;
};

// Guards the catalogues: the interface thread changes them while Find's
// worker reads the waypoints. Recursive, as the manager's calls nest.
std::recursive_mutex g_lock;
DataCatalog* g_catalogs[kKinds] = {};
Selection g_selections[kKinds] = {};
int g_dialogKind = 0;
CatalogRouteGoTo g_routeGoTo = nullptr;

// One malloc block owned here, null when the list is empty. The length counts the zeros too:
// folders "AB" and "C" are stored as AB, zero, C, zero, with length 5 and count 2.
char16_t* g_folders = nullptr;  // the map folder list, each folder ended by a zero
int g_folderCount = 0;
int g_folderLength = 0;

using Lock = std::lock_guard<std::recursive_mutex>;

// Null for a kind out of range and for a catalogue not made or already deleted, so one test covers
// both. Use the pointer under g_lock, since shutdown deletes the object.
DataCatalog* Catalog(int kind) { return kind >= 0 && kind < kKinds ? g_catalogs[kind] : nullptr; }

std::size_t Length(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

// Exact, with case. A null equals nothing, not even another null, so CatalogFindWptFile can pass a
// file's name without testing it first.
bool Equal(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

// Copies at most 259 characters and a zero.
void CopyPath(char16_t* out, const char16_t* text) {
  // A null text has length 0 and gives an empty string. The output needs room for 260 characters.
  std::size_t n = Length(text);
  if (n > kCatalogNameChars - 1) n = kCatalogNameChars - 1;
  if (n) std::memcpy(out, text, n * sizeof(char16_t));
  out[n] = 0;
}

// The kind is not checked here; it must already be in range.
void ClearSelection(int kind) {
  g_selections[kind].path[0] = 0;
  g_selections[kind].position = kNoSelection;
}

void OutOfMemory() {
  MessageBoxW(MapViewMainWindow(), u"Error - Not enough memory to run properly!", u"I/O Error",
              MB_OK | MB_ICONSTOP);
}

std::u16string Joined(const char16_t* folder, const char16_t* name) {
  std::u16string path(folder);
  path += u'\\';
  path += name;
  return path;
}

// A folder's length within the characters left of the list, so that a
// folder without its zero never leads a reader past the list.
int BoundedLength(const char16_t* text, int room) {
  // With "AB" and no zero in a room of 2 the result is 2. The caller then steps on by 3, past the
  // list's length, and its loop ends.
  int n = 0;
  while (n < room && text[n]) ++n;
  return n;
}

}  // namespace

// ------------------------------------------------------------ lifecycle --

bool CatalogsInit() {
  {
    Lock lock(g_lock);
    // The table starts zeroed, and position 0 is a real position, so each selection has to be
    // cleared before it is read.
    for (int k = 0; k < kKinds; ++k) ClearSelection(k);
    g_dialogKind = 0;
  }
  // Must come before the scans, which search and lock databases through the storage manager.
  DStorageMgrInit();
  {
    Lock lock(g_lock);
    bool made = true;
    // Made in the order maps, routes, GPS logs, waypoints.
    for (int kind : {kKindMaps, kKindRoutes, kKindLogs, kKindWaypoints}) {
      // A catalogue that already exists is kept, with its items. When one cannot be made, those
      // before it stay until CatalogsShutdown deletes them.
      if (!g_catalogs[kind] && catalog_detail::AllocationAllowed())
        g_catalogs[kind] = new (std::nothrow) DataCatalog;
      if (!g_catalogs[kind]) {
        made = false;
        break;
      }
    }
    if (!made) {
      OutOfMemory();
      return false;
    }
  }
  // Fills routes, logs and waypoints only. Maps are scanned in the folder walk below.
  CatalogScanDefaultFolder(kMyDocuments);

  // The folder list of the settings, as many whole folders as 250
  // characters hold.
  char16_t* buffer =
      catalog_detail::AllocationAllowed() ? static_cast<char16_t*>(std::calloc(kMapFolderListChars, 2)) : nullptr;
  if (!buffer) {
    OutOfMemory();
    return false;
  }
  std::int32_t count = 0, length = 0;
  // Without a saved list the call gives false, yet the catalogues exist and the default folder has
  // been scanned. False therefore does not mean that there is nothing to shut down.
  if (!SettingsGetMapDirs(buffer, kMapFolderListChars, &count, &length) || length <= 0) {
    std::free(buffer);
    return false;
  }
  // Keeps the copy and the walk below within the buffer, whatever length was reported.
  if (length > kMapFolderListChars) length = kMapFolderListChars;
  char16_t* own = catalog_detail::AllocationAllowed()
                      ? static_cast<char16_t*>(std::malloc(std::size_t(length) * sizeof(char16_t)))
                      : nullptr;
  if (!own) {
    std::free(buffer);
    OutOfMemory();
    return false;
  }
  std::memcpy(own, buffer, std::size_t(length) * sizeof(char16_t));
  // Frees the list of an earlier call. The old one is given up only once its replacement is
  // filled.
  std::free(g_folders);
  g_folders = own;
  g_folderCount = count;
  g_folderLength = length;

  // Folders are walked by their zeros within the list's length; the count
  // only bounds the walk.
  int at = 0;
  // For A, zero, BC, zero (length 5) the walk reads "A" at 0 and "BC" at 2, then stands at 5 and
  // stops.
  for (int i = 0; i < count && at < length; ++i) {
    const int n = BoundedLength(buffer + at, length - at);
    // An empty name would mean scanning a folder without a path, so it ends the walk.
    if (n == 0) break;
    const std::u16string folder(buffer + at, n);
    CatalogScanMapFolder(folder.c_str());
    // The default folder was scanned above, and Add does not look for duplicates: a second scan
    // would list its routes, logs and waypoints twice.
    if (folder != kMyDocuments) CatalogScanDefaultFolder(folder.c_str());
    at += n + 1;
  }
  std::free(buffer);
  return true;
}

void CatalogsShutdown() {
  {
    Lock lock(g_lock);
    // The waypoints stay for now, because CatalogRemoveFinishWpts below reads and changes their
    // catalogue.
    for (int kind : {kKindMaps, kKindRoutes, kKindLogs}) {
      delete g_catalogs[kind];
      g_catalogs[kind] = nullptr;
    }
  }
  CatalogRemoveFinishWpts();
  {
    Lock lock(g_lock);
    delete g_catalogs[kKindWaypoints];
    g_catalogs[kKindWaypoints] = nullptr;
  }
  // Comes after the last delete: a catalogue's destructor unlocks its sources through the storage
  // manager.
  DStorageMgrDeInit();
  std::free(g_folders);
  // Null and zero lengths make the list read as empty and let CatalogsInit run again.
  g_folders = nullptr;
  g_folderCount = 0;
  g_folderLength = 0;
  RouteStateRelease();
}

// --------------------------------------------------------------- reading --

int CatalogCount(int kind) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c ? c->Count() : 0;
}

std::u16string CatalogItemName(int kind, int index) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  // NameAt points into the pool, which the next change may move, so the text is copied before the
  // lock is released.
  const char16_t* name = c ? c->NameAt(index) : nullptr;
  return name ? std::u16string(name) : std::u16string();
}

bool CatalogItemInfoAt(int kind, int index, CatalogItemInfo* out) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c && c->ItemInfo(index, out);
}

std::uint8_t CatalogItemFlag(int kind, int index) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c ? c->GetFlags(index) : 0;
}

void CatalogSetItemFlag(int kind, int index, std::uint8_t flags) {
  Lock lock(g_lock);
  if (DataCatalog* c = Catalog(kind)) c->SetFlags(index, flags);
}

int CatalogFindName(int kind, const char16_t* name) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c && name ? c->FindByName(name) : -1;
}

int CatalogIndexAtPosition(int kind, std::uint16_t position) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  // Even this look-up needs the lock, as it may rebuild the name-order index.
  return c ? c->IndexAtPosition(position) : 0;
}

// Takes a name-order position, unlike CatalogItemInfoAt, which takes an index. A zeroed reference
// means there was no such item; a position past the end gives the last one.
DataSourceDBRef CatalogItemSourceRef(int kind, std::uint16_t position) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  CatalogItemInfo info{};
  if (!c || !c->ItemInfo(c->IndexAtPosition(position), &info)) return DataSourceDBRef{};
  return info.ref;
}

// --------------------------------------------------------------- changes --

bool CatalogFindDbByName(int kind, const char16_t* path, std::uint16_t card, DataSourceDBRef* out) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  // A look-up by name: the database layer finds plain files of that name
  // too, so waypoints and logs are looked up the same way.
  return c && c->FindDbByFileName(0, path, card, out);
}

// Maps and routes are found by their reference, and the path is ignored; waypoints and logs are
// found by path, and the reference is ignored. The route type given here serves only to pass
// AddDb's check: the item gets the type read from the database, so a direct route stays 'RteP'.
bool CatalogAddFile(int kind, const char16_t* path, DataSourceDBRef ref) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  if (!c) return false;
  switch (kind) {
    case kKindMaps: return c->AddDb(kTypeCMap, ref);
    case kKindRoutes: return c->AddDb(kTypeRteS, ref);
    case kKindWaypoints: return c->AddFile(kTypeMARK, kCreatorQarn, path);
    default: return c->AddFile(kTypeTRAK, kCreatorQarn, path);
  }
}

bool CatalogAddAndLoad(int kind, const char16_t* path) {
  if (!path || !Catalog(kind)) return false;
  char16_t base[kPathChars], own[kPathChars];
  PathGetBaseName(path, base);
  {
    Lock lock(g_lock);
    DataCatalog* c = Catalog(kind);
    // An item with the same base name blocks the new one even when it lies in another folder. The
    // comparison is exact.
    for (int i = 0; i < c->Count(); ++i) {
      PathGetBaseName(c->NameAt(i), own);
      if (Equal(own, base)) return false;
    }
  }
  char16_t folder[kPathChars];
  PathGetFolder(path, folder);
  // The look-up below searches the active folder, so the path's folder has to be made active
  // first.
  DmSuppSetActivePath(folder);
  DataSourceDBRef ref{};
  if (!CatalogFindDbByName(kind, path, 0, &ref)) return false;
  // An item that could not be added is not loaded either, and the caller
  // hears of it.
  if (!CatalogAddFile(kind, path, ref)) return false;
  if (kind == kKindMaps) {
    MapViewLoadSource(MapViewGet(), ref, path);
  } else if (kind == kKindWaypoints) {
    geoPoint at{};
    std::uint32_t id = 0;
    // The mark needs both the position and the id. Without either the waypoint stays in the
    // catalogue with no mark, and the call still succeeds.
    if (WaypointFileGetPosition(path, &at) && WaypointFileGetId(path, &id)) {
      const char16_t* name = WaypointFileGetName(path);
      MapAddWaypointMark(at, name ? name : u"", id, 1);
    }
  }
  return true;
}

// RemoveDb finds the item by reference and uses the type only to refuse file types, so passing
// 'RteS' removes direct routes as well.
bool CatalogRemoveDb(int kind, DataSourceDBRef ref, bool erase) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c && c->RemoveDb(kind == kKindMaps ? kTypeCMap : kTypeRteS, ref, erase);
}

bool CatalogRemoveFile(int kind, const CatalogItemInfo& item, bool erase) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c && c->RemoveFile(item, erase);
}

bool CatalogRefresh(int kind, const CatalogItemInfo& old, const char16_t* newPath) {
  Lock lock(g_lock);
  DataCatalog* c = Catalog(kind);
  return c && c->Refresh(old.type, old, newPath);
}

std::u16string CatalogFindWptFile(int kind, const char16_t* name) {
  if (kind != kKindWaypoints || !name) return {};
  // The paths are copied under the lock and the files opened after it is released, so reading them
  // holds up no other thread. The first match in adding order wins.
  std::vector<std::u16string> paths;
  {
    Lock lock(g_lock);
    DataCatalog* c = Catalog(kind);
    if (!c) return {};
    for (int i = 0; i < c->Count(); ++i)
      if (const char16_t* p = c->NameAt(i)) paths.emplace_back(p);
  }
  for (const std::u16string& path : paths)
    if (Equal(WaypointFileGetName(path.c_str()), name)) return path;
  return {};
}

// ------------------------------------------------------------ selections --

void CatalogSelect(int kind, int position) {
  if (kind < 0 || kind >= kKinds) return;
  Lock lock(g_lock);
  // Clearing first means that a negative position, a missing catalogue or an empty one leaves no
  // selection behind.
  ClearSelection(kind);
  DataCatalog* c = Catalog(kind);
  if (position < 0 || !c) return;
  // Without the limit the cast would wrap: 65536 would become 0 and select the first item.
  // IndexAtPosition turns any position past the end into the last item.
  const std::uint16_t at = static_cast<std::uint16_t>(position > 65534 ? 65534 : position);
  const int index = c->IndexAtPosition(at);
  const char16_t* name = c->NameAt(index);
  if (!name) return;
  Selection& s = g_selections[kind];
  if (kind == kKindMaps) {
    // The map's own folder is not kept: maps are remembered under the
    // default folder.
    CopyPath(s.path, Joined(kMyDocuments, name).c_str());
  } else if (kind == kKindRoutes) {
    CatalogItemInfo info{};
    c->ItemInfo(index, &info);
    // A route item holds a database name, not a path, so the full path is looked up from its local
    // ID.
    CopyPath(s.path, DmSuppGetFullFilename(0, info.ref.localID));
  } else {
    CopyPath(s.path, name);
  }
  s.position = at;
}

// Gives -1 for no selection and for a bad kind. The path may be null; otherwise it needs room for
// 260 characters, and a bad kind leaves it untouched.
int CatalogGetSelection(int kind, char16_t* path) {
  if (kind < 0 || kind >= kKinds) return -1;
  Lock lock(g_lock);
  if (path) CopyPath(path, g_selections[kind].path);
  const std::uint16_t p = g_selections[kind].position;
  return p == kNoSelection ? -1 : p;
}

bool CatalogHasSelection(int kind) {
  if (kind < 0 || kind >= kKinds) return false;
  Lock lock(g_lock);
  return g_selections[kind].position != kNoSelection;
}

// Points at the stored selection itself, so the text changes with the next route selection. Copy
// it to keep it.
const char16_t* CatalogGetSelectedRoutePath() { return g_selections[kKindRoutes].path; }

int CatalogDialogKind() { return g_dialogKind; }
void CatalogSetDialogKind(int kind) { g_dialogKind = kind; }

void CatalogSetRouteGoTo(CatalogRouteGoTo goTo) {
  Lock lock(g_lock);
  g_routeGoTo = goTo;
}

bool CatalogOpenRouteAt(int index) {
  CatalogRouteGoTo goTo = nullptr;
  {
    Lock lock(g_lock);
    goTo = g_routeGoTo;
    DataCatalog* c = Catalog(kKindRoutes);
    const char16_t* name = c ? c->NameAt(index) : nullptr;
    // An index without an item leaves the earlier selection as it was.
    if (!name) return false;
    Selection& s = g_selections[kKindRoutes];
    CopyPath(s.path, Joined(kMyDocuments, name).c_str());
    s.position = static_cast<std::uint16_t>(index);
  }
  // Go To may ask the tracking question in a modal box; Find's worker must
  // not wait on the lock all that time.
  if (goTo) goTo(MapViewMainWindow());
  return true;
}

// ----------------------------------------------------------------- scans --

void CatalogScanDefaultFolder(const char16_t* folder) {
  Lock lock(g_lock);
  // The route scans search the active folder, so it is set first. The log and waypoint scans get
  // the folder by name instead.
  DmSuppSetActivePath(folder);
  if (DataCatalog* routes = Catalog(kKindRoutes)) {
    // Both route types share one catalogue. The result of each scan is ignored, so a failed one
    // does not stop those after it.
    routes->ScanByTypeCreator(kTypeRteP, kCreatorQarn);
    routes->ScanByTypeCreator(kTypeRteS, kCreatorQarn);
  }
  if (DataCatalog* logs = Catalog(kKindLogs)) logs->ScanFolder(kTypeTRAK, kCreatorQarn, folder);
  if (DataCatalog* waypoints = Catalog(kKindWaypoints)) waypoints->ScanFolder(kTypeMARK, kCreatorQarn, folder);
}

void CatalogScanMapFolder(const char16_t* folder) {
  Lock lock(g_lock);
  DmSuppSetActivePath(folder);
  if (DataCatalog* maps = Catalog(kKindMaps)) maps->ScanByTypeCreator(kTypeCMap, kCreatorQarn);
}

void CatalogCloseAllMaps() {
  // Removing items shifts the indexes of those behind them, so the references are collected first
  // and each map is then removed by reference.
  std::vector<DataSourceDBRef> refs;
  {
    Lock lock(g_lock);
    DataCatalog* maps = Catalog(kKindMaps);
    CatalogItemInfo info{};
    for (int i = maps ? maps->Count() - 1 : -1; i >= 0; --i)
      if (maps->ItemInfo(i, &info)) refs.push_back(info.ref);
  }
  for (const DataSourceDBRef& ref : refs) {
    // The map view lets go of the map before its item leaves the catalogue, and outside the lock.
    // The database itself is not deleted.
    MapViewDropSource(ref);
    Lock lock(g_lock);
    if (DataCatalog* maps = Catalog(kKindMaps)) maps->RemoveDb(kTypeCMap, ref, false);
  }
  Lock lock(g_lock);
  ClearSelection(kKindMaps);
}

// ------------------------------------------------------ map folder list --

const char16_t* MapFolderListGet(const char16_t* list, int i, int length) {
  if (!list || i < 0) return nullptr;
  int at = 0;
  // In A, zero, BC, zero (length 5), folder 1 starts at 2. Asking for folder 2 moves to 5, the
  // end, and gives null.
  for (; i > 0 && at < length; --i) at += BoundedLength(list + at, length - at) + 1;
  return at < length ? list + at : nullptr;
}

// Whole folders are compared exactly, with case; a null path matches none.
bool MapFolderListContains(const char16_t* path) {
  for (int at = 0; g_folders && at < g_folderLength;) {
    const int n = BoundedLength(g_folders + at, g_folderLength - at);
    if (path && std::u16string_view(g_folders + at, n) == std::u16string_view(path)) return true;
    at += n + 1;
  }
  return false;
}

bool MapFolderListEdit(const char16_t* path, int action) {
  if (!path) return false;
  const int n = static_cast<int>(Length(path));
  if (action == kMapFolderAdd) {
    // The 1 is for the folder's own zero, which counts towards the limit.
    if (g_folderLength + n + 1 > kMapFolderListChars) {
      MessageBoxW(MapViewMainWindow(), u"Reached maximum number of directories to load.", u"Data I/O",
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // With no list yet, realloc acts as malloc. If it fails the old block stays valid, which is
    // why g_folders is set only after the test. Adding does not check whether the folder is
    // already listed.
    auto* grown = catalog_detail::AllocationAllowed()
                      ? static_cast<char16_t*>(std::realloc(g_folders, std::size_t(g_folderLength + n + 1) * 2))
                      : nullptr;
    if (!grown) {
      MsgPanelShow(u"Insufficient memory to remember path.", nullptr, kMsgPanelOpen);
      return false;
    }
    // Copies the path's zero too, which ends the new folder in the list.
    std::memcpy(grown + g_folderLength, path, std::size_t(n + 1) * 2);
    g_folders = grown;
    g_folderLength += n + 1;
    ++g_folderCount;
    return true;
  }
  if (action == kMapFolderRemove) {
    // The folders to keep are gathered first, each with its zero, so the list is untouched until
    // the new one is complete. Every entry equal to the path is dropped.
    std::u16string kept;
    int count = 0;
    for (int at = 0; g_folders && at < g_folderLength;) {
      const int m = BoundedLength(g_folders + at, g_folderLength - at);
      const std::u16string_view folder(g_folders + at, m);
      if (folder != std::u16string_view(path)) {
        kept += folder;
        kept += u'\0';
        ++count;
      }
      at += m + 1;
    }
    // An unchanged size means that no folder matched. That counts as success.
    if (static_cast<int>(kept.size()) == g_folderLength) return true;
    char16_t* rebuilt = nullptr;
    // Removing the last folder needs no block: the list becomes null with length 0.
    if (!kept.empty()) {
      rebuilt = catalog_detail::AllocationAllowed() ? static_cast<char16_t*>(std::malloc(kept.size() * 2)) : nullptr;
      if (!rebuilt) {
        MsgPanelShow(u"Insufficient memory to remember path.", nullptr, kMsgPanelOpen);
        return false;
      }
      std::memcpy(rebuilt, kept.data(), kept.size() * 2);
    }
    std::free(g_folders);
    g_folders = rebuilt;
    g_folderLength = static_cast<int>(kept.size());
    g_folderCount = count;
    return true;
  }
  return false;
}

void MapFolderListSave(const char16_t* list, int count, int length) {
  SettingsSetMapDirs(list, count, length);
  SettingsSave(kSectionData);
}

// The block stays owned here. The pointer is good until the next edit, since adding may move the
// block and removing frees it.
const char16_t* MapFolderListData(int* count, int* length) {
  if (count) *count = g_folderCount;
  if (length) *length = g_folderLength;
  return g_folders;
}

bool PathFileNamesEqual(const char16_t* a, const char16_t* b) {
  const char16_t* x = PathGetFileName(a);
  const char16_t* y = PathGetFileName(b);
  // Two paths without a file name do not count as equal.
  if (!x || !y || !*x || !*y) return false;
  return Equal(x, y);
}

// ------------------------------------------------- routes and GPS logs --

bool RouteOpenAndShow(const char16_t* path, bool centre) {
  if (!MapViewExists() || !path) return false;
  geoPoint start{};
  // Read before anything is drawn, so a route without a first point leaves the map and settings
  // alone.
  if (!RouteDbGetShapePoint(path, 0, &start)) return false;
  double latitude = 0, longitude = 0;
  GeoPointToDegrees(start, &latitude, &longitude);
  RouteShowFromPackage(path);
  // If the map cannot go to the start, the line just drawn is removed and no route stays active.
  // The settings below are written only after this has succeeded.
  if (centre && !MapGotoPoint(MapViewGet(), start, u"Route start", 1)) {
    SettingsSetActiveItin(nullptr);
    MapDeleteRouteLine();
    return false;
  }
  SettingsSetActiveItin(path);
  SettingsSave(kSectionData);
  // The start becomes the stored map centre even when the caller did not ask to centre the map.
  SettingsSetMapCenter(latitude, longitude);
  SettingsSave(kSectionMap);
  return true;
}

bool LogOpenAndShow(const char16_t* path, bool centre) {
  if (!MapViewExists() || !path) return false;
  std::int32_t count = 0;
  const geoPoint* points = GpsLogPoints(path, &count);
  if (!points || count < 1) return false;
  // A copy of the first point, so the steps below do not depend on the array, which is not freed
  // here.
  const geoPoint start = points[0];
  double latitude = 0, longitude = 0;
  GeoPointToDegrees(start, &latitude, &longitude);
  TrackShowFromFile(path);
  if (centre && !MapGotoPoint(MapViewGet(), start, u"Log start", 1)) {
    // Undoes TrackShowFromFile, so a failed move leaves neither a line nor an active log.
    MapDeleteTrackLine();
    SettingsSetActiveTrack(nullptr);
    return false;
  }
  SettingsSetActiveTrack(path);
  SettingsSave(kSectionData);
  SettingsSetMapCenter(latitude, longitude);
  SettingsSave(kSectionMap);
  return true;
}

void CatalogRemoveFinishWpts() {
  // Copies of the items, taken last to first, stay usable while the loop below removes entries
  // from the catalogue.
  std::vector<CatalogItemInfo> items;
  {
    Lock lock(g_lock);
    DataCatalog* c = Catalog(kKindWaypoints);
    for (int i = c ? c->Count() - 1 : -1; i >= 0; --i) {
      items.emplace_back();
      c->ItemInfo(i, &items.back());
    }
  }
  for (const CatalogItemInfo& item : items) {
    // The name comes from inside the file, not from its path. It must be exactly "Finish " with
    // the closing space: "Finish 2" is kept.
    const char16_t* stored = WaypointFileGetName(item.name);
    // At most 80 characters of the stored name are compared.
    if (!stored || std::u16string_view(stored).substr(0, 80) != u"Finish ") continue;
    // The id is read before the file is deleted, as the mark on the map can be removed only by id.
    // A waypoint whose id cannot be read is kept.
    std::uint32_t id = 0;
    if (!WaypointFileGetId(item.name, &id)) continue;
    CatalogRemoveFile(kKindWaypoints, item, true);
    MapDeleteMarkById(id);
  }
}

}  // namespace qarnhh
