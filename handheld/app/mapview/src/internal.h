// The view's process-wide values, shared by its source files.
#pragma once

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
};

Globals& G();
// Counts the pixels asked of MapViewGrowDisplayArea, view or not.
void NoteGrowth(int pixels);

// Loaders of creation; each answers the show flag of the next.
std::int32_t LoadMaps(MapView* view);
std::int32_t LoadRoute(MapView* view, std::int32_t show);
std::int32_t LoadLog(MapView* view, std::int32_t show);
std::int32_t LoadWaypoints(MapView* view, std::int32_t show);

}  // namespace qarnhh::mapview_detail
