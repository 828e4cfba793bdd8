// Text utilities: numbers with thousands separators, the table of US states
// and territories with its parser and canonical names, the matching rules
// the place search uses for cities, streets, states and ZIP codes, and a few
// checking and debugging helpers. (Compass abbreviations and turn phrases
// live in map/text.h.)
//
// All texts are 8-bit. A result in static storage is per thread and stays
// valid until the same thread calls the same function again.
//
// Threads: every call holds the library lock.
#pragma once

#include "map/api.h"
#include "map/types.h"

// A state or territory: 0 Alabama ... 58 Wyoming in the order of the table in
// text/states.cpp; 59 a text that names no state, 60 no text, 61 no
// restriction.
using US_State = Int16;
inline constexpr US_State kStateUnknown = 59;
inline constexpr US_State kStateNone = 60;
inline constexpr US_State kStateAny = 61;

// The pattern value that means "the same pattern as in this thread's
// previous call" to StatesMatch.
#define STATES_MATCH_SAME_PATTERN (reinterpret_cast<const Char*>(static_cast<std::uintptr_t>(0xDEADBEEFu)))

// "999", "1,000", "4,294,967,295".
MAP_API const Char* InsertCommas(UInt32 n);
// The state a text names: abbreviations ("NY", "ny.") and name prefixes
// ("New York City" is 36); 59 for a text naming none, 60 for null.
MAP_API US_State Str2State(const Char* text);
// The full name of a state; "" for 59, "(none)" for 60, "(any)" for 61,
// "ERR" above. Negative values give "ERR".
MAP_API const Char* CanonicalStateName(US_State state);

// Whether a stored name satisfies a typed pattern. A null pattern always
// matches; a null name never matches a non-null pattern.
// Cities: equal ignoring case.
MAP_API Boolean CitiesMatch(const Char* name, const Char* pattern);
// Streets: one a prefix of the other ignoring case, or the same words up to
// the last one and the same first letter of the last ("Main Rd", "Main Road").
MAP_API Boolean RarevesMatch(const Char* name, const Char* pattern);
// States: the pattern is parsed with Str2State and remembered (per thread);
// STATES_MATCH_SAME_PATTERN reuses the remembered code.
MAP_API Boolean StatesMatch(const Char* name, const Char* pattern);
// ZIP codes: the first five characters equal (both at least that long, or
// both equal when shorter).
MAP_API Boolean ZipsMatch(const Char* name, const Char* pattern);

struct Primitive;
// Typed primitive records as the drawing code sees them: the first byte is
// the feature type.
struct Template_VoidPrim {
  UInt8 type;
};
struct Template_MapPrim {
  UInt8 type;
};
struct Template_MapShapePointPrim {
  UInt8 type;
};
struct Template_MapTextPrim {
  UInt8 type;
};
// A Primitive is always acceptable; a typed record is when its feature type
// is 3, 4, 10, 11, 12, 65 or 128-131. Null records are not.
MAP_API Boolean PrimitiveLooksOK(const Primitive* p);
MAP_API Boolean PrimitiveLooksOK(const Template_VoidPrim* p);
MAP_API Boolean PrimitiveLooksOK(const Template_MapPrim* p);
MAP_API Boolean PrimitiveLooksOK(const Template_MapShapePointPrim* p);
MAP_API Boolean PrimitiveLooksOK(const Template_MapTextPrim* p);

// Debugging aids: a one-pixel solid line between two screen points on the
// device context of the current draw (nothing outside a draw).
MAP_API void DrawColoredLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2, UInt8 red, UInt8 green, UInt8 blue);
MAP_API void DrawRedLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
MAP_API void DrawGreenLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
MAP_API void DrawBlueLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
