// The stand-in host's framework, COM-shaped: what a component the host
// loads by ProgID meets. It sits over the host object and its map
// (host/host_object.h) and answers the host interfaces of hostcom/hostcom.h
// that the export component calls.
//
// The framework object (handed to Attach) answers:
//   - the component list {7EE9EA88}: the components the host has, its own
//     map component first, then those loaded, in load order;
//   - the framework service {F04359A1}: its style request (data_view.h);
//   - document folders {564CE32D}: "?Docs.<name>" is the folder
//     "C:\Documents\<name>" of the desktop (made when asked for);
//     "?ProductData.RoutingConnectivity" the host object's routing
//     connectivity folder; any other name kNoFolder;
//   - views {29B7DE41}: the cookie of the tab window shown (0 for none);
//   - the message box {67610805}: a box with a text and a caption, or with
//     a check box too; each answers as scripted (AnswerMessageBox), and
//     every box goes to the log.
// The map component (cookie kMapComponentCookie) answers the five
// interfaces a component's Attach needs, over the host map: the view's
// rectangle, level and scale (IVantrel_Map2D_Set); its zoom level, scales
// S0 and S1 and centre (IVantrel_Map2D_Get; the scales are what tests set);
// the map's display value as the view setting; the cursor and screen <->
// map points (IVantrel_Map2DView_Window); the mouse capture. It is a source
// of the five events a component listens to (data server, map view,
// preferences 1 and 3, route line), through connection points.
//
// Every component, loaded or the host's own, sits inside an object of the
// framework's that aggregates it, so the framework can withhold any of its
// interfaces from everyone (a class that cannot be aggregated is held
// plainly: then only what is asked of the list's entry is withheld).
//
// Every call the framework makes on a component, and the calls components
// make on it that change something, go to the log as one line each, such
// as "SetCookie(1) = 0" or "LoadStringA(212) = \"Handheld Export\"".
//
// Apartment-threaded: one thread, the one that made it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_object.h"
#include "hostcom/hostcom.h"

namespace platform::com {
class ConnectionPoint;
}

namespace host {

class DataView;
class MapItems;

// Cookies: loaded components count from 1; the host's own from here.
inline constexpr SHORT kMapComponentCookie = 1001;
// The registry key a component is given, below the machine root: this
// followed by its ProgID.
inline constexpr char kComponentKeyRoot[] = "Software\\Vantrel\\Host\\Components\\";

class HostFramework {
 public:
  explicit HostFramework(HostObject& host);
  // Unloads every loaded component, then lets go of the framework object.
  ~HostFramework();
  HostFramework(const HostFramework&) = delete;
  HostFramework& operator=(const HostFramework&) = delete;

  // The framework object, as Attach receives it (no reference added).
  IUnknown* framework() const;
  // The map view data-connection holders are announced to (data_view.h).
  DataView& dataView() const;
  // The components' items on the map and the host's tools (map_items.h).
  MapItems& items() const;
  // What the framework calls when the map view is to be drawn again (the
  // program invalidates its map window): `map` true when the map itself is
  // to be redrawn (the item service's redraw of the views), false when only
  // components' items changed. None by default.
  void SetRedrawHandler(std::function<void(bool map)> redraw);

  // Registers a component library as a setup program would: loads it by
  // its path, calls its "DllRegisterServer" (or "DllUnregisterServer") and
  // frees it again. The entry point's answer; CO_E_DLLNOTFOUND when the
  // library does not load, E_NOINTERFACE without the entry point.
  HRESULT RegisterServer(const char* path);
  HRESULT UnregisterServer(const char* path);

  // Loads a component: CLSIDFromProgID, CoCreateInstance (aggregated),
  // the next cookie in the list, SetCookie, its key by IVantrel_Persist
  // method 1, Attach; then, when it has a tab, the tab: the window
  // description, the caption (LoadStringA on the module and string id it
  // gives), the control made from the ProgID it gives, and WindowCreated
  // with the next window cookie (from 1). Last, every other loaded
  // component hears ComponentAdded with the new cookie. Returns the cookie,
  // or 0 with `*hr` the failure that stopped it (the class not found or not
  // made).
  SHORT LoadComponent(const char* progId, HRESULT* hr = nullptr);
  // Destroys its tab (WindowEvent FF_WINDOW_DESTROY_ON_HIDE, the control
  // released), Detach, tells every other loaded component ComponentRemoved,
  // takes it out of the list, releases it and frees the libraries nothing
  // uses any more. E_INVALIDARG for a cookie not loaded.
  HRESULT UnloadComponent(SHORT cookie);
  // Shows or hides the component's tab: ShowWindow, then WindowVisibility
  // (shown -1, hidden 0); the views then answer its window or 0.
  HRESULT ShowTab(SHORT cookie, bool show);

