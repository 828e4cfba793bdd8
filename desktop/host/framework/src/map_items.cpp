// The host's items on the map, their data objects and the host's tools.
#include "host/map_items.h"

#include <algorithm>
#include <cstdio>

#include "host/connection_drawing.h"
#include "platform/comobject.h"
#include "platform/ui.h"
#include "state.h"

namespace host {
namespace {

using platform::com::ComObject;

// The host's own identities for the objects it hands out; a component never
// asks for them.
inline constexpr IID IID_HostItemConnection = hostcom::Guid("{6A0E3D21-7C55-4F0B-9E1A-2B7D4C9F1E01}");
// Marks an ItemEvent. Geometry asks for this identity before it downcasts, so an object from
// elsewhere is turned away instead of being misread.
inline constexpr IID IID_HostItemEvent = hostcom::Guid("{6A0E3D21-7C55-4F0B-9E1A-2B7D4C9F1E02}");

// The destructor is protected and not virtual, so nobody can delete through this interface;
// lifetime goes through Release.
struct IHostItemConnection : IUnknown {
  virtual int Number() = 0;

 protected:
  ~IHostItemConnection() = default;
};

// The token a client receives from Register. It carries just the registration's number, so a token
// kept after Unregister does no harm: ByNumber no longer finds that number and the call fails with
// an error code.
class ItemConnection final : public ComObject<IHostItemConnection> {
 public:
  ItemConnection(IUnknown* outer, int number) : ComObject(outer), number_(number) {}
  int Number() override { return number_; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_HostItemConnection, static_cast<IHostItemConnection*>(this)}});
  }

 private:
  int number_;
};

// Forwards a component's requests to MapItems::Request under the registration's number. It holds
// the state weakly, so a component may keep this object longer than the host lives; its calls then
// return E_UNEXPECTED.
class ItemsObject final : public ComObject<IVantrel_HostRequests> {
 public:
  ItemsObject(IUnknown* outer, std::weak_ptr<HostFramework::State> state, int number)
      : ComObject(outer), state_(std::move(state)), number_(number) {}
  HRESULT HostRequests_Send(LONG code, const LONG* values, LONG count, IUnknown*, LONG* answer,
                            LONG answerCount) override {
    auto s = state_.lock();
    if (!s || !s->items) return E_UNEXPECTED;
    return s->items->Request(number_, code, values, count, answer, answerCount);
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_HostRequests, static_cast<IVantrel_HostRequests*>(this)}});
  }

 private:
  std::weak_ptr<HostFramework::State> state_;
  int number_;
};

// Gives 0 for null and for any object that is not one of the host's connections. FindMutable reads
// 0 as "no registration", so no registration may ever carry that number.
int NumberOf(IUnknown* connection) {
  void* p = nullptr;
  if (!connection || FAILED(connection->QueryInterface(IID_HostItemConnection, &p))) return 0;
  auto* c = static_cast<IHostItemConnection*>(p);
  const int n = c->Number();
  c->Release();
  return n;
}

std::string Values(const LONG* values, LONG count) {
  std::string s;
  for (LONG i = 0; i < count; ++i) s += (i ? ", " : "") + std::to_string(values[i]);
  return s;
}

// All four edges count as inside, unlike PtInRect, which leaves out right and bottom. The
// rectangle must have left <= right and top <= bottom, which Normalised provides.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

RECT Grown(const RECT& r, LONG by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Takes two opposite corners in either order: (30, 5) and (10, 20) give {10, 5, 30, 20}.
RECT Normalised(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// Tells which part of the rectangle the point grips: 1 left, 2 top, 3 right, 4 bottom, 5 top left,
// 6 top right, 7 bottom right, 8 bottom left. With {10, 10, 50, 40} and tolerance 3, (12, 25)
// gives 1 and (49, 39) gives 7. Both the interior and a point outside give 0, so a caller that
// must tell them apart has to hit-test first. The switch in Draw depends on these numbers.
LONG PartAt(const RECT& r, POINT p, LONG tolerance) {
  if (!Contains(Grown(r, tolerance), p)) return 0;
  const bool left = std::abs(p.x - r.left) <= tolerance;
  // In a rectangle so narrow that both edges are within the tolerance, the left one wins, and
  // likewise top over bottom; a grip never names two opposite edges.
  const bool right = !left && std::abs(p.x - r.right) <= tolerance;
  const bool top = std::abs(p.y - r.top) <= tolerance;
  const bool bottom = !top && std::abs(p.y - r.bottom) <= tolerance;
  // Corners come before edges, because a point at a corner passes the edge tests too.
  if (top && left) return 5;
  if (top && right) return 6;
  if (bottom && right) return 7;
  if (bottom && left) return 8;
  if (left) return 1;
  if (top) return 2;
  if (right) return 3;
  if (bottom) return 4;
  return 0;
}

// What an item event carries: the item, where the drag began and where the
// pointer is. The view frame reads it back (ViewGeometry).
class MapItems::ItemEvent final : public ComObject<IUnknown> {
 public:
  ItemEvent(IUnknown* outer, IUnknown* itemConnection, LONG itemId1, LONG itemId2, RECT itemScreen, POINT now,
            POINT back, LONG keyState)
      : ComObject(outer), connection(itemConnection), id1(itemId1), id2(itemId2), screen(itemScreen), pointer(now),
        move(back), keys(keyState) {}
  IUnknown* connection;  // no reference: the registration holds it
  LONG id1, id2;
  RECT screen;
  POINT pointer;
  // Zero for the events of a press; for the end of a drag, the start minus the end.
  POINT move;
  LONG keys;

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_HostItemEvent, static_cast<IUnknown*>(this)}}); }
};

