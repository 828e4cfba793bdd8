// How the host map draws a data connection that is not one of its own
// sources (the selection grid, the export component's selected areas): it
// asks the connection for the features of the view and paints them in
// their class's style. Nothing of it reaches the symbolizer context, so a
// cut never picks it.
#pragma once

#include "platform/gdi.h"
#include "ztdata/ztdata.h"

namespace host {

class HostMap;

// Queries the connection with kind 1, the map's magnification as level and
// the geographic rectangle the device rectangle shows, and draws every line
// (kind 10) and area (kind 12) it yields whose class has a style drawn at
// that magnification: lines with the style's pen, areas filled with its
// colour (not for area style 5, outline only) and outlined with its second
// colour. Returns the items drawn; 0 when the query cannot begin.
int DrawConnection(ztDataConnection& connection, const HostMap& map, HDC dc, const RECT& rect);

}  // namespace host
