// Least forms of the primitive kinds that later parts of this library build
// (rasters): enough for the
// context, the dispatch and the translucent wrapper to work on them. Each
// kind replaces its functions here with the real ones and removes them.
#include <algorithm>
#include <cstdlib>

#include "internal.h"
#include "ztutil/ztutil.h"

namespace {

// Allocates a kind's private record and installs the draw function: nothing
// for a hidden primitive, the translucent wrapper (keeping `real`) for a
// translucent one, else `real`.
template <class Priv>
int InitKind(symPrimitive* p, symDrawFn real) {
  MemIfFree(&p->priv);
  auto* priv = static_cast<Priv*>(std::calloc(1, sizeof(Priv)));
  if (priv == nullptr) return -1;
  p->priv = priv;
  if (p->flags & symFlagHidden) {
    p->draw = &gfxDrawNothing;
  } else if (gfxIsTranslucent(p)) {
    priv->savedDraw = real;
    p->draw = &gfxDrawTranslucent;
  } else {
    p->draw = real;
  }
  return 0;
}

}  // namespace

int gfxRasterInit(gfxContext*, symPrimitive* p) { return InitKind<gfxRasterPriv>(p, &gfxDrawNothing); }

// The box of the four device corners.
void gfxRasterSetMBR(gfxContext*, symDataRaster* item, datRect* r) {
  devRect box;
  utlPointsSetMBR(item->corner, 4, &box);
  *r = datRect{box.left, box.top, box.right, box.bottom};
}

