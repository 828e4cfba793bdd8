// The parts of Find that hold no window: the result record and the ranked
// list of results, the texts of the count and match columns, the reading of
// a search text (house number, qualifier parts) and the placing of a house
// number along a street. The dialogs (find/find.h) are built on them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "map/geo.h"
#include "map/primitive.h"

namespace qarnhh::find {

// One shown match. A position with x or y 0 is unknown.
struct FindResult {
  char16_t name[256];
  geoPoint position;
  std::uint16_t score;
  double distance;
  std::uint32_t classCode;
  std::uint32_t id;
  std::uint32_t reserved;
};
static_assert(sizeof(FindResult) == 552);

inline constexpr std::uint16_t kNoMatch = 65535;
inline constexpr double kUnknownDistance = 9999999.0;
inline constexpr std::uint32_t kNoHouseNumber = 0xFFFFFFFF;
inline constexpr int kSortProximity = 1;
inline constexpr int kSortMatch = 2;

inline bool PositionKnown(const geoPoint& p) { return p.x != 0 && p.y != 0; }

// Copies `text` into a result's name (at most 255 characters).
void SetResultName(FindResult& r, std::u16string_view text);

// The ranked, bounded results of one search. The list view shows the
// records in `order` (slot indexes); every call takes one lock, so the
// search worker adds while the dialog's thread reads.
class FindResults {
 public:
  // Empties the list and makes room for `limit` records.
  void Reset(int limit, int sort);
  void Free();

  struct Added {
    bool duplicate = false;  // rejected: nothing counted
    int place = -1;          // list index of the new item; -1 when dropped
    int slot = -1;           // record slot of the new item
    bool pushedOut = false;  // the item now at index `limit` is to be deleted
  };
  // `town`, for a map result, names the town (state and town) of its place
  // key: a result with the score, class and name of one already listed in
  // the same town is that one again (a street running through two ZIP
  // areas has a place key in each), as is one with its score, id and name.
  // Empty: only the id tells.
  Added Add(const FindResult& r, std::u16string_view town = {});

  bool Get(int slot, FindResult* out) const;
  int found() const;
  int shown() const;
  int limit() const;
  int sort() const;
  std::vector<int> order() const;
  void ResetFound();

 private:
  mutable std::mutex mutex_;
  std::vector<FindResult> records_;
  std::vector<std::u16string> towns_;  // beside each record
  std::vector<int> order_;
  int limit_ = 0, sort_ = kSortMatch, found_ = 0;
};

// "No matches found yet.", "1 match found.", "%d matches found." and
// "%d matches found, top %d shown.".
std::u16string CountLineText(int found, int shown);
// "%d%%" of 100 - s/5, a score above 500 taken as 495.
std::u16string MatchText(std::uint16_t score);

// A search text's house number and where the name to match starts: a run
// of digits (possibly empty) followed by one or more blanks. No house
// number (kNoHouseNumber, name from 0) otherwise, or when the digits do not
// fit 32 bits.
struct HouseNumber {
  std::uint32_t number = kNoHouseNumber;
  std::size_t nameStart = 0;
};
HouseNumber ReadHouseNumber(std::u16string_view text);

// The parts after each comma: leading blanks skipped, to the next comma,
// at most 63 characters each; empty parts left out.
std::vector<std::u16string> QualifierParts(std::u16string_view text);

// The point at `fraction` of a polyline's length (great-circle segment
// lengths), no sideways offset.
geoPoint PointAlongLine(const geoPoint* points, int count, double fraction);

// Where a house number lies along a street: its fraction from the left
// range, else the right one (a range fits when the number lies between its
// ends with the parity of its first number). False when neither fits.
bool AddressFraction(std::uint32_t number, const std::uint32_t range[4], double* fraction);

}  // namespace qarnhh::find
