/*
 * Maps OpenStreetMap tags to the numeric class codes that the style table draws by. There is one
 * classifier each for lines, areas and points; in each the first matching test decides, so the
 * order of the tests is part of the result. ClassifyLine also asks RoadClassOf whether its code is
 * a road and fills in ref, surface and direction only if so. Nothing is remembered between calls,
 * and a separate helper takes the state letters out of a county text.
 */
#include "classify.h"

#include <cctype>
#include <cstring>

namespace host::osm {
namespace {

bool Is(const Tags& t, const char* key, const char* value) {
  // A missing tag counts as a mismatch. The comparison is exact, including case.
  const char* v = t.Get(key);
  return v != nullptr && std::strcmp(v, value) == 0;
}

bool Has(const Tags& t, const char* key) { return t.Get(key) != nullptr; }

bool OneOf(const char* v, std::initializer_list<const char*> values) {
  // Accepting null lets callers pass the result of Get directly, without testing for the tag
  // first.
  if (v == nullptr) return false;
  for (const char* s : values) {
    if (std::strcmp(v, s) == 0) return true;
  }
  return false;
}

// The first entry of a ref list ("I 80;US 101" -> "I 80").
std::string FirstRef(const char* ref) {
  if (ref == nullptr) return {};
  std::string s(ref);
  const auto semi = s.find(';');
  // Everything from the first semicolon is dropped, then the blanks before it: "I 80 ;US 101" also
  // gives "I 80". A list that starts with a semicolon gives an empty ref.
  if (semi != std::string::npos) s.resize(semi);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

enum class RefKind { kNone, kInterstate, kUs, kState };

// "I 80", "I-80", "I80"; "US 101"; two capitals and a number for a state.
RefKind KindOfRef(const std::string& ref) {
  // Skips blanks and hyphens from position i and asks for a digit after them. What follows that
  // digit is not looked at, so "I 80 Business" is still an interstate.
  auto digitAfter = [&](std::size_t i) {
    while (i < ref.size() && (ref[i] == ' ' || ref[i] == '-')) ++i;
    return i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i]));
  };
  if (ref.size() >= 2 && ref[0] == 'I' && digitAfter(1)) return RefKind::kInterstate;
  // Has to come before the state test, because "US 101" is also two capitals and a number.
  if (ref.rfind("US", 0) == 0 && digitAfter(2)) return RefKind::kUs;
  if (ref.size() >= 3 && std::isupper(static_cast<unsigned char>(ref[0])) &&
      std::isupper(static_cast<unsigned char>(ref[1])) && digitAfter(2)) {
    return RefKind::kState;
  }
  return RefKind::kNone;
}

bool Unpaved(const char* surface) {
  return OneOf(surface, {"unpaved", "gravel", "fine_gravel", "dirt", "earth", "ground", "grass",
                         "sand", "mud", "compacted", "pebblestone", "woodchips"});
}

// The ref kind picks a pair of codes and toll one of the two: "I 80" gives 0x11070430, or
// 0x11070440 with toll. RoadClassOf puts the four toll codes in class 5 and the four others in
// class 1, so a new pair has to be added there too.
std::uint32_t MotorwayClass(RefKind kind, bool toll) {
  switch (kind) {
    case RefKind::kInterstate: return toll ? 0x11070440 : 0x11070430;
    case RefKind::kUs: return toll ? 0x11070490 : 0x11070480;
    case RefKind::kState: return toll ? 0x11070470 : 0x11070460;
    case RefKind::kNone: break;
  }
  return toll ? 0x11070420 : 0x11070410;
}

}  // namespace

