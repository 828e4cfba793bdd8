// Checking and debugging helpers of the text family.
#include "core/lock.h"
#include "display/display.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/textutil.h"

namespace {

// The typed PrimitiveLooksOK overloads share this set, so a type added or removed here changes the
// answer of all of them.
bool IsFeatureType(UInt8 t) {
  switch (t) {
    case 3: case 4: case 10: case 11: case 12: case 65: case 128: case 129: case 130: case 131: return true;
    default: return false;
  }
}

}  // namespace

// The answer is 1 for any pointer, null included. The pointer's static type picks the overload, so
// a caller holding a plain Primitive pointer gets no type check.
MAP_API Boolean PrimitiveLooksOK(const Primitive*) {
  MAP_LOCK();
  return 1;
}
// Null gives 0 before the type is read; no field but the type is looked at.
MAP_API Boolean PrimitiveLooksOK(const Template_VoidPrim* p) {
  MAP_LOCK();
  return p && IsFeatureType(p->type) ? 1 : 0;
}
MAP_API Boolean PrimitiveLooksOK(const Template_MapPrim* p) {
  MAP_LOCK();
  return p && IsFeatureType(p->type) ? 1 : 0;
}
MAP_API Boolean PrimitiveLooksOK(const Template_MapShapePointPrim* p) {
  MAP_LOCK();
  return p && IsFeatureType(p->type) ? 1 : 0;
}
MAP_API Boolean PrimitiveLooksOK(const Template_MapTextPrim* p) {
  MAP_LOCK();
  return p && IsFeatureType(p->type) ? 1 : 0;
}

// The red, green and blue wrappers already hold MAP_LOCK when they call this, so the lock has to
// allow nesting on one thread.
MAP_API void DrawColoredLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2, UInt8 red, UInt8 green, UInt8 blue) {
  MAP_LOCK();
  DrawLineSegment(maplib::display::DrawDC(), x1, y1, x2, y2, PaletteIndexFromRGB(red, green, blue));
}
MAP_API void DrawRedLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  MAP_LOCK();
  DrawColoredLine(x1, y1, x2, y2, 255, 0, 0);
}
MAP_API void DrawGreenLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  MAP_LOCK();
  DrawColoredLine(x1, y1, x2, y2, 0, 255, 0);
}
MAP_API void DrawBlueLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  MAP_LOCK();
  DrawColoredLine(x1, y1, x2, y2, 0, 0, 255);
}
