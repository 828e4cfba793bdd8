// The map view's object: creation and destruction, the off-screen bitmap,
// its setters and the settings it keeps.
#include "mapview/mapview.h"

#include <cstring>
#include <new>
#include <string>

#include "catalog/catalog.h"
#include "coords/units.h"
#include "internal.h"
#include "map/data.h"
#include "map/gfx.h"
#include "map/mapdb.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "qarnhh/gpslink.h"
#include "routes/routemap.h"
#include "settings/settings.h"

namespace qarnhh::mapview_detail {
// A local static is built on the first call, so any source file may use it during start-up,
// whatever the order in which the files' own statics are set up.
Globals& G() {
  static Globals g;
  return g;
}
Interaction& I() {
  static Interaction in;
  return in;
}
}  // namespace qarnhh::mapview_detail

using qarnhh::mapview_detail::G;

namespace {

// Free bytes in the object store below which creation warns the user.
constexpr DWORD kLowStore = 512000;

// out must hold 260 characters: at most 259 are copied, longer text is cut, and the terminator
// always follows. A null text gives an empty string.
void CopyPath(char16_t* out, const char16_t* text) {
  std::size_t n = 0;
  for (; text && text[n] && n < 259; ++n) out[n] = text[n];
  out[n] = 0;
}

void WarnWhenStoreIsLow(HWND main) {
  STORE_INFORMATION store{};
  // A failed query counts as enough room. The warning does not stop the creation.
  if (!GetStoreInformation(&store) || store.dwFreeSize >= kLowStore) return;
  char16_t title[64] = {};
  GetWindowTextW(main, title, 64);
  std::u16string text = u"Insufficient memory! ";
  text += title;
  text += u" may not run properly.\n \t\t\tPlease free up memory, then restart.";
  MessageBoxW(main, text.c_str(), u"Error", MB_OK | MB_ICONERROR);
}

// Construction: defaults, preferences, the window's context and the map.
bool Construct(MapView* view, HWND main) {
  std::uint16_t filters = qarnhh::SettingsGetFilters();
  // A stored value of 0xFFFF turns into the full set of display flags; other values are used as
  // they are.
  view->displayFlags = filters == 0xFFFF ? kAllDisplayFlags : filters;
  view->font = static_cast<std::int16_t>(qarnhh::SettingsGetFont());
  mapSetFont(view->font == 1 ? mapFontSmall : mapFontLarge);
  view->rotation = static_cast<std::uint16_t>(qarnhh::SettingsGetOrientation());
  // The context is held for the view's whole life and released in the destructor.
  view->dc = GetDC(main);
  RECT client{};
  GetClientRect(main, &client);
  view->rect = devRect{client.left, client.top, client.right, client.bottom};
  return mapCreate(&G().map, view->rect) == 0;
}

}  // namespace

MapView::~MapView() {
  // The settings are written while the view's path, level and centre are still there to read. The
  // context is released against G().main, so the main window's handle must still be set when the
  // view is deleted.
  MapViewSaveSettings(this);
  // The release: the map object and the window's context.
  mapDestroy(G().map);
  G().map = nullptr;
  if (dc) ReleaseDC(G().main, dc);
  dc = nullptr;
}