  // --- The program's map view, as components meet it ---
  // The views exist: notification 19 to every loaded component now, and to
  // each one loaded later right after its Attach.
  void ViewsReady();
  // The program pans or zooms: the views answer busy (request 8).
  void SetViewBusy(bool busy);
  // Where the map view shows a point components ask it to (request 24).
  void SetShowPointHandler(std::function<void(POINT)> show);
  // IVantrel_Map2D_Event's method `method` (counted after IUnknown's) to
  // every sink of the map component; after a pan (3) or a zoom (4) the
  // Primary view's sinks hear IVantrel_TargetMap2D_Event event 8 too. The
  // program fires 3 after a pan, 4 after a zoom, 7 after a resize and 11
  // after each redraw of its map view.
  void FireMapEvent(int method);
  // How many times each method was fired (index: the method).
  int MapEventsFired(int method) const;
  // A mouse or key message of the map view (client coordinates) for the
  // sink that captured the view: true when it handled it; false without a
  // capture.
  bool CapturedMouse(LONG message, LONG keys, POINT at);
  bool CapturedKey(LONG message, LONG key, POINT at);
  bool Captured() const;
  // The cursor a component last set on the map view (null for none, and
  // at the start). Setting it shows it at once; the program keeps it on
  // its map window while a component holds the view captured. An HCURSOR.
  HGDIOBJ ViewCursor() const;
  // The host's pan tool is chosen: a capture ends (CaptureEnded) and a
  // component's tool loses the map (its event 2).
  void ChoosePanTool();
  // Preference 10030, the unit system, is now `units`: every
  // IVantrel_Preferences1 sink hears it (method 1).
  void FireUnitSystem(LONG units);
  // A view by class (0 the map view, 1 the secondary) and name, no
  // reference added; null when there is none.
  IUnknown* ViewOf(int classIndex, const std::string& name) const;

  // The tab of a loaded component, if it has one.
  struct Tab {
    HINSTANCE module = nullptr;
    LONG stringId = 0;
    LONG kind = 0;
    LONG style = 0;
    std::string caption;
    std::string controlProgId;
    SHORT windowCookie = 0;
    bool hasControl = false;
  };
  const Tab* TabOf(SHORT cookie) const;
  // The component list's entry of a cookie (no reference added), or null.
  IUnknown* ComponentOf(SHORT cookie) const;
  // The control the framework made for a component's tab (no reference
  // added; it holds one until the tab is destroyed), or null.
  IUnknown* ControlOf(SHORT cookie) const;
  // A line of the host program's own in the log, where it falls among the
  // framework's calls (the program's windows around them).
  void Note(const std::string& line);

  const std::vector<std::string>& log() const;
  void ClearLog();

  // Scripts for tests.
  // The component of `cookie` (0: the framework object itself) no longer
  // gives `iid` to anyone.
  void Withhold(SHORT cookie, const IID& iid);
  // Fetching the list's item at `index` fails with `hr` (S_OK: no longer).
  void FailFetch(SHORT index, HRESULT hr);
  // The map component's connection points refuse every Advise.
  void RefuseAdvise(bool refuse);
  // The answer of the next message box not yet answered (boxes take the
  // scripted answers in order); a box with a check box closes with it in
  // the state `checked`. An unscripted box answers IDOK (1) and leaves its
  // check box as it was.
  void AnswerMessageBox(LONG answer, VARIANT_BOOL checked = VARIANT_FALSE);
  // Scripted answers no box has taken yet.
  std::size_t UnansweredScripts() const;
  // The colour the program's map view lays under the map: an area drawn
  // for a component (a raster export) gets the same ground, so that it is
  // the view's own pixels. CLR_INVALID (the start): the area's context is
  // left as it was where no feature is drawn.
  void SetMapGround(COLORREF ground);
  // The display items' all-items state (on at the start): components
  // switch items by id in it, by name out of it.
  void SetAllDisplayItems(bool all);
  // Whether the views show the display item of that id (false: unknown).
  bool DisplayItemShown(LONG id) const;
  // Shows or hides a display item as the user would, without the log and
  // without a redraw; false for an unknown id. The map view draws nothing
  // of a hidden item's class family (HostMap::SetHiddenClasses).
  bool ShowDisplayItem(LONG id, bool shown);
  // The scales the map view reports.
  void SetScales(double referenceScale, double currentScale);
  // The map component's point for an event interface, to fire events and
  // count sinks; null for another interface.
  platform::com::ConnectionPoint* MapEvents(const IID& iid) const;

  struct State;

 private:
  friend class DesktopServices;  // lists its own component (host/desktop_services.h)
  friend class ExportServices;   // the same (host/export_services.h)
  friend struct OwnComponent;    // the GPS, draw-layer and route stand-ins list theirs (host/own_component.h)

  // The tab of a component just loaded, when it offers one.
  void LoadTab(SHORT cookie);
  // ComponentAdded or ComponentRemoved of `cookie`, to every other loaded
  // component.
  void TellOthers(SHORT cookie, bool added);

  std::shared_ptr<State> state_;
};

}  // namespace host
