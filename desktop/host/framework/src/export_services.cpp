// The host's export services component: data server, feature tables, route
// line, progress dialog and state value (host/export_services.h).
#include "host/export_services.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/variant.h"
#include "state.h"

namespace host {

// Keeps the data an export component asks its host for and answers for it through one COM object
// with many interfaces. ExportServices owns a shared State, which the host fills through plain
// setters; the COM object holds it weakly, so a call that needs the state fails with E_UNEXPECTED
// once ExportServices is gone. Calls from the component also write back: draw state, chosen route,
// state value and progress land in the same State, where the host reads them. Progress calls can
// further drive a window and a position handler. The constructor lists the object with the
// framework and the destructor takes it out again, so the framework must outlive this object.
struct ExportServices::State {
  // Weak, so that this state does not keep the framework's alive. A line logged after the
  // framework has gone is dropped.
  std::weak_ptr<HostFramework::State> framework;
  HostObject* host = nullptr;
  std::vector<DataSet> sets;
  LONG draw[2] = {1, 1};
  // The keys are table numbers, not positions: with these initial entries 1 and 5 are known and 2
  // is not.
  std::map<LONG, std::string> tables{{1, "Color"}, {5, "BlackWhite"}};
  // A copy of the route in use. Changing it leaves the entries in the list below as they were.
  Route route;
  struct Listed {
    LONG id;
    std::string name;
    Route route;
  };
  std::vector<Listed> routes;
  // Stays -1 until a listed id is made current; SetRoute does not touch it.
  LONG currentRoute = -1;
  Progress progress;
  // A negative value means no position cancels the dialog.
  LONG cancelAt = -1;
  std::function<void(LONG)> onPosition;
  // Not owned here. It is null when no window follows the progress, so each use tests it first.
  ExportServices::ProgressWindow* window = nullptr;
  LONG stateValue = 0;
  // The history of values set through the COM interface, repeats included; the host's own
  // SetStateValue adds nothing to it.
  std::vector<LONG> stateValues;

