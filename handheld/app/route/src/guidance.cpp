/*
 * Turns a position on the tracked road route into two lines of text, a turn prompt and a code for
 * the caller. It also keeps two flags the Directions dialog shares: the route type and whether the
 * chosen file still has to be loaded. Guidance runs only while tracking is on, the type is 1, no
 * change is pending and the loaded file is the tracked one. TrackingLoadRoute brings about the
 * last three by loading the file and then setting the flags. The remaining functions format trip
 * totals, describe the current place and pass speed to the navigator.
 */
#include "routes/guidance.h"

#include <cstdio>
#include <string>

#include "navigate/navigatemgr.h"
#include "platform/sound.h"
#include "platform/ticks.h"
#include "platform/wtext.h"
#include "prefs/prefs.h"
#include "qarnhh/resources.h"
#include "routes/prompts.h"
#include "routes/tracking.h"

// The map view's next-segment guidance kind is the loaded route's type.
std::int32_t g_guidanceKind = -1;

namespace routes {

namespace {

struct GuidanceState {
  bool changed = false;
  // Owns the text that RouteStateStatusText returns a pointer to, so it has to outlive the call.
  std::u16string status;
};

GuidanceState& G() {
  static GuidanceState g;
  return g;
}

// printf into narrow text; only numbers go through it, names are appended
// as 16-bit text.
template <class... A>
std::u16string Fmt(const char* format, A... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, args...);
  return platform::Widen(buf);
}

// The target must have room for kGuidanceLineChars characters; longer text is cut so that the
// terminator always fits.
void Put(char16_t* out, const std::u16string& text) {
  const std::size_t n = std::min(text.size(), kGuidanceLineChars - 1);
  text.copy(out, n);
  out[n] = 0;
}

// An item's name, at most `chars` characters; empty for an index with none.
std::u16string Name(const CNavigateMgr& nav, int index, std::size_t chars) {
  const char16_t* n = nav.getItinName(index);
  std::u16string s = n ? n : u"";
  if (s.size() > chars) s.resize(chars);
  return s;
}

const char16_t* Unit(int minutes) { return minutes == 1 ? u"minute" : u"minutes"; }

// The file-name part of a path.
std::u16string FileNamePart(const char16_t* path) {
  // Only backslashes separate folders here. A path without one is returned whole, and null gives
  // an empty string.
  std::u16string s = path ? path : u"";
  const auto slash = s.rfind(u'\\');
  return slash == std::u16string::npos ? s : s.substr(slash + 1);
}

}  // namespace

// 1 is a road route, 0 a direct one and -1 a type the dialog could not show.
Int32 RouteTypeFlag() { return g_guidanceKind; }
void SetRouteTypeFlag(Int32 type) { g_guidanceKind = type; }
bool RouteChanged() { return G().changed; }
// Set when another file is chosen and cleared once it is loaded; in between, guidance and the
// readouts do not use the old route.
void SetRouteChanged(bool changed) { G().changed = changed; }

// Both parts are truncated, so 1.26 gives 1 and 2. Rounding is left to the caller.
void SplitMiles(double miles, int* whole, int* tenths) {
  *whole = static_cast<int>(miles);
  *tenths = static_cast<int>((miles - *whole) * 10.0);
}

}  // namespace routes

using namespace routes;

