// The host's routes as they leave for a handheld: route access opens a route
// by id and gives its summary (name, total time, total kilometres, type,
// counts); route items give each itinerary item (text, the seconds and
// kilometres of its leg, a turn kind, a heading, a further value and the
// shape point where its leg ends), each via (name, position) and each shape
// point.
//
// Two feeds make routes of real origin:
//   - FromRouteRecord takes the route database the map library's router
//     wrote (record 0, big-endian) and gives the host's form of it: the
//     legs' seconds and lengths are the differences of the running values,
//     the headings and turns come from the shape, and each item sits on the
//     shape point nearest the router's item;
//   - DirectRoute joins named places by straight legs, as the host's direct
//     routes are (no times).
// Each leg's length is held half a foot inside its whole feet, so that a
// reader that truncates kilometres x 3280.839895013123 gets back exactly the
// feet the router wrote.
//
// Every call a route is read with lands in the framework's log
// ("RouteAccess_Open(4) = 0"). While a RouteExportHost lives it answers the
// two interfaces in place of the desktop services.
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kRouteExportComponentCookie = 1007;

class RouteExportHost {
 public:
  explicit RouteExportHost(HostFramework& framework);
  ~RouteExportHost();
  RouteExportHost(const RouteExportHost&) = delete;
  RouteExportHost& operator=(const RouteExportHost&) = delete;

  IUnknown* component() const;

  struct Item {
    std::string text;
    LONG time = 0;  // seconds of its leg
    double km = 0;
    LONG turn = 9;
    double heading = 0;
    LONG value = 0;
    LONG shapeEnd = 0;  // shape point where its leg ends
  };
  struct Via {
    std::string name;
    geoPoint position{0, 0};
  };
  struct Route {
    LONG id = 0;
    std::string name;
    LONG totalTime = 0;
    double km = 0;
    LONG type = kVantrelRouteRoad;
    std::vector<Item> items;
    std::vector<Via> vias;
    std::vector<geoPoint> shape;
  };

  // Adds a route; its id (0 given: the next free one).
  LONG AddRoute(Route route);
  Route* route(LONG id);

  // The host's form of a router's route database record 0; false (and
  // `route` untouched) when the record is not a whole route image.
  static bool FromRouteRecord(const std::uint8_t* record, std::size_t size, Route& route);
  // A direct route through `places` (at least two): one item per leg, named
  // after the place it leaves, the places as vias and shape points.
  static Route DirectRoute(const std::string& name, const std::vector<Via>& places);

  // The turn kind between two headings (1 straight on ... 8 U-turn), and the
  // heading from one position to another (degrees clockwise from north).
  static LONG TurnKind(double fromHeading, double toHeading);
  static double Heading(const geoPoint& from, const geoPoint& to);

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
