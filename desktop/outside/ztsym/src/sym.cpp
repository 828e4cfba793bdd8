// The symbolizer context: draws as snapshots shared with the picks over them.
#include <cstring>
#include <deque>

#include "ztsym/ztsym.h"

namespace {

// A primitive with its own copies of everything it points to. Kept in a
// deque so that records never move once their pointers are set.
struct Held {
  // Its pointers are redirected to the members below, so copying or moving a Held would leave them
  // aimed at the old object.
  pkallData record{};
  std::string texts;
  std::vector<geoPoint> points;
  std::uint32_t address[4]{};
  std::string label;
};

struct Draw {
  std::deque<Held> primitives;
};

// Length of textCount zero-terminated texts laid one after another.
std::size_t TextsLength(const char* texts, std::int32_t count) {
  // Both the running total and the offset of the next text; "Lake" and "Blue" with their
  // terminators give 10.
  std::size_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) n += std::strlen(texts + n) + 1;
  return n;
}

}  // namespace

class symContext {
 public:
  // Shared with open picks. symBeginDraw swaps in a new Draw instead of clearing this one, so
  // their records keep their memory.
  std::shared_ptr<Draw> draw = std::make_shared<Draw>();
  std::vector<symMessageCall> messages;
  std::vector<bool> fullData;
};

class symPickAll {
 public:
  std::shared_ptr<const Draw> draw;
  // Index of the primitive that symPickNext delivers next.
  std::size_t next = 0;
};

symContext* symCreateContext() { return new symContext; }
// Open picks hold their own reference to the draw, so they can still be walked and must still be
// closed.
void symDestroyContext(symContext* context) { delete context; }

void symBeginDraw(symContext* context) {
  // Picks still open keep the old draw alive through their own reference.
  if (context != nullptr) context->draw = std::make_shared<Draw>();
}

void symEmit(symContext* context, const pkallData* record) {
  if (context == nullptr || record == nullptr) return;
  Held& h = context->draw->primitives.emplace_back();
  // This copies the caller's pointers too; the steps below replace them with pointers into h or
  // clear them.
  h.record = *record;
  pkallData& r = h.record;
  if (record->texts != nullptr && record->textCount > 0) {
    // The explicit length matters: assigning from the bare pointer would stop at the first
    // terminator and keep one text.
    h.texts.assign(record->texts, TextsLength(record->texts, record->textCount));
    r.texts = h.texts.data();
  } else {
    // Count and pointer are cleared together, so a delivered record never announces texts it
    // lacks.
    r.textCount = 0;
    r.texts = nullptr;
  }
  if (record->address != nullptr) {
    std::memcpy(h.address, record->address, sizeof h.address);
    r.address = h.address;
  }
  if (record->points != nullptr && record->pointCount > 0) {
    h.points.assign(record->points, record->points + record->pointCount);
    r.points = h.points.data();
  } else {
    r.points = nullptr;
    // Only lines and areas have their count reset; for other kinds the field stays as the caller
    // gave it.
    if (record->kind == kSymLine || record->kind == kSymArea) r.pointCount = 0;
  }
  if (record->label != nullptr) {
    h.label = record->label;
    r.label = h.label.c_str();
  }
}

int symMessage(symContext* context, std::int32_t code, std::int32_t* value) {
  if (context != nullptr) {
    // A null value is stored as 0 with hasValue false, which tells it apart from a real 0.
    context->messages.push_back({code, value != nullptr, value != nullptr ? *value : 0});
  }
  return 0;
}

int symSetFullData(symContext* context, bool full) {
  if (context != nullptr) context->fullData.push_back(full);
  return 0;
}

// The context must not be null here, and the reference lasts only as long as the context.
const std::vector<symMessageCall>& symMessages(const symContext* context) { return context->messages; }
const std::vector<bool>& symFullDataCalls(const symContext* context) { return context->fullData; }

std::size_t symPrimitiveCount(const symContext* context) {
  return context != nullptr ? context->draw->primitives.size() : 0;
}

symPick symCreatePickAll(symContext* context, void* /*reserved*/) {
  if (context == nullptr) return nullptr;
  auto* pick = new symPickAll;
  pick->draw = context->draw;
  return pick;
}

// Rewinds and then delivers through symPickNext, so an empty draw answers 1 at once.
int symPickFirst(symPick pick, pkallData* record) {
  if (pick == nullptr) return 1;
  pick->next = 0;
  return symPickNext(pick, record);
}

// At the end neither the position nor the record changes, so further calls keep answering 1 until
// symPickFirst rewinds.
int symPickNext(symPick pick, pkallData* record) {
  if (pick == nullptr || record == nullptr || pick->next >= pick->draw->primitives.size()) return 1;
  *record = pick->draw->primitives[pick->next++].record;
  return 0;
}

// Drops the pick's reference; the draw is freed here if the context has already moved on to
// another.
void symClosePickAll(symPick pick) { delete pick; }
