// Small text helpers for the route class's fixed text fields, written once
// for both text widths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "route/routemgr.h"

namespace route_internal {

// Copies at most cap - 1 characters of src (null: empty) into out and fills
// the rest of the field with zeros.
void CopyText(RouteChar* out, std::size_t cap, const RouteChar* src);

// Copies an ASCII literal the same way.
void CopyAscii(RouteChar* out, std::size_t cap, const char* src);

// Copies an 8-bit image field: characters up to the first zero, at most
// maxChars of them, widened by zero extension in the 16-bit form (0xE9 stays
// U+00E9). The rest of the field is zeroed; cap must exceed maxChars.
void CopyImageText(RouteChar* out, std::size_t cap, const std::uint8_t* field, std::size_t maxChars);

// Length of a terminated route text (0 for null).
std::size_t TextLen(const RouteChar* s);

}  // namespace route_internal
