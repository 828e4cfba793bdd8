// How the host map draws a data connection that is not one of its own
// sources (the selection grid, the export component's selected areas): it
// asks the connection for the features of the view and paints them in
// their class's style. Nothing of it reaches the symbolizer context, so a
// cut never picks it.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "ztdata/ztdata.h"

namespace host {

class HostMap;

// Queries the connection with kind 1, the map's magnification as level and
// the geographic rectangle the device rectangle shows, and draws every line
// (kind 10) and area (kind 12) it yields whose class has a style drawn at
// that magnification: lines with the style's pen, areas filled with its
// colour (not for area style 5, outline only) and outlined with its second
// colour. Items of a class the framework service gave a component (below)
// are drawn in that class's record instead, at every magnification. Items
// of a class the view hides (HostMap::ShowsClass) are skipped. Returns the
// items drawn; 0 when the query cannot begin.
int DrawConnection(ztDataConnection& connection, const HostMap& map, HDC dc, const RECT& rect);

// What items drawn in a component's style record show as in the view's
// display classes (HostMap::ShowsClass): the only such items are the
// outlines of a component's selection (the export's selected areas), and
// the host files them with the class of selection outlines, the class the
// export itself keeps out of its cuts.
inline constexpr std::uint32_t kComponentOutlineClass = 0x11850410;
// The lines of the selection grid a component adds to the view in its grid
// mode, drawn for the person choosing cells.
inline constexpr std::uint32_t kSelectionGridClass = 0x11101431;

// The style records components asked the framework service for, by the
// class it answered, for the process: (line colour, line width, -, -, fill
// colour, fill on). An item of such a class with three points or more is an
// area: filled in the fill colour when fill is on, then outlined in the
// line colour; fewer points are a line.
void RegisterComponentStyle(std::uint32_t classCode, const std::int32_t record[6]);
// The record of a class, or null.
const std::int32_t* ComponentStyle(std::uint32_t classCode);
// Draws one item's device points in a component style.
void PaintComponentItem(HDC dc, const POINT* points, int count, const std::int32_t record[6]);

}  // namespace host
