// Making route files from points: the name, the unique path, the direct
// route written here and the road route the map library's router writes,
// with the messages of every outcome.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "helpers/paths.h"
#include "map/dm.h"
#include "map/route.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "qarnhh/msgpanel.h"
#include "routes/createroute.h"
#include "routes/routedb.h"
#include "routes/routemap.h"

namespace {

constexpr const char16_t* kCaption = u"Create Route";
// Null means the map library's own router; a test can put another in its place through SetRouter.
routes_test::RouterFn g_router = nullptr;

std::u16string Widen(const char* text) {
  std::u16string out;
  // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9 and not
  // 0xFFE9 where char is signed.
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// The low byte of each character, at most `limit` - 1 of them.
std::string Narrow(const char16_t* text, std::size_t limit) {
  std::string out;
  for (; text && *text && out.size() + 1 < limit; ++text) out += static_cast<char>(*text & 0xFF);
  return out;
}

// Here the limit is the number of characters kept, with no place set aside for a terminator as in
// Narrow.
std::u16string Copy(const char16_t* text, std::size_t limit) {
  std::u16string out;
  for (; text && *text && out.size() < limit; ++text) out += *text;
  return out;
}

void Report(HWND owner, const std::u16string& text, UINT type) { MessageBoxW(owner, text.c_str(), kCaption, type); }

void ReportCreated(HWND owner, const char16_t* path) {
  char16_t base[kRouteFileNameChars] = {};
  qarnhh::PathGetBaseName(path, base);
  Report(owner, u"Route created: " + std::u16string(base), MB_OK);
}

void ReportFileError(HWND owner) { Report(owner, u"Error creating route file.", MB_OK | MB_ICONSTOP); }

// "\My Documents\<name>.rte", numbered when that file exists.
bool MakePath(const geoPoint* points, std::int32_t count, char16_t* path) {
  char16_t name[kRouteFileNameChars] = {};
  if (!RouteMakeName(name, points, count)) return false;
  qarnhh::MakeUniqueFileName(path, qarnhh::kMyDocuments, name, u".rte");
  return true;
}

// The database name (the path's file-name part) the router creates.
std::string DatabaseName(const char16_t* path) {
  return Narrow(qarnhh::PathGetFileName(path), kRouteFileNameChars);
}

}  // namespace

// Gives the name of the map feature drawn at a point. The buffer must hold 32 characters, since
// the whole array is copied, and it is an empty string when nothing is found.
std::int32_t RouteFeatureNameAt(geoPoint at, char16_t* out, bool validFileName) {
  out[0] = 0;
  MapView* view = MapViewGet();
  if (!view) return 0;
  devPoint p{};
  MapProjectPoint(view, at, &p);
  const devRect& r = view->rect;
  // The pick works on screen positions, so a point outside the view has no name. The right and
  // bottom edges are outside: in a view from 0 to 240, x = 239 counts and 240 does not.
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return 0;
  char16_t name[32] = {};
  if (!MapPickRouteTrack(view, name, POINT{p.x, p.y}, 32, 1) || !name[0]) return 0;
  if (!validFileName) {
    std::memcpy(out, name, sizeof name);
    return 1;
  }
  char16_t valid[32] = {};
  qarnhh::MakeValidFileName(name, valid);
  std::memcpy(out, valid, sizeof valid);
  out[31] = 0;
  // Making the text valid as a file name can leave nothing of it, which counts as no name.
  return out[0] ? 1 : 0;
}

// Needs an open map view and a buffer of kRouteFileNameChars. One named end is enough: start "Main
// St" with an unnamed finish gives "Main St-Finish". With neither, the first named point gives
// "Through-" and its name, and "Route01" is the last resort.
std::int32_t RouteMakeName(char16_t* buffer, const geoPoint* points, std::int32_t count) {
  if (!buffer || !points || count < 2 || !MapViewExists()) return 0;
  char16_t start[32], finish[32];
  const bool hasStart = RouteFeatureNameAt(points[0], start, true);
  const bool hasFinish = RouteFeatureNameAt(points[count - 1], finish, true);
  std::u16string name;
  if (hasStart || hasFinish) {
    // Cutting the start to 14 characters leaves room for the finish when the whole name is limited
    // below.
    name = Copy(hasStart ? start : u"Start", 14) + u"-" + (hasFinish ? finish : u"Finish");
  } else {
    for (std::int32_t i = 0; i < count && name.empty(); ++i) {
      char16_t inner[32];
      if (RouteFeatureNameAt(points[i], inner, true)) name = u"Through-" + std::u16string(inner);
    }
    if (name.empty()) name = u"Route01";
  }
  if (name.size() > kRouteFileNameChars - 1) name.resize(kRouteFileNameChars - 1);
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return 1;
}

std::int32_t RouteCreate(HWND dialog, std::int32_t count, const geoPoint* points, std::int32_t kind) {
  if (kind == kRouteDirect) {
    // RouteCreateDirect takes its points from the shared point list, so they have to be stored
    // there first; the road route gets the array itself.
    if (!PointListSet(points, count)) {
      ReportFileError(dialog);
      return 0;
    }
    return RouteCreateDirect(dialog);
  }
  return RouteCreateRoad(dialog, points, count, kind);
}

std::int32_t RouteCreateDirect(HWND owner) {
  MapView* view = MapViewGet();
  if (!view) return 0;
  if (PointListCount() < 2) {
    // With no points the map modes simply end. With one, the user is warned, and the modes end
    // only if that call answers 0; otherwise point picking can go on.
    if (PointListCount() == 0 || RouteTwoPointsWarning(owner) == 0) MapViewEndModes(view);
    return 0;
  }
  // Two points alone would give a record without items, as the writer makes items of inner points
  // only. Count and pointer are read after this step so that they include the repeated point.
  if (PointListCount() == 2) PointListRepeatLast();
  MsgPanelShow(u"Creating route...", nullptr, kMsgPanelOpen);
  const std::int32_t count = PointListCount();
  const geoPoint* points = PointListPoints();
  char16_t path[kRouteFileNameChars] = {};
  DataSourceDBRef ref{};
  // More points than one record holds are refused by the writer.
  if (!MakePath(points, count, path) || count > 0xFFFF ||
      !RouteDbWriteDirect(path, routes::kCreatorQarn, routes::kTypeDirect, static_cast<UInt16>(count), points, &ref)) {
    ReportFileError(owner);
    return 0;
  }
  // The file already holds default names, so these are replacements, and a name that cannot be
  // written does not fail the route. They are for display, hence the request for names not limited
  // to valid file names. An unnamed point at index 2 becomes "Point3".
  for (std::int32_t i = 0; i < count; ++i) {
    char16_t name[32];
    if (!RouteFeatureNameAt(points[i], name, false)) {
      const std::u16string numbered = u"Point" + Widen(std::to_string(i + 1).c_str());
      std::memcpy(name, numbered.c_str(), (numbered.size() + 1) * sizeof(char16_t));
    }
    RouteDbSetPointName(path, i, name);
  }
  qarnhh::CatalogAddFile(qarnhh::kKindRoutes, path, ref);
  ReportCreated(owner, path);
  return 1;
}

// Has the router write the file, then finds it and adds it to the catalog. A kind other than
// shortest or quickest returns 0 without a message; later failures are reported to the user.
std::int32_t RouteCreateRoad(HWND owner, const geoPoint* points, std::int32_t count, std::int32_t kind) {
  RoutePreference preference = 0;
  if (kind == kRouteShortest)
    preference = 0;
  else if (kind == kRouteQuickest)
    preference = 2;
  else
    return 0;
  // The router takes the count as 16 bits, so a larger one is refused here before it could be cut
  // short.
  if (!points || count < 2 || count > 0xFFFF) {
    ReportFileError(owner);
    return 0;
  }
  char16_t path[kRouteFileNameChars] = {};
  if (!MakePath(points, count, path)) {
    ReportFileError(owner);
    return 0;
  }
  char16_t start[32], finish[32];
  // Two characters are copied, the space and its terminator, so the router gets a blank name and
  // not an empty one.
  if (!RouteFeatureNameAt(points[0], start, true)) std::memcpy(start, u" ", 2 * sizeof(char16_t));
  if (!RouteFeatureNameAt(points[count - 1], finish, true)) std::memcpy(finish, u" ", 2 * sizeof(char16_t));

  const int maps = qarnhh::CatalogCount(qarnhh::kKindMaps);
  if (maps <= 0) {
    ReportFileError(owner);
    return 0;
  }
  std::vector<DataSourceDBRef> sources;
  for (int i = 0; i < maps; ++i) {
    qarnhh::CatalogItemInfo item{};
    // Maps whose details cannot be read are left out, so the router is given the size of this list
    // and not the catalog's count.
    if (qarnhh::CatalogItemInfoAt(qarnhh::kKindMaps, i, &item)) sources.push_back(item.ref);
  }
  const std::string dbPath = Narrow(path, kRouteFileNameChars);
  const std::string dbName = DatabaseName(path);
  const std::string startText = Narrow(start, 32), finishText = Narrow(finish, 32);
  // A database of this name known before the call is someone else's: a
  // failure must never take it away.
  const bool knownBefore = DmFindDatabase(0, dbName.c_str()) != 0;
  // A single leg reports its progress in percent, a longer route leg by leg; exactly one of the
  // two progress callbacks is passed.
  const bool oneLeg = count == 2;
  const auto router = g_router ? g_router : &RouteBetweenGeopoints;
  const UInt16 result = router(static_cast<UInt16>(sources.size()), sources.data(), static_cast<UInt16>(count),
                               points, dbPath.c_str(), startText.c_str(), finishText.c_str(), preference,
                               &RouteCancelPoll, oneLeg ? &RouteProgressPercent : nullptr, nullptr,
                               oneLeg ? nullptr : &RouteProgressLeg);
  if (result != 0) {
    // The router leaves what it had written when it fails after creating
    // the database; a failed route leaves no file behind.
    if (!knownBefore) {
      if (const LocalID id = DmFindDatabase(0, dbName.c_str())) DmDeleteDatabase(0, id);
    }
    // These two codes share the message about map coverage, and 0x8501 is the user's cancel. Every
    // other code is shown in hexadecimal.
    if (result == 0x8502 || result == 0x8503) {
      Report(owner,
             u"No route could be calculated. Continuous \t\t\t\t        map coverage at zoom level 12-0 is required "
             u"for street routing.",
             MB_OK | MB_ICONEXCLAMATION);
    } else if (result == 0x8501) {
      Report(owner, u"Routing was canceled.", MB_OK | MB_ICONINFORMATION);
    } else {
      char text[96];
      std::snprintf(text, sizeof text, "An internal error occurred during route calculation (err=0x%lX).",
                    static_cast<unsigned long>(result));
      Report(owner, Widen(text), MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
  }
  RouteProgressPercent(100);
  DataSourceDBRef ref{};
  // The router returns only a result code, so the reference the catalog needs is looked up by
  // path.
  if (!qarnhh::CatalogFindDbByName(qarnhh::kKindRoutes, path, 0, &ref)) {
    ReportFileError(owner);
    return 0;
  }
  qarnhh::CatalogAddFile(qarnhh::kKindRoutes, path, ref);
  ReportCreated(owner, path);
  return 1;
}

void routes_test::SetRouter(RouterFn router) { g_router = router; }
