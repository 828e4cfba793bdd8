// The choices of the GPS Settings dialog: the receiver models ("Device:")
// and the start areas ("State:"). The link reads the same tables when it
// starts up and connects.
#pragma once

#include <cstdint>

namespace qarnhh {

// "Device:", index = the Device setting. The link picks the line settings
// and the protocol from the index.
inline constexpr std::int32_t kGpsReceiverCount = 5;
extern const char16_t* const kGpsReceiverNames[kGpsReceiverCount];

// A start area: the centre of a state or province and its time zone (the
// Sun/Moon dialog adds 5 to get hours behind GMT).
struct GpsStartArea {
  char name[25];  // up to 24 8-bit characters
  double latitude;   // degrees
  double longitude;  // degrees
  std::int32_t zone;
};

inline constexpr std::int32_t kGpsStartAreaRows = 66;
extern const GpsStartArea GpsStartAreaTable[kGpsStartAreaRows];

// "State:" lists "Last Location" and "Map Center", then the table's rows in
// order: the State setting is an index into that list.
inline constexpr std::int32_t kStartLastLocation = 0;
inline constexpr std::int32_t kStartMapCenter = 1;
inline constexpr std::int32_t kStartFirstRow = 2;
inline constexpr std::int32_t kStartAreaListCount = kStartFirstRow + kGpsStartAreaRows;

// The table row of a "State:" index, null for the first two entries and for
// an index past the list (a damaged setting counts as "Map Center").
const GpsStartArea* GpsStartAreaAt(std::int32_t index);

// The index as the dialog uses it: an index outside the list becomes
// kStartMapCenter.
std::int32_t GpsStartAreaIndex(std::int32_t index);

}  // namespace qarnhh
