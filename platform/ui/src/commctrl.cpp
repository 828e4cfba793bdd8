// The common controls' initialisation. The stand-in's controls are
// registered with the system's own classes, so initialising them only
// checks what the caller hands in and makes sure the classes exist.
#include "internal.h"
#include "platform/lasterror.h"
#include "platform/module.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::ui::RegisterSystemClasses();
  return TRUE;
}

void InitCommonControls() { platform::ui::RegisterSystemClasses(); }

namespace {

// The rich-edit control library, as programs load it by name before they
// make rich-edit controls ("RICHED20.DLL"). Loading it is all they do with
// it here: its loads are what ModuleLoadCount tells.
const bool kRichEditRegistered = [] {
  platform::RegisterModule(platform::ui::kRichEditLibrary, {});
  return true;
}();

}  // namespace