std::int32_t MapViewCreate(HWND mainWindow) {
  auto& g = G();
  WarnWhenStoreIsLow(mainWindow);
  // This assignment forgets the old handles without releasing them, so an earlier view must have
  // gone through MapViewDestroy first.
  g = qarnhh::mapview_detail::Globals{};
  // A new view starts with no regions, points or counters of an old one.
  qarnhh::mapview_detail::FreeLists();
  // The lists are freed before this line because the assignment overwrites the pointer to the
  // points.
  qarnhh::mapview_detail::I() = qarnhh::mapview_detail::Interaction{};
  g.main = mainWindow;
  MapView* view = new (std::nothrow) MapView;
  if (!view) return 0;
  g.view = view;
  Construct(view, mainWindow);

  gfxInit();
  const int across = GetDeviceCaps(view->dc, HORZRES), down = GetDeviceCaps(view->dc, VERTRES);
  const int perInch = GetDeviceCaps(view->dc, LOGPIXELSX);
  // A screen 240 pixels across at 96 per inch gives 2.5 inches; a density of 0 gives 0 instead of
  // a division by zero.
  g.screenInches = perInch > 0 ? static_cast<double>(across) / perInch : 0;
  g.screenHeight = down;
  g.memDC = CreateCompatibleDC(view->dc);
  // Made to match the window's context, not the memory one: a fresh memory context holds a
  // monochrome bitmap, and a bitmap matched to it would have no colours.
  g.bitmap = CreateCompatibleBitmap(view->dc, across, down);
  // The bitmap that was selected before is kept, because MapViewDestroy must put it back before it
  // can delete this one.
  g.oldBitmap = SelectObject(g.memDC, g.bitmap);

  view->centreX = (view->rect.right - view->rect.left) / 2;
  view->centreY = (view->rect.bottom - view->rect.top) / 2;
  view->centreY2 = view->centreY;

  // Each loader runs only over a catalogue that holds something, and hands
  // the next its result.
  std::int32_t show = 0;
  using namespace qarnhh;
  if (CatalogCount(kKindMaps) > 0) show = mapview_detail::LoadMaps(view);
  // When a catalogue is empty, show passes on unchanged. With no maps and two routes, LoadRoute
  // gets 0, opens a route and answers 1, so LoadLog then shows only an active log.
  if (CatalogCount(kKindRoutes) > 0) show = mapview_detail::LoadRoute(view, show);
  if (CatalogCount(kKindLogs) > 0) show = mapview_detail::LoadLog(view, show);
  if (CatalogCount(kKindWaypoints) > 0) mapview_detail::LoadWaypoints(view, show);

  // Set after the loading, so that the loaders cannot set off a redraw through this callback while
  // the view is still being filled.
  mapSetCallback(g.map, &MapRedrawLater);
  return 1;
}

std::int32_t MapViewDestroy() {
  auto& g = G();
  // The settings are saved first, by the destructor.
  delete g.view;
  g.view = nullptr;
  // The timer belongs to the main window and not to the view, so deleting the view does not stop
  // it.
  if (g.redrawTimer) KillTimer(g.main, kRedrawTimer);
  g.redrawTimer = 0;
  qarnhh::mapview_detail::FreeLists();
  // The bitmap leaves the memory context before it is deleted: a selected
  // bitmap cannot be deleted.
  if (g.memDC) SelectObject(g.memDC, g.oldBitmap);
  if (g.bitmap) DeleteObject(g.bitmap);
  if (g.memDC) DeleteDC(g.memDC);
  g.bitmap = nullptr;
  g.memDC = nullptr;
  g.oldBitmap = nullptr;
  gfxDeInit();
  return 1;
}

MapView* MapViewGet() { return G().view; }
bool MapViewExists() { return G().view != nullptr; }
// The handle is given out only while a view exists; callers must be ready for null.
MapHandle MapGetHandle() { return G().view ? G().map : nullptr; }
void MapGetHandle(MapHandle* out) {
  if (out) *out = MapGetHandle();
}
HWND MapViewMainWindow() { return G().main; }
std::int32_t MapViewMapCount() { return G().mapCount; }

void MapViewScreenFigures(double* heightPixels, double* widthInches) {
  if (heightPixels) *heightPixels = G().screenHeight;
  if (widthInches) *widthInches = G().screenInches;
}

// The centre is kept twice: the map draws with its copy, while panning and saving read the view's.
// Setting it anywhere else would let the two drift apart.
void MapViewSetCenter(MapView* view, geoPoint centre) {
  if (!view) return;
  mapSetCenter(G().map, centre);
  view->centre = centre;
}

// A level without a scale is still stored, but the former denominator and factor stay in force.
// The map's magnification is not set here: Zoom, LoadMaps and MapViewSetDataSource each call
// mapSetMag themselves.
void MapViewSetLevel(MapView* view, std::int32_t level) {
  if (!view) return;
  view->level = static_cast<std::int8_t>(level);
  std::int32_t denominator = 0;
  double factor = 1.0;
  if (MapZoomLevelScale(level, &denominator, &factor)) {
    view->scaleDenominator = denominator;
    view->zoomFactor = factor;
  }
  // The map takes the factor only; the denominator stays with the view.
  mapSetZoom(G().map, view->zoomFactor);
}

