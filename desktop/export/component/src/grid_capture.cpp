// The grid mode's branches of the captured map view: a button down that
// starts a drag, the moves that track it, the button up that selects the
// cells under it or the one clicked, and Escape that cancels it. They
// belong with the grid selection (its rubber band and cell selection);
// until that is built here they handle nothing, and the view keeps the
// events.
#include "component/component.h"

bool CKelvoExport_Component::GridCaptureEvent(LONG, LONG, POINT) { return false; }
