// The doubles behind the least forms.
#include "qarnhh/pending2.h"

namespace qarnhh::pending {
Doubles& TestDoubles() {
  static Doubles doubles;
  return doubles;
}
void ResetDoubles() { TestDoubles() = Doubles{}; }
}  // namespace qarnhh::pending
