// The map view as the Preferences dialog reaches it: whether one exists,
// its display flags and its font. They are the view's own calls; a test
// may put a view of its own in their place and restore them after.
#pragma once

#include <cstdint>

namespace qarnhh {

struct PrefsViewCalls {
  bool (*exists)();
  std::uint16_t (*getFlags)();
  void (*setFlags)(std::uint16_t);
  void (*setFont)(std::int16_t);
};

// The calls in use (the map view's, unless a test set others).
PrefsViewCalls& PrefsView();
// The map view's own calls.
PrefsViewCalls PrefsRealView();

}  // namespace qarnhh
