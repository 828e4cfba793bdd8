// Dragging the preview's outline with the host's edit tool: which handle a
// hit part grabs, and where a moved outline puts the preview.
//
// The host numbers the parts of a rectangle 1-4 for its edges (left, top,
// right, bottom) and 5-12 for its corners, each corner twice: 5-8 clockwise
// from the top left, 9-12 in the host's other order. The preview's handles
// are 1-4 for the edges and 5-8 for the corners clockwise from the top left.
//
// A drag never resizes the preview: its size belongs to the export's zoom
// level, so a drag by an edge or a corner moves it like one by the middle,
// and the outline is drawn again from the preview's own rectangle.
//
// Host user-interface thread only.
#pragma once

#include "export/preview/preview_area.h"
#include "hostcom/hostcom.h"
#include "platform/gdi.h"

// The handle that `part` grabs; 0 for a part outside 1-12.
int PreviewHandleForPart(LONG part);

// A hit on the outline: with Ctrl held the drag state is reset and nothing
// is hit; otherwise the handle of `part` and the grab offsets are recorded.
// True when a part was hit.
bool HitPreviewPart(CPreviewArea& preview, bool ctrlHeld, LONG part, LONG grabX, LONG grabY);

// The outline item was dragged: its screen rectangle shifted back by the
// move's offset, its centre converted to the map through the view's window,
// and the preview centred there; the outline is then drawn again. False
// (nothing changed) without a window or when it cannot convert the point.
bool MovePreviewByScreenRect(CPreviewArea& preview, const RECT& itemScreen, POINT move,
                             IVantrel_Map2DView_Window* window);
