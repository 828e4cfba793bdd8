// The grid mode's branches of the captured map view: a button down that
// starts a drag, the moves that track it, the button up that selects the
// cells under it or the one clicked, and Escape that cancels it; the grid
// selection carries them out with the capture's drag flag
// (component/grid_selection.h).
#include "component/component.h"
#include "component/grid_selection.h"

bool CKelvoExport_Component::GridCaptureEvent(LONG message, LONG key, POINT point) {
  return ::GridCaptureEvent(*this, message, key, point, dragging_);
}
