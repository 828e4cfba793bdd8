// The size estimate of the selected areas (component command 6): each area
// drawn by the host at zoom 12 with every feature kept, and the display
// list that draw leaves weighed.
#pragma once

#include "platform/com.h"

class CKelvoExport_Component;

// For each selected area in order: the host's view saved; the view at zoom
// 12, scale 1.0; the data sets whose names hold "Shaded Relief" or "Quad
// Border Polygons" off; the data server's engine centred on the area's
// centre, its corners turned into a screen rectangle, its symbolizer set to
// full data and that rectangle drawn into a memory context; d = the
// display list's bytes (symGetDListMem); the estimate d / 4 x 3 (the
// division first) kept as the area's size and added up; the data sets on
// again and the view put back. The total; 0 when nothing is selected or
// the host lacks its map view, view setting or data server.
LONG EstimateSelectedSizes(CKelvoExport_Component& c);
