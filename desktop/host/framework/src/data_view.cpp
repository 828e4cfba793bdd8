// The map view components announce their data-connection holders to, its
// drawing of their connections, and the framework service's style classes.
#include "host/data_view.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "holder.h"
#include "host/connection_drawing.h"
#include "state.h"

namespace host {
namespace {

// Process-wide: the components that asked keep their classes for the process.
std::deque<StyleClass>& StyleClasses() {
  // A deque because push_back leaves existing elements where they are. The pointers FindStyleClass
  // hands out stay good while further classes are added.
  static std::deque<StyleClass> classes;
  return classes;
}

constexpr std::int32_t kQueryKind = 1;
// The most points taken from one item. It is both the capacity told to the connection and the size
// of the buffer behind it, so the two have to change together.
constexpr std::int32_t kPointRoom = 1024;
// A connection that never says it is done still ends the draw.
constexpr int kMaxItems = 100000;

// COM promises the same IUnknown pointer for one object whichever interface is asked, so two
// interface pointers can be compared through it. The result carries no reference and must not be
// called through.
IUnknown* Identity(IUnknown* object) {
  void* p = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(IID_IUnknown, &p))) return nullptr;
  auto* identity = static_cast<IUnknown*>(p);
  identity->Release();  // only compared
  return identity;
}

