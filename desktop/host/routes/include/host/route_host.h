// The host's routes as the transfer wizard reaches them: each route has an
// id, a name, a kind (2 road, 3 direct), a start and an end (each with or
// without a position, and a name), stops (id, kind, position, name) and,
// once calculated, directions with their legs' shape points. The editing
// settings, the current route, creating, filling and calculating a route.
//
// Calculating is the host's own and plain: one straight leg from each point
// of the route (the start when it has a position, every stop, the end when
// it has one) to the next; each leg's direction sits at its first point
// with the text "To <name of its last point>", and its shape points are
// those two points. The handheld's route class is not used, so a process
// may hold either width of it.
//
// A route is empty when it has no stop and neither its start nor its end
// has a position. Whether it has route data is the test's to say (true
// after a calculation).
//
// Every changing call lands in the framework's log ("RouteEditing_AddStop(
// 4, 1, (x, y), \"Camp\") = 0"). While a RouteHost lives it answers route
// editing and the routes in place of the desktop services.
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kRoutesComponentCookie = 1006;
inline constexpr LONG kRoadRoute = 2;
inline constexpr LONG kDirectRoute = 3;

class RouteHost {
 public:
  explicit RouteHost(HostFramework& framework);
  ~RouteHost();
  RouteHost(const RouteHost&) = delete;
  RouteHost& operator=(const RouteHost&) = delete;

  IUnknown* component() const;

  struct Place {
    bool hasPosition = false;
    geoPoint position{0, 0};
    std::string name;
  };
  struct Stop {
    LONG id = 0;
    LONG kind = 1;
    geoPoint position{0, 0};
    std::string name;
  };
  struct Direction {
    std::string text;
    geoPoint position{0, 0};
    std::vector<geoPoint> leg;  // its shape points, the first at the direction
  };
  struct Route {
    LONG id = 0;
    std::string name;
    LONG kind = kDirectRoute;
    bool calculated = false;
    bool hasData = true;
    bool ready = true;
    Place start;
    Place end;
    std::vector<Stop> stops;
    std::vector<Direction> directions;
    int calculations = 0;
  };
  // Adds a route (stop ids given as 0 are numbered); its id (0: the next).
  LONG AddRoute(Route route);
  Route* route(LONG id);
  const std::vector<Route>& routes() const;
  // The plain calculation (above), as RouteEditing_Calculate does it.
  static void Calculate(Route& route);

  LONG setting(LONG which) const;
  void SetSetting(LONG which, LONG value);
  LONG current() const;
  void SetCurrent(LONG id);
  int refreshes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
