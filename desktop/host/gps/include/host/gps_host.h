// The host's GPS component as the transfer wizard reaches it: connection
// slots that are created, started on a serial port and closed, their last
// error, and the transfer of points to and from the receiver at the far end.
//
// Starting a connection opens "COMn:" through platform/serial (a
// pseudo-terminal in tests) and holds the port until the connection is
// closed. A start fails, leaving its reason as the slot's last error:
//   -4  no such port (or port 0),
//   -2  the port is held by another opener,
//   -5  settings that do not parse ("baud,data bits,parity,stop bits") or
//       that the line refuses,
//   -6  when a test scripts it (time-outs that cannot be set).
// The receiver is scripted: its waypoints, routes (by name and number) and
// tracks (by number); downloads give them, sends are kept. Tests can script
// results (create, download, count, commit) and refuse single points.
//
// Every call lands in the framework's log, one line each, with its
// arguments ("GpsConnections_Start(1, 2, -1, 7, 3, \"9600,8,N,1\", ...) =
// ok"), and in calls() without the result.
//
// While a GpsHost lives, it answers the three connection interfaces in place
// of the desktop services.
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kGpsComponentCookie = 1004;

// The slot's last error codes.
inline constexpr LONG kGpsErrorNone = 0;
inline constexpr LONG kGpsErrorNoConnection = -1;
inline constexpr LONG kGpsErrorPortHeld = -2;
inline constexpr LONG kGpsErrorNoPort = -4;
inline constexpr LONG kGpsErrorSettings = -5;
inline constexpr LONG kGpsErrorTimeouts = -6;

class GpsHost {
 public:
  explicit GpsHost(HostFramework& framework);
  ~GpsHost();
  GpsHost(const GpsHost&) = delete;
  GpsHost& operator=(const GpsHost&) = delete;

  IUnknown* component() const;

  // --- The receiver --------------------------------------------------------------
  struct Point {
    double latitude = 0;
    double longitude = 0;
    std::string name;
    std::string comment;
    std::string symbol;
    LONG flags = 0;
  };
  struct Route {
    std::string name;
    LONG number = 0;
    std::vector<Point> points;
  };
  struct Receiver {
    std::vector<Point> waypoints;
    std::vector<Route> routes;
    std::map<LONG, std::vector<Point>> tracks;
  };
  Receiver& receiver();

  // --- Scripts ------------------------------------------------------------------------
  void ScriptCreate(bool ok);
  // The next start fails with `error` after opening (and closing) its port.
  void ScriptStartError(LONG error);
  // Every download answers `result` with nothing downloaded (nullopt: as
  // the receiver holds it).
  void ScriptDownloadResult(std::optional<LONG> result);
  // Every count answers `count` (nullopt: the points downloaded).
  void ScriptCount(std::optional<LONG> count);
  void ScriptCommit(bool ok);
  // A point sent with this name is refused.
  void RefusePoint(const std::string& name);

  // A connection the host opened itself: created and started as a caller
  // would; the start's last error (0 when it stands).
  LONG OpenConnection(LONG slot, LONG deviceId, LONG port, const std::string& settings);

  // --- What happened ------------------------------------------------------------------
  struct Connection {
    std::string name;
    bool started = false;
    LONG deviceId = 0;
    LONG port = 0;
    std::string settings;
    double latitude = 0;
    double longitude = 0;
    double date = 0;
    LONG lastError = 0;
    HANDLE line = nullptr;  // the open port while started
  };
  const Connection* connection(LONG slot) const;
  struct Sent {
    LONG slot = 0;
    double latitude = 0;
    double longitude = 0;
    std::string name;
    std::string comment;
    LONG flags = 0;
    bool ok = false;
  };
  const std::vector<Sent>& sent() const;
  struct Commit {
    LONG slot = 0;
    LONG kind = 0;
    std::string name;
    LONG number = 0;
    LONG firstNumber = 0;
  };
  const std::vector<Commit>& commits() const;
  // Every call, "Method(arguments)", in order.
  const std::vector<std::string>& calls() const;
  void ClearCalls();

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