LineClass ClassifyLine(const Tags& t) {
  LineClass c;
  const char* hw = t.Get("highway");
  const std::string ref = FirstRef(t.Get("ref"));
  const RefKind refKind = KindOfRef(ref);
  // Tested before highway, so a way with both tags is a ferry. RoadClassOf knows the ferry code,
  // so a ferry still counts as a road and goes on to get a ref and a direction.
  if (Is(t, "route", "ferry")) {
    c.classCode = 0x11071C80;
  } else if (hw != nullptr) {
    const bool toll = Is(t, "toll", "yes");
    // A roundabout takes its own code whatever the rank of the road: a residential one becomes
    // 0x11071880, not 0x11071010. The kinds listed here keep the code of their highway value.
    if (Is(t, "junction", "roundabout") &&
        !OneOf(hw, {"footway", "path", "cycleway", "steps", "track", "pedestrian"})) {
      c.classCode = 0x11071880;
    } else if (std::strcmp(hw, "motorway") == 0) {
      c.classCode = MotorwayClass(refKind, toll);
    } else if (OneOf(hw, {"trunk", "primary"})) {
      // Only US and state refs have codes of their own here; an interstate ref on a trunk road
      // gets the plain 0x11070810.
      c.classCode = refKind == RefKind::kUs      ? 0x11070870
                    : refKind == RefKind::kState ? 0x11070840
                                                 : 0x11070810;
    } else if (std::strcmp(hw, "secondary") == 0) {
      c.classCode = 0x11070C20;
    } else if (std::strcmp(hw, "tertiary") == 0) {
      c.classCode = 0x11070C30;
    } else if (std::strcmp(hw, "motorway_link") == 0) {
      c.classCode = 0x11070CB0;
    } else if (OneOf(hw, {"trunk_link", "primary_link", "secondary_link", "tertiary_link"})) {
      c.classCode = 0x11071810;
    } else if (OneOf(hw, {"residential", "living_street"})) {
      c.classCode = 0x11071010;
    } else if (OneOf(hw, {"unclassified", "road"})) {
      c.classCode = 0x11071410;
    } else if (std::strcmp(hw, "service") == 0) {
      c.classCode = 0x11071830;
    } else if (OneOf(hw, {"footway", "path", "cycleway", "pedestrian", "bridleway"})) {
      c.classCode = 0x11071C30;
    } else if (std::strcmp(hw, "steps") == 0) {
      c.classCode = 0x11071C40;
    } else if (std::strcmp(hw, "track") == 0) {
      c.classCode = 0x11071860;
    }
  } else if (const char* ww = t.Get("waterway")) {
    if (std::strcmp(ww, "river") == 0) c.classCode = 0x11040830;
    else if (std::strcmp(ww, "stream") == 0) c.classCode = 0x11040820;
    else if (std::strcmp(ww, "canal") == 0) c.classCode = 0x11040870;
    // Water and rail are done here: they have no ref or direction. An unknown waterway value also
    // leaves with code 0, without the railway tag being tried.
    return c;
  } else if (Is(t, "railway", "rail")) {
    c.classCode = 0x11080420;
    return c;
  }
  // Reached with 0 when the highway value is none of those above.
  if (c.classCode == 0) return c;
  // Footways, steps and tracks have a code but no road class, so they are drawn yet keep the
  // default ref, surface and direction.
  c.road = RoadClassOf(c.classCode) != 0;
  if (!c.road) return c;
  c.ref = ref;
  c.slow = Unpaved(t.Get("surface"));
  // 1 means along the order of the points, -1 against it. A missing tag or an unlisted value such
  // as "reversible" ends in the last branch, which goes by the kind of road, while an explicit
  // "no" skips that branch and leaves the default.
  const char* oneway = t.Get("oneway");
  if (OneOf(oneway, {"yes", "true", "1"})) {
    c.oneway = 1;
  } else if (OneOf(oneway, {"-1", "reverse"})) {
    c.oneway = -1;
  } else if (!OneOf(oneway, {"no", "false", "0"})) {
    // Roundabouts and motorways run one way unless tagged otherwise.
    const bool impliedOneway = c.classCode == 0x11071880 || (hw && std::strcmp(hw, "motorway") == 0);
    // Motorways are recognised by the tag rather than by the code, as they can have any of eight
    // codes. Links are not included, because the comparison is with the whole word.
    c.oneway = impliedOneway ? 1 : 0;
  }
  return c;
}

AreaClass ClassifyArea(const Tags& t) {
  AreaClass a;
  const char* natural = t.Get("natural");
  const char* landuse = t.Get("landuse");
  // Comes before plain water, since a reservoir is often tagged natural=water with water=reservoir
  // and would otherwise end up as 0x11841020.
  if (Is(t, "landuse", "reservoir") || Is(t, "water", "reservoir")) {
    a.classCode = 0x11841080;
  } else if (OneOf(natural, {"water"}) || Is(t, "waterway", "riverbank")) {
    a.classCode = 0x11841020;
  } else if (Is(t, "leisure", "park")) {
    a.classCode = 0x118608F0;
    // Parks are the only areas given a label code; the style table lists it as a label class.
    a.labelCode = 0x08812410;
  } else if (OneOf(landuse, {"forest"}) || OneOf(natural, {"wood"})) {
    a.classCode = 0x118A0840;
  } else if (Is(t, "boundary", "administrative") && Is(t, "admin_level", "8")) {
    a.classCode = 0x118D0430;
  }
  return a;
}

