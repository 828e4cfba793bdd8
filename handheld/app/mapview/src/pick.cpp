// What lies under the pen: the position, the names of the features and
// marks picked around a tap, and the route or GPS track under a point.
#include <cstdio>
#include <string>

#include "coords/text.h"
#include "featdesc/featdesc.h"
#include "helpers/paths.h"
#include "internal.h"
#include "map/primitive.h"
#include "names.h"
#include "qarnhh/msgpanel.h"
#include "settings/settings.h"
#include "waypoint/waypoint.h"

using qarnhh::mapview_detail::G;

namespace {

// The word0 value that gets place and address lookups. A point with another value is tried as a
// waypoint, with word0 as the number of its file.
constexpr UInt32 kMapFeature = 0x1000000;
constexpr std::size_t kBaseNameMax = 79;

std::u16string Narrow(const char* text) {
  std::u16string out;
  // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

std::u16string NoInformation(MapView* view) {
  char text[48];
  std::snprintf(text, sizeof text, "No information. At zoom %lu.", static_cast<unsigned long>(view->level));
  return Narrow(text);
}

// "Route: " or "Track: " and the active file's name without folder and
// extension, the name cut to `max`; empty when no file is active.
std::u16string LineName(UInt32 layer, std::size_t max) {
  const bool route = layer == qarnhh::kRouteLayer;
  const char16_t* path = route ? qarnhh::SettingsGetActiveItin() : qarnhh::SettingsGetActiveTrack();
  if (!path || !path[0]) return {};
  char16_t base[qarnhh::kPathChars] = {};
  qarnhh::PathGetBaseName(path, base);
  std::u16string name(base);
  // The limit holds for the name alone. The seven characters of "Route: " or "Track: " come on
  // top, so a limit of 79 can return 86.
  if (name.size() > max) name.resize(max);
  return (route ? u"Route: " : u"Track: ") + name;
}

}  // namespace

// A null title puts the position on the panel's first line; an empty one leaves that line blank
// and puts the position on the second.
void MapViewShowPosition(MapView* view, const char16_t* title, POINT point) {
  if (!view) return;
  geoPoint g{};
  MapDeprojectPoint(view, devPoint{point.x, point.y}, &g);
  std::u16string position;
  qarnhh::FormatPosition(g, &position, 12, qarnhh::SettingsGetFormat());
  if (title)
    MsgPanelShow(title, position.c_str(), kMsgPanelUpdate);
  else
    MsgPanelShow(position.c_str(), nullptr, kMsgPanelUpdate);
}

// Gathers everything within about 2 pixels into one line of names and one second line: a
// waypoint's note, else a place, else the position. Finding nothing still shows a message and
// returns 1; only a null view returns 0.
std::int32_t MapViewPickInfo(MapView* view, POINT point) {
  if (!view) return 0;
  MapHandle map = G().map;
  UInt32* table = nullptr;
  const devRect around{point.x - 2, point.y - 2, point.x + 2, point.y + 2};
  if (mapCreatePick(map, around, &table) != 0 || !table) {
    MsgPanelShow(NoInformation(view).c_str(), nullptr, kMsgPanelOpen);
    return 1;
  }
  qarnhh::mapview_detail::PickNames names;
  std::u16string second;
  bool closeTo = false, any = false;
  Primitive p;
  mapPickInfo info;
  while (mapPick(map, table, &info, &p) == 0) {
    any = true;
    WChar text[qarnhh::kFeatureTextSize] = {};
    if (qarnhh::FeatureDescribeW(&p, text, 0) && text[0]) {
      std::u16string name(text);
      Int32 low = -1, high = -1;
      if (p.kind == kPrimPoint && p.word0 != kMapFeature) {
        // A note replaces any place text found before it, and a later note replaces an earlier
        // one. Once `second` is filled, no place is looked up.
        const char16_t* note = WaypointFileIsValid(p.word0) ? WaypointFileGetNote(p.word0) : nullptr;
        if (note && note[0]) {
          second = u"Close to: " + std::u16string(note);
          closeTo = true;
        }
      } else if (p.word0 == qarnhh::kRouteLayer || p.word0 == qarnhh::kTrackLayer) {
        const std::u16string line = LineName(p.word0, kBaseNameMax);
        if (!line.empty()) name = line;
      } else if (p.word0 == kMapFeature) {
        if (second.empty()) {
          WChar place[qarnhh::kPlaceTextSize] = {};
          if (qarnhh::PlaceTextW(map, p.id, place)) second = place;
        }
        low = qarnhh::FeatureAddressLow(&p);
        high = qarnhh::FeatureAddressHigh(&p);
      }
      // Two picks of "Main St" in a row, 100 to 198 and 200 to 298, end up as "Main St, 100-298".
      // The -1 defaults mean no range.
      names.Add(name, low, high);
    }
    // Each primitive that mapPick delivers is destroyed here, described or not, before the next
    // one is fetched into the same variable.
    destroyPrimitive(&p);
  }
  mapDestroyPick(map, table);

  if (!any)
    MsgPanelShow(NoInformation(view).c_str(), nullptr, kMsgPanelOpen);
  else if (names.text().empty())
    MapViewShowPosition(view, u"", point);
  else if (closeTo)
    MsgPanelShow(names.text().c_str(), second.c_str(), kMsgPanelOpen);
  else if (second.empty())
    MapViewShowPosition(view, names.text().c_str(), point);
  else
    MsgPanelShow(names.text().c_str(), second.c_str(), kMsgPanelOpen);
  return 1;
}

// Names only the first thing picked within about 4 pixels, which need not be a route or track. The
// short form gives just "(Route)" or "(Track)" for those two.
std::int32_t MapPickRouteTrack(MapView* view, char16_t* text, POINT point, std::int32_t length,
                               std::int32_t longForm) {
  if (!view || !text) return 0;
  // The buffer must hold at least 32 characters even when the caller passes a smaller length.
  if (length < 32) length = 32;
  if (length > 256) length = 256;
  // From here on, a return of 0 leaves the caller with an empty string.
  text[0] = 0;
  MapHandle map = G().map;
  UInt32* table = nullptr;
  const devRect around{point.x - 4, point.y - 4, point.x + 4, point.y + 4};
  if (mapCreatePick(map, around, &table) != 0 || !table) return 0;
  Primitive p;
  mapPickInfo info;
  std::int32_t named = 0;
  std::u16string out;
  if (mapPick(map, table, &info, &p) == 0) {
    WChar desc[qarnhh::kFeatureTextSize] = {};
    if (qarnhh::FeatureDescribeW(&p, desc, 0) && desc[0]) {
      named = 1;
      out = desc;
      if (p.kind != kPrimPoint && p.word0 != kMapFeature &&
          (p.word0 == qarnhh::kRouteLayer || p.word0 == qarnhh::kTrackLayer)) {
        const bool route = p.word0 == qarnhh::kRouteLayer;
        const std::u16string line = LineName(p.word0, static_cast<std::size_t>(length));
        if (line.empty())
          named = 0;  // no active route or log to name it by
        else if (longForm)
          out = line;
        else
          out = route ? u"(Route)" : u"(Track)";
      }
    }
    destroyPrimitive(&p);
  }
  mapDestroyPick(map, table);
  if (!named) return 0;
  // One place is kept for the closing zero: a length of 32 copies at most 31 characters. This also
  // cuts a line name that its prefix made too long.
  const std::size_t n = out.size() < static_cast<std::size_t>(length - 1) ? out.size() : length - 1;
  for (std::size_t i = 0; i < n; ++i) text[i] = out[i];
  text[n] = 0;
  return 1;
}

void WaypointAddAtPoint(geoPoint point, const char16_t* name) {
  MapView* view = MapViewGet();
  if (!view) return;
  devPoint p{};
  MapProjectPoint(view, point, &p);
  char16_t note[33] = {};
  // The result is not checked, because an empty note is fine: it means nothing with a name lies at
  // the point.
  MapPickRouteTrack(view, note, POINT{p.x, p.y}, 32, 1);
  WaypointCreate(name, note, point);
}
