// What the GPS transfers of TransferWizard take and use: the argument record
// of each operation (a page fills one from its controls), the route point
// list that route directions are built and thinned in, and the host's
// coordinates.
//
// Host coordinates: x = (longitude + 256) x 2^23, y = (256 - latitude) x
// 2^23, degrees to units by floor(v + 0.5). Only 0x53000000 <= y <=
// 0xAD000000 (latitude 90 down to -90) and 0x26000000 <= x <= 0xD9FFFFFF
// (longitude -180 up to just under 180) are positions; nothing else is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

namespace wizard {

inline constexpr std::uint32_t kHostNorthY = 0x53000000u;
inline constexpr std::uint32_t kHostSouthY = 0xAD000000u;
inline constexpr std::uint32_t kHostWestX = 0x26000000u;
inline constexpr std::uint32_t kHostEastX = 0xD9FFFFFFu;

bool ValidHostPosition(const geoPoint& p);
double HostLatitude(std::uint32_t y);
double HostLongitude(std::uint32_t x);
// Degrees as the host's units; false, leaving *out alone, for a latitude or
// longitude that is not finite or gives no valid position, so that a
// receiver's nonsense never reaches the conversion's arithmetic.
bool DegreesToHost(double latitude, double longitude, geoPoint* out);

// One point of a route being built for a receiver. `value` and `extra` are
// carried along unchanged.
struct RoutePoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  double value = 0;
  std::string name;
  std::string text;
  std::int32_t extra = 0;
};

// Device kinds a waypoint send goes to: kGpsReceiver, kPalmOS, kPocketPC.
struct SendWaypointsArgs {
  int deviceKind = 0;
  int layerId = -1;  // the host draw layer
  int firstNumber = 1;
  bool prefixNumber = false;
};
struct SendRoutePointsArgs {
  int deviceKind = 0;
  int routeId = -1;  // the host route
  int firstNumber = 1;
  bool prefixNumber = false;
};
struct SendRouteDirectionsArgs {
  int routeId = -1;
  std::string deviceRouteName;
  int deviceRouteNumber = 0;
  int firstNumber = 1;
  bool prefixNumber = false;
};
struct ReceiveRouteArgs {
  std::string deviceRouteName;  // empty: by number
  int deviceRouteNumber = 0;
  int target = -100;  // a host route id, or kNewItem
  std::string newName;
};
struct ReceiveTrackArgs {
  int trackNumber = 0;
  std::string label;
  int target = -100;  // a draw layer id, or kNewItem
  std::string newName;
  int newKind = 0;
};
struct ReceiveWaypointsArgs {
  int target = -100;
  std::string newName;
  int newKind = 0;
};

}  // namespace wizard