std::int32_t routes::NavComputeGuidance(geoPoint position, char16_t* line1, char16_t* line2) {
  CNavigateMgr* nav = RouteNavigator();
  // Returning 0 leaves both lines untouched, so callers must not show them for that code.
  if (!line1 || !line2 || !TrackingGetState() || !nav || RouteTypeFlag() != 1 || RouteChanged()) return 0;
  // The loaded route may be one the Directions dialog loaded: guide only
  // along the tracked file.
  if (!TrackingIsActiveFor(RouteActiveFileName())) return 0;
  const HINSTANCE module = QarnHHInstance();

  const int n = nav->getNextSegment(position);
  const double metres = nav->getDistanceAwayFromNext();
  if (n == kNavOffRoute) {
    // The prompt gets the code as its item number, since no next item exists when off the route.
    PlayTurnPrompt(module, u"ERROR_OFF_ROUTE", 0, 0, kGuidanceOffRoute, 2);
    Put(line1, u"    Leg Information N/A");
    Put(line2, u" ");
    return kGuidanceOffRoute;
  }
  // Converts metres to miles and adds a small rounding amount: 2000 metres gives about 1.248,
  // shown as 1.2.
  const double miles = metres * 0.0006215040397762585 + 0.005;
  int whole = 0, tenths = 0;
  SplitMiles(miles, &whole, &tenths);
  const bool near = whole == 0 && tenths < 2;
  const double time = nav->getTimeAwayFromNext();
  const int t = static_cast<int>(time);
  int hours = 0, minutes = 0, seconds = 0;
  // A negative time leaves all three parts at 0; 3725 seconds gives 1 hour, 2 minutes and 5
  // seconds.
  if (t > 0) {
    hours = t / 3600;
    minutes = t % 3600 / 60;
    seconds = t % 60;
  }
  const std::u16string unit = Unit(minutes);

  // The finish is where the driver goes: the route's start item when
  // following it backwards.
  const bool finish = n >= nav->getNumberOfItin() - 1 || (TrackingTowardsStart() && n == -1);
  // Handled before the name lookup and the turn query, as the finish is announced by a fixed
  // prompt and needs neither.
  if (finish) {
    if (hours >= 1) {
      Put(line2, Fmt("Finish: %d.%d miles in %d hours %d ", whole, tenths, hours, minutes) + unit + u".");
    } else if (minutes > 0) {
      Put(line2, Fmt("Finish: %d.%d miles in %d ", whole, tenths, minutes) + unit + u".");
    } else if (seconds < 5 && near) {
      Put(line1, u"At Finish.");
    } else if (near) {
      Put(line2, u"Finish: Under a minute.");
    } else {
      Put(line2, Fmt("Finish: %d.%d miles in under a minute.", whole, tenths));
    }
    PlayTurnPrompt(module, u"LAST_LEG", miles, t, kGuidanceLastLeg, 2);
    return kGuidanceLastLeg;
  }

  const std::u16string name = Name(*nav, n, 32);
  // With no time estimate there is only a place to head for: no distance, warning beep or turn
  // prompt. Item 0 gets its own code because a plain 0 would mean no guidance.
  if (time < 0) {
    Put(line1, u"Proceed to: " + name);
    Put(line2, u" ");
    return n == 0 ? kGuidanceUnknownStart : n;
  }

  if (qarnhh::PrefGetVoice() == 2 && nav->isTimeToWarn() == 1) {
    // The beeps come before the spoken turn, and the pause keeps the two apart. It holds the
    // calling thread for half a second.
    for (int i = 0; i < 3; ++i) MessageBeep(64);
    Sleep(500);
  }

  char16_t turn[kNavTurnTextChars] = {};
  const int angle = nav->getNextTurnDirection(turn, nullptr);
  std::u16string second;
  if (hours >= 1)
    second = Fmt("%d.%d miles in %d hours %d ", whole, tenths, hours, minutes) + unit + u".";
  else if (near)
    second = u"Under a minute.";
  else if (minutes > 0)
    second = Fmt("%d.%d miles in %d ", whole, tenths, minutes) + unit + u".";
  else
    second = Fmt("%d.%d miles in under a minute.", whole, tenths);
  Put(line2, second);
  // The turn text serves both as the words on the line and as the name of the prompt. A compass
  // direction is no turn, so the general wording replaces it.
  if (angle != kNavCompassTurn) {
    Put(line1, std::u16string(turn) + u" at " + name + u":");
    PlayTurnPrompt(module, turn, miles, t, n, 2);
  } else {
    Put(line1, u"Proceed to " + name + u":");
    PlayTurnPrompt(module, u"Proceed to", miles, t, n, 2);
  }
  // Item 0 next must not read as "no guidance" (0): its lines were written,
  // and backwards it is the whole leg before the last.
  return n == 0 ? kGuidanceFirstItem : n;
}

void NavFeedSpeed(Int32 mph) {
  CNavigateMgr* nav = RouteNavigator();
  if (!nav || !TrackingGetState() || RouteTypeFlag() != 1) return;
  double average = 0, maximum = 0;
  // Both results are dropped; the call is made only to hand the navigator the current speed.
  nav->getAvgAndMaxSpeed(mph, &average, &maximum, 0);
}

