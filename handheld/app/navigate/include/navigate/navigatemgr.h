// CNavigateMgr: guidance along a route held as a CRouteMgr (16-bit form).
//
// Per GPS fix the caller first calls getNextSegment(fix); the distance,
// time, turn and bearing read-outs then use what it stored. Guidance can
// follow the route from its start to its finish (the default) or backwards,
// from the finish to the start (trackBackwards(true)); backwards, every
// read-out is told the way the driver goes.
//
// Units: metres, kilometres, miles, seconds and degrees as named. Special
// values: -999 (no next item: off the route), -1000.0 (time unknown), 361
// (the turn is told by compass).
//
// The speed statistics of getAvgAndMaxSpeed and the turn warning's armed flag
// are process-wide, shared by every object, as the handheld program keeps
// one guidance object at a time. Use from one thread.
#pragma once

#include <cstdint>

#include "route/routemgr.h"

static_assert(sizeof(RouteChar) == 2, "guidance is built on the 16-bit route class");

// Turn codes written by getNextTurnDirection.
enum NavTurnCode : short {
  kTurnStraight = 0,
  kTurnBearLeft = 1,
  kTurnLeft = 2,
  kTurnHardLeft = 3,
  kTurnBearRight = 4,
  kTurnRight = 5,
  kTurnHardRight = 6,
  kGoSouth = 7,
  kGoEast = 8,
  kGoWest = 9,
  kGoNorth = 10,
  kGoNorthwest = 11,
  kGoSoutheast = 12,
  kGoSouthwest = 13,
  kGoNortheast = 14,
};

inline constexpr int kNavOffRoute = -999;
inline constexpr double kNavUnknownTime = -1000.0;
inline constexpr int kNavCompassTurn = 361;
// Longest turn text ("Turn hard right") with its terminator.
inline constexpr int kNavTurnTextChars = 16;

class ROUTE_API CNavigateMgr : public CRouteMgr {
 public:
  // Empty route, tracking forwards, warning time 60 s.
  CNavigateMgr();
  ~CNavigateMgr();

  // Version 2.3.0; any pointer may be null.
  void getVersion(short* major, short* minor, int* build) const;

  // Matches the fix to the route near the last match and returns the index of
  // the item the traveller heads for (-1 start, count finish), or -999. Stores
  // that index, its shape index and the straight-line distance to it.
  int getNextSegment(geoPoint fix);
  void setNextSegment(int index);

  // Straight-line distance from the last fix to the next item.
  double getDistanceAwayFromNext() const;      // metres
  double getDistanceKmAwayFromNext() const;    // kilometres
  // Distance left to the end of the trip (the route's finish, or its start
  // when tracking backwards).
  double getDistanceLeftInTrip() const;        // miles
  double getDistanceKmLeftInTrip() const;      // kilometres
  // Seconds to the next item and to the end of the trip, or -1000.0.
  double getTimeAwayFromNext();
  double getTimeLeftInTrip();

  // The next item's name, or null.
  const char16_t* getNextTurnName() const;
  // Writes the turn at the next item into `text` (at least kNavTurnTextChars
  // characters) and its code into *code (when code is not null). Returns the
  // turn angle in degrees, 361 for a compass turn, or 0 with text " " when
  // there is no turn to tell.
  int getNextTurnDirection(char16_t* text, short* code) const;

  // Feeds one speed sample (mph). Writes the running average (once the first
  // positive speed has been seen) and the maximum. reset clears the
  // process-wide statistics first.
  void getAvgAndMaxSpeed(double speed, double* average, double* maximum, int reset);

  // Distance from p to the nearest point of the route line: kilometres
  // (-1.0 without shape points) and metres.
  double getXteKm(geoPoint p) const;
  double getXTE(geoPoint p) const;

  // 1 once per approach, when the time to the next item drops to the warning
  // time (60 s) after having been above it.
  int isTimeToWarn();

  // Bearing of the current leg, and from p to the next item, in degrees; 0
  // when the items are missing.
  double getCourse() const;
  double getBearing(geoPoint p) const;

  // Resets guidance (keeping the search centre) and empties the route.
  void clearRoute();
  void trackBackwards(bool backwards);
  // Back to the beginning of the trip: the route's start, or its finish when
  // tracking backwards.
  void resetTracking();

 protected:
  bool backwards_;
  double avgSpeed_;       // mph, copy of the running average
  double smoothedSpeed_;  // mph, used when the route has no times
  std::int32_t nextIndex_;
  double distToNext_;     // metres
  std::int32_t curShape_;
  double timeToNext_;     // seconds
  std::int32_t searchCentre_;
  std::int32_t warnTime_;  // seconds

 private:
  // The item the driver has just left behind: index - 1 forwards, index + 1
  // backwards.
  int previousOf(int index) const { return backwards_ ? index + 1 : index - 1; }
  // The item at which the leg to `index` starts, for timing that leg.
  int legStartOf(int index) const;
  bool itemPoint(int index, geoPoint* out) const;
  double milesToNext() const;
};
