// The doubles behind the least forms.
#include "qarnhh/pending2.h"
#include "routes/tracking.h"

namespace qarnhh::pending {
Doubles& TestDoubles() {
  static Doubles doubles;
  return doubles;
}
void ResetDoubles() {
  TestDoubles() = Doubles{};
  routes::TrackingReset();
}
}  // namespace qarnhh::pending
