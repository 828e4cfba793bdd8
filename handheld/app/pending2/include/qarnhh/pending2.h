// The doubles with which tests reach what lies behind the least forms of
// services.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/geo.h"

namespace qarnhh::pending {

// What the least forms answer. Every member left empty gives the least
// form's answer; `calls` records calls as "Name(argument)".
struct Doubles {
  std::function<bool(const char16_t*, std::int32_t, geoPoint*)> routeShapePoint;
  std::function<bool(const char16_t*, std::int32_t, geoPoint*)> logPoint;
  // A dialog that the least forms stand for, called while it "runs".
  std::function<void(const char16_t* dialog, const char16_t* path)> dialogRuns;
  std::vector<std::u16string> calls;
};

// The doubles; Reset puts back the least forms and the tracking state of
// the start (routes/tracking.h). For one thread at a time.
Doubles& TestDoubles();
void ResetDoubles();

}  // namespace qarnhh::pending
