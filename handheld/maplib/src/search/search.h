// Internals of place search: the bounded reader of a 'GS' place list, the
// name score and the name-pool caches.
#pragma once

#include <string>

#include "map/storage.h"
#include "map/types.h"

namespace maplib::search {

// A place list ('GS' section data). Every count, offset and name length is
// checked against the section's length: entries that do not fit are not
// there, names that run past the end are absent.
struct PlaceList {
  const UInt8* data = nullptr;
  UInt16 length = 0;
  UInt16 states = 0;   // S
  UInt16 entries = 0;  // E, cut to the entries that fit
};
PlaceList PlaceListOf(const UInt8* data, UInt16 length);
// Entry i's three name offsets (state, town, ZIP); false beyond E.
bool PlaceEntry(const PlaceList& list, UInt16 i, UInt16 offsets[3]);
// The name at an offset; false when it does not fit.
bool PlaceName(const PlaceList& list, UInt16 offset, std::string* out);

// NameMatchScore: true and *score on a match; *score untouched otherwise.
bool NameMatchScore(const char* pattern, std::size_t p, const char* text, std::size_t t, UInt16* score);

// Caseless equality of equal-length texts.
bool SameIgnoringCase(const std::string& a, const std::string& b);

// Narrows a wide text (low byte of each character); empty for null.
std::string Narrow(const WChar* s);

// Releases the library-wide name-pool caches of place search.
void ReleaseNamePoolCaches();
// Releases the pool caches that hold a source's place list (it is being
// unloaded).
void ReleaseNamePoolCachesOf(DataSourceDBRef source);

}  // namespace maplib::search
