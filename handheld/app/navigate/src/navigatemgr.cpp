#include "navigate/navigatemgr.h"

#include <cmath>
#include <cstring>

#include "navigate_internal.h"
#include "route/geodesy.h"

namespace {

constexpr double kMilesPerMetre = 0.0006213727498467238;
constexpr double kKmPerMile = 1.609339952468872;  // 1.60934 in single precision
constexpr std::int32_t kUnknownItemTime = -1000;
constexpr std::uint32_t kSouthPoleY = 0xAD000000u;  // latitude -90
constexpr std::uint32_t kNorthPoleY = 0x53000000u;  // latitude +90

// Process-wide guidance state: one set for all objects.
struct SpeedStats {
  double average = 0.0;
  double smoothed = 0.0;
  double maximum = 0.0;
  std::uint32_t samples = 0;
  bool started = false;
};
SpeedStats g_speed;
bool g_warnArmed = false;

const char* const kTurnTexts[] = {
    "Go straight", "Bear left", "Turn left", "Turn hard left", "Bear right", "Turn right", "Turn hard right",
    "Go South",    "Go East",   "Go West",   "Go North",       "Go Northwest", "Go Southeast", "Go Southwest",
    "Go Northeast"};

void PutText(char16_t* out, const char* text) {
  if (!out) return;
  int i = 0;
  for (; text[i] && i + 1 < kNavTurnTextChars; ++i) out[i] = static_cast<char16_t>(text[i]);
  out[i] = 0;
}

bool TextIs(const char16_t* s, const char* ascii) {
  for (; *ascii; ++s, ++ascii)
    if (*s != static_cast<char16_t>(*ascii)) return false;
  return *s == 0;
}

// Compass code of a direction text, or -1.
int CompassCode(const char16_t* dir) {
  struct Entry {
    const char* text;
    int code;
  } static const kTable[] = {
      {"S", kGoSouth},      {"E", kGoEast},       {"W", kGoWest},       {"N", kGoNorth},
      {"NW", kGoNorthwest}, {"NNW", kGoNorthwest}, {"WNW", kGoNorthwest}, {"SE", kGoSoutheast},
      {"SSE", kGoSoutheast}, {"ESE", kGoSoutheast}, {"SW", kGoSouthwest}, {"WSW", kGoSouthwest},
      {"SSW", kGoSouthwest}, {"NE", kGoNortheast}, {"NNE", kGoNortheast}, {"ENE", kGoNortheast}};
  if (!dir) return -1;
  for (const Entry& e : kTable)
    if (TextIs(dir, e.text)) return e.code;
  return -1;
}

// The compass code of the opposite direction.
int OppositeCompass(int code) {
  switch (code) {
    case kGoSouth: return kGoNorth;
    case kGoNorth: return kGoSouth;
    case kGoEast: return kGoWest;
    case kGoWest: return kGoEast;
    case kGoNorthwest: return kGoSoutheast;
    case kGoSoutheast: return kGoNorthwest;
    case kGoSouthwest: return kGoNortheast;
    case kGoNortheast: return kGoSouthwest;
    default: return code;
  }
}

// Turn code for incoming bearing a1 and outgoing a2, whole degrees; d is the
// angle between them as measured.
int TurnCode(int a1, int a2, int* d) {
  if (a2 <= a1) {
    *d = a1 - a2;
    if (*d < 10) return kTurnStraight;
    if (*d < 55) return kTurnBearLeft;
    if (*d < 135) return kTurnLeft;
    if (*d < 180) return kTurnHardLeft;
    if (*d < 225) return kTurnHardRight;
    if (*d < 305) return kTurnRight;
    if (*d < 350) return kTurnBearRight;
    return kTurnStraight;
  }
  *d = a2 - a1;
  if (*d < 10) return kTurnStraight;
  if (*d < 55) return kTurnBearRight;
  if (*d < 135) return kTurnRight;
  if (*d < 180) return kTurnHardRight;
  if (*d < 225) return kTurnHardLeft;
  if (*d < 305) return kTurnLeft;
  if (*d < 350) return kTurnBearLeft;
  return kTurnStraight;
}

int WholeBearing(const geoPoint& a, const geoPoint& b) {
  return static_cast<int>(std::trunc(geodesy::GeoBearing(&a, &b, 1)));
}

// Feet become miles in single precision, as the guidance always has.
double FeetToMiles(std::int32_t feet) { return static_cast<float>(feet) * 0.00018939393f; }

bool IsCompassClass(std::int32_t cfcc) { return cfcc == 0 || cfcc == 1; }

bool SamePlace(const geoPoint& shapePt, const geoPoint& itemPt) {
  if (shapePt.y != itemPt.y) return false;
  // At the poles every longitude is the same place.
  return shapePt.x == itemPt.x || shapePt.y == kSouthPoleY || shapePt.y == kNorthPoleY;
}

}  // namespace

