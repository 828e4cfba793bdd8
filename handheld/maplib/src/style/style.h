// Feature styling: colours, fill patterns and line styles by feature kind
// and class, point symbols, point labels, road-number badges and the table
// of names labelled in the current draw. These are the draw routines that
// gfxInitPrimitive installs.
//
// Everything draws on the device context of the current draw (the graphics
// context's, else the one gfxSetDC made current), never on whatever window
// is active.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "map/types.h"
#include "map/view.h"
#include "tiles/tile.h"

namespace maplib::style {

using view::DrawRequest;
using view::FeatureRef;
using view::GraphicsContext;

// --- Styles ------------------------------------------------------------------

struct Style {
  UInt8 foreground = 0;
  UInt8 background = 0;
  UInt8 pattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  UInt8 solid = 1;
};
// The feature's style: pattern and solid may be null; the pattern is only
// written when a rule sets one. False for a feature too short to hold the
// fields it is styled by.
bool StyleFeature(FeatureRef feature, UInt8* foreground, UInt8* background, UInt8* pattern, UInt8* solid);
Style StyleOf(FeatureRef feature);

// --- Draw routines -------------------------------------------------------------

// gfxInitPrimitive without the library lock, for the draw loop, which holds
// it for the whole draw: the routine that draws `feature` by its kind.
void InitPrimitive(GraphicsContext* gc, const UInt8* feature);

void DrawAreaFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request);
void DrawLineFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request);
void DrawPointFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request);

// The device points of a feature: projected through the request's transform
// (and turned when it says so), or the request's own points. False when the
// feature is damaged or memory is short.
bool FeatureDevicePoints(FeatureRef feature, const DrawRequest& request, std::vector<devPoint>* out);

// --- Line decorations -----------------------------------------------------------

// Ticks across the line every 8 pixels and squares of side width + 3 along
// it, segment by segment, carrying the station offset and parity from one
// segment to the next. The callbacks receive a tick's two ends and a
// square's centre. Only the stations near the visible box (the screen grown
// by `margin`) are visited, so far-off segments cost nothing.
// The line classes drawn with ticks across them or squares along them,
// which reach further beyond the line's points than its pen does.
inline bool LineHasTicks(UInt32 classCode) { return (classCode >> 16) == 0x1108; }
inline bool LineHasSquares(UInt32 classCode) { return (classCode & ~0xFu) == 0x11090420; }
struct DecorationSink {
  virtual ~DecorationSink() = default;
  virtual void Tick(devPoint from, devPoint to) = 0;
  virtual void Square(devPoint center) = 0;
};
void WalkDecorations(const devPoint* points, std::size_t count, bool ticks, bool squares, Int32 margin,
                     DecorationSink* sink);

// --- Symbols ---------------------------------------------------------------------

// Builds the diamond, house and flag shapes (gfxInit).
void BuildSymbolShapes();
// Fills symbol `shape` (1 diamond, 2 house, 3 flag; others nothing) scaled
// by the sizes about the centre: vertex (vx, vy) goes to (x + floor(xsize *
// vx + 0.5), y + floor(ysize * vy + 0.5)).
void DrawSymbol(GraphicsContext* gc, Int32 shape, Int16 xSize, Int16 ySize, UInt8 foreground, UInt8 background,
                devPoint center);

// --- Labelled names ---------------------------------------------------------------

// The table of names labelled in this draw: made by gfxInit for 256
// entries, emptied by EndDrawResources, freed by gfxDeInit.
void LabelTableCreate();
void LabelTableEmpty();
void LabelTableFree();
// Times the feature's name was labelled in this draw: 0 when absent, 255
// when there is no table.
UInt8 LabelCount(FeatureRef feature);
// Counts one more labelling; the table grows by 256 entries when full (the
// name is not recorded when that fails). False when not recorded.
bool LabelRecord(FeatureRef feature);
// The 8-byte key of a feature's name: kind key, length, checksum and the
// first four characters. False for a feature without a readable name.
struct LabelKey {
  UInt8 kindKey = 0, length = 0, checksum = 0;
  UInt8 start[4] = {0, 0, 0, 0};
};
bool LabelKeyOf(FeatureRef feature, LabelKey* key);
// Entries and capacity of the table (tests).
UInt16 LabelTableCount();
UInt16 LabelTableCapacity();

// The name of a label feature (its parts joined by " | "); empty when it has
// none.
std::string FeatureName(FeatureRef feature);

// --- Placement on the screen ------------------------------------------------------

// Clips a segment to the screen (0 .. width - 1, 0 .. height - 1), moving an
// outside end onto the first or last row or column where the segment
// crosses it (worked exactly in 128-bit integers, truncating toward zero).
// 1 when some of it is on screen, else 0; a segment with both ends on screen
// is left as it is.
Int32 ClipSegmentToScreen(devPoint* p1, devPoint* p2);
// A free place of width x height on the roads a label references: the
// middle of the longest visible segment whose centred rectangle does not
// collide, on the first referenced road that has one. False for no map,
// feature or outputs, no references, an odd reference, a reference that is
// no line of the tile, or no free place.
bool PlaceLabelOnLines(MapViewRecord* map, FeatureRef label, const DrawRequest& request, Int16 width, UInt16 height,
                       Int16* x, Int16* y);

// --- Text ---------------------------------------------------------------------------

// Selects the label font (15 or 12 pixels by mapSetFont; sans serif) with a
// transparent background into dc; Restore undoes it and deletes the font.
struct LabelFontState {
  HGDIOBJ oldFont = nullptr;
  HFONT font = nullptr;
  int oldMode = 0;
};
LabelFontState SelectLabelFont(HDC dc);
void RestoreLabelFont(HDC dc, const LabelFontState& state);
// Black text (white when `white` is set) at (x, y), the text's top-left.
void DrawLabelText(HDC dc, const char* text, Int32 length, Int32 x, Int32 y, UInt8 white);

// A street name along its street's longest run (kind 130 labels); true when
// placed, and the name is then counted as labelled.
bool LabelPlaceRareveName(GraphicsContext* gc, tiles::TileRecord tile, FeatureRef label,
                          const view::TileTransform& transform);
// Places text of height h and width w along the segment a-b (the placement
// lines claimed in the declutter grid); the text's start and end into the
// outputs. False when the segment is too short or the places collide.
bool PlaceTextAlongSegment(devPoint a, devPoint b, Int32 w, Int32 h, devPoint* start, devPoint* end);

// --- A street name from what its tile's index kept ---------------------------------
// LabelPlaceRareveName with the name's run and what its points say already
// read (tiles::LabelNameRun of the same label and record); null: read now.
bool LabelPlaceStreetName(GraphicsContext* gc, tiles::TileRecord tile, FeatureRef label,
                          const view::TileTransform& transform, const tiles::NameRun* kept);
// False when LabelPlaceStreetName with `kept` would place nothing for what
// the kept run says alone: no run, or no segment of it long enough on the
// screen to carry a name. Only looks; true when that cannot be told.
bool StreetNameMayFit(const tiles::NameRun& kept, const view::TileTransform& transform);

}  // namespace maplib::style
