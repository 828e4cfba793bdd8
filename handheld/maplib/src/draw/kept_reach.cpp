#include "draw/kept_reach.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

namespace maplib::draw {
namespace {

std::atomic<bool> g_keepReaches{true};

// A frame is doubles alone: compared bytewise, two frames are the same
// numbers (a -0 and a 0 only compare unequal and cost a working out).
static_assert(std::is_trivially_copyable_v<TurnedFrame> && sizeof(TurnedFrame) == 20 * sizeof(double),
              "a frame is compared bytewise");

}  // namespace

const TurnedReach& KeptReaches::For(Kind kind, const TurnedFrame& frame, const view::TileTransform& t) {
  Entry& e = entries_[kind];
  const bool same = e.valid && g_keepReaches.load(std::memory_order_relaxed) && e.originX == t.originX &&
                    e.originY == t.originY && e.xstep == t.xstep && e.ystep == t.ystep &&
                    e.centre.x == t.center.x && e.centre.y == t.center.y &&
                    std::memcmp(&e.frame, &frame, sizeof frame) == 0;
  if (!same) {
    e.reach = TurnedReachFor(frame, t);
    e.frame = frame;
    e.originX = t.originX;
    e.originY = t.originY;
    e.xstep = t.xstep;
    e.ystep = t.ystep;
    e.centre = t.center;
    e.valid = true;
    (kind == kNames ? names_ : shapes_).kept = false;
  }
  return e.reach;
}

UInt8* KeptReaches::Answers::For(UInt16 n) {
  if (!at || count != n) {
    at.reset(new (std::nothrow) UInt8[n == 0 ? 1 : n]);
    count = at ? n : 0;
    kept = false;
    if (!at) return nullptr;
  }
  if (!kept) {
    std::memset(at.get(), 0, n);
    kept = true;
  }
  return at.get();
}

UInt8* KeptReaches::NameAnswers(UInt16 labels) {
  if (!entries_[kNames].valid || !g_keepReaches.load(std::memory_order_relaxed)) return nullptr;
  return names_.For(labels);
}

UInt8* KeptReaches::ShapeAnswers(UInt16 shapes) {
  if (!entries_[kPlain].valid || !entries_[kDecorated].valid || !g_keepReaches.load(std::memory_order_relaxed)) {
    return nullptr;
  }
  return shapes_.For(shapes);
}

namespace for_tests {
void KeepReaches(bool on) { g_keepReaches.store(on, std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::draw