// Takes the level and centre from the settings, not from the map file. The level is only stored;
// LoadMaps calls MapViewSetLevel afterwards to derive the scale from it.
void MapViewSetMap(MapView* view, const char16_t* path) {
  if (!view) return;
  CopyPath(view->mapPath, path);
  view->level = static_cast<std::int8_t>(qarnhh::SettingsGetMag());
  double latitude = 0, longitude = 0;
  qarnhh::SettingsGetMapCenter(&latitude, &longitude);
  geoPoint centre{};
  qarnhh::DegreesToGeoPoint(latitude, longitude, &centre);
  MapViewSetCenter(view, centre);
}

std::int32_t MapViewSetDataSource(MapView* view, DataSourceDBRef source) {
  if (!view) return 0;
  Int8 mag = 0;
  geoPoint centre{};
  // Both reads that can fail come before the first change, so an answer of 0 leaves the view as it
  // was.
  if (MapGetStartingMagCenter(source, &mag, &centre) != 0) return 0;
  WChar name[dmDBNameBufferSize] = {};
  if (DStorageMgrDbInfo(source, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
    return 0;
  MapViewSetLevel(view, mag);
  view->lastLevelWithData = mag;
  CopyPath(view->mapPath, name);
  mapSetMag(G().map, mag);
  MapViewSetCenter(view, centre);
  MapViewSaveSettings(view);
  // With fixStatus above 1 the view goes back to following the receiver after the change of map.
  if (g_gpsState && g_gpsState->fixStatus > 1) view->follow = 1;
  return 1;
}

std::int32_t MapViewDropSource(DataSourceDBRef source) {
  if (!G().view) return 0;
  dataUnloadSingleSource(G().map, source);
  // The count stops at zero, and the answer is 1 whenever there is a view, whatever the unloading
  // returned.
  if (G().mapCount > 0) --G().mapCount;
  return 1;
}

// Each group of values is set before its section is saved: the map's path in the data section, the
// level and centre in the map section. The centre is stored in degrees, which MapViewSetMap turns
// back into a geoPoint.
void MapViewSaveSettings(MapView* view) {
  if (!view) return;
  qarnhh::SettingsSetActiveMap(view->mapPath);
  qarnhh::SettingsSave(qarnhh::kSectionData);
  qarnhh::SettingsSetMag(view->level);
  double latitude = 0, longitude = 0;
  qarnhh::GeoPointToDegrees(view->centre, &latitude, &longitude);
  qarnhh::SettingsSetMapCenter(latitude, longitude);
  qarnhh::SettingsSave(qarnhh::kSectionMap);
}

// Without a view, out is left untouched, so callers should give it a value first, as MapViewPan
// does. The same holds for MapDeprojectPoint.
void MapProjectPoint(MapView* view, geoPoint point, devPoint* out) {
  if (view) mapProjPt(G().map, out, point);
}

void MapDeprojectPoint(MapView* view, devPoint point, geoPoint* out) {
  if (view) mapDeprojPt(G().map, out, point);
}

void MapViewSetDisplayArea(MapView* view, const devRect* area) {
  if (!view || !area) return;
  // Only the bottom edge is taken over. The left, top and right edges stay those of the client
  // area read when the view was constructed.
  view->rect.bottom = area->bottom;
  mapUpdateDisplayArea(G().map, view->rect);
}

std::uint16_t MapViewGetDisplayFlags() { return G().view ? G().view->displayFlags : 0; }
// Only stores the flags; the change shows once something else draws the map again.
void MapViewSetDisplayFlags(std::uint16_t flags) {
  if (G().view) G().view->displayFlags = flags;
}
std::int16_t MapViewGetFont() { return G().view ? G().view->font : 0; }
void MapViewSetFont(std::int16_t font) {
  if (G().view) G().view->font = font;
}

namespace {
// Kept outside Globals so that the total survives the reset in MapViewCreate. Shrinking counts as
// negative: growth of 20 and then -20 gives 0.
int g_growth = 0;
}

void qarnhh::mapview_detail::NoteGrowth(int pixels) { g_growth += pixels; }

namespace qarnhh::mapview_test {
int DisplayAreaGrowth() { return g_growth; }
int DrawCount() { return G().draws; }
bool RedrawTimerSet() { return G().redrawTimer != 0; }
HDC OffscreenDC() { return G().memDC; }
}  // namespace qarnhh::mapview_test
