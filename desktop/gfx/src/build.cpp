// The one thing the two builds compile differently: ztGfxATI's new contexts
// start with the ATI fix on.
#include "internal.h"

bool gfxBuildHasATIFix() {
#ifdef ZTGFX_ATI
  return true;
#else
  return false;
#endif
}