  void Log(const std::string& line) {
    if (auto f = framework.lock()) f->Log(line);
  }
};

namespace {

using platform::com::BstrFromNarrow;
using platform::com::ComObject;
using platform::com::NarrowFromBstr;

// The one parameter name answered with a number from the data set's own field; other names are
// looked up in its texts.
constexpr char kDataUsage[] = "ZTS.DataDriver.DataUsage.Value";

// The route of `id` made current: the active route and the route line's.
void MakeCurrent(ExportServices::State& s, LONG id) {
  // An unknown id changes nothing. Ids are expected to be unique: the loop does not stop at a
  // match, so a repeated id would take the last route, while RouteIndex_Find gives the first.
  for (const auto& r : s.routes)
    if (r.id == id) {
      s.currentRoute = id;
      s.route = r.route;
    }
}
// The levels the host's map draws.
constexpr LONG kMinHostLevel = 4;
constexpr LONG kMaxHostLevel = 20;

// One object carries all nine interfaces over the same state. Its methods mostly check in one
// order: state gone gives E_UNEXPECTED, a null out pointer E_POINTER, and then a bad index or
// number E_INVALIDARG.
class ExportServicesComponent final
    : public ComObject<IVantrel_DataServer, IVantrel_FeatureTables, IVantrel_RouteLine, IVantrel_ProgressDialog,
                       IVantrel_StateValue, IVantrel_Map2D_ShowBounds, IVantrel_RouteList, IVantrel_ActiveRoute,
                       IVantrel_RouteIndex> {
 public:
  // The outer unknown is the identity of the site that holds this object, so it lives as an
  // aggregated part of that site.
  ExportServicesComponent(IUnknown* outer, std::weak_ptr<ExportServices::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  // --- Data server --------------------------------------------------------------------
  HRESULT DataServer_GetDrawingEngine(HostMapObject** engine) override {
    // The locked pointer keeps the state alive until the method returns, even if its owner goes
    // during the call.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!engine) return E_POINTER;
    *engine = &s->host->map();
    return S_OK;
  }
  HRESULT DataServer_GetDataSetCount(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->sets.size());
    return S_OK;
  }
  // A name longer than kDataSetNameChars is cut to that length; a shorter one is returned whole.
  // The caller frees the BSTR.
  HRESULT DataServer_GetDataSetName(LONG index, BSTR* name) override {
    ExportServices::DataSet* set = nullptr;
    if (HRESULT hr = Set(index, name, &set); hr != S_OK) return hr;
    *name = BstrFromNarrow(set->name.substr(0, kDataSetNameChars));
    return S_OK;
  }
  HRESULT DataServer_GetDataSetEnabled(LONG index, VARIANT_BOOL* enabled) override {
    ExportServices::DataSet* set = nullptr;
    if (HRESULT hr = Set(index, enabled, &set); hr != S_OK) return hr;
    *enabled = set->enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT DataServer_SetDataSetEnabled(LONG index, VARIANT_BOOL enabled) override {
    ExportServices::DataSet* set = nullptr;
    // Set checks an out pointer, and this method has none, so a dummy satisfies that check.
    int unused = 0;
    if (HRESULT hr = Set(index, &unused, &set); hr != S_OK) return hr;
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE: 1 and -1 both enable the set.
    set->enabled = enabled != VARIANT_FALSE;
    Log("DataServer_SetDataSetEnabled(" + std::to_string(index) + ", " + std::to_string(enabled) + ") = 0");
    return S_OK;
  }
  // A name without a value gives S_FALSE, which passes SUCCEEDED. Callers must compare with S_OK
  // or look at the variant's type.
  HRESULT DataServer_GetDataSetParameter(LONG index, BSTR name, VARIANT* value) override {
    ExportServices::DataSet* set = nullptr;
    if (HRESULT hr = Set(index, value, &set); hr != S_OK) return hr;
    // Done before the lookup so that an S_FALSE answer leaves VT_EMPTY. VariantInit frees nothing,
    // so the caller must not pass a variant that still owns a value.
    VariantInit(value);
    const std::string key = NarrowFromBstr(name);
    if (key == kDataUsage) {
      if (!set->hasUsage) return S_FALSE;
      value->vt = VT_I4;
      value->lVal = set->usage;
      return S_OK;
    }
    auto it = set->texts.find(key);
    if (it == set->texts.end()) return S_FALSE;
    // The string now belongs to the variant, and the caller's VariantClear frees it.
    value->vt = VT_BSTR;
    value->bstrVal = BstrFromNarrow(it->second);
    return S_OK;
  }
  HRESULT DataServer_GetDataSetConnection(LONG index, ztDataConnection** connection) override {
    ExportServices::DataSet* set = nullptr;
    if (HRESULT hr = Set(index, connection, &set); hr != S_OK) return hr;
    *connection = set->connection;
    return S_OK;
  }
  HRESULT DataServer_GetDrawState(LONG* first, LONG* second) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Both pointers are checked before either is written, so a failed call leaves no half answer.
    if (!first || !second) return E_POINTER;
    *first = s->draw[0];
    *second = s->draw[1];
    return S_OK;
  }
  HRESULT DataServer_SetDrawState(LONG first, LONG second) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->draw[0] = first;
    s->draw[1] = second;
    s->Log("DataServer_SetDrawState(" + std::to_string(first) + ", " + std::to_string(second) + ") = 0");
    return S_OK;
  }
  HRESULT DataServer_GetHostObject(HostObject** object) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!object) return E_POINTER;
    *object = s->host;
    return S_OK;
  }

  // --- Feature tables -------------------------------------------------------------------
  HRESULT FeatureTables_GetName(LONG number, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    *name = nullptr;
    // The name is already null here, so an unknown number leaves the caller nothing to free.
    auto it = s->tables.find(number);
    if (it == s->tables.end()) return E_INVALIDARG;
    *name = BstrFromNarrow(it->second);
    return S_OK;
  }
  HRESULT FeatureTables_Has(BSTR name, VARIANT_BOOL* known) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!known) return E_POINTER;
    const std::string text = NarrowFromBstr(name);
    *known = VARIANT_FALSE;
    // The map is keyed by number, so finding a name means walking it. The match is exact,
    // including case: "color" does not find "Color".
    for (const auto& [number, table] : s->tables)
      if (table == text) *known = VARIANT_TRUE;
    return S_OK;
  }

  // --- Route line ---------------------------------------------------------------------
  HRESULT RouteLine_IsActive(VARIANT_BOOL* active) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!active) return E_POINTER;
    *active = s->route.active ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT RouteLine_HasData(LONG which, VARIANT_BOOL* hasData) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!hasData) return E_POINTER;
    // The two flags are numbered from 1, so 0 is refused like any other number.
    if (which != 1 && which != 2) return E_INVALIDARG;
    *hasData = (which == 1 ? s->route.hasData1 : s->route.hasData2) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // These sizes bound the index of RouteLine_GetShapePoint, RouteLine_GetVia and
  // RouteLine_GetItem: a count of 3 allows 0 to 2.
  HRESULT RouteLine_GetCounts(LONG* shapePoints, LONG* vias, LONG* items) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!shapePoints || !vias || !items) return E_POINTER;
    *shapePoints = static_cast<LONG>(s->route.shape.size());
    *vias = static_cast<LONG>(s->route.vias.size());
    *items = static_cast<LONG>(s->route.items.size());
    return S_OK;
  }
  // The totals are stored with the route and are not added up from its items, so whoever sets a
  // route must keep the two in step.
  HRESULT RouteLine_GetTotals(LONG* seconds, double* km) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!seconds || !km) return E_POINTER;
    *seconds = s->route.seconds;
    *km = s->route.km;
    return S_OK;
  }
  HRESULT RouteLine_GetItem(LONG index, BSTR* name, BSTR* text, LONG* seconds, double* km, LONG* classValue,
                            LONG* turn, geoPoint* position) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Every pointer is tested before the first string is allocated, so a refused call leaves no
    // BSTR behind. On success the caller frees both strings.
    if (!name || !text || !seconds || !km || !classValue || !turn || !position) return E_POINTER;
    if (index < 0 || index >= static_cast<LONG>(s->route.items.size())) return E_INVALIDARG;
    const ExportServices::RouteItem& item = s->route.items[index];
    *name = BstrFromNarrow(item.name);
    *text = BstrFromNarrow(item.text);
    *seconds = item.seconds;
    *km = item.km;
    *classValue = item.classValue;
    *turn = item.turn;
    *position = item.at;
    return S_OK;
  }
  HRESULT RouteLine_GetVia(LONG index, BSTR* name, geoPoint* position) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name || !position) return E_POINTER;
    if (index < 0 || index >= static_cast<LONG>(s->route.vias.size())) return E_INVALIDARG;
    *name = BstrFromNarrow(s->route.vias[index].name);
    *position = s->route.vias[index].at;
    return S_OK;
  }
  HRESULT RouteLine_GetShapePoint(LONG index, geoPoint* position) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!position) return E_POINTER;
    if (index < 0 || index >= static_cast<LONG>(s->route.shape.size())) return E_INVALIDARG;
    *position = s->route.shape[index];
    return S_OK;
  }

  // --- Progress dialog ---------------------------------------------------------------------
  HRESULT ProgressDialog_ShowPart(LONG part, LONG state) override {
    // Only the part is recorded; the second argument appears in the log line alone.
    return Progress("ProgressDialog_ShowPart(" + std::to_string(part) + ", " + std::to_string(state) + ")",
                    [&](ExportServices::Progress& p) { p.parts.push_back(part); });
  }
  // The module handle is ignored, so the resource number is kept without the module it belongs to.
  HRESULT ProgressDialog_SetAnimation(HINSTANCE, LONG resource) override {
    return Progress("ProgressDialog_SetAnimation(" + std::to_string(resource) + ")",
                    [&](ExportServices::Progress& p) { p.animation = resource; });
  }
  HRESULT ProgressDialog_SetAnimationFile(BSTR path) override {
    // Converted before the call because the log line and the change both use it. The change may
    // capture it by reference, since Progress runs it before returning.
    const std::string text = NarrowFromBstr(path);
    return Progress("ProgressDialog_SetAnimationFile(" + Quoted(text) + ")",
                    [&](ExportServices::Progress& p) { p.animationFile = text; });
  }
  HRESULT ProgressDialog_SetCaption(BSTR caption) override {
    const std::string text = NarrowFromBstr(caption);
    return Progress("ProgressDialog_SetCaption(" + Quoted(text) + ")",
                    [&](ExportServices::Progress& p) { p.caption = text; });
  }
  HRESULT ProgressDialog_SetRange(LONG low, LONG high) override {
    return Progress("ProgressDialog_SetRange(" + std::to_string(low) + ", " + std::to_string(high) + ")",
                    [&](ExportServices::Progress& p) {
                      p.low = low;
                      p.high = high;
                    });
  }
  HRESULT ProgressDialog_Open(BSTR title) override {
    const std::string text = NarrowFromBstr(title);
    // Opening clears an earlier cancel but keeps the recorded positions and text lines. The change
    // sets open before Progress tests it, so an attached window gets Show first and Open after it.
    const HRESULT hr = Progress("ProgressDialog_Open(" + Quoted(text) + ")", [&](ExportServices::Progress& p) {
      p.title = text;
      p.open = true;
      p.cancelState = 0;
      ++p.opened;
    });
    if (auto s = state_.lock(); s && s->window) s->window->Open(s->progress);
    return hr;
  }
  HRESULT ProgressDialog_SetText(LONG line, BSTR text) override {
    if (line != 1 && line != 2) return E_INVALIDARG;
    const std::string value = NarrowFromBstr(text);
    return Progress("ProgressDialog_SetText(" + std::to_string(line) + ", " + Quoted(value) + ")",
                    [&](ExportServices::Progress& p) { p.lines[line - 1] = value; });
  }
  // Does its own locking and logging instead of using Progress, because the cancel test must come
  // between recording the position and showing it.
  HRESULT ProgressDialog_SetPosition(LONG position) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->progress.positions.push_back(position);
    // Positions may jump, so the test is "at or past": with cancelAt 50, position 40 goes on and a
    // following 60 cancels.
    if (s->cancelAt >= 0 && position >= s->cancelAt) s->progress.cancelState = kProgressCancelled;
    s->Log("ProgressDialog_SetPosition(" + std::to_string(position) + ") = 0");
    if (s->window && s->progress.open) {
      s->window->Show(s->progress);
      PumpWindow(s);
    }
    // Called last, so the handler already finds the position recorded and any cancel in place.
    if (s->onPosition) s->onPosition(position);
    return S_OK;
  }
  HRESULT ProgressDialog_GetCancelState(LONG* state) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!state) return E_POINTER;
    // A component may poll here without moving the position, so waiting messages are handled first
    // and a click on Cancel shows in this very answer.
    if (s->window && s->progress.open) PumpWindow(s);
    *state = s->progress.cancelState;
    return S_OK;
  }
  HRESULT ProgressDialog_Close() override {
    auto s = state_.lock();
    // The window is closed while open is still true. Progress then clears the flag, and for that
    // reason does not show the window again.
    if (s && s->window && s->progress.open) s->window->Close();
    return Progress("ProgressDialog_Close", [](ExportServices::Progress& p) {
      p.open = false;
      ++p.closed;
    });
  }

  // --- The host's routes -------------------------------------------------------------------------
  HRESULT RouteList_Count(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->routes.size());
    return S_OK;
  }
  HRESULT RouteList_Name(LONG index, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    *name = nullptr;
    if (index < 0 || index >= static_cast<LONG>(s->routes.size())) return E_INVALIDARG;
    *name = BstrFromNarrow(s->routes[static_cast<std::size_t>(index)].name);
    return S_OK;
  }
  HRESULT RouteList_Select(LONG index) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // The index is turned into the route's id, which MakeCurrent looks up. A bad index is logged
    // too and leaves the current route as it was.
    const bool known = index >= 0 && index < static_cast<LONG>(s->routes.size());
    if (known) MakeCurrent(*s, s->routes[static_cast<std::size_t>(index)].id);
    s->Log("RouteList_Select(" + std::to_string(index) + ") = " + (known ? "0" : Hr(E_INVALIDARG)));
    return known ? S_OK : E_INVALIDARG;
  }
  HRESULT ActiveRoute_Get(LONG* routeId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!routeId) return E_POINTER;
    *routeId = s->currentRoute;
    return S_OK;
  }
  HRESULT RouteIndex_Find(LONG routeId, LONG* index) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!index) return E_POINTER;
    // The reverse of selecting by index: an id gives its place in the list. When no route has the
    // id, the caller's index is left unwritten.
    for (std::size_t i = 0; i < s->routes.size(); ++i)
      if (s->routes[i].id == routeId) {
        *index = static_cast<LONG>(i);
        return S_OK;
      }
    return E_INVALIDARG;
  }

  // --- The view brought onto bounds -------------------------------------------------------------
  HRESULT Map2D_ShowBounds(DWORD top, DWORD left, DWORD bottom, DWORD right, LONG lowest, LONG highest) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // The longest line takes 82 characters, with four 8-digit numbers and two levels of up to 11,
    // so it fits.
    char line[160];
    std::snprintf(line, sizeof line, "Map2D_ShowBounds(%08X %08X %08X %08X, %d, %d) = ", top, left, bottom, right,
                  lowest, highest);
    // The edges are unsigned, so a reversed pair would wrap to a huge span in the subtractions
    // below. Equal edges and equal levels are allowed.
    if (top > bottom || left > right || lowest > highest) {
      s->Log(std::string(line) + Hr(E_INVALIDARG));
      return E_INVALIDARG;
    }
    HostMap& map = s->host->map();
    // The view's size: its centre lies at the middle of the rectangle the
    // map was last drawn over, which starts at the window's corner.
    const geoPoint centre{left + (right - left) / 2, top + (bottom - top) / 2};
    // The midpoint adds half the span to the lower edge because the sum of both edges can pass 32
    // bits: 80000000 and 90000000 hex give 88000000, while their sum would wrap.
    map.SetCenter(centre);
    // Must follow SetCenter: only then is the device position of the centre half the view's size.
    // A middle of (400, 300) means a view of 800 by 600.
    const POINT middle = map.GeoToDevice(centre);
    // At least one pixel each way, even for a view without a size. The 64-bit type keeps the
    // products with the units per pixel from overflowing.
    const std::uint64_t width = std::max<LONG>(1, 2 * middle.x), height = std::max<LONG>(1, 2 * middle.y);
    // Requests outside the host's range are pulled in: 1 to 30 becomes 4 to 20, and 25 to 30
    // becomes 20 to 20, where the loop does not run.
    const LONG low = std::clamp<LONG>(lowest, kMinHostLevel, kMaxHostLevel);
    LONG level = std::clamp<LONG>(highest, kMinHostLevel, kMaxHostLevel);
    // Takes the first level, from the highest down, whose view holds the rectangle. On 800 pixels
    // a span of 100000 fails at 100 units per pixel (80000) and fits at 200 (160000). The lowest
    // level is accepted without a test.
    for (; level > low; --level) {
      // The level has to be set before the units are asked for, since UnitsPerPixel takes no
      // level.
      map.SetMagnification(level);
      const std::uint64_t units = map.UnitsPerPixel();
      if (right - left <= width * units && bottom - top <= height * units) break;
    }
    // Needed when the loop ended without a fit or never ran: the level in hand has not been set on
    // the map then.
    map.SetMagnification(level);
    s->Log(std::string(line) + "0 level " + std::to_string(level));
    return S_OK;
  }

  // --- State value ----------------------------------------------------------------------------
  HRESULT StateValue_Get(LONG* value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!value) return E_POINTER;
    *value = s->stateValue;
    return S_OK;
  }
  HRESULT StateValue_Set(LONG value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->stateValue = value;
    s->stateValues.push_back(value);
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    // Each interface is a separate base with its own address, so each id needs its own cast. A new
    // interface must be added here as well as to the base list, or a query will not find it.
    return Lookup(iid, {{IID_IVantrel_DataServer, static_cast<IVantrel_DataServer*>(this)},
                        {IID_IVantrel_FeatureTables, static_cast<IVantrel_FeatureTables*>(this)},
                        {IID_IVantrel_RouteLine, static_cast<IVantrel_RouteLine*>(this)},
                        {IID_IVantrel_ProgressDialog, static_cast<IVantrel_ProgressDialog*>(this)},
                        {IID_IVantrel_StateValue, static_cast<IVantrel_StateValue*>(this)},
                        {IID_IVantrel_Map2D_ShowBounds, static_cast<IVantrel_Map2D_ShowBounds*>(this)},
                        {IID_IVantrel_RouteList, static_cast<IVantrel_RouteList*>(this)},
                        {IID_IVantrel_ActiveRoute, static_cast<IVantrel_ActiveRoute*>(this)},
                        {IID_IVantrel_RouteIndex, static_cast<IVantrel_RouteIndex*>(this)}});
  }

 private:
  void Log(const std::string& line) {
    if (auto s = state_.lock()) s->Log(line);
  }
  // The data set of `index`, after the out pointer's check.
  template <class T>
  HRESULT Set(LONG index, T* out, ExportServices::DataSet** set) {
    // The lock ends with this method, so the pointer handed back relies on the owner keeping the
    // state and on no set being added while it is in use.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    if (index < 0 || index >= static_cast<LONG>(s->sets.size())) return E_INVALIDARG;
    *set = &s->sets[index];
    return S_OK;
  }
  template <class F>
  HRESULT Progress(const std::string& call, F change) {
    // The shared path of the simple dialog calls: change, log, then show. The open flag is read
    // after the change, so an opening call shows the window and a closing one does not.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    change(s->progress);
    s->Log(call + " = 0");
    if (s->window && s->progress.open) s->window->Show(s->progress);
    return S_OK;
  }
  // The window's waiting messages; its Cancel button cancels.
  static void PumpWindow(const std::shared_ptr<ExportServices::State>& s) {
    // Pump runs first, so messages are handled even after a cancel. The second test keeps the
    // cancel from being logged twice.
    if (!s->window->Pump() || s->progress.cancelState == kProgressCancelled) return;
    s->progress.cancelState = kProgressCancelled;
    s->Log("ProgressDialog cancelled");
  }

  std::weak_ptr<ExportServices::State> state_;
};

}  // namespace