namespace navigate_internal {

void ResetProcessState() {
  g_speed = SpeedStats{};
  g_warnArmed = false;
}

}  // namespace navigate_internal

CNavigateMgr::CNavigateMgr()
    : backwards_(false),
      avgSpeed_(0.0),
      smoothedSpeed_(0.0),
      nextIndex_(0),
      distToNext_(0.0),
      curShape_(0),
      timeToNext_(0.0),
      searchCentre_(0),
      warnTime_(60) {
  resetTracking();
}

CNavigateMgr::~CNavigateMgr() = default;

void CNavigateMgr::getVersion(short* major, short* minor, int* build) const {
  if (major) *major = 2;
  if (minor) *minor = 3;
  if (build) *build = 0;
}

bool CNavigateMgr::itemPoint(int index, geoPoint* out) const {
  const RouteItin* it = itemAt(index);
  if (!it) return false;
  *out = it->pt;
  return true;
}

double CNavigateMgr::milesToNext() const { return distToNext_ * kMilesPerMetre; }

int CNavigateMgr::legStartOf(int index) const {
  if (!backwards_ || index != -1) return previousOf(index);
  // Backwards towards the start item: the first item normally lies on the
  // start too (distance 0), which would leave no leg to time. The leg starts
  // at the first item that lies away from the start.
  int p = 0;
  while (items_ && p < numItems_ && items_[p].dist == 0) ++p;
  return p;
}

int CNavigateMgr::getNextSegment(geoPoint fix) {
  const int count = numShape_;
  int lo = backwards_ ? searchCentre_ - 10 : searchCentre_ - 5;
  int hi = backwards_ ? searchCentre_ + 5 : searchCentre_ + 10;
  if (lo < 0) lo = 0;
  if (hi > count - 1) hi = count - 1;
  int s = -1;
  if (shape_ && hi >= lo) {
    int r = navigate_internal::NearestSegment(shape_ + lo, hi - lo + 1, fix);
    if (r >= 0) s = lo + r;
  }
  // The centre follows the match even when no item is found beyond it.
  searchCentre_ = backwards_ ? s + 1 : s;

  int foundShape = -1, foundItem = 0;
  geoPoint pt{0, 0};
  if (!backwards_) {
    if (s + 1 >= count) return kNavOffRoute;
    for (int j = s + 1; j < count && foundShape < 0; ++j)
      for (int item = numItems_; item >= -1; --item)
        if (itemPoint(item, &pt) && SamePlace(shape_[j], pt)) {
          foundShape = j;
          foundItem = item;
          break;
        }
  } else {
    if (s < 0) return kNavOffRoute;
    for (int j = s; j >= 0 && foundShape < 0; --j)
      for (int item = -1; item <= numItems_; ++item)
        if (itemPoint(item, &pt) && SamePlace(shape_[j], pt)) {
          foundShape = j;
          foundItem = item;
          break;
        }
  }
  if (foundShape < 0) return kNavOffRoute;
  curShape_ = foundShape;
  nextIndex_ = foundItem;
  distToNext_ = geodesy::GeoDistanceKm(&fix, &shape_[foundShape]) * 1000.0;
  return foundItem;
}

void CNavigateMgr::setNextSegment(int index) { nextIndex_ = index; }

double CNavigateMgr::getDistanceAwayFromNext() const { return distToNext_; }

double CNavigateMgr::getDistanceKmAwayFromNext() const { return distToNext_ * 0.001; }

