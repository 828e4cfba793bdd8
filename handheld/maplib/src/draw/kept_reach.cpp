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
    if (kind == kNames) nameAnswersKept_ = false;
  }
  return e.reach;
}

UInt8* KeptReaches::NameAnswers(UInt16 labels) {
  if (!entries_[kNames].valid || !g_keepReaches.load(std::memory_order_relaxed)) return nullptr;
  if (!nameAnswers_ || nameAnswerCount_ != labels) {
    nameAnswers_.reset(new (std::nothrow) UInt8[labels == 0 ? 1 : labels]);
    nameAnswerCount_ = nameAnswers_ ? labels : 0;
    nameAnswersKept_ = false;
    if (!nameAnswers_) return nullptr;
  }
  if (!nameAnswersKept_) {
    std::memset(nameAnswers_.get(), 0, labels);
    nameAnswersKept_ = true;
  }
  return nameAnswers_.get();
}

namespace for_tests {
void KeepReaches(bool on) { g_keepReaches.store(on, std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::draw
