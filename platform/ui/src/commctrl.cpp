// The common controls' initialisation. The stand-in's controls are
// registered with the system's own classes, so initialising them only
// checks what the caller hands in and makes sure the classes exist.
#include "internal.h"
#include "platform/lasterror.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::ui::RegisterSystemClasses();
  return TRUE;
}

void InitCommonControls() { platform::ui::RegisterSystemClasses(); }