ExportServices::ExportServices(HostFramework& framework, HostObject& host)
    : state_(std::make_shared<State>()), framework_(framework) {
  state_->framework = framework.state_;
  state_->host = &host;
  // The site comes first because its identity is the outer object for the component created next.
  auto* site = new ComponentSite(framework.state_, kExportServicesCookie);
  void* p = nullptr;
  // COM lets an aggregated object be created only through IID_IUnknown, so that is what is asked
  // for.
  if (SUCCEEDED(platform::com::CreateObject<ExportServicesComponent>(site->Identity(), IID_IUnknown, &p,
                                                                     std::weak_ptr<State>(state_))))
    site->Hold(static_cast<IUnknown*>(p));
  HostFramework::State::Entry entry;
  entry.cookie = kExportServicesCookie;
  entry.site = site;
  // Marks the entry as the host's: UnloadComponent refuses it, and the framework's notices to
  // loaded components pass it by.
  entry.own = true;
  framework.state_->entries.push_back(entry);
}

ExportServices::~ExportServices() {
  auto& entries = framework_.state_->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->cookie != kExportServicesCookie) continue;
    ComponentSite* site = it->site;
    // The site was copied out because erasing destroys the entry. Unlisting before the release
    // means a lookup by cookie cannot find a site that is going away. The loop must then stop, as
    // its iterator is no longer valid.
    entries.erase(it);
    site->Identity()->Release();
    break;
  }
}

