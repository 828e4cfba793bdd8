// The catalogue manager: QarnHH's four catalogues of the user's data, the
// folders in which maps are searched, one remembered selection per kind,
// and opening a route or GPS log on the map.
//
// The user-interface thread builds and changes the catalogues; Find's
// search worker reads the waypoint catalogue at the same time. One lock
// guards the catalogues, and names are handed out as the caller's own
// strings, so a reader on another thread never sees a half-changed
// catalogue nor a buffer another caller overwrites. Everything else
// (selections, the folder list, opening routes) is for the interface
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/datacatalog.h"
#include "map/storage.h"
#include "platform/ui.h"

namespace qarnhh {

// DataKind: which catalogue a call means. Any other number names none:
// counts are 0 and look-ups fail.
inline constexpr int kKindMaps = 0;
inline constexpr int kKindRoutes = 1;
inline constexpr int kKindWaypoints = 2;
inline constexpr int kKindLogs = 3;

inline constexpr int kMapFolderListChars = 250;  // the folder list, its zeros included
inline constexpr std::uint16_t kNoSelection = 65535;

// Actions of MapFolderListEdit.
inline constexpr int kMapFolderAdd = 8192;
inline constexpr int kMapFolderRemove = 4096;

// The default folder of the user's data.
inline constexpr const char16_t* kMyDocuments = u"\\My Documents";

// Start-up: empty selections, the storage manager, the four catalogues,
// "\My Documents" scanned for routes, logs and waypoints, then every
// folder of the settings' map folder list for maps (and, unless it is
// "\My Documents", for routes, logs and waypoints). True when the folders
// were read and scanned; false (the map catalogue empty) when the settings
// hold none or memory ran out (a message box tells the user).
bool CatalogsInit();
// Shut-down: the catalogues emptied and freed (temporary finish waypoints
// deleted first), the storage manager ended, the folder list freed, the
// route state released.
void CatalogsShutdown();

int CatalogCount(int kind);
// By item index (adding order): the name (empty when none), the item's
// copy, its flags.
std::u16string CatalogItemName(int kind, int index);
bool CatalogItemInfoAt(int kind, int index, CatalogItemInfo* out);
std::uint8_t CatalogItemFlag(int kind, int index);
void CatalogSetItemFlag(int kind, int index, std::uint8_t flags);
// The first item named exactly `name`, or -1.
int CatalogFindName(int kind, const char16_t* name);
// By name-order position (past the end: the last item).
DataSourceDBRef CatalogItemSourceRef(int kind, std::uint16_t position);
int CatalogIndexAtPosition(int kind, std::uint16_t position);

// The database of the path's file name in the active folder.
bool CatalogFindDbByName(int kind, const char16_t* path, std::uint16_t card, DataSourceDBRef* out);
// Maps and routes: the database `ref`; waypoints and GPS logs: the file.
bool CatalogAddFile(int kind, const char16_t* path, DataSourceDBRef ref);
// Adds a file the user picked from its folder and loads it: a map into the
// map view, a waypoint as a map mark. False for no path, a file whose base
// name is already listed, one that cannot be found or added.
bool CatalogAddAndLoad(int kind, const char16_t* path);
// The changes of the Data and Manage Maps dialogs, under the lock.
bool CatalogRemoveDb(int kind, DataSourceDBRef ref, bool erase);
bool CatalogRemoveFile(int kind, const CatalogItemInfo& item, bool erase);
bool CatalogRefresh(int kind, const CatalogItemInfo& old, const char16_t* newPath);

// The path of the first waypoint file (kind 2 only) whose stored waypoint
// name is exactly `name`; empty when none.
std::u16string CatalogFindWptFile(int kind, const char16_t* name);

// Sets the kind's selection to the item at a name-order position, or clears
// it for a negative one (or an item without a name). Maps are remembered as
// "\My Documents\<name>", routes by the database's full file name, waypoints
// and logs by their path.
void CatalogSelect(int kind, int position);
// Copies the selected path (kCatalogNameChars characters) and returns the
// position, or -1 when none or for no kind.
int CatalogGetSelection(int kind, char16_t* path);
bool CatalogHasSelection(int kind);
const char16_t* CatalogGetSelectedRoutePath();
// The kind the Data dialog shows.
int CatalogDialogKind();
void CatalogSetDialogKind(int kind);
// Selects the route at item `index` as "\My Documents\<name>" and runs the
// Data dialog's Go To for it. False for no such route.
bool CatalogOpenRouteAt(int index);
// What CatalogOpenRouteAt runs after selecting: the Data dialog's Go To for
// routes, given the main window as owner. The dialog links the catalogue,
// so the catalogue cannot call it directly; the program sets it at start-up.
// Null (and the start): the route is only selected.
using CatalogRouteGoTo = void (*)(HWND owner);
void CatalogSetRouteGoTo(CatalogRouteGoTo goTo);

void CatalogScanDefaultFolder(const char16_t* folder);
void CatalogScanMapFolder(const char16_t* folder);
// Every map closed in the map view and taken off the list, last first; the
// map selection cleared.
void CatalogCloseAllMaps();

// The i-th path of a folder list of `length` characters, or null past its
// end.
const char16_t* MapFolderListGet(const char16_t* list, int i, int length);
bool MapFolderListContains(const char16_t* path);
// Adds (8192) or removes (4096) a folder of the manager's list.
bool MapFolderListEdit(const char16_t* path, int action);
// Stores a list in the settings and saves their Data section.
void MapFolderListSave(const char16_t* list, int count, int length);
// The manager's list, with its count and length.
const char16_t* MapFolderListData(int* count, int* length);

// True when both paths have file-name parts and they are equal (exact).
bool PathFileNamesEqual(const char16_t* a, const char16_t* b);

// Opens a route database file (or a GPS log) on the map: its line shown, the
// map centred on its start when `centre` is set, and the settings' active
// route (track) and map centre saved. False without a map view, when the
// start cannot be read, or when centring fails (the line is then removed
// and the active route or track cleared).
bool RouteOpenAndShow(const char16_t* path, bool centre);
bool LogOpenAndShow(const char16_t* path, bool centre);

// Deletes the waypoint files named "Finish " (the temporary finish points
// of routes) with their map marks, last first.
void CatalogRemoveFinishWpts();

}  // namespace qarnhh
