// The host's views as components reach them: the view list with one entry
// per view class, each entry's views by name, and each view's frame.
#include <cstdio>

#include "platform/connpoint.h"
#include "platform/variant.h"
#include "state.h"

namespace host {
namespace {

using platform::com::ComObject;
using platform::com::ConnectionPoint;

// A view: the program's map view ("Primary", over the host map and its
// items) or one made on request (not shown: it reports nothing and takes
// nothing).
class HostView final : public ComObject<IVantrel_ViewFrame, IConnectionPointContainer> {
 public:
  // The state holds a reference to each view it lists, so a view points back weakly; a strong
  // pointer would keep both alive for good.
  HostView(IUnknown* outer, std::weak_ptr<HostFramework::State> state, std::string name, bool shown)
      : ComObject(outer), state_(std::move(state)), name_(std::move(name)), shown_(shown) {}

  // The answer is zeroed before the code is looked at, so an unknown code or an item without
  // geometry returns E_INVALIDARG with 0 in it.
  HRESULT ViewFrame_Request(LONG code, POINT point, LONG value, IUnknown* object, LONG* answer) override {
    if (!answer) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    *answer = 0;
    switch (code) {
      case kViewRequestBusy:
        *answer = shown_ && (s->viewBusy || (s->items && s->items->Dragging())) ? 1 : 0;
        return S_OK;
      case kViewRequestTakesPoint:
        *answer = shown_ && s->items && s->items->TakesPoint(point) ? 1 : 0;
        return S_OK;
      // S_OK comes back with answer 0 even when the view is not shown or no callback is set, so
      // the caller cannot tell from it that the point was shown.
      case kViewRequestShowPoint:
        if (shown_ && s->showPoint) s->showPoint(point);
        return S_OK;
      // Does not depend on shown_: a view that is not shown can still be asked which part of an
      // item lies at a point.
      case kViewRequestPartAt: {
        VantrelItemGeometry g{};
        if (!s->items || !s->items->Geometry(object, &g)) return E_INVALIDARG;
        *answer = PartAt(g.screen, point, value);
        return S_OK;
      }
      default:
        return E_INVALIDARG;
    }
  }
  HRESULT ViewFrame_ItemGeometry(IUnknown* object, VantrelItemGeometry* geometry) override {
    if (!geometry) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    return s->items && s->items->Geometry(object, geometry) ? S_OK : E_INVALIDARG;
  }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    return platform::com::FindPoint(iid, out, {&target_});
  }

  const std::string& name() const { return name_; }
  // The state keeps this address beside its reference to the view; it is valid only while that
  // reference is held.
  ConnectionPoint& target() { return target_; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_ViewFrame, static_cast<IVantrel_ViewFrame*>(this)},
                        {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)}});
  }

 private:
  std::weak_ptr<HostFramework::State> state_;
  std::string name_;
  bool shown_;
  ConnectionPoint target_{Controlling(), IID_IVantrel_TargetMap2D_Event};
};

// An entry of the view list: the views of one class, by name.
class ViewListEntry final : public ComObject<IVantrel_NamedView> {
 public:
  ViewListEntry(IUnknown* outer, std::weak_ptr<HostFramework::State> state, int classIndex)
      : ComObject(outer), state_(std::move(state)), class_(classIndex) {}

  // Names must match exactly and within the entry's own class. No match gives S_FALSE with a null
  // view, which SUCCEEDED lets through, so callers compare with S_OK.
  HRESULT NamedView_Find(BSTR name, IUnknown** view) override {
    if (!view) return E_POINTER;
    *view = nullptr;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    const std::string n = platform::com::NarrowFromBstr(name);
    for (const HostFramework::State::View& v : s->views) {
      if (v.classIndex != class_ || v.name != n) continue;
      v.object->AddRef();
      *view = v.object;
      return S_OK;
    }
    return S_FALSE;
  }
  // An existing view of that name is handed out again instead of making a second one, and in that
  // case nothing is logged.
  HRESULT NamedView_Create(BSTR name, IUnknown** view) override {
    if (!view) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (NamedView_Find(name, view) == S_OK) return S_OK;
    const std::string n = platform::com::NarrowFromBstr(name);
    const HRESULT hr = AddView(state_, class_, n, false);
    s->Log("NamedView_Create(" + Quoted(n) + ") = " + Hr(hr));
    if (FAILED(hr)) return hr;
    // AddView leaves its reference with the state and returns no pointer, so the new view is
    // looked up again to give the caller a reference of its own.
    return NamedView_Find(name, view) == S_OK ? S_OK : E_FAIL;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_NamedView, static_cast<IVantrel_NamedView*>(this)}});
  }

 private:
  std::weak_ptr<HostFramework::State> state_;
  int class_;
};

}  // namespace

const CLSID& ViewClass(int classIndex) { return classIndex == 0 ? CLSID_VantrelMapView : CLSID_VantrelSecondaryView; }

// Does not look for a view of the same name: a caller that wants unique names searches first, as
// NamedView_Create does.
HRESULT AddView(std::weak_ptr<HostFramework::State> state, int classIndex, const std::string& name, bool shown) {
  auto s = state.lock();
  if (!s) return E_UNEXPECTED;
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<HostView>(nullptr, IID_IUnknown, &p, state, name, shown);
  if (FAILED(hr)) return hr;
  auto* identity = static_cast<IUnknown*>(p);
  void* frame = nullptr;
  identity->QueryInterface(IID_IVantrel_ViewFrame, &frame);
  // QueryInterface returned an IVantrel_ViewFrame pointer as void, so it goes back to that type
  // before the step down to HostView. That step holds because the object was created as a HostView
  // just above.
  auto* view = static_cast<HostView*>(static_cast<IVantrel_ViewFrame*>(frame));
  // The identity still holds the object, so `view` stays usable after this release.
  static_cast<IVantrel_ViewFrame*>(frame)->Release();
  // The reference from CreateObject passes to the list here.
  s->views.push_back(HostFramework::State::View{classIndex, name, identity, &view->target()});
  return S_OK;
}

// The entry stores no views of its own, so two entries of one class find the same views.
HRESULT CreateViewListEntry(std::weak_ptr<HostFramework::State> state, int classIndex, IUnknown** out) {
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<ViewListEntry>(nullptr, IID_IUnknown, &p, std::move(state), classIndex);
  *out = static_cast<IUnknown*>(p);
  return hr;
}

}  // namespace host