// The first key present among place, amenity, shop and tourism settles the matter, even when its
// value is unknown: an unlisted amenity gives 0 although the point may also have a shop tag. Apart
// from the place codes, the results get the shared point-of-interest style, which StyleOf gives to
// codes 0x0881xxxx whose next digit is not 5. A new code outside that range needs a style entry of
// its own.
std::uint32_t ClassifyPoint(const Tags& t) {
  if (const char* place = t.Get("place")) {
    if (OneOf(place, {"city"})) return 0x08815020;
    if (OneOf(place, {"town"})) return 0x08815070;
    if (OneOf(place, {"village", "hamlet"})) return 0x08815090;
    if (OneOf(place, {"suburb", "neighbourhood", "quarter"})) return 0x08815080;
    return 0;
  }
  if (const char* am = t.Get("amenity")) {
    if (OneOf(am, {"restaurant"})) return 0x08813CA0;
    if (OneOf(am, {"cafe", "ice_cream"})) return 0x08813CB0;
    if (OneOf(am, {"fast_food"})) return 0x08813CC0;
    if (OneOf(am, {"bank", "atm"})) return 0x08813D20;
    if (OneOf(am, {"hospital", "clinic", "doctors", "dentist", "pharmacy"})) return 0x08813D00;
    if (OneOf(am, {"school"})) return 0x08814810;
    if (OneOf(am, {"college", "university"})) return 0x08814820;
    if (OneOf(am, {"library"})) return 0x08814840;
    if (OneOf(am, {"police", "fire_station"})) return 0x08814440;
    if (OneOf(am, {"post_office"})) return 0x08814410;
    if (OneOf(am, {"townhall", "courthouse"})) return 0x08814400;
    if (OneOf(am, {"place_of_worship"})) return 0x08814C00;
    if (OneOf(am, {"fuel", "car_wash", "car_rental"})) return 0x08813C20;
    if (OneOf(am, {"cinema", "theatre", "arts_centre"})) return 0x08813CF0;
    if (OneOf(am, {"bus_station", "ferry_terminal", "taxi", "parking"})) return 0x08813C10;
    return 0;
  }
  if (const char* shop = t.Get("shop")) {
    if (OneOf(shop, {"supermarket", "convenience", "bakery", "greengrocer", "butcher", "alcohol",
                     "beverages"}))
      return 0x08813C90;
    if (OneOf(shop, {"department_store", "mall"})) return 0x08813C6E;
    if (OneOf(shop, {"car", "car_repair", "car_parts", "tyres"})) return 0x08813C20;
    if (OneOf(shop, {"furniture", "hardware", "doityourself", "garden_centre"})) return 0x08813C50;
    if (OneOf(shop, {"clothes", "shoes", "jewelry"})) return 0x08813C30;
    if (OneOf(shop, {"hairdresser", "beauty", "laundry", "dry_cleaning"})) return 0x08813C40;
    if (OneOf(shop, {"electronics", "computer", "mobile_phone"})) return 0x08813D70;
    // Unlike the other keys, an unlisted shop value still gets a general code.
    return 0x08813C60;
  }
  if (const char* tourism = t.Get("tourism")) {
    if (OneOf(tourism, {"hotel", "motel", "guest_house", "hostel"})) return 0x08813CE1;
    if (OneOf(tourism, {"camp_site", "caravan_site"})) return 0x08813C80;
    if (OneOf(tourism, {"information"})) return 0x08813C18;
    if (OneOf(tourism, {"museum", "attraction", "viewpoint"})) return 0x08814000;
    return 0;
  }
  // Any value of historic will do; the tests from here on are reached only without the four keys
  // above.
  if (Has(t, "historic")) return 0x08814040;
  if (Is(t, "leisure", "golf_course")) return 0x08813DE0;
  if (Is(t, "railway", "station")) return 0x08813C11;
  if (Is(t, "aeroway", "aerodrome")) return 0x08810830;
  if (Is(t, "natural", "peak")) return 0x08813810;
  return 0;
}

// Returns 0 for a code that is no road. ClassifyLine depends on this, so a road code added there
// but not here would be drawn without ref, surface or direction being set.
int RoadClassOf(std::uint32_t c) {
  switch (c) {
    case 0x11070410: case 0x11070430: case 0x11070460: case 0x11070480: return 1;
    case 0x11070810: case 0x11070820: case 0x11070870: return 2;
    case 0x11070840: return 3;
    case 0x11070C20: case 0x11070C30: case 0x11070CB0: return 4;
    case 0x11070420: case 0x11070440: case 0x11070470: case 0x11070490: return 5;
    case 0x11070CE0: return 6;
    case 0x11070CA0: case 0x11071030: case 0x11071C80: return 7;
    case 0x11070860: return 8;
    case 0x11070C10: case 0x11070C40: case 0x11070C50: case 0x11070C60: case 0x11070C70:
    case 0x11070C80: case 0x11070C90: case 0x11070CC0: case 0x11071010: case 0x11071410:
    case 0x11071810: case 0x11071830: case 0x11071880: case 0x11071890: return 9;
    default: return 0;
  }
}

std::string StateFromCounty(const std::string& county) {
  // "Alameda, CA" or "Alameda, CA; Contra Costa, CA": the letters after the
  // first comma.
  const auto comma = county.find(',');
  if (comma == std::string::npos) return {};
  std::string s;
  // Stops at the first semicolon, so only the first county's state is read. Blanks and full stops
  // are passed over.
  for (std::size_t i = comma + 1; i < county.size() && county[i] != ';'; ++i) {
    if (std::isalpha(static_cast<unsigned char>(county[i]))) s += county[i];
  }
  // Anything but exactly two letters is rejected: "Alameda, Calif." collects five and gives an
  // empty string, as does a text without a comma.
  return s.size() == 2 ? s : std::string();
}

}  // namespace host::osm