// One class serves as both the edit tool and the pick tool; toolClass decides which branches
// apply. The factory's caller owns the first reference, MapItems adds one only while the tool is
// current, and tools_ and newest_ hold bare pointers.
class MapItems::Tool final : public ComObject<IVantrel_ToolControl> {
 public:
  Tool(IUnknown* outer, std::weak_ptr<HostFramework::State> state, const CLSID& madeAs)
      : ComObject(outer), state_(std::move(state)), toolClass(madeAs) {}
  ~Tool() override {
    if (client) client->Release();
    if (edited) edited->Release();
    // Takes the bare pointer out of tools_ and newest_ before the memory goes. current_ needs no
    // such care, since it holds a reference and a current tool therefore cannot get here.
    if (auto s = state_.lock(); s && s->items) s->items->ToolGone(this);
  }

  // Null takes the client away and succeeds. A client without IVantrel_ToolEvents is refused with
  // E_NOINTERFACE, but the previous client is released all the same, so the tool is then left with
  // none.
  HRESULT ToolControl_SetClient(IUnknown* newClient, LONG, LONG) override {
    IVantrel_ToolEvents* events = nullptr;
    void* p = nullptr;
    if (newClient && SUCCEEDED(newClient->QueryInterface(IID_IVantrel_ToolEvents, &p)))
      events = static_cast<IVantrel_ToolEvents*>(p);
    // The new client was queried, and so referenced, before this release; setting the same client
    // again cannot drop its last reference.
    if (client) client->Release();
    client = events;
    // The new client has not heard event 1 yet. If the tool is current, the pending flag below
    // makes RunPending send it; otherwise MakeCurrent raises the flag later.
    attached = false;
    Log(std::string("ToolControl_SetClient = ") + (newClient && !events ? Hr(E_NOINTERFACE) : "0"));
    if (newClient && !events) return E_NOINTERFACE;
    if (auto s = state_.lock(); s && s->items && s->items->current_ == this) s->items->attachPending_ = true;
    return S_OK;
  }
  // For the configure id, settings is a list of key and value pairs: key 1 sets the edit mode, key
  // 2 the connection to edit, and other keys are merely logged. The edited id drops the connection
  // without reading the settings. Null settings are accepted only when count is not positive.
  HRESULT ToolControl_Set(LONG id, const VantrelToolSetting* settings, LONG count) override {
    if (count > 0 && !settings) return E_POINTER;
    std::string line = "ToolControl_Set(" + std::to_string(id);
    if (id == kToolSettingConfigure) {
      for (LONG i = 0; i < count; ++i) {
        const VantrelToolSetting& v = settings[i];
        line += ", (" + std::to_string(v.key) + ", " + (v.object ? std::string("object") : std::to_string(v.value)) + ")";
        if (v.key == 1) editMode = v.value;
        if (v.key == 2) SetEdited(v.object);
      }
    } else if (id == kToolSettingEdited) {
      SetEdited(nullptr);
    } else {
      Log(line + ") = " + Hr(E_INVALIDARG));
      return E_INVALIDARG;
    }
    Log(line + ") = 0");
    return S_OK;
  }
  // Cancels what the tool has under way. An edit tool ends its drag through EndDrag without a
  // report, so components hear that the drag is over but get no moved event. A pick tool empties
  // the selection without sending its client event 3.
  HRESULT ToolControl_Reset() override {
    if (auto s = state_.lock(); s && s->items) {
      MapItems& m = *s->items;
      if (IsEdit() && m.drag_.on && m.current_ == this) m.EndDrag(false, POINT{}, 0);
      if (IsPick() && !m.selection_.empty()) {
        m.selection_.clear();
        m.selectionRegistration_ = 0;
        m.Invalidate();
      }
    }
    Log("ToolControl_Reset = 0");
    return S_OK;
  }
  HRESULT ToolControl_Request(LONG code, LONG* answer) override {
    if (!answer) return E_POINTER;
    auto s = state_.lock();
    if (!s || !s->items) return E_UNEXPECTED;
    const MapItems& m = *s->items;
    if (code == kToolRequestBusy) {
      *answer = IsEdit() && m.current_ == this && m.drag_.on ? 1 : 0;
      return S_OK;
    }
    if (code == kToolRequestSelectionCount) {
      *answer = IsPick() ? static_cast<LONG>(m.selection_.size()) : 0;
      return S_OK;
    }
    return E_INVALIDARG;
  }

  bool IsEdit() const { return toolClass == CLSID_VantrelEditTool; }
  bool IsPick() const { return toolClass == CLSID_VantrelPickTool; }
  void Event(LONG event, IUnknown* object, LONG value) {
    if (client) client->ToolEvents_Event(event, object, value);
  }

