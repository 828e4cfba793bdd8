// The component's event sinks on the other components, and the lookup of a
// service on the framework or another component.
#include "component/sinks.h"

#include <algorithm>

#include "component/host_lookup.h"
#include "platform/connpoint.h"

using platform::com::ComPtr;
using platform::com::QueryAs;

namespace {

// The point for `iid` of a component, or null.
ComPtr<IConnectionPoint> PointOf(IUnknown* component, const IID& iid) {
  // FindConnectionPoint returns a counted reference, and Adopt hands it to the ComPtr, so the
  // callers have nothing to release.
  ComPtr<IConnectionPoint> point;
  auto container = QueryAs<IConnectionPointContainer>(component, IID_IConnectionPointContainer);
  IConnectionPoint* p = nullptr;
  if (container && SUCCEEDED(container->FindConnectionPoint(iid, &p))) point.Adopt(p);
  return point;
}

}  // namespace

ComponentSinkMap::~ComponentSinkMap() { Unadvise(); }

bool ComponentSinkMap::AdvisedOn(SHORT cookie) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [cookie](const Pair& p) { return p.cookie == cookie; });
}

// Keeps one connection per cookie: a cookie already in pairs_ is refused before the component is
// asked. The pair is stored after Advise has succeeded, so pairs_ holds no failed connection.
bool ComponentSinkMap::AdviseOn(IUnknown* component, SHORT cookie, IUnknown* sink) {
  if (!component || !sink || AdvisedOn(cookie)) return false;
  auto point = PointOf(component, iid_);
  DWORD connection = 0;
  if (!point || FAILED(point->Advise(sink, &connection))) return false;
  // The pair holds a raw pointer, so it needs its own reference; UnadviseFrom gives it back.
  component->AddRef();
  pairs_.push_back({component, cookie, connection});
  return true;
}

// Looks the point up again, since the pair keeps just the component and the connection number. The
// component is released even when the point can't be found.
void ComponentSinkMap::UnadviseFrom(const Pair& pair) const {
  if (auto point = PointOf(pair.component, iid_)) point->Unadvise(pair.connection);
  pair.component->Release();
}

// Returns the number of new connections, not the number of components. With own cookie 3, cookie 5
// advised earlier and cookie 8 new, the result is 1.
int ComponentSinkMap::Advise(SHORT ownCookie, IUnknown* sink, IUnknown* framework) {
  auto list = QueryAs<IVantrel_ComponentList>(framework, IID_IVantrel_ComponentList);
  SHORT count = 0;
  if (!list || FAILED(list->ComponentList_GetCount(&count))) return 0;
  int advised = 0;
  for (SHORT i = 0; i < count; ++i) {
    IUnknown* item = nullptr;
    SHORT cookie = 0;
    if (FAILED(list->ComponentList_GetItem(i, &item, &cookie)) || !item) continue;
    ComPtr<IUnknown> component;
    component.Adopt(item);
    if (cookie != ownCookie && AdviseOn(component.get(), cookie, sink)) ++advised;
  }
  return advised;
}

void ComponentSinkMap::Unadvise() {
  // Taken out first: an unadvise may call back into the component.
  std::vector<Pair> pairs;
  pairs.swap(pairs_);
  for (const Pair& p : pairs) UnadviseFrom(p);
}

bool ComponentSinkMap::AdviseOne(SHORT cookie, IUnknown* sink, IUnknown* framework) {
  auto list = QueryAs<IVantrel_ComponentList>(framework, IID_IVantrel_ComponentList);
  IUnknown* item = nullptr;
  if (!list || FAILED(list->ComponentList_GetItemByCookie(cookie, &item)) || !item) return false;
  ComPtr<IUnknown> component;
  component.Adopt(item);
  return AdviseOn(component.get(), cookie, sink);
}

bool ComponentSinkMap::UnadviseOne(SHORT cookie) {
  auto it = std::find_if(pairs_.begin(), pairs_.end(), [cookie](const Pair& p) { return p.cookie == cookie; });
  if (it == pairs_.end()) return false;
  // Copied because erase invalidates the iterator, and erased before the unadvise so that a call
  // back finds the cookie already gone.
  const Pair pair = *it;
  pairs_.erase(it);
  UnadviseFrom(pair);
  return true;
}

// The framework itself is asked first, and the lookup among the components runs if it has no such
// interface. out must not be null, as it is written before any check.
bool FindOtherComponentInterface(SHORT ownCookie, IUnknown* framework, const IID& iid, void** out) {
  *out = nullptr;
  if (!framework) return false;
  if (SUCCEEDED(framework->QueryInterface(iid, out)) && *out) return true;
  *out = nullptr;
  return SUCCEEDED(FindHostComponentInterface(ownCookie, framework, iid, out)) && *out;
}