// The pointer refers to shared text and is overwritten by the next call, so a caller that keeps it
// must copy it.
const char16_t* routes::RouteStateStatusText(geoPoint target) {
  CNavigateMgr* nav = RouteNavigator();
  std::u16string& out = G().status;
  if (!nav) return (out = u"No route active").c_str();
  // Narrowing to 16 bits lets a value such as 65535 count as -1, the start of the route.
  const int i = static_cast<std::int16_t>(nav->getNextSegment(target));
  // With 6 itinerary entries the last index is 5: there the text says destination, or start when
  // following the route backwards, while 2 gives that item's name.
  const int c = nav->getNumberOfItin() - 1;
  const bool back = TrackingTowardsStart();
  if (i == -1)
    out = back ? u"At destination" : u"At start";
  else if (i == c)
    out = back ? u"At start" : u"At destination";
  else if (i < 0 || i > c)
    out = u"Destination error";
  else
    out = u"At " + Name(*nav, i, 31);
  return out.c_str();
}

Boolean TrackingLoadRoute(const char16_t* path, Int32 type) {
  // Only the file actually loaded needs no load; the type and the direction
  // are set either way.
  Boolean ok = 1;
  if (!RouteNavigator() || FileNamePart(path) != RouteActiveFileName()) {
    RouteStateReleaseRoute();
    RouteStateCreate();
    ok = RouteLoad(&RouteStateGet(), path);
  }
  // After a failed load the type and the route-changed flag keep their earlier values; only the
  // row selection below is reset.
  if (ok) {
    RouteStateGet().loaded = 1;
    SetRouteChanged(false);
    SetRouteTypeFlag(type);
    if (TrackingTowardsStart()) RouteNavigator()->trackBackwards(true);
  }
  RouteStateGet().selectedRow = -1;
  return ok;
}

// Writes two lines, time and distance, labelled as remaining when finish is set and as trip totals
// otherwise. Exactly -1000 seconds prints N/A, while other negative values print as zero.
Int32 RouteTripText(const RouteState*, Int32 seconds, double miles, char16_t* buffer, std::size_t size,
                    bool finish) {
  if (!buffer || size == 0) return 0;
  int whole = static_cast<int>(miles + 0.005);
  int tenths = static_cast<int>((miles + 0.005 - whole + 0.05) * 10.0);
  // Rounding to tenths can reach a full mile: 2.97 gives whole 2 and tenths 10, which becomes 3.0.
  if (tenths >= 10) {
    tenths = 0;
    ++whole;
  }
  int hours = 0, minutes = 0, secs = 0;
  if (seconds > 0) {
    hours = seconds / 3600;
    minutes = seconds % 3600 / 60;
    secs = seconds % 60;
  }
  const char* time = finish ? " Time to Finish" : " Trip Time";
  const char* dist = finish ? " Distance to Finish" : " Trip Distance";
  char text[160];
  // Seconds appear only below five minutes: 299 prints as 4 min. 59 sec, 300 as 0 hr. 5 min.
  if (seconds == -1000)
    std::snprintf(text, sizeof text, "%s: N/A.\r\n%s: %d.%d mi.", time, dist, whole, tenths);
  else if (hours == 0 && minutes < 5)
    std::snprintf(text, sizeof text, "%s: %d min. %d sec\r\n%s: %d.%d mi.", time, minutes, secs, dist, whole, tenths);
  else
    std::snprintf(text, sizeof text, "%s: %d hr. %d min.\r\n%s: %d.%d mi.", time, hours, minutes, dist, whole,
                  tenths);
  return static_cast<Int32>(platform::WidenInto(buffer, size, text));
}

// The same for the map view and the GPS tick (routes/guidance.h).
std::int32_t NavComputeGuidance(geoPoint position, char16_t* line1, char16_t* line2) {
  return routes::NavComputeGuidance(position, line1, line2);
}
// Shares its text with the namespaced function, so a call to either replaces what the other
// returned.
const char16_t* RouteStateStatusText(geoPoint target) { return routes::RouteStateStatusText(target); }