  std::weak_ptr<HostFramework::State> state_;
  CLSID toolClass;
  IVantrel_ToolEvents* client = nullptr;  // one reference
  IUnknown* edited = nullptr;             // the host connection it edits, one reference
  LONG editMode = 0;
  bool attached = false;

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_ToolControl, static_cast<IVantrel_ToolControl*>(this)}});
  }

 private:
  void SetEdited(IUnknown* object) {
    // The new reference is taken before the old one is dropped, so passing the object already held
    // does not destroy it.
    if (object) object->AddRef();
    if (edited) edited->Release();
    edited = object;
  }
  void Log(const std::string& line) {
    if (auto s = state_.lock()) s->Log(line);
  }
};

// Returns false and leaves the output untouched when the object is null or is not an ItemEvent.
bool MapItems::Geometry(IUnknown* object, VantrelItemGeometry* g) const {
  void* p = nullptr;
  if (!object || !g || FAILED(object->QueryInterface(IID_HostItemEvent, &p))) return false;
  // The pointer left Find as an IUnknown pointer, so it must become one again before the downcast;
  // going straight from void to ItemEvent would skip any base offset.
  auto* e = static_cast<ItemEvent*>(static_cast<IUnknown*>(p));
  *g = VantrelItemGeometry{e->connection, e->id1, e->id2, e->screen, e->pointer, e->move, e->keys};
  e->Release();
  return true;
}

MapItems::MapItems(std::weak_ptr<HostFramework::State> state) : state_(std::move(state)) {}

MapItems::~MapItems() {
  // At the end the tools' clients may be gone already: nobody hears a
  // word, and no tool reaches back here as it goes.
  for (Tool* t : tools_) t->state_.reset();
  tools_.clear();
  // current_ is cleared before the release, so nothing that runs during it can find a tool on its
  // way out.
  if (current_) {
    Tool* t = current_;
    current_ = nullptr;
    t->Release();
  }
  for (Registration& r : registrations_) {
    r.connection->Release();
    r.items->Release();
  }
}

void MapItems::Log(const std::string& line) {
  if (auto s = state_.lock()) s->Log(line);
}

void MapItems::Invalidate(bool map) {
  if (auto s = state_.lock(); s && s->redraw) s->redraw(map);
}

// The result points into registrations_. Do not keep it across a call that may add or remove
// registrations; keep the number and use ByNumber again, as EditMouse does.
MapItems::Registration* MapItems::FindMutable(IUnknown* connection) {
  const int n = NumberOf(connection);
  return n ? ByNumber(n) : nullptr;
}

const MapItems::Registration* MapItems::Find(IUnknown* connection) const {
  // Casting const away is sound because FindMutable only searches and changes nothing.
  return const_cast<MapItems*>(this)->FindMutable(connection);
}

MapItems::Registration* MapItems::ByNumber(int number) {
  for (Registration& r : registrations_)
    if (r.number == number) return &r;
  return nullptr;
}

// The result points into the registration's list and is good only until an item is added or
// removed.
MapItems::Item* MapItems::ItemOf(Registration& r, LONG id1, LONG id2) {
  for (Item& i : r.list)
    if (i.id1 == id1 && i.id2 == id2) return &i;
  return nullptr;
}

// Registering the same client again creates nothing new: it returns the existing connection and
// items object, each with a further reference for the caller.
HRESULT MapItems::Register(IUnknown* client, IUnknown** connection, IVantrel_HostRequests** items) {
  if (!client || !connection || !items) return E_POINTER;
  *connection = nullptr;
  *items = nullptr;
  void* p = nullptr;
  if (FAILED(client->QueryInterface(IID_IVantrel_ComponentDataConnection, &p))) {
    Log("FrameworkItems2_Register = " + Hr(E_NOINTERFACE));
    return E_NOINTERFACE;
  }
  auto* events = static_cast<IVantrel_ComponentDataConnection*>(p);
  events->Release();  // kept without a reference: the client lives in its component
  IUnknown* identity = nullptr;
  // COM gives one object the same IUnknown pointer whichever interface it is asked through, so
  // this pointer can be compared to recognise a client. It is kept for that comparison, without a
  // reference.
  client->QueryInterface(IID_IUnknown, &p);
  identity = static_cast<IUnknown*>(p);
  identity->Release();
  Registration* r = nullptr;
  for (Registration& e : registrations_)
    if (e.client == identity) r = &e;
  if (!r) {
    Registration fresh;
    fresh.number = nextRegistration_++;
    fresh.client = identity;
    fresh.events = events;
    void* made = nullptr;
    // The reference that comes with each new object stays with the registration, until Unregister
    // or the destructor releases it. The caller's references are added separately below.
    platform::com::CreateObject<ItemConnection>(nullptr, IID_IUnknown, &made, fresh.number);
    fresh.connection = static_cast<IUnknown*>(made);
    platform::com::CreateObject<ItemsObject>(nullptr, IID_IVantrel_HostRequests, &made, state_, fresh.number);
    fresh.items = static_cast<IVantrel_HostRequests*>(made);
    registrations_.push_back(fresh);
    r = &registrations_.back();
  }
  r->connection->AddRef();
  r->items->AddRef();
  *connection = r->connection;
  *items = r->items;
  Log("FrameworkItems2_Register = 0: connection " + std::to_string(r->number));
  return S_OK;
}

