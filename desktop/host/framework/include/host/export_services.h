// The host's services that an export run reaches besides the map view: the
// data server {3C4C4883} (the drawing engine, the data sets, the draw
// state, the host object), the feature tables {64A315A3}, the route line
// {39D7B682}, the progress dialog {602FDBD1} and a state value {A810C3E1};
// the host's routes (list, active route, index: AddRoute); and the map view
// brought onto a rectangle's bounds
// (IVantrel_Map2D_ShowBounds: centred on them at the highest level they
// fit in the view of the map's last draw, logged "Map2D_ShowBounds(top
// left bottom right, lowest, highest) = 0 level L").
// One component of the framework's list answers them all, the host's own,
// with cookie kExportServicesCookie, listed while an ExportServices lives.
//
// The progress dialog keeps its state (open, parts, caption, range,
// position, texts, cancel state) and logs every call; a test chooses the
// position at which the user cancels. The host program gives it a window
// as well (SetProgressWindow), which shows that state and whose Cancel
// button cancels; the tests' host has none. Every changing call
// goes to the framework's log, one line each ("DataServer_SetDataSetEnabled
// (2, 0) = 0", "ProgressDialog_SetPosition(34) = 0").
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kExportServicesCookie = 1003;

class ExportServices {
 public:
  explicit ExportServices(HostFramework& framework, HostObject& host);
  ~ExportServices();
  ExportServices(const ExportServices&) = delete;
  ExportServices& operator=(const ExportServices&) = delete;

  // The component's entry of the list (no reference added).
  IUnknown* component() const;

  // --- Data server ----------------------------------------------------------------
  // A data set: a name, its enabled state, its parameters (texts, and the
  // number "ZTS.DataDriver.DataUsage.Value"), and the data connection the
  // host draws it from (null for one without).
  struct DataSet {
    std::string name;
    bool enabled = true;
    std::map<std::string, std::string> texts;
    bool hasUsage = false;
    LONG usage = 0;
    ztDataConnection* connection = nullptr;  // not owned
  };
  // Lists each of the host map's own sources (in drawing order) as a data
  // set named "<prefix> <number>", with its parameters and usage.
  void ListHostSources(const std::string& prefix = "Streets");
  void AddDataSet(DataSet set);
  const std::vector<DataSet>& dataSets() const;
  void SetDrawState(LONG first, LONG second);
  std::pair<LONG, LONG> drawState() const;

  // --- Feature tables ---------------------------------------------------------------
  // Tables by number; the host has "1" (colour) and "5" (black and white)
  // until a test changes them.
  void SetFeatureTable(LONG number, std::string name);
  void ClearFeatureTables();

  // --- Route line -------------------------------------------------------------------
  struct RouteItem {
    std::string name, text;
    LONG seconds = 0;
    double km = 0;
    LONG classValue = 0;
    LONG turn = 1;
    geoPoint at{};
  };
  struct RouteVia {
    std::string name;
    geoPoint at{};
  };
  struct Route {
    bool active = false;
    bool hasData1 = false, hasData2 = false;
    LONG seconds = 0;
    double km = 0;
    std::vector<RouteItem> items;
    std::vector<RouteVia> vias;
    std::vector<geoPoint> shape;
  };
  void SetRoute(Route route);

  // --- The host's routes --------------------------------------------------------------
  // Routes by id, listed in the order added (the route list {FDB8AE41}, the
  // active route {00533861} and the route index {BE065E01}). Choosing one
  // in the list (or SetCurrentRoute) makes it current: the active route,
  // and the one the route line gives. None is current at first (-1).
  void AddRoute(LONG id, std::string name, Route route);
  void AddRoute(LONG id, std::string name);
  void SetCurrentRoute(LONG id);
  LONG currentRoute() const;

  // --- Progress dialog ---------------------------------------------------------------
  struct Progress {
    bool open = false;
    std::string title, caption, animationFile;
    LONG animation = 0;
    LONG low = 0, high = 0;
    std::vector<LONG> parts;      // parts shown, in order
    std::string lines[2];
    std::vector<LONG> positions;  // every position set, in order
    LONG cancelState = 0;
    int opened = 0, closed = 0;
  };
  const Progress& progress() const;
  // The cancel state becomes kProgressCancelled once a position at or
  // above `position` is set (-1: never).
  void CancelAtPosition(LONG position);
  // Called with each position set (after the cancel script).
  void OnPosition(std::function<void(LONG)> call);

  // A window that shows the progress dialog. Open makes it from the state
  // (caption, title, parts, animation, range); Show brings a change of the
  // texts, range or position to it; Pump carries out the messages waiting
  // for the window and its controls (no other window's) and answers true
  // once its Cancel button was pressed; Close destroys it. The position and
  // the cancel-state calls pump, as the caller's own pump may pass only its
  // own windows' messages while it runs.
  class ProgressWindow {
   public:
    virtual ~ProgressWindow() = default;
    virtual void Open(const Progress& progress) = 0;
    virtual void Show(const Progress& progress) = 0;
    virtual bool Pump() = 0;
    virtual void Close() = 0;
  };
  // The window (not owned; null: none). It must outlive its use here.
  void SetProgressWindow(ProgressWindow* window);

  // --- State value --------------------------------------------------------------------
  LONG stateValue() const;
  void SetStateValue(LONG value);
  // Every value the state value was set to, in order.
  const std::vector<LONG>& stateValues() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