IUnknown* ExportServices::component() const { return framework_.ComponentOf(kExportServicesCookie); }

// Adds one data set for each source of the host's map, named like "prefix 3" from the source's
// number. It appends, so a second call lists the sources again.
void ExportServices::ListHostSources(const std::string& prefix) {
  HostMap& map = state_->host->map();
  for (HostSource* source = map.NextSource(nullptr); source; source = map.NextSource(source)) {
    DataSet set;
    set.name = prefix + " " + std::to_string(source->number());
    for (const char* name : {"ZTS.DataDriver.Vect.IndexFile"}) {
      std::string value;
      // A source without this value gets no entry, and DataServer_GetDataSetParameter then answers
      // S_FALSE for it.
      if (source->Get(name, &value)) set.texts[name] = value;
    }
    set.hasUsage = true;
    set.usage = static_cast<LONG>(source->usage());
    set.connection = source;
    state_->sets.push_back(std::move(set));
  }
}

void ExportServices::AddDataSet(DataSet set) { state_->sets.push_back(std::move(set)); }
// A reference to the live list: adding a set can move the elements, so do not keep pointers into
// it.
const std::vector<ExportServices::DataSet>& ExportServices::dataSets() const { return state_->sets; }
void ExportServices::SetDrawState(LONG first, LONG second) {
  state_->draw[0] = first;
  state_->draw[1] = second;
}
std::pair<LONG, LONG> ExportServices::drawState() const { return {state_->draw[0], state_->draw[1]}; }
void ExportServices::SetFeatureTable(LONG number, std::string name) { state_->tables[number] = std::move(name); }
void ExportServices::ClearFeatureTables() { state_->tables.clear(); }
// Replaces the route in use but not the current id, so ActiveRoute_Get goes on giving the id
// chosen before.
void ExportServices::SetRoute(Route route) { state_->route = std::move(route); }
// Listing a route does not make it current; that takes SetCurrentRoute or RouteList_Select.
void ExportServices::AddRoute(LONG id, std::string name, Route route) {
  state_->routes.push_back(State::Listed{id, std::move(name), std::move(route)});
}
// The listed route is a default one, and choosing it replaces the route in use with that.
void ExportServices::AddRoute(LONG id, std::string name) { AddRoute(id, std::move(name), Route{}); }
void ExportServices::SetCurrentRoute(LONG id) { MakeCurrent(*state_, id); }
LONG ExportServices::currentRoute() const { return state_->currentRoute; }
const ExportServices::Progress& ExportServices::progress() const { return state_->progress; }
// Takes effect at the next ProgressDialog_SetPosition; a cancel already recorded stays until the
// dialog is opened again.
void ExportServices::CancelAtPosition(LONG position) { state_->cancelAt = position; }
void ExportServices::OnPosition(std::function<void(LONG)> call) { state_->onPosition = std::move(call); }
void ExportServices::SetProgressWindow(ProgressWindow* window) { state_->window = window; }
LONG ExportServices::stateValue() const { return state_->stateValue; }
void ExportServices::SetStateValue(LONG value) { state_->stateValue = value; }
const std::vector<LONG>& ExportServices::stateValues() const { return state_->stateValues; }

}  // namespace host
