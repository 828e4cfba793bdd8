// Loading what the catalogues hold when the view is created: the maps, the
// active route, the active GPS log and the waypoints.
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "helpers/paths.h"
#include "internal.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/mapdb.h"
#include "mapview/marks.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "waypoint/waypoint.h"

using qarnhh::mapview_detail::G;

namespace {

using namespace qarnhh;

// A null matches nothing, not even another null. The loop stops at the first difference, so a name
// that is only the start of the other does not match.
bool Equal(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

// The message box holds up the loading until the user closes it. A null path leaves the name
// blank.
void ShowInvalidMap(const char16_t* path) {
  std::u16string text = u"Invalid map:\n";
  text += path ? path : u"";
  MessageBoxW(G().main, text.c_str(), u"I/O Error", MB_OK | MB_ICONERROR);
}

// The bits are independent and add up: a routable map with flags 3 gets all three catalogue flags,
// and one with flags 1 that is not routable gets kCatalogFlagStreet alone.
std::uint8_t FlagsOf(const mapDataSourceProperties& p) {
  std::uint8_t flags = 0;
  if (p.routable) flags |= kCatalogFlagLoaded;
  if (p.flags & 1) flags |= kCatalogFlagStreet;
  if (p.flags & 2) flags |= kCatalogFlagTopo;
  return flags;
}

// Map names are 32 characters, not terminated when full: they are kept and
// compared within those 32 (the comparison takes the first 31).
void NoteName(MapView* view, const mapDataSourceProperties& p, bool first) {
  auto& g = G();
  if (first) {
    std::memcpy(g.firstMapName, p.name, sizeof g.firstMapName);
  } else if (std::strncmp(g.firstMapName, p.name, 31) != 0) {
    // One differing name is enough; a later match does not clear it.
    view->differentlyNamed = 1;
  }
}

// The full file name of a catalogued route database.
std::u16string RoutePath(int index) {
  // An item that cannot be read gives an empty string. Otherwise the storage manager's full name
  // is preferred, and the documents folder with the item's name stands in when that is null or
  // empty.
  CatalogItemInfo info{};
  if (!CatalogItemInfoAt(kKindRoutes, index, &info)) return {};
  const WChar* full = DmSuppGetFullFilename(0, info.ref.localID);
  return full && *full ? std::u16string(full) : std::u16string(kMyDocuments) + u"\\" + info.name;
}

}  // namespace

namespace qarnhh::mapview_detail {

// Loads each catalogued map into the one map object and settles which map, level and centre the
// view starts with. Answers 1 when at least one map loaded, and 0 otherwise, which tells the next
// loader that no map is there to show.
std::int32_t LoadMaps(MapView* view) {
  auto& g = G();
  const int count = CatalogCount(kKindMaps);
  int loaded = 0, firstLoaded = -1;
  bool active = false;
  for (int i = 0; i < count; ++i) {
    CatalogItemInfo info{};
    if (!CatalogItemInfoAt(kKindMaps, i, &info)) continue;
    mapDataSourceProperties properties{};
    // A map that fails is reported and skipped, so one damaged file does not keep the others from
    // loading.
    if (dataLoad(g.map, info.ref, &properties) != 0) {
      ShowInvalidMap(info.name);
      continue;
    }
    // First means the first map that loaded, not index 0: if item 0 fails, item 1 sets the name
    // the others are compared with.
    NoteName(view, properties, loaded == 0);
    CatalogSetItemFlag(kKindMaps, i, FlagsOf(properties));
    // For the active map, MapViewSetMap restores the level and centre kept in the settings, and
    // the fallback below is not used.
    if (Equal(info.name, SettingsGetActiveMap())) {
      MapViewSetMap(view, info.name);
      active = true;
    }
    if (firstLoaded < 0) firstLoaded = i;
    ++loaded;
  }
  g.mapCount = loaded;
  if (!loaded) return 0;
  if (!active) {
    // The first map that loaded shows at its own starting magnification and
    // centre (a damaged first entry has none to give).
    view->level = 12;
    CatalogItemInfo info{};
    CatalogItemInfoAt(kKindMaps, firstLoaded, &info);
    Int8 mag = 0;
    geoPoint centre{};
    // Zero means success. On failure the level stays 12 and the centre is left alone.
    if (MapGetStartingMagCenter(info.ref, &mag, &centre) == 0) {
      view->level = mag;
      MapViewSetCenter(view, centre);
    }
    std::size_t n = 0;
    // Stops at 259 characters to leave room for the terminator.
    for (; info.name[n] && n < 259; ++n) view->mapPath[n] = info.name[n];
    view->mapPath[n] = 0;
  }
  // Both branches above only stored a level. This call works out its scale and zoom factor, and
  // mapSetMag must then give the map the magnification separately.
  MapViewSetLevel(view, view->level);
  view->lastLevelWithData = view->level;
  mapSetMag(g.map, view->level);
  MapViewSaveSettings(view);
  return 1;
}

std::int32_t LoadRoute(MapView*, std::int32_t show) {
  const int count = CatalogCount(kKindRoutes);
  if (count == 0) return 0;
  const char16_t* active = SettingsGetActiveItin();
  const char16_t* activeName = PathGetFileName(active);
  std::u16string found;
  // The active route counts as found if its file name is in the catalogue or, failing that, if a
  // database lookup knows it.
  if (activeName && *activeName) {
    if (CatalogFindName(kKindRoutes, activeName) >= 0) {
      found = active;
    } else {
      DataSourceDBRef ref{};
      if (CatalogFindDbByName(kKindRoutes, active, 0, &ref)) found = active;
    }
  }
  // With show at 0 nothing is on display yet, so a route is opened in any case: the active one, or
  // the first in the catalogue. Otherwise only a found active route is added to what is there.
  if (show == 0) {
    const std::u16string path = found.empty() ? RoutePath(0) : found;
    RouteOpenAndShow(path.c_str(), true);
  } else if (!found.empty()) {
    RouteShowFromPackage(found.c_str());
    SettingsSetActiveItin(found.c_str());
  }
  return 1;
}

std::int32_t LoadLog(MapView*, std::int32_t show) {
  const int count = CatalogCount(kKindLogs);
  if (count == 0) return 0;
  const std::u16string active = SettingsGetActiveTrack();
  const bool found = !active.empty() && CatalogFindName(kKindLogs, active.c_str()) >= 0;
  // The same rule as for routes: with show at 0 the active log, or else the first one, is opened;
  // otherwise only an active log still in the catalogue is shown.
  if (show == 0) {
    const std::u16string path = found ? active : CatalogItemName(kKindLogs, 0);
    LogOpenAndShow(path.c_str(), true);
  } else if (found) {
    TrackShowFromFile(active.c_str());
    SettingsSetActiveTrack(active.c_str());
  }
  return 1;
}

std::int32_t LoadWaypoints(MapView*, std::int32_t show) {
  const int count = CatalogCount(kKindWaypoints);
  for (int i = 0; i < count; ++i) {
    const std::u16string path = CatalogItemName(kKindWaypoints, i);
    geoPoint at{};
    std::uint32_t id = 0;
    // A file without a readable position or id gets no mark and the rest go on.
    if (!WaypointFileGetPosition(path.c_str(), &at) || !WaypointFileGetId(path.c_str(), &id)) continue;
    const char16_t* name = WaypointFileGetName(path.c_str());
    // A missing name becomes empty text. The last argument is 1 only for index 0 when show is 0.
    MapAddWaypointMark(at, name ? name : u"", id, i == 0 && show == 0 ? 1 : 0);
  }
  return 1;
}

}  // namespace qarnhh::mapview_detail

std::int32_t MapViewLoadSource(MapView* view, DataSourceDBRef source, const char16_t* path) {
  using namespace qarnhh;
  if (!view) return 0;
  auto& g = G();
  g.mapCount = CatalogCount(kKindMaps);
  mapDataSourceProperties properties{};
  if (dataLoad(g.map, source, &properties) != 0) {
    ShowInvalidMap(path);
    return 0;
  }
  // Only a map listed in the catalogue has an entry to flag; any other stays loaded without one.
  const int index = CatalogFindName(kKindMaps, PathGetFileName(path));
  if (index >= 0) CatalogSetItemFlag(kKindMaps, index, FlagsOf(properties));
  // An empty first name means that no map has been noted yet, so this one becomes the name later
  // maps are compared with.
  NoteName(view, properties, g.firstMapName[0] == 0);
  return 0;
}
