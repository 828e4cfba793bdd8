// The address locator: places a contact's address on the loaded maps by a
// street search (with the house number when the street's ranges hold it),
// else a town search.
#include <cstring>

#include "featdesc/featdesc.h"
#include "internal.h"
#include "map/textutil.h"

namespace qarnhh::find {
namespace {

// Rating 0 stands for no match. Walk compares ratings as numbers, so a better kind of match must
// keep the higher value.
struct Candidate {
  int rating = 0;
  geoPoint position{0, 0};
  std::u16string text;
};

std::u16string Describe(const Primitive* p) {
  WChar text[kFeatureTextSize] = {};
  FeatureDescribeW(p, text, 0);
  return text;
}

// One query walked to its end, or to the first rating that ends it.
Candidate Walk(MapHandle map, const std::string& name, const char16_t* state, const char16_t* town,
               const char16_t* zip, std::uint32_t filter, std::uint8_t shift, bool citySearch,
               std::uint32_t houseNumber, const std::string& city) {
  Candidate best;
  const std::u16string wideName = Widen8(name.c_str());
  DataQueryHandle q = nullptr;
  if (dataOpenQuery(map, &q, wideName.c_str(), state, town, zip, 0x1000, filter, shift) != 0 || !q) return best;
  bool done = false;
  while (!done && dataQuerySearchNextTile(q) == 0) {
    while (const Primitive* p = dataQueryGetNext(q)) {
      if (citySearch) {
        // A town must be a point feature with at least one point, as that point becomes the
        // position. The first one accepted ends the walk, since a later town could rate no higher
        // than 2.
        if (p->kind != kFeaturePoint || p->count < 1 || !p->points) continue;
        const auto* rec = static_cast<const PrimPointRecord*>(p->record);
        if (!rec || !rec->text || !CitiesMatch(rec->text, city.c_str())) continue;
        best = {2, p->points[0], Describe(p)};
        done = true;
        break;
      }
      if ((p->kind != kFeatureLine && p->kind != kFeatureLine2) || p->count < 1 || !p->points) continue;
      const auto* rec = static_cast<const PrimShapeRecord*>(p->record);
      if (!rec || !rec->name || !RarevesMatch(name.c_str(), rec->name)) continue;
      double fraction = 0.5;
      const bool house = houseNumber != kNoHouseNumber && FeatureAddressInRange(houseNumber, rec) &&
                         AddressFraction(houseNumber, rec->range, &fraction);
      const int rating = house ? 4 : 3;
      // On equal ratings the earlier match stays, so the first matching street is kept until a
      // stretch that holds the house number raises 3 to 4.
      if (rating <= best.rating) continue;
      // Without a fitting house number the position is the middle of the line.
      best = {rating, PointAlongLine(p->points, p->count, house ? fraction : 0.5), Describe(p)};
      if (rating == 4) {
        const std::string n = std::to_string(houseNumber) + " ";
        best.text = Widen8(n.c_str()) + best.text;
        done = true;
        break;
      }
    }
  }
  dataCloseQuery(q);
  return best;
}

}  // namespace

int LocateAddress(MapHandle map, std::u16string_view streetW, std::u16string_view cityW,
                  std::u16string_view stateW, std::u16string_view zipW, geoPoint* position, std::u16string* text) {
  std::string street = Narrow16(streetW), city = Narrow16(cityW), state = Narrow16(stateW),
              zip = Narrow16(zipW);
  std::uint32_t houseNumber = kNoHouseNumber;
  if (!street.empty() && street[0] >= '0' && street[0] <= '9') {
    std::size_t i = 0;
    std::uint64_t n = 0;
    while (i < street.size() && street[i] >= '0' && street[i] <= '9') {
      // The cap equals kNoHouseNumber, so digits too large for 32 bits lead to a search for the
      // street alone.
      n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(street[i] - '0'), kNoHouseNumber);
      ++i;
    }
    houseNumber = static_cast<std::uint32_t>(n);
    // The name starts after the first blank that follows the digits: "12b Main St" gives 12 and
    // "Main St". With nothing after the number the street is empty and the town search is what
    // remains.
    const std::size_t blank = street.find_first_of(" \t", i);
    const std::size_t after = blank == std::string::npos ? std::string::npos : street.find_first_not_of(" \t", blank);
    street = after == std::string::npos ? std::string() : street.substr(after);
  }
  if (!state.empty()) state = CanonicalStateName(Str2State(state.c_str()));
  const std::u16string wState = Widen8(state.c_str()), wCity = Widen8(city.c_str()), wZip = Widen8(zip.c_str());
  // Tested after the conversion, so a state name that comes out empty sets no filter either.
  const char16_t* stateF = state.empty() ? nullptr : wState.c_str();
  Candidate found;
  // Both street walks use the filter and shift of the streets/roads row in kSearchTypeTable, the
  // town walk those of populated places.
  if (!street.empty()) {
    if (zip.size() > 4) {
      // A ZIP of five or more characters takes the place of state and town, cut to its first five:
      // "04096-1234" searches "04096".
      const std::u16string zip5 = wZip.substr(0, 5);
      found = Walk(map, street, nullptr, nullptr, zip5.c_str(), 0x1107, 16, false, houseNumber, city);
    } else {
      found = Walk(map, street, stateF, city.empty() ? nullptr : wCity.c_str(), nullptr, 0x1107, 16, false,
                   houseNumber, city);
    }
  }
  if (found.rating == 0 && !city.empty())
    found = Walk(map, city, stateF, nullptr, nullptr, 0x22054, 10, true, kNoHouseNumber, city);
  // On 0 neither position nor text is written.
  if (found.rating == 0) return 0;
  if (position) *position = found.position;
  if (text) *text = found.text.substr(0, 255);
  return found.rating;
}

}  // namespace qarnhh::find