HRESULT MapItems::Unregister(IUnknown* client) {
  void* p = nullptr;
  IUnknown* identity = nullptr;
  if (client && SUCCEEDED(client->QueryInterface(IID_IUnknown, &p))) {
    identity = static_cast<IUnknown*>(p);
    identity->Release();
  }
  // A null client, or one that gives no identity, matches nothing and ends in E_INVALIDARG.
  auto it = std::find_if(registrations_.begin(), registrations_.end(),
                         [&](const Registration& r) { return identity && r.client == identity; });
  if (it == registrations_.end()) {
    Log("FrameworkItems2_Unregister = " + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }
  // A copy, because erase destroys the entry while its two references still have to be released.
  // They go last, once the drag and the selection no longer name this registration.
  const Registration gone = *it;
  registrations_.erase(it);
  if (drag_.on && drag_.registration == gone.number) drag_ = Drag{};
  if (selectionRegistration_ == gone.number) {
    selection_.clear();
    selectionRegistration_ = 0;
  }
  Log("FrameworkItems2_Unregister = 0: connection " + std::to_string(gone.number));
  gone.connection->Release();
  gone.items->Release();
  Invalidate();
  return S_OK;
}

// Finds an item's rectangle in device pixels, from the two corners of kPropertyRect if it has at
// least four values, else as the box around the four points of kPropertyPoints. With neither it
// returns false and leaves the output alone. It is worked out afresh on each call, so it follows
// the map's current view.
bool MapItems::ScreenRect(const Item& item, RECT* rect) const {
  auto s = state_.lock();
  if (!s) return false;
  const HostMap& map = s->host.map();
  auto it = item.properties.find(kPropertyRect);
  if (it != item.properties.end() && it->second.size() >= 4) {
    const auto& v = it->second;
    const POINT a = map.GeoToDevice(geoPoint{static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1])});
    const POINT b = map.GeoToDevice(geoPoint{static_cast<std::uint32_t>(v[2]), static_cast<std::uint32_t>(v[3])});
    *rect = Normalised(a, b);
    return true;
  }
  it = item.properties.find(kPropertyPoints);
  if (it != item.properties.end() && it->second.size() >= 8) {
    const auto& v = it->second;
    // Starts inside out, so that the first point sets all four sides.
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
      const POINT p = map.GeoToDevice(
          geoPoint{static_cast<std::uint32_t>(v[2 * i]), static_cast<std::uint32_t>(v[2 * i + 1])});
      r = RECT{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    }
    *rect = r;
    return true;
  }
  return false;
}

// Searches from the back of the list, so of overlapping items the one added last wins. An item
// without a rectangle is never hit. The result points into the list and is lost when the list
// changes.
const MapItems::Item* MapItems::ItemAt(const Registration& r, POINT at, LONG grow, bool areasOnly) const {
  for (auto it = r.list.rbegin(); it != r.list.rend(); ++it) {
    if (areasOnly && it->kind != kItemArea) continue;
    RECT rect{};
    if (ScreenRect(*it, &rect) && Contains(Grown(rect, grow), at)) return &*it;
  }
  return nullptr;
}

