// The selection on the map in grid mode: the cells of the selection grid
// (or the host's quadrangles) under a rectangle become the selected areas,
// a rubber band shows the rectangle while the user drags it, the grid is
// rebuilt for a grid number from the settings, the current map's tiles are
// selected again, and the host's quadrangle display items are switched
// while the tab is up.
//
// The capture sink of the component calls StartSelection, TrackSelection,
// FinishSelection and CancelSelection; the commands and the saved areas
// call the rest. Host user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"
#include "hostcom/hostcom.h"
#include "platform/gdi.h"
#include "platform/ui.h"
#include "ztdata/ztdata.h"

class CKelvoExport_Component;
class CKelvoExport_MapDrawData;
class ParameterSet;

// The display items the quadrangle mode switches: the export's own outlines
// (shown while the tab is up) and the host's quadrangle borders (hidden).
inline constexpr LONG kSelectionOutlineItem = 0x11850410;
inline constexpr LONG kQuadrangleBorderItem = 0x18840000;
// A drag selects once the pointer is farther than this from where the button
// went down (the distance truncated to whole pixels).
inline constexpr int kDragThreshold = 25;
// The data set the quadrangles come from.
inline constexpr char kQuadrangleDataSet[] = "Quad Border Polygons";
// The tiles of a saved map select the cells inside them: each tile shrunk by
// this many units on every side, so the neighbouring cells it only touches
// stay out.
inline constexpr std::uint32_t kTileInset = 10;
// The codes of the selection.
inline constexpr LONG kNoQuadrangleSource = -10017;
inline constexpr LONG kNoDataConnection = -10018;
inline constexpr LONG kGridQueryFailed = -10021;

// What the component keeps of the selection on the map in grid mode.
struct GridSelection {
  // The rubber band, in the map window's pixels.
  POINT start{};
  POINT current{};
  POINT corner{};  // the corner the band was last drawn to
  bool dragging = false;
  bool cancelled = false;
  // The captured view's button: the band moved since it went down; a click
  // already taken care of (its button up only clears this).
  bool moved = false;
  bool clickConsumed = false;
  // Merge the selected areas into their union after each selection.
  bool singleArea = false;
  // Switch the quadrangle display items while the tab is shown.
  bool quadranglePreference = true;
  // The key the quadrangle source is queried with.
  char quadrangleKey[32] = {};
  // The grid the last command 18 built, kept for the grid connection.
  std::vector<geoRect> gridBounds;
  double gridSize = 0;
  int gridMaxMag = 0;
  int gridMinMag = 0;
};

// --- The rubber band --------------------------------------------------------------------------
// The band itself: drawn inverted (R2_NOT) on the window's context as two L
// paths from the start, so drawing the same band again takes it away.
void DrawRubberBand(HWND window, POINT start, POINT corner);
// The truncated distance between two points.
int PixelDistance(POINT a, POINT b);

// A button went down at `point`: the band starts there, not yet dragging.
void StartSelection(CKelvoExport_Component& c, POINT point);
// The pointer moved with the button down: once it is farther than
// kDragThreshold from the start the band follows it (the old band erased,
// the new one drawn) and the cursor is the selection cursor.
void TrackSelection(CKelvoExport_Component& c, POINT point);
// The button came up: a band that was dragged is taken away and the cells
// under its rectangle are selected (notifying); an error redraws the grid
// and goes to the control as its message (command 5). Answers whether a
// band was dragged. The band's points are reset.
bool FinishSelection(CKelvoExport_Component& c);
// The drag is dropped: the band taken away, the points reset, the window's
// mouse capture released.
void CancelSelection(CKelvoExport_Component& c);
// The host map window the band is drawn on.
HWND SelectionWindow(CKelvoExport_Component& c);

// The captured map view's events in grid mode; `drag` is the capture's own
// drag flag (set while the button is down). 513 starts a drag; 512 while
// dragging follows it; 514 ends it: a click already consumed only clears
// that, a moved band selects its cells, a click removes the selected cell
// under the point (or, with none there, selects the cell under it and sends
// an error to the control as command 5); 256 with Escape (27) cancels a
// drag. Answers whether the event was handled.
bool GridCaptureEvent(CKelvoExport_Component& c, LONG message, LONG key, POINT point, bool& drag);

// --- Cells and quadrangles ---------------------------------------------------------------------
// The rectangle of a delivered feature: points 0 and 2 of one with more than
// two points; false for fewer points or a rectangle that is empty or not
// normalised (west not below east, north not below south).
bool FeatureRect(const ztFeatureRecord& feature, geoRect* rect);
// Runs `query` on `source` and adds each delivered feature's rectangle that
// is valid and not held yet (with its first two names as the area's texts
// when `withNames`). -1 when the query does not begin, else 0.
int AddQueriedAreas(ztDataConnection& source, ztQuery& query, ParameterSet* params, CKelvoExport_MapDrawData& areas,
                    bool withNames);

// The grid cells under `rect` become selected areas: 0, or -10018 without
// the selection grid's connection, -10010 without the host's map view,
// -10021 when the grid refuses the query. With `notify` and no error the
// control is refreshed and the grid redrawn.
LONG SelectGridCells(CKelvoExport_Component& c, const geoRect& rect, bool notify);
// The host's quadrangles under `rect` become selected areas, named by their
// first two texts: 0, or -10017 without the quadrangle data set or when its
// query fails, -10018 without the component's data connection, -10010
// without the map view or its window.
LONG SelectQuadrangles(CKelvoExport_Component& c, const geoRect& rect);

// --- The grid, the current map, the display items -----------------------------------------------
// The selection grid's rectangles, cell size and zoom range (command 18);
// the grid's connection takes them when it exists.
void SetSelectionGrid(CKelvoExport_Component& c, const std::vector<geoRect>& bounds, double gridSize, int maxMag,
                      int minMag);
// Grid mode's ShowCurrentMapAreas: the cells under each tile of the grid
// level of the current map's file are selected again, the view shows the
// whole map and the grid is redrawn.
void ShowCurrentMapAreasOnGrid(CKelvoExport_Component& c, const std::string& path);
// Switches one display item through the host's display settings: by id in
// the all-items state, else by its name when the settings list it. True
// when the item was switched.
bool SetDisplayItem(IVantrel_DisplaySettings* settings, LONG item, bool on);
