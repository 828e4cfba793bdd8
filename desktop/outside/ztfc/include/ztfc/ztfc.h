// ztFC: feature-class filters, and the family test of the host's class codes.
//
// A class code is a path of seven fields of 2, 3, 4, 7, 6, 6 and 4 bits
// from the top. A code's depth is the shallowest field boundary below which
// it is all zero bits; a family is a code whose lower fields are zero. Code
// C is in family F when C == F, or when F is shallower than C and C cut to
// F's depth equals F (0x08812410 is in 0x08812400).
//
// Filters are 32-bit handles from a table with generations: a destroyed
// handle is stale and is never reused for another filter straight away. A
// stale handle or 0 is ignored by every call and matches nothing. A filter
// matches a code when the code is in the family of any code added to it.
// The table is guarded, so any thread may call.
#pragma once

#include <cstdint>

using ztFilter = std::uint32_t;

// The depth of a code, 0 (top 2 bits) to 6 (all 32 bits).
int fcCodeDepth(std::uint32_t code);

// Whether code is in family (see above). Shared by the filters and by the
// first serializer's attribute words.
bool fcInFamily(std::uint32_t code, std::uint32_t family);

// A new empty filter; every caller passes 1. 0 when the table is full.
ztFilter FilterCreate(std::int32_t kind);

// Adds a class code. Code 0 is no class and is ignored: as a family it
// would match every code whose top two bits are 00.
void FilterAdd(ztFilter filter, std::uint32_t code);

// Non-zero when the filter matches the code.
int FilterCompare(ztFilter filter, std::uint32_t code);

// Frees the filter; its handle goes stale.
void FilterDestroy(ztFilter filter);
