// The view's process-wide values, shared by its source files.
#pragma once

#include "mapview/interact.h"
#include "mapview/mapview.h"

namespace qarnhh::mapview_detail {

struct Globals {
  MapView* view = nullptr;
  MapHandle map = nullptr;
  HWND main = nullptr;
  HDC memDC = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  double screenInches = 0;
  double screenHeight = 0;
  char firstMapName[32] = {};
  std::int32_t mapCount = 0;
  UINT_PTR redrawTimer = 0;
  // What map was last given, all ones at first so the first draw sets them.
  std::uint16_t lastFlags = 0xFFFF;
  std::int16_t lastFont = -1;
  std::int32_t lastCentreX = -1;
  std::int32_t lastCentreY = -1;
  std::uint16_t lastRotation = 0xFFFF;
  int draws = 0;
  // A draw made while another window was in front left the off-screen copy
  // as it was (the window's pixels may be that window's): the next paint or
  // redraw with the map in front draws afresh instead of copying it.
  bool copyStale = false;
};

Globals& G();
// Counts the pixels asked of MapViewGrowDisplayArea, view or not.
void NoteGrowth(int pixels);

// Loaders of creation; each answers the show flag of the next.
std::int32_t LoadMaps(MapView* view);
std::int32_t LoadRoute(MapView* view, std::int32_t show);
std::int32_t LoadLog(MapView* view, std::int32_t show);
std::int32_t LoadWaypoints(MapView* view, std::int32_t show);

// Process-wide state of the interaction: regions, the distance tool, the
// pressed button and the follow counters. It outlives a view; the view's
// destruction frees the lists.
struct Interaction {
  RECT regions[kRegionCount] = {};
  POINT bearingCentre{};
  POINT pushpin{};  // the point the pushpin stands on
  // Distance tool.
  geoPoint* points = nullptr;
  std::int16_t count = 0;
  double total = 0;  // metres
  geoPoint lastGeo{};
  POINT lastDev{};
  std::uint8_t firstPoint = 1;
  bool failNextGrowth = false;
  int pressed = 0;
  int followTick = 0;
  int slowOutside = 0;
  bool outsideNoticeShown = false;  // the receiver lies outside the range followed, and the panel said so
  bool blink = false;
};
Interaction& I();

struct Counts {
  UInt16 total = 0;
  UInt16 lines = 0;
  UInt16 points = 0;
  bool any() const { return total || lines || points; }
};
// dataQuery for the display area with the display flags.
Counts Query(MapView* view);
// The query with fallback to neighbouring levels; false when nothing was
// found where the view must find something.
bool QueryWithFallback(MapView* view);
// Keeps the map's labels off the scale bar, its text and the compass.
void KeepLabelsOffOverlays(MapView* view);
// The off-screen bitmap over the display area to the window.
void CopyToWindow(MapView* view);
// Leaves the distance list and route points empty (destruction).
void FreeLists();
// The GPS state's position; nothing without one.
void GpsPosition(geoPoint* out);
// The distance points and route points over the window.
void DrawDistancePoints(MapView* view);
void DrawRoutePoints(MapView* view);

}  // namespace qarnhh::mapview_detail