double CNavigateMgr::getDistanceLeftInTrip() const {
  const int n = nextIndex_;
  if (!backwards_) {
    if (items_ && n >= 0 && n < numItems_) return totalMiles_ - FeetToMiles(items_[n].dist) + milesToNext();
    return milesToNext();
  }
  // Backwards the trip ends at the route's start: what is left is the next
  // item's own distance from the start.
  const RouteItin* it = itemAt(n);
  if (it && n >= 0) return FeetToMiles(it->dist) + milesToNext();
  return milesToNext();
}

double CNavigateMgr::getDistanceKmLeftInTrip() const { return getDistanceLeftInTrip() * kKmPerMile; }

double CNavigateMgr::getTimeAwayFromNext() {
  const int n = nextIndex_;
  const RouteItin* next = itemAt(n);
  const RouteItin* prev = itemAt(legStartOf(n));
  // Indexes on the far side of where the trip begins, and the first item of
  // the trip, have no leg behind them to time.
  const bool behindOrigin = backwards_ ? n >= numItems_ : n < 0;
  const int firstOfTrip = backwards_ ? numItems_ - 1 : 0;
  const int endOfTrip = backwards_ ? -1 : numItems_;
  if (!items_ || !next || !prev || behindOrigin) return kNavUnknownTime;

  double t;
  if (n != firstOfTrip && next->time != kUnknownItemTime && prev->time != kUnknownItemTime) {
    if (n == endOfTrip) {
      t = getTimeLeftInTrip();
    } else {
      if (next->dist == prev->dist || next->time == prev->time) return kNavUnknownTime;
      const double span = FeetToMiles(next->dist) - FeetToMiles(prev->dist);
      if (span == 0.0) return kNavUnknownTime;
      t = milesToNext() / span * (static_cast<double>(next->time) - prev->time);
    }
  } else if (smoothedSpeed_ >= 1.0) {
    t = milesToNext() / smoothedSpeed_ * 3600.0;
  } else {
    t = kNavUnknownTime;
  }
  timeToNext_ = t;
  return t;
}

double CNavigateMgr::getTimeLeftInTrip() {
  const int n = nextIndex_;
  const RouteItin* next = itemAt(n);
  const RouteItin* prev = itemAt(legStartOf(n));
  if (!items_ || !next || !prev) return kNavUnknownTime;
  // Heading for the first item of the trip: the whole route lies ahead.
  if (backwards_ ? n > numItems_ - 2 : n < 1) return totalTime_;

  if (next->time != kUnknownItemTime && prev->time != kUnknownItemTime) {
    if (!backwards_ && n == numItems_) {
      // The finish's distance need not match the route's total, so the last
      // leg is timed against the totals.
      const double span = totalMiles_ - FeetToMiles(prev->dist);
      if (span == 0.0) return kNavUnknownTime;
      timeToNext_ = milesToNext() / span * (static_cast<double>(totalTime_) - prev->time);
      return timeToNext_;
    }
    const double span = FeetToMiles(next->dist) - FeetToMiles(prev->dist);
    if (span == 0.0) return kNavUnknownTime;
    timeToNext_ = milesToNext() / span * (static_cast<double>(next->time) - prev->time);
    // Backwards the time left is the next item's own time from the start
    // (0 at the start item itself).
    if (backwards_) return next->time + timeToNext_;
    return static_cast<double>(totalTime_) - next->time + timeToNext_;
  }
  if (smoothedSpeed_ >= 1.0) return getDistanceLeftInTrip() / smoothedSpeed_ * 3600.0;
  return kNavUnknownTime;
}

const char16_t* CNavigateMgr::getNextTurnName() const { return getItinName(nextIndex_); }

