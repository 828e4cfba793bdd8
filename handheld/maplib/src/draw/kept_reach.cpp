/*
 * Hands a turned draw what an earlier one worked out for the same tile, while it still holds. The
 * calls build on each other: reaches first, then answers, then either the kept visits or room to
 * record new ones, closed by the count. Working a reach out again only marks the answers beside it
 * stale; the next request for them zeroes the bytes and drops the visits.
 */
#include "draw/kept_reach.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

namespace maplib::draw {
namespace {

std::atomic<bool> g_keepReaches{true};
std::atomic<bool> g_keepVisits{true};

// A frame is doubles alone: compared bytewise, two frames are the same
// numbers (a -0 and a 0 only compare unequal and cost a working out).
static_assert(std::is_trivially_copyable_v<TurnedFrame> && sizeof(TurnedFrame) == 20 * sizeof(double),
              "a frame is compared bytewise");

}  // namespace

const TurnedReach& KeptReaches::For(Kind kind, const TurnedFrame& frame, const view::TileTransform& t) {
  Entry& e = entries_[kind];
  // The centre is compared apart from the frame because TurnedReachFor reads it from the transform
  // when it sets `exact`.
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

// A count of 0 still allocates one byte, so null means only that memory ran short; the next call
// then tries again.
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
    visitsKept = false;
  }
  return at.get();
}

// Null differs from a count of 0: the latter is a finished pass that found nothing to look at
// further.
const UInt16* KeptReaches::Answers::Visits(UInt16 n, UInt16* visited) const {
  *visited = 0;
  if (!kept || !visitsKept || count != n || !g_keepVisits.load(std::memory_order_relaxed)) return nullptr;
  *visited = visitCount;
  return visits.get();
}

UInt16* KeptReaches::Answers::VisitRoom(UInt16 n) {
  // Dropped before the caller overwrites the buffer, so a pass that stops early leaves no
  // half-filled list marked as kept.
  visitsKept = false;
  if (!at || !kept || count != n) return nullptr;
  if (!visits || visitRoom != n) {
    visits.reset(new (std::nothrow) UInt16[n == 0 ? 1 : n]);
    visitRoom = visits ? n : 0;
    if (!visits) return nullptr;
  }
  return visits.get();
}

// If the answers went from 40 labels to 50, the old room of 40 no longer matches and nothing is
// kept until VisitRoom(50) succeeds.
void KeptReaches::Answers::KeepVisits(UInt16 visited) {
  // Only over room handed out for the answers still kept.
  if (!kept || !visits || visitRoom != count || visited > visitRoom) return;
  visitCount = visited;
  visitsKept = true;
}

UInt8* KeptReaches::NameAnswers(UInt16 labels) {
  if (!entries_[kNames].valid || !g_keepReaches.load(std::memory_order_relaxed)) return nullptr;
  return names_.For(labels);
}

UInt8* KeptReaches::ShapeAnswers(UInt16 shapes) {
  // Shape answers rest on both reaches, so both must have been asked for.
  if (!entries_[kPlain].valid || !entries_[kDecorated].valid || !g_keepReaches.load(std::memory_order_relaxed)) {
    return nullptr;
  }
  return shapes_.For(shapes);
}

const UInt16* KeptReaches::NameVisits(UInt16 labels, UInt16* count) { return names_.Visits(labels, count); }
const UInt16* KeptReaches::ShapeVisits(UInt16 shapes, UInt16* count) { return shapes_.Visits(shapes, count); }
UInt16* KeptReaches::NameVisitRoom(UInt16 labels) { return names_.VisitRoom(labels); }
UInt16* KeptReaches::ShapeVisitRoom(UInt16 shapes) { return shapes_.VisitRoom(shapes); }
void KeptReaches::KeepNameVisits(UInt16 count) { names_.KeepVisits(count); }
void KeptReaches::KeepShapeVisits(UInt16 count) { shapes_.KeepVisits(count); }

namespace for_tests {
void KeepReaches(bool on) { g_keepReaches.store(on, std::memory_order_relaxed); }
void KeepVisits(bool on) { g_keepVisits.store(on, std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::draw
