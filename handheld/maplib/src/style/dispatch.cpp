// The exported graphics calls that reach the styling: setting up and
// tearing down what it keeps (symbols, the labelled-name table, the
// declutter grid), the draw routine each primitive gets by its kind, and
// the end of a draw. The graphics layer (src/gfx/) knows nothing of the
// styling; the styling stands on it.
#include "core/lock.h"
#include "display/display.h"
#include "gfx/gfx.h"
#include "map/declutter.h"
#include "style/style.h"

namespace maplib::style {
namespace {

void DrawNothing(GraphicsContext*, FeatureRef, const DrawRequest&) {}

}  // namespace
}  // namespace maplib::style

using namespace maplib;

MAP_API Err gfxInit() {
  MAP_LOCK();
  display::SetDefaultColors();
  style::BuildSymbolShapes();
  SetDeclutterCellSize(8, 8);
  InitDeclutterBuffer(static_cast<UInt16>(GetSystemMetrics(SM_CXSCREEN)),
                      static_cast<UInt16>(GetSystemMetrics(SM_CYSCREEN)));
  style::LabelTableCreate();
  return errNone;
}

MAP_API void gfxDeInit() {
  MAP_LOCK();
  style::LabelTableFree();
  DeInitDeclutterBuffer();
}

void style::InitPrimitive(GraphicsContext* gc, const UInt8* feature) {
  if (!gc) return;
  if (!feature) {
    gc->draw = nullptr;
    return;
  }
  switch (feature[0]) {
    case 3:
    case 10:
      gc->draw = style::DrawLineFeature;
      break;
    case 4:
      gc->draw = style::DrawAreaFeature;
      break;
    case 128:
    case 129:
    case 130:
    case 131:
      gc->draw = style::DrawPointFeature;
      break;
    default:
      gc->draw = style::DrawNothing;
      break;
  }
}

MAP_API void gfxInitPrimitive(GfxContext* gc, const UInt8* feature) {
  MAP_LOCK();
  style::InitPrimitive(gc, feature);
}

MAP_API void BeginDrawResources() {
  MAP_LOCK();
  // The draw-time bitmap of the handheld is drawn into by nothing; none is
  // made.
}

MAP_API void EndDrawResources() {
  MAP_LOCK();
  ClearDeclutterBuffer();
  style::LabelTableEmpty();
}