// Draws an open line, so the caller repeats the first point to close a shape. The old pen goes
// back before DeleteObject, since a pen still selected into a DC can't be deleted.
void Stroke(HDC dc, const std::vector<POINT>& points, COLORREF colour, int width) {
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

// Returns null for a code that was never given out, and DrawConnections then skips the item.
const StyleClass* FindStyleClass(std::uint32_t classCode) {
  for (const StyleClass& c : StyleClasses())
    if (c.classCode == classCode) return &c;
  return nullptr;
}

// Takes record as six LONGs and answers with a new class code. An unknown kind is refused before
// the pointers are looked at, so they may be null there.
HRESULT ServiceRequest(HostFramework::State& state, LONG kind, void* record, LONG* answer) {
  if (kind != kServiceRequestStyleClass) {
    state.Log("FrameworkService_Request(" + std::to_string(kind) + ") = " + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }
  if (record == nullptr || answer == nullptr) return E_POINTER;
  auto& classes = StyleClasses();
  StyleClass c;
  // Codes follow the order of requests: the first class gets kFirstStyleClass, the third
  // kFirstStyleClass + 2. They stay unique because classes are not removed.
  c.classCode = kFirstStyleClass + static_cast<std::uint32_t>(classes.size());
  std::copy_n(static_cast<const LONG*>(record), 6, c.record);
  classes.push_back(c);
  RegisterComponentStyle(c.classCode, c.record);  // the host map draws the class from now on
  *answer = static_cast<LONG>(c.classCode);
  // The longest line is 129 characters, with six numbers of 11 characters each, so it fits with
  // its terminator.
  char line[160];
  std::snprintf(line, sizeof line, "FrameworkService_Request(3, {%d, %d, %d, %d, %d, %d}) = 0: class 0x%08X",
                c.record[0], c.record[1], c.record[2], c.record[3], c.record[4], c.record[5], c.classCode);
  state.Log(line);
  return S_OK;
}

// Registers the holder factory with COM, so that code in this process can create holders by class
// id while the view lives. MULTIPLEUSE lets the one registration serve repeated requests.
DataView::DataView(std::weak_ptr<HostFramework::State> state) : state_(std::move(state)) {
  IUnknown* factory = nullptr;
  if (SUCCEEDED(CreateHolderFactory(state_, &factory))) {
    CoRegisterClassObject(CLSID_VantrelDataConnectionHolder, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &classCookie_);
    factory->Release();  // the class table holds it now
  }
}

DataView::~DataView() {
  if (classCookie_ != 0) CoRevokeClassObject(classCookie_);
}

// Accepts a connection only for the map component's own site, compared by COM identity because
// view may be another interface of it. Refusals are logged too and change nothing. The same
// connection may be announced under several ids, each with its own entry.
HRESULT DataView::Announce(IUnknown* holder, IUnknown* view, SHORT viewId, ztDataConnection* connection) {
  auto s = state_.lock();
  if (!s) return E_UNEXPECTED;
  const HostFramework::State::Entry* map = s->Find(kMapComponentCookie);
  HRESULT hr = S_OK;
  if (connection == nullptr)
    hr = E_UNEXPECTED;
  else if (map == nullptr || view == nullptr || Identity(view) != map->site->Identity())
    hr = E_INVALIDARG;
  s->Log("DataConnectionView_Attach(" + std::to_string(viewId) + ") = " + Hr(hr));
  if (FAILED(hr)) return hr;
  announced_.push_back(Announcement{holder, viewId, connection});
  s->host.map().AddDataSource(connection);
  return S_OK;
}

// Removes the first entry matching both holder and id. While refuseDetach_ is set it fails with
// E_FAIL and the entry stays, even if it would have matched.
HRESULT DataView::Withdraw(IUnknown* holder, SHORT viewId) {
  auto s = state_.lock();
  if (!s) return E_UNEXPECTED;
  auto it = std::find_if(announced_.begin(), announced_.end(),
                         [&](const Announcement& a) { return a.holder == holder && a.viewId == viewId; });
  HRESULT hr = S_OK;
  if (refuseDetach_)
    hr = E_FAIL;
  else if (it == announced_.end())
    hr = E_INVALIDARG;
  s->Log("DataConnectionView_Detach(" + std::to_string(viewId) + ") = " + Hr(hr));
  if (FAILED(hr)) return hr;
  // Copied out first because erase invalidates the iterator. With a connection under ids 1 and 2,
  // withdrawing 1 leaves it on the map and withdrawing 2 takes it off.
  ztDataConnection* connection = it->connection;
  announced_.erase(it);
  // The map draws a connection once, whatever number of ids it is under.
  const bool stillShown = std::any_of(announced_.begin(), announced_.end(),
                                      [&](const Announcement& a) { return a.connection == connection; });
  if (!stillShown) s->host.map().RemoveDataSource(connection);
  return S_OK;
}

// Drops whatever the holder still has announced. Unlike Withdraw it ignores refuseDetach_ and
// reports nothing.
void DataView::WithdrawAll(IUnknown* holder) {
  std::vector<ztDataConnection*> gone;
  for (auto it = announced_.begin(); it != announced_.end();) {
    if (it->holder != holder) {
      ++it;
      continue;
    }
    gone.push_back(it->connection);
    it = announced_.erase(it);
  }
  // Locked only after the list is cleaned, so the holder's entries go even when the framework
  // state no longer exists.
  auto s = state_.lock();
  if (!s) return;
  // Another holder may have announced the same connection, so the remaining entries decide whether
  // the map lets go of it.
  for (ztDataConnection* connection : gone) {
    if (std::none_of(announced_.begin(), announced_.end(),
                     [&](const Announcement& a) { return a.connection == connection; }))
      s->host.map().RemoveDataSource(connection);
  }
}

HRESULT DataView::Redraw(IUnknown* holder, SHORT viewId) {
  auto s = state_.lock();
  if (!s) return E_UNEXPECTED;
  const bool known = std::any_of(announced_.begin(), announced_.end(),
                                 [&](const Announcement& a) { return a.holder == holder && a.viewId == viewId; });
  const HRESULT hr = known ? S_OK : E_INVALIDARG;
  s->Log("DataConnectionView_Redraw(" + std::to_string(viewId) + ") = " + Hr(hr));
  if (FAILED(hr)) return hr;
  ++redraws_;
  if (s->redraw) s->redraw(true);  // the program's map window shows the change
  // With a surface the map is drawn first and the connections over it, for all views, because the
  // fresh map would otherwise lack the others' shapes.
  if (surface_ != nullptr) {
    s->host.map().Draw(surface_, surfaceRect_);
    DrawConnections(surface_, surfaceRect_, viewId, true);
  } else {
    // Without a surface the connection is still queried, for this view only, and its outlines are
    // recorded for a 640 by 480 area.
    DrawConnections(nullptr, RECT{0, 0, 640, 480}, viewId, false);
  }
  return S_OK;
}

bool DataView::Draw(HDC dc, const RECT& rect) {
  auto s = state_.lock();
  if (!s || !s->host.map().Draw(dc, rect)) return false;
  DrawConnections(dc, rect, 0, true);
  return true;
}

// Queries each chosen connection for the visible area and rebuilds outlines_ from the answers. A
// null dc records the outlines without painting. onlyView counts only when all is false.
void DataView::DrawConnections(HDC dc, const RECT& rect, SHORT onlyView, bool all) {
  auto s = state_.lock();
  if (!s) return;
  const HostMap& map = s->host.map();
  outlines_.clear();
  // One buffer serves all queries: each item overwrites the last, so points are converted before
  // the next NextItem.
  std::vector<geoPoint> points(kPointRoom);
  for (const Announcement& a : announced_) {
    if (!all && a.viewId != onlyView) continue;
    ztFeatureRecord result{};
    result.points = points.data();
    result.pointCapacity = kPointRoom;
    ztQuery query{};
    query.kind = kQueryKind;
    query.level = map.GetMagnification();
    query.rect = map.GeoOfDevice(rect);
    query.result = &result;
    ParameterSet params;
    // A connection that refuses the query is skipped without EndQuery, which is only called for a
    // query that began.
    if (a.connection->BeginQuery(&query, 0, &params) != 0) continue;
    for (int k = 0; k < kMaxItems && a.connection->NextItem(0) == 0; ++k) {
      const StyleClass* style = FindStyleClass(result.classCode);
      // Limits reading to the buffer whatever count is reported: 3000 becomes 1024. Fewer than two
      // points make no line.
      const int n = std::min(result.pointCount, kPointRoom);
      if (style == nullptr || n < 2) continue;
      std::vector<POINT> device;
      // Starts inside out, so the first point sets all four sides.
      RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      for (int i = 0; i < n; ++i) {
        const POINT p = map.GeoToDevice(result.points[i]);
        device.push_back(p);
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
      }
      // Closes the shape unless its ends already meet on the same pixel: A, B, C becomes A, B, C,
      // A.
      if (!(device.front().x == device.back().x && device.front().y == device.back().y))
        device.push_back(device.front());
      outlines_.push_back(Outline{a.viewId, result.classCode, box});
      if (dc == nullptr) continue;
      // The wide stroke goes first and the narrow one covers its middle, leaving a one-pixel
      // border on each side. A record width of 3 gives strokes of 5 and 3; 0 gives 3 and 1; 40
      // gives 18 and 16.
      const int width = std::clamp<LONG>(style->record[1], 1, 16);
      Stroke(dc, device, static_cast<COLORREF>(style->record[4]), width + 2);
      Stroke(dc, device, static_cast<COLORREF>(style->record[0]), width);
    }
    a.connection->EndQuery(0);
  }
}

}  // namespace host
