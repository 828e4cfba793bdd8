// The map view of QarnHH's main window: the map library's map object over
// the client area above the message panel, drawn straight into the window
// and then copied into an off-screen bitmap, from which repaints, overlays
// and panning are served. A drawing cut short by a key or a tap is finished
// one second later (timer 5).
//
// One view per program, reached through MapViewGet(); every entry point
// does nothing (or answers 0) without it. All calls are for the
// user-interface thread.
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "map/storage.h"
#include "map/view.h"
#include "platform/ui.h"

struct MapView {
  MapView() = default;
  // Saves the view settings, then releases the map object and the window's
  // device context.
  virtual ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  HDC dc = nullptr;             // the main window's, held for the view's life
  devRect rect{};               // the display area
  geoPoint centre{};
  geoPoint penDownCentre{};     // set at pen down (interaction)
  std::uint8_t penDown = 0;
  std::uint8_t dragging = 0;
  POINT tap{};
  std::int32_t mode = 0;        // 0 normal, 1 distance, 2 add waypoint, 3/4 route creation
  std::int8_t level = 12;
  std::int8_t lastLevelWithData = 12;
  std::uint8_t checkData = 1;
  std::uint8_t follow = 1;
  double zoomFactor = 1.0;
  std::int32_t scaleDenominator = 1;
  char16_t mapPath[260] = {};
  std::uint16_t displayFlags = 0;
  std::int16_t font = 0;
  std::uint8_t gpsMarkerShown = 0;
  std::uint8_t bearingShown = 0;
  std::uint8_t targetButtonShown = 0;
  std::uint8_t endTargetSet = 0;
  std::uint8_t nextTargetSet = 0;
  std::uint8_t differentlyNamed = 0;  // maps of different names are loaded
  geoPoint target{};
  // The marked screen rectangle: where the target arrow was drawn last
  // (empty when none), whether it shows, and the bearing it points along
  // (degrees from the view's centre to the target).
  RECT markRect{};
  std::uint8_t arrowShown = 0;
  double targetBearing = 0;
  std::int32_t centreX = 0;
  std::int32_t centreY = 0;
  std::int32_t centreY2 = 0;
  std::uint16_t rotation = 0;

  // Requests of the interaction code: add the temporary "go to" mark at the
  // next drawing, and remove it after.
  std::uint8_t gotoMarkPending = 0;
  std::uint8_t removeTempMark = 0;
  // Whether a pen-down centre was taken; until then the view's centre
  // stands for it.
  std::uint8_t penDownCentreSet = 0;
  // The scale bar's rectangle, also kept free of labels (set by the layout).
  devRect scaleBar{};
};

inline constexpr std::uint32_t kGotoMark = 0x1000003;
inline constexpr UINT_PTR kRedrawTimer = 5;
inline constexpr std::uint16_t kAllDisplayFlags = 0x03BF;

// Creation, at the main window's creation: warns when the store is low,
// makes the view, the map object and the off-screen bitmap, and loads the
// catalogued maps, active route, active GPS log and waypoints. 1, or 0 when
// the view could not be made.
std::int32_t MapViewCreate(HWND mainWindow);
// Saves the settings and frees the view, its map and bitmap; 1.
std::int32_t MapViewDestroy();

MapView* MapViewGet();
bool MapViewExists();
MapHandle MapGetHandle();
void MapGetHandle(MapHandle* out);
HWND MapViewMainWindow();

// Draws now (or copies the off-screen bitmap when the map is clean); 1.
std::int32_t MapViewRedraw(MapView* view);
// Copies the off-screen bitmap to the window and draws the overlays.
void MapViewPaint();

void MapViewSetMap(MapView* view, const char16_t* path);
void MapViewSetCenter(MapView* view, geoPoint centre);
void MapViewSetLevel(MapView* view, std::int32_t level);
std::int32_t MapViewSetDataSource(MapView* view, DataSourceDBRef source);
// Loads one more catalogued map database; 0.
std::int32_t MapViewLoadSource(MapView* view, DataSourceDBRef source, const char16_t* path);
std::int32_t MapViewDropSource(DataSourceDBRef source);
void MapViewSaveSettings(MapView* view);
void MapProjectPoint(MapView* view, geoPoint point, devPoint* out);
void MapDeprojectPoint(MapView* view, devPoint point, geoPoint* out);
void MapViewSetDisplayArea(MapView* view, const devRect* area);
// Moves the bottom of the display area and the scale-bar rectangle down by
// `pixels` (up for a negative number), gives the map the new area and
// redraws. The message panel calls it when it changes size.
void MapViewGrowDisplayArea(int pixels);

// The view's display flags (the filter mask of the map query; 0x200 shows
// the scale bar) and label font preference (1 small, else large), as the
// Preferences dialog reads and sets them. The next redraw applies them.
std::uint16_t MapViewGetDisplayFlags();
void MapViewSetDisplayFlags(std::uint16_t flags);
std::int16_t MapViewGetFont();
void MapViewSetFont(std::int16_t font);

// The screen's height in pixels and width in inches, as the view measured
// them at creation (0 before), for the scale of a zoom level.
void MapViewScreenFigures(double* heightPixels, double* widthInches);

// The number of maps loaded.
std::int32_t MapViewMapCount();

// Polled by the map library while it draws: stops the draw (and starts
// timer 5 to finish it) when a key other than 132 or a tap waits.
Boolean MapRedrawLater();

namespace qarnhh::mapview_test {
// How many times the view has drawn the map (not copies from the bitmap).
int DrawCount();
// The pixels asked of MapViewGrowDisplayArea so far, with a view or not.
int DisplayAreaGrowth();
// Whether timer 5 waits to finish a drawing cut short.
bool RedrawTimerSet();
// The off-screen device context, for pictures of what it holds.
HDC OffscreenDC();
}  // namespace qarnhh::mapview_test