// Compares in map coordinates, so the result does not depend on the view. value1 and value2 are
// only logged. An unknown connection gives E_INVALIDARG, while a point that hits no item gives
// S_FALSE.
HRESULT MapItems::RemoveAt(IUnknown* connection, geoPoint at, LONG value1, LONG value2) {
  Registration* r = FindMutable(connection);
  char head[96];
  std::snprintf(head, sizeof head, "FrameworkItems2_RemoveAt(%08X %08X, %d, %d) = ", at.x, at.y, value1, value2);
  if (!r) {
    Log(head + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }
  // The topmost item whose rectangle holds the point, in map coordinates.
  for (auto it = r->list.rbegin(); it != r->list.rend(); ++it) {
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    // Coordinates are stored as signed LONG but ordered as unsigned: a stored -1 is FFFFFFFF, the
    // largest value, not one below zero. Minimum and maximum also make the order of the corners
    // irrelevant.
    auto take = [&](LONG x, LONG y) {
      const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
      x0 = std::min(x0, ux), y0 = std::min(y0, uy), x1 = std::max(x1, ux), y1 = std::max(y1, uy);
    };
    if (auto p = it->properties.find(kPropertyRect); p != it->properties.end() && p->second.size() >= 4) {
      take(p->second[0], p->second[1]);
      take(p->second[2], p->second[3]);
    } else if (auto q = it->properties.find(kPropertyPoints); q != it->properties.end() && q->second.size() >= 8) {
      for (int i = 0; i < 4; ++i) take(q->second[2 * i], q->second[2 * i + 1]);
    } else {
      continue;
    }
    if (at.x < x0 || at.x > x1 || at.y < y0 || at.y > y1) continue;
    const LONG id1 = it->id1;
    // A reverse iterator's base() lies one past its element. With three items and the iterator on
    // index 2, base() is the end, and stepping once more first gives index 2, the one to erase.
    // The id was copied above because erasing ends the iterator.
    r->list.erase(std::next(it).base());
    std::erase(selection_, id1);
    Log(std::string(head) + "0: item " + std::to_string(id1));
    Invalidate();
    return S_OK;
  }
  Log(std::string(head) + "1");
  return S_FALSE;
}

HRESULT MapItems::Announce(IUnknown* connection, LONG id1, LONG id2, LONG value1, LONG value2) {
  Registration* r = FindMutable(connection);
  Item* item = r ? ItemOf(*r, id1, id2) : nullptr;
  const HRESULT hr = item ? S_OK : E_INVALIDARG;
  Log("FrameworkItems2_Announce(" + std::to_string(id1) + ", " + std::to_string(id2) + ", " + std::to_string(value1) +
      ", " + std::to_string(value2) + ") = " + Hr(hr));
  if (item) item->announced = true;
  return hr;
}

// Only a known item counts as a redraw and invalidates the picture; kind is just logged.
HRESULT MapItems::RedrawItem(IUnknown* connection, LONG id1, LONG id2, LONG kind) {
  Registration* r = FindMutable(connection);
  const HRESULT hr = r && ItemOf(*r, id1, id2) ? S_OK : E_INVALIDARG;
  Log("FrameworkItems2_RedrawItem(" + std::to_string(id1) + ", " + std::to_string(id2) + ", " + std::to_string(kind) +
      ") = " + Hr(hr));
  if (SUCCEEDED(hr)) {
    ++itemRedraws_;
    Invalidate();
  }
  return hr;
}

HRESULT MapItems::RemoveItem(IUnknown* connection, LONG id1, LONG id2) {
  Registration* r = FindMutable(connection);
  Item* item = r ? ItemOf(*r, id1, id2) : nullptr;
  const HRESULT hr = item ? S_OK : E_INVALIDARG;
  Log("FrameworkItems2_RemoveItem(" + std::to_string(id1) + ", " + std::to_string(id2) + ") = " + Hr(hr));
  if (!item) return hr;
  // A drag must not outlive its item, so it is dropped here without a moved event.
  if (drag_.on && drag_.registration == r->number && drag_.id1 == id1 && drag_.id2 == id2) drag_ = Drag{};
  if (selectionRegistration_ == r->number) std::erase(selection_, id1);
  // The list is contiguous, so the distance from its first element is the item's index.
  r->list.erase(r->list.begin() + (item - r->list.data()));
  Invalidate();
  return S_OK;
}

HRESULT MapItems::ClearTool() {
  Log("FrameworkItems2_ClearTool = 0");
  ChoosePanTool();
  return S_OK;
}

HRESULT MapItems::Redraw(LONG value) {
  Log("FrameworkItems2_Redraw(" + std::to_string(value) + ") = 0");
  ++mapRedraws_;
  Invalidate(true);
  return S_OK;
}

// Carries out one request code for the registration with this number. Codes that only read, and
// calls with too few values, return at once without a log line; the others reach the log at the
// end.
HRESULT MapItems::Request(int number, LONG code, const LONG* values, LONG count, LONG* answer, LONG answerCount) {
  Registration* r = ByNumber(number);
  if (!r) return E_UNEXPECTED;
  if (count > 0 && !values) return E_POINTER;
  // Writes the answer only if all of it fits, otherwise E_POINTER with nothing written. Slots
  // beyond the answer are left as they were.
  auto give = [&](std::initializer_list<LONG> v) -> HRESULT {
    if (answerCount < static_cast<LONG>(v.size()) || !answer) return E_POINTER;
    std::copy(v.begin(), v.end(), answer);
    return S_OK;
  };
  const std::string head = "HostRequests_Send(" + std::to_string(code) + (count ? ", " + Values(values, count) : "") + ") = ";
  HRESULT hr = S_OK;
  switch (code) {
    case itemreq::kActivate:
      if (count < 1) return E_INVALIDARG;
      r->active = values[0] != 0;
      break;
    case itemreq::kIsActive:
      return give({r->active ? 1 : 0});
    case itemreq::kGetFlags:
      return give({r->flags});
    case itemreq::kSetFlags:
      if (count < 1) return E_INVALIDARG;
      r->flags = values[0];
      break;
    case itemreq::kClear:
      // nextId is not reset, so items created later do not take over the ids of those cleared
      // here.
      r->list.clear();
      if (selectionRegistration_ == number) selection_.clear();
      if (drag_.registration == number) drag_ = Drag{};
      Invalidate();
      break;
    case itemreq::kCreate: {
      if (count < 1) return E_INVALIDARG;
      Item item;
      item.id1 = r->nextId++;
      item.id2 = r->number;
      item.kind = values[0];
      // The ids are handed over before the item is stored; a caller without room for both gets an
      // error and no item it could not name.
      if (FAILED(hr = give({item.id1, item.id2}))) break;
      r->list.push_back(item);
      Log(head + "0: " + std::to_string(item.id1) + " " + std::to_string(item.id2));
      return S_OK;
    }
    case itemreq::kSetProperty: {
      if (count < 3) return E_INVALIDARG;
      Item* item = ItemOf(*r, values[0], values[1]);
      if (!item) {
        hr = E_INVALIDARG;
        break;
      }
      // The first two values name the item, the third the property, and the rest replace its whole
      // content. The values 7, 2, 47, 11, 12 set property 47 of item 7 2 to {11, 12}; just three
      // values leave the property present but empty.
      item->properties[values[2]].assign(values + 3, values + count);
      // An item's rectangle that changes shows on the next redraw the
      // component asks for; nothing is drawn from here.
      break;
    }
    case itemreq::kSelectedIndex: {
      // The position within the selection, 0 when none is given. The answer is the first value of
      // that item's kPropertyIndex, or 0 if it has none. A selection belonging to another
      // registration gives E_FAIL, as does a position out of range.
      const LONG n = count > 0 ? values[0] : 0;
      if (selectionRegistration_ != number || n < 0 || n >= static_cast<LONG>(selection_.size())) return E_FAIL;
      for (const Item& i : r->list) {
        if (i.id1 != selection_[static_cast<std::size_t>(n)]) continue;
        auto p = i.properties.find(kPropertyIndex);
        return give({p != i.properties.end() && !p->second.empty() ? p->second[0] : 0});
      }
      return E_FAIL;
    }
    default:
      return E_NOTIMPL;
  }
  Log(head + Hr(hr));
  return hr;
}

// --- Tools -------------------------------------------------------------------

HRESULT MapItems::CreateTool(REFCLSID toolClass, IUnknown** tool) {
  if (!tool) return E_POINTER;
  *tool = nullptr;
  if (toolClass != CLSID_VantrelEditTool && toolClass != CLSID_VantrelPickTool) {
    Log("ToolFactory_Create = " + Hr(CLASS_E_CLASSNOTAVAILABLE));
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  void* made = nullptr;
  const HRESULT hr = platform::com::CreateObject<Tool>(nullptr, IID_IVantrel_ToolControl, &made, state_, toolClass);
  if (FAILED(hr)) return hr;
  auto* t = static_cast<Tool*>(static_cast<IVantrel_ToolControl*>(made));
  tools_.push_back(t);
  // SetToolMode makes this one current when the component's tool is asked for, so the tool created
  // last takes precedence.
  newest_ = t;
  *tool = static_cast<IVantrel_ToolControl*>(t);
  Log(std::string("ToolFactory_Create(") + (t->IsEdit() ? "edit" : "pick") + ") = 0");
  return S_OK;
}

void MapItems::ToolGone(Tool* tool) {
  std::erase(tools_, tool);
  if (newest_ == tool) newest_ = nullptr;
}

// Puts a tool in charge of the map, or none for null, which leaves the pointer to the host. The
// new tool's client is not told here: the pending flag leaves event 1 to RunPending, at the next
// mouse or key message.
void MapItems::MakeCurrent(Tool* tool) {
  if (tool == current_) return;
  Tool* old = current_;
  current_ = tool;
  if (drag_.on) drag_ = Drag{};
  if (tool) {
    tool->AddRef();
    tool->attached = false;
    attachPending_ = true;
  }
  if (old) {
    // The tool that loses the map hears it while it still holds a reference.
    if (old->attached) {
      old->attached = false;
      old->Event(2, nullptr, 0);
    }
    old->Release();
  }
  Invalidate();
}

HRESULT MapItems::SetToolMode(LONG mode) {
  HRESULT hr = S_OK;
  if (mode == kToolModeComponent) {
    if (newest_)
      MakeCurrent(newest_);
    else
      hr = E_FAIL;
  } else if (mode == kToolModeHost) {
    MakeCurrent(nullptr);
  } else {
    hr = E_INVALIDARG;
  }
  Log("ToolManager_SetMode(" + std::to_string(mode) + ") = " + Hr(hr));
  return hr;
}

void MapItems::ChoosePanTool() { MakeCurrent(nullptr); }

// Sends event 1 to the current tool's client once per attachment. The flag is cleared even if the
// tool has no client yet; ToolControl_SetClient raises it again when one arrives.
void MapItems::RunPending() {
  if (!attachPending_) return;
  attachPending_ = false;
  Tool* t = current_;
  if (!t || t->attached || !t->client) return;
  // Set before the event, so a call that comes back here while the client is being told cannot
  // announce the tool twice.
  t->attached = true;
  auto s = state_.lock();
  IUnknown* view = nullptr;
  if (s) {
    if (const HostFramework::State::Entry* map = s->Find(kMapComponentCookie)) view = map->site->Identity();
  }
  t->AddRef();  // the client may let the tool go while it hears of it
  t->Event(1, view, 0);
  t->Release();
}

CLSID MapItems::CurrentToolClass() const { return current_ ? current_->toolClass : GUID_NULL; }

bool MapItems::Dragging() const { return drag_.on; }

// Uses the same hit test and tolerance as a press in EditMouse. True does not promise a drag,
// since the component may still decline the press.
bool MapItems::TakesPoint(POINT at) const {
  if (!current_ || !current_->IsEdit() || !current_->edited) return false;
  const Registration* r = Find(current_->edited);
  return r && ItemAt(*r, at, kPartTolerancePixels, false) != nullptr;
}

bool MapItems::Mouse(UINT message, LONG keys, POINT at) {
  // Runs first, because a client that hears it is attached may change the tool; current_ is read
  // only afterwards.
  RunPending();
  if (!current_) return false;
  if (current_->IsEdit()) return EditMouse(message, keys, at);
  if (current_->IsPick()) return PickMouse(message, at);
  return false;
}

bool MapItems::Key(UINT message, LONG key) {
  RunPending();
  if (!current_ || !current_->IsPick() || message != WM_KEYDOWN) return false;
  Tool* t = current_;
  // The client may let the tool go during the event; this reference keeps it alive until the call
  // returns.
  t->AddRef();
  t->Event(6, nullptr, static_cast<LONG>(key));
  t->Release();
  return true;
}

// A press asks the component whether the item is its own and, if so, starts a drag; moves update
// it and the release ends it. Returns true when the message is used up here.
bool MapItems::EditMouse(UINT message, LONG keys, POINT at) {
  Tool* t = current_;
  if (message == WM_LBUTTONDOWN) {
    if (drag_.on || !t->edited) return false;
    Registration* r = FindMutable(t->edited);
    const Item* item = r ? ItemAt(*r, at, kPartTolerancePixels, false) : nullptr;
    if (!item || !r->events) return false;
    RECT rect{};
    ScreenRect(*item, &rect);
    // Copies, because the events below run component code that may change the lists that r and
    // item point into.
    const LONG id1 = item->id1, id2 = item->id2;
    IUnknown* connection = r->connection;
    IVantrel_ComponentDataConnection* events = r->events;
    const int number = r->number;
    auto event = [&](LONG code, LONG kind) {
      void* p = nullptr;
      platform::com::CreateObject<ItemEvent>(nullptr, IID_IUnknown, &p, connection, id1, id2, rect, at, POINT{0, 0},
                                              keys);
      auto* object = static_cast<IUnknown*>(p);
      LONG result = 0;
      const HRESULT hr = events->ComponentDataConnection_Event(code, kind, object, &result);
      object->Release();
      Log("ComponentDataConnection_Event(" + std::to_string(code) + ", " + std::to_string(kind) + ") = " + Hr(hr) +
          " result " + std::to_string(result));
      // A failed call counts as the answer 0, so a component that fails the first question
      // declines the press.
      return SUCCEEDED(hr) ? result : LONG{0};
    };
    if (event(itemreq::kEventIsOwn, itemreq::kKindGeometry) == 0) return false;
    event(itemreq::kEventHit, itemreq::kKindHit);
    // The calls may have changed the items: the drag needs its item still.
    Registration* again = ByNumber(number);
    // The item went away during the calls. No drag begins, but the component took the press, so
    // the map must not have it as well.
    if (!again || !ItemOf(*again, id1, id2)) return true;
    // Start and current position are both the press, so the outline does not jump before the first
    // move. The rectangle is frozen here, and Draw and EndDrag both work from it.
    drag_ = Drag{true, number, id1, id2, rect, at, at, PartAt(rect, at, kPartTolerancePixels)};
    return true;
  }
  if (!drag_.on) return false;
  if (message == WM_MOUSEMOVE) {
    drag_.now = at;
    Invalidate();
    return true;
  }
  if (message == WM_LBUTTONUP) {
    EndDrag(true, at, keys);
    return true;
  }
  // While a drag is on, the remaining left and right button messages are swallowed too, so they do
  // not reach the map halfway through. The wheel and the middle button lie outside this range.
  return message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK;
}

void MapItems::EndDrag(bool report, POINT at, LONG keys) {
  // The drag is copied and cleared before any call out, so a component that asks during those
  // calls already finds the tool idle.
  const Drag d = drag_;
  drag_ = Drag{};
  Invalidate();
  auto s = state_.lock();
  if (report) {
    Registration* r = ByNumber(d.registration);
    // The registration or the item may have gone since the press; then no moved event is sent.
    if (r && r->events && ItemOf(*r, d.id1, d.id2)) {
      void* p = nullptr;
      // Start minus end: a drag from (100, 50) to (130, 40) reports (-30, 10). The rectangle sent
      // along is the one from the press, not the moved one.
      const POINT move{d.from.x - at.x, d.from.y - at.y};
      platform::com::CreateObject<ItemEvent>(nullptr, IID_IUnknown, &p, r->connection, d.id1, d.id2, d.rect, at, move,
                                              keys);
      auto* object = static_cast<IUnknown*>(p);
      LONG result = 0;
      const HRESULT hr = r->events->ComponentDataConnection_Event(itemreq::kEventMoved, itemreq::kKindGeometry, object,
                                                                  &result);
      object->Release();
      Log("ComponentDataConnection_Event(" + std::to_string(itemreq::kEventMoved) + ", " +
          std::to_string(itemreq::kKindGeometry) + ") = " + Hr(hr) + " result " + std::to_string(result));
    }
  }
  // Every component hears that the drag is over, moved or not.
  if (!s) return;
  // Cookies are collected first and each is looked up again before its call, because a component
  // may add or remove entries while it is notified.
  std::vector<SHORT> cookies;
  for (const auto& e : s->entries)
    if (!e.own) cookies.push_back(e.cookie);
  for (SHORT c : cookies) {
    const HostFramework::State::Entry* e = s->Find(c);
    if (!e) continue;
    IVantrel_Component* component = QueryAs<IVantrel_Component>(e->site->Identity(), IID_IVantrel_Component);
    if (!component) continue;
    s->Log("Notify(" + std::to_string(kNotifyDragEnded) + ", 0) = " +
           Hr(component->Component_Notify(kNotifyDragEnded, 0)));
    component->Release();
  }
}

bool MapItems::PickMouse(UINT message, POINT at) {
  if (message != WM_LBUTTONDOWN) return false;
  const Registration* hit = nullptr;
  const Item* item = nullptr;
  // The registration added last is asked first, and the search stops at the first hit. Only active
  // registrations with bit 1 of their flags set take part, and only areas count, with no tolerance
  // around them.
  for (auto it = registrations_.rbegin(); it != registrations_.rend() && !item; ++it) {
    if (!it->active || !(it->flags & 1)) continue;
    if ((item = ItemAt(*it, at, 0, true))) hit = &*it;
  }
  const std::vector<LONG> before = selection_;
  selection_.clear();
  selectionRegistration_ = 0;
  if (item) {
    selection_.push_back(item->id1);
    selectionRegistration_ = hit->number;
  }
  Log("pick " + (item ? "item " + std::to_string(item->id1) : std::string("nothing")));
  if (selection_ != before) Invalidate();  // a picked area is drawn in its second class
  // The client hears of each hit, even on the area already picked, but of a miss only when that
  // emptied a selection. The value sent is the new count, 1 or 0.
  if (item || !before.empty()) {
    Tool* t = current_;
    t->AddRef();
    t->Event(3, nullptr, static_cast<LONG>(selection_.size()));
    t->Release();
  }
  // A click on nothing leaves the pointer to the map (a pan may follow).
  return item != nullptr;
}

void MapItems::Draw(HDC dc) const {
  if (!dc) return;
  // Areas first, in the class of property 47 (the first; the second while
  // the pick tool has the area), so the outlines lie over them.
  auto s = state_.lock();
  for (const Registration& r : registrations_) {
    for (const Item& item : r.list) {
      if (item.kind != kItemArea || !s) continue;
      auto classes = item.properties.find(kPropertyAreaClasses);
      auto points = item.properties.find(kPropertyPoints);
      if (classes == item.properties.end() || classes->second.empty() || points == item.properties.end() ||
          points->second.size() < 8)
        continue;
      const bool picked = selectionRegistration_ == r.number &&
                          std::find(selection_.begin(), selection_.end(), item.id1) != selection_.end();
      // An area with classes {11, 12} is drawn in 11, and in 12 while picked; with a single class
      // it looks the same either way.
      const LONG cls = picked && classes->second.size() > 1 ? classes->second[1] : classes->second[0];
      const std::int32_t* record = ComponentStyle(static_cast<std::uint32_t>(cls));
      // An area is left out when its class has no style or the map is not showing that class.
      if (!record || !s->host.map().ShowsClass(static_cast<std::uint32_t>(cls))) continue;
      POINT ring[4];
      for (int i = 0; i < 4; ++i)
        ring[i] = s->host.map().GeoToDevice(geoPoint{static_cast<std::uint32_t>(points->second[2 * i]),
                                                     static_cast<std::uint32_t>(points->second[2 * i + 1])});
      PaintComponentItem(dc, ring, 4, record);
    }
  }
  HPEN pen = CreatePen(PS_SOLID, kOutlineWidth, kOutlineColour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves the inside of each outline unpainted, so the map and the areas show
  // through.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const Registration& r : registrations_) {
    for (const Item& item : r.list) {
      if (item.kind != kItemOutline) continue;
      auto classes = item.properties.find(kPropertyClasses);
      if (classes == item.properties.end() ||
          std::find(classes->second.begin(), classes->second.end(), kOutlineClassBorder) == classes->second.end())
        continue;
      RECT rect{};
      if (!ScreenRect(item, &rect)) continue;
      if (drag_.on && drag_.registration == r.number && drag_.id1 == item.id1 && drag_.id2 == item.id2) {
        const LONG dx = drag_.now.x - drag_.from.x, dy = drag_.now.y - drag_.from.y;
        // Works from the rectangle at the press plus the whole distance moved, so repeated drawing
        // adds no drift and the item's properties stay as they are. With part 5, {10, 10, 50, 40}
        // dragged from (10, 10) to (15, 8) becomes {15, 8, 50, 40}.
        rect = drag_.rect;
        switch (drag_.part) {
          case 0: rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}; break;
          case 1: rect.left += dx; break;
          case 2: rect.top += dy; break;
          case 3: rect.right += dx; break;
          case 4: rect.bottom += dy; break;
          case 5: rect.left += dx, rect.top += dy; break;
          case 6: rect.right += dx, rect.top += dy; break;
          case 7: rect.right += dx, rect.bottom += dy; break;
          case 8: rect.left += dx, rect.bottom += dy; break;
          default: break;
        }
      }
      // GDI's Rectangle leaves out the right and bottom coordinates, so one is added to put those
      // edges where the hit test expects them.
      Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    }
  }
  // The old objects go back first, since a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace host