int CNavigateMgr::getNextTurnDirection(char16_t* text, short* code) const {
  PutText(text, " ");
  const int n = nextIndex_;
  const RouteItin* next = itemAt(n);
  const RouteItin* prev = itemAt(previousOf(n));
  const int c = curShape_;
  if (!items_ || !next || !prev || !shape_) return 0;
  if (!backwards_) {
    if (n == 0 || numShape_ <= c + 1) return 0;
  } else {
    if (n == numItems_ || c < 1) return 0;
  }

  if (!IsCompassClass(next->cfcc) && !IsCompassClass(prev->cfcc)) {
    // Measured at the current shape point C, from the point before C (in the
    // driver's order) to C, and from C to the point after it; a point after
    // C equal to C is skipped once.
    const int step = backwards_ ? -1 : 1;
    const int before = c - step;
    if (before < 0 || before >= numShape_) return 0;
    int after = c + step;
    if (shape_[after] == shape_[c]) {
      after += step;
      if (after < 0 || after >= numShape_) return 0;
    }
    const int a1 = WholeBearing(shape_[before], shape_[c]);
    const int a2 = WholeBearing(shape_[c], shape_[after]);
    int d = 0;
    const int turn = TurnCode(a1, a2, &d);
    PutText(text, kTurnTexts[turn]);
    if (code) *code = static_cast<short>(turn);
    return d;
  }

  // Told by compass: the direction of the leg the driver takes at the next
  // item. Backwards that is the leg from the item before it, reversed.
  int compass;
  if (!backwards_) {
    compass = CompassCode(next->dir);
  } else {
    const RouteItin* legStart = itemAt(n - 1);
    compass = OppositeCompass(CompassCode(legStart ? legStart->dir : nullptr));
  }
  if (compass >= 0) {
    PutText(text, kTurnTexts[compass]);
    if (code) *code = static_cast<short>(compass);
  }
  return kNavCompassTurn;
}

void CNavigateMgr::getAvgAndMaxSpeed(double speed, double* average, double* maximum, int reset) {
  if (reset) {
    g_speed = SpeedStats{};
    avgSpeed_ = 0.0;
    smoothedSpeed_ = 0.0;
  }
  if (speed > 0.0) g_speed.started = true;
  if (g_speed.started) {
    if (g_speed.samples == 0) {
      g_speed.average = speed;
      g_speed.smoothed = speed;
    } else {
      g_speed.smoothed = (g_speed.smoothed + speed) * 0.5;
      g_speed.average = (g_speed.samples * g_speed.average + speed) / (g_speed.samples + 1.0);
    }
    ++g_speed.samples;
    if (average) *average = g_speed.average;
  }
  if (speed > g_speed.maximum) g_speed.maximum = speed;
  if (maximum) *maximum = g_speed.maximum;
  avgSpeed_ = g_speed.average;
  smoothedSpeed_ = g_speed.smoothed;
}

double CNavigateMgr::getXteKm(geoPoint p) const {
  return geodesy::GeoDistanceToPolylineKm(&p, shape_, numShape_, nullptr, nullptr);
}

double CNavigateMgr::getXTE(geoPoint p) const { return getXteKm(p) * 1000.0; }

int CNavigateMgr::isTimeToWarn() {
  const double t = getTimeAwayFromNext();
  if (t > warnTime_) {
    g_warnArmed = true;
    return 0;
  }
  if (g_warnArmed) {
    g_warnArmed = false;
    return 1;
  }
  return 0;
}

double CNavigateMgr::getCourse() const {
  // The leg between the item just passed and the next one, in the driver's
  // direction, never reaching back beyond the trip's first real item.
  int i = nextIndex_;
  geoPoint from{0, 0}, to{0, 0};
  if (!backwards_) {
    if (i < 1) i = 1;
  } else {
    if (i > numItems_ - 2) i = numItems_ - 2;
  }
  if (!itemPoint(previousOf(i), &from) || !itemPoint(i, &to)) return 0.0;
  return geodesy::GeoBearing(&from, &to, 1);
}

double CNavigateMgr::getBearing(geoPoint p) const {
  int i = nextIndex_;
  if (!backwards_) {
    if (i < 0) i = 0;
  } else {
    if (i > numItems_ - 1) i = numItems_ - 1;
  }
  geoPoint to{0, 0};
  if (!itemPoint(i, &to)) return 0.0;
  return geodesy::GeoBearing(&p, &to, 1);
}

void CNavigateMgr::clearRoute() {
  distToNext_ = 0.0;
  curShape_ = 0;
  nextIndex_ = 0;
  timeToNext_ = 0.0;
  avgSpeed_ = 0.0;
  smoothedSpeed_ = 0.0;
  backwards_ = false;
  warnTime_ = 60;
  CRouteMgr::clearRoute();
}

void CNavigateMgr::trackBackwards(bool backwards) {
  backwards_ = backwards;
  resetTracking();
}

void CNavigateMgr::resetTracking() {
  if (!backwards_) {
    nextIndex_ = 0;
    searchCentre_ = 0;
  } else {
    nextIndex_ = numItems_ - 1;
    searchCentre_ = numShape_ - 1;
  }
}
