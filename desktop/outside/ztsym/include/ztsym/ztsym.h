// ztSym: the symbolizer context of a host map and its pick loop.
//
// A host map's drawing emits primitives into its symContext: the drawer
// calls symBeginDraw (which forgets the previous draw) and then symEmit once
// per primitive. symEmit copies what the record points to (texts, points,
// address numbers, a label's text) into the context, so the drawer's
// buffers may be temporary.
//
// A pick walks a snapshot of the last draw in emission order:
// symPickFirst restarts at the first primitive, symPickNext gives the next;
// both answer 0 while they deliver a record and non-zero at the end. The
// pointers in delivered records stay valid until symClosePickAll, even when
// the context draws again meanwhile.
//
// symMessage and symSetFullData are recorded (for the host and for tests);
// their meaning is the host's.
//
// The context is not guarded: it lives on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geo/point.h"

// Primitive kinds (word 0).
enum : std::int32_t {
  kSymNone = 0,
  kSymPoint = 1,
  kSymPoint2 = 2,
  kSymLine = 3,
  kSymArea = 4,
  kSymText = 5,
  kSymSkipped6 = 6,
  kSymSkipped7 = 7,
};

// Run flags (word 1): primitives of one feature that belong together come
// one after another, the first with 4, the last with 8.
inline constexpr std::uint32_t kSymRunOpen = 4;
inline constexpr std::uint32_t kSymRunClose = 8;

// One picked primitive. The record is 31 words of 32 bits; the word
// numbers are kept as comments. Words not named here are not read.
struct pkallData {
  std::int32_t kind;           // 0: kSym* kind
  std::uint32_t runFlags;      // 1: kSymRunOpen, kSymRunClose
  std::uint32_t classCode;     // 2: feature class code
  std::uint32_t id1;           // 3: first id value; high 16 bits (signed) the data-source number
  std::uint32_t id2;           // 4: second id value
  std::int32_t priority;       // 5: draw priority
  std::uint32_t word6to9[4];   // 6-9: not read
  std::int32_t textCount;      // 10: number of texts
  const char* texts;           // 11: the texts, one after another, each zero-terminated
  const std::uint32_t* address;  // 12: four address numbers, or null
  std::uint32_t word13to17[5];   // 13-17: not read
  geoPoint point;              // 18, 19: kinds 1, 2, 5: the point
  std::int32_t pointCount;     // 18: kinds 3, 4: number of points
  const geoPoint* points;      // 19: kinds 3, 4: the points
  const char* label;           // 20: kind 5: its text
  std::uint32_t lineWord20;    // 20: kind 3: an attribute word
  std::uint32_t colour21;      // 21: kinds 1-4: main colour (24-bit)
  std::uint32_t colour22;      // 22: kinds 1-4: second colour; kind 5: main colour
  std::uint32_t colour23;      // 23: kind 5: second colour; kind 4: the area's style value
  std::uint32_t word24;        // 24: not read
  std::uint32_t lineWord25;    // 25: kind 3: attribute word
  std::uint32_t lineWord26;    // 26: kind 3: attribute word
  std::uint32_t word27to30[4]; // 27-30: not read
};

// A record of a symMessage call.
struct symMessageCall {
  std::int32_t code;
  bool hasValue;
  std::int32_t value;
};

class symContext;
class symPickAll;
using symPick = symPickAll*;

symContext* symCreateContext();
void symDestroyContext(symContext* context);

// Drawing side.
void symBeginDraw(symContext* context);
void symEmit(symContext* context, const pkallData* record);

// The cutter's side. Each returns 0; the answer is not read.
int symMessage(symContext* context, std::int32_t code, std::int32_t* value);
int symSetFullData(symContext* context, bool full);

// Recorded calls, oldest first.
const std::vector<symMessageCall>& symMessages(const symContext* context);
const std::vector<bool>& symFullDataCalls(const symContext* context);

// Number of primitives of the last draw.
std::size_t symPrimitiveCount(const symContext* context);

// A pick over everything the last draw produced (the second argument is
// null in every call); null for a null context.
symPick symCreatePickAll(symContext* context, void* reserved);
int symPickFirst(symPick pick, pkallData* record);
int symPickNext(symPick pick, pkallData* record);
void symClosePickAll(symPick pick);

// The memory the display list of the last draw takes, in bytes: each
// primitive's record of 31 words of 32 bits (124 bytes) and what it points
// to (its texts with their terminators, 16 bytes of address numbers when it
// has them, 8 bytes per point of a line or area, a label with its
// terminator). 0 for a null context or an empty draw. A full-data draw
// (symSetFullData) keeps every primitive, so this is what an export of the
// same view would have to hold.
std::int64_t symGetDListMem(symContext* context);
