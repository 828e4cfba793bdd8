// A component for the framework's tests, shaped like the export component
// as far as the host sees it: it keeps its cookie and key, attaches by
// finding the five map view interfaces and the document folder, listens to
// the other components' data-server events, and offers one tab with a
// caption in its own string table.
#include <utility>
#include <vector>

#include "component/host_lookup.h"
#include "platform/comserver.h"
#include "platform/connpoint.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/variant.h"
#include "test_component.h"

namespace {

using platform::com::ComObject;

// Built on first use. Both classes and the entry points at the end get this same lock, so the
// library counts its objects in one place.
platform::com::ModuleLock& Module() {
  static platform::com::ModuleLock lock;
  return lock;
}

// Takes the pointer by reference and clears it, so dropping twice is harmless: the control may go
// with the window event and Detach then finds null.
void Drop(IUnknown*& p) {
  if (p) p->Release();
  p = nullptr;
}

class Component final : public ComObject<IVantrel_Component, IVantrel_FixedFrameworkWindowEx, IVantrel_Persist,
                                         IVantrel_DataServerEvents, ITestComponentProbe> {
 public:
  explicit Component(IUnknown* outer) : ComObject(outer, &Module()) {}
  // Frees the texts only. The interface references taken by Attach and WindowCreated are given
  // back in Detach, which the host calls before it lets go of the component.
  ~Component() override {
    SysFreeString(key_);
    SysFreeString(documents_);
  }

  // Has to come before Attach, because AdviseOthers finds the component's own list entry by
  // comparing with this cookie.
  HRESULT Component_SetCookie(SHORT cookie) override {
    cookie_ = cookie;
    return S_OK;
  }
  // The steps run in a fixed order: the five view interfaces, the folder, then the sinks. A
  // missing view interface ends it at once, so the folder text stays null and nothing is advised.
  HRESULT Component_Attach(IUnknown* framework) override {
    Drop(framework_);
    framework_ = framework;
    if (framework_) framework_->AddRef();
    for (const IID* iid : {&IID_IVantrel_Map2D_Set, &IID_IVantrel_Map2D_Get, &IID_IVantrel_Map2DView_Window,
                           &IID_IVantrel_ViewSetting, &IID_IVantrel_Map2DView_Capture}) {
      void* p = nullptr;
      // The result is stored as well as returned, so that Probe can report it later. Interfaces
      // already found stay in views_ until Detach: with the capture one missing, four are held.
      if (!QueryHostInterface(framework_, *iid, &p)) return attach_ = -10010;
      views_.push_back(static_cast<IUnknown*>(p));
    }
    void* folders = nullptr;
    // The folder service is optional: without it documents_ stays null and Attach still answers 0.
    if (QueryHostInterface(framework_, IID_IVantrel_DocumentFolders, &folders)) {
      BSTR name = platform::com::BstrFromNarrow("?Docs.KelvoExport");
      static_cast<IVantrel_DocumentFolders*>(folders)->DocumentFolders_Get(name, &documents_);
      SysFreeString(name);
      static_cast<IVantrel_DocumentFolders*>(folders)->Release();
    }
    AdviseOthers();
    return attach_ = 0;
  }
  HRESULT Component_Reserved3() override { return S_OK; }
  HRESULT Component_LayersOff() override { return S_OK; }
  HRESULT Component_Detach() override {
    // Only the other component and the connection cookie were kept, so the point is asked for
    // again to unadvise. The reference on the other component is released even if the point is no
    // longer found.
    for (auto& [other, cookie] : advised_) {
      if (auto* container = Query<IConnectionPointContainer>(other, IID_IConnectionPointContainer)) {
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(container->FindConnectionPoint(IID_IVantrel_DataServerEvents, &point))) {
          point->Unadvise(cookie);
          point->Release();
        }
        container->Release();
      }
      other->Release();
    }
    advised_.clear();
    for (IUnknown*& v : views_) Drop(v);
    views_.clear();
    Drop(control_);
    Drop(framework_);
    return S_OK;
  }
  HRESULT Component_Reserved6() override { return S_OK; }
  HRESULT Component_ComponentAdded(SHORT) override { return S_OK; }
  HRESULT Component_ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Component_LayersOn() override { return S_OK; }
  HRESULT Component_Notify(LONG, LONG) override { return S_OK; }
  HRESULT Component_ShowWindow(SHORT, SHORT) override { return S_OK; }

  HRESULT FixedFrameworkWindowEx_QueryFirst(LONG* out) override {
    if (!out) return E_POINTER;
    *out = 1;
    return S_OK;
  }
  HRESULT FixedFrameworkWindowEx_GetWindowDescription(SHORT which, HINSTANCE* module, LONG* stringId, LONG,
                                                      LONG* required, LONG* kind, LONG, BSTR* progId,
                                                      LONG* style) override {
    // There is one window, number 0. Any other number answers S_OK with the outputs untouched.
    if (which != 0) return S_OK;
    if (!module || !stringId || !required || !kind || !progId) return E_POINTER;
    // Finds this library by the address of one of its own functions. The count is left unchanged,
    // so no FreeLibrary is owed and the library can still be unloaded.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(&Module), module);
    *stringId = kTestCaptionId;
    *kind = 4;
    *progId = platform::com::BstrFromNarrow(kTestControlProgId);
    // Unlike the other outputs, the style pointer may be null.
    if (style) *style = 6;
    return S_OK;
  }
  HRESULT FixedFrameworkWindowEx_QuerySecond(LONG* out) override {
    if (!out) return E_POINTER;
    *out = -1;
    return S_OK;
  }
  // Accepts window 0 only and keeps a reference to its control, until the destroy event or Detach.
  HRESULT FixedFrameworkWindowEx_WindowCreated(SHORT which, SHORT windowCookie, IUnknown* control) override {
    if (which != 0) return E_FAIL;
    window_ = windowCookie;
    Drop(control_);
    control_ = control;
    if (control_) control_->AddRef();
    return S_OK;
  }
  HRESULT FixedFrameworkWindowEx_WindowVisibility(SHORT, SHORT) override { return S_OK; }
  // The control is released on this event, ahead of Detach; other events are ignored.
  HRESULT FixedFrameworkWindowEx_WindowEvent(SHORT, LONG event) override {
    if (event == FF_WINDOW_DESTROY_ON_HIDE) Drop(control_);
    return S_OK;
  }

  HRESULT Persist_Init(BSTR, LONG, LONG, BSTR registryPath) override {
    // A repeated call replaces the key, so the old text is freed first.
    SysFreeString(key_);
    key_ = SysAllocStringLen(registryPath, SysStringLen(registryPath));
    return S_OK;
  }
  HRESULT Persist_Method2(LONG) override { return E_NOTIMPL; }
  HRESULT Persist_IsDirty(LONG, SHORT* dirty) override {
    if (!dirty) return E_POINTER;
    *dirty = 0;
    return S_OK;
  }
  HRESULT Persist_Method4(LONG) override { return E_NOTIMPL; }
  HRESULT Persist_Save(LONG, IStorage*) override { return S_OK; }
  HRESULT Persist_Load(LONG, IStorage*) override { return S_OK; }
  HRESULT Persist_Method7(void*) override { return E_NOTIMPL; }
  HRESULT Persist_Method8(LONG, void*) override { return E_NOTIMPL; }
  HRESULT Persist_Method9(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Persist_Method10(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Persist_Method11(void*) override { return E_NOTIMPL; }
  HRESULT Persist_Method12(LONG, void*) override { return E_NOTIMPL; }
  HRESULT Persist_Method13(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Persist_Method14(LONG, LONG) override { return E_NOTIMPL; }

  // Both kinds of connection event add to the same count, so a test sees how many came but not
  // which.
  HRESULT DataServerEvents_NewConnection(SHORT, IUnknown*) override {
    ++events_;
    return S_OK;
  }
  HRESULT DataServerEvents_NewConnectionDeferred(SHORT, IUnknown*) override {
    ++events_;
    return S_OK;
  }

  // Hands out fresh copies of the two texts, so they outlast the component and the caller frees
  // them. Earlier texts in `state` are overwritten, not freed.
  HRESULT Probe(TestComponentState* state) override {
    if (!state) return E_POINTER;
    state->cookie = cookie_;
    state->attachResult = attach_;
    state->advised = static_cast<LONG>(advised_.size());
    state->events = events_;
    state->windowCookie = window_;
    state->key = SysAllocStringLen(key_, SysStringLen(key_));
    state->documents = SysAllocStringLen(documents_, SysStringLen(documents_));
    return S_OK;
  }

 protected:
  // The three component ids share one interface pointer. The casts pick the right base, since
  // every interface here brings its own IUnknown.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_Component, static_cast<IVantrel_Component*>(this)},
                        {IID_IVantrel_Component2, static_cast<IVantrel_Component*>(this)},
                        {IID_IVantrel_Component3, static_cast<IVantrel_Component*>(this)},
                        {IID_IVantrel_FixedFrameworkWindowEx, static_cast<IVantrel_FixedFrameworkWindowEx*>(this)},
                        {IID_IVantrel_Persist, static_cast<IVantrel_Persist*>(this)},
                        {IID_IVantrel_DataServerEvents, static_cast<IVantrel_DataServerEvents*>(this)},
                        {IID_ITestComponentProbe, static_cast<ITestComponentProbe*>(this)}});
  }

 private:
  // Accepts a null object. A pointer that comes back carries a reference the caller has to
  // release.
  template <class I>
  static I* Query(IUnknown* object, const IID& iid) {
    void* p = nullptr;
    return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
  }

  // Advises this component's data-server sink on every other component
  // that has a point for it; those that refuse are skipped.
  void AdviseOthers() {
    // No list means no sinks, and Attach still succeeds.
    auto* list = Query<IVantrel_ComponentList>(framework_, IID_IVantrel_ComponentList);
    if (!list) return;
    SHORT count = 0;
    list->ComponentList_GetCount(&count);
    for (SHORT i = 0; i < count; ++i) {
      IUnknown* other = nullptr;
      SHORT cookie = 0;
      if (FAILED(list->ComponentList_GetItem(i, &other, &cookie)) || !other) continue;
      DWORD connection = 0;
      // The component's own entry gets no container, so it passes through to the release below
      // without being advised.
      auto* container = cookie == cookie_ ? nullptr
                                          : Query<IConnectionPointContainer>(other, IID_IConnectionPointContainer);
      IConnectionPoint* point = nullptr;
      if (container && SUCCEEDED(container->FindConnectionPoint(IID_IVantrel_DataServerEvents, &point))) {
        if (SUCCEEDED(point->Advise(static_cast<IVantrel_DataServerEvents*>(this), &connection))) {
          // The reference from ComponentList_GetItem moves into advised_. Clearing `other` keeps
          // the release at the end of the loop from giving it back too early.
          advised_.emplace_back(other, connection);
          other = nullptr;  // kept
        }
        point->Release();
      }
      if (container) container->Release();
      if (other) other->Release();
    }
    list->Release();
  }

  // The starting values differ from what the host gives: a cookie of -1 means SetCookie never
  // came, and 1 in attach_ means Attach never ran, as it stores 0 or -10010.
  SHORT cookie_ = -1;
  SHORT window_ = -1;
  LONG attach_ = 1;
  LONG events_ = 0;
  IUnknown* framework_ = nullptr;
  IUnknown* control_ = nullptr;
  std::vector<IUnknown*> views_;
  // Each pair holds one reference on the other component and the cookie its point returned, both
  // needed by Detach.
  std::vector<std::pair<IUnknown*, DWORD>> advised_;
  BSTR key_ = nullptr;
  BSTR documents_ = nullptr;
};

// The tab's control: nothing but itself here.
class Control final : public ComObject<ITestComponentProbe> {
 public:
  explicit Control(IUnknown* outer) : ComObject(outer, &Module()) {}
  // The host only has to create and hold this object; the interface is there so that it has one to
  // answer for.
  HRESULT Probe(TestComponentState*) override { return E_NOTIMPL; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_ITestComponentProbe, static_cast<ITestComponentProbe*>(this)}});
  }
};

// `outer` is passed on so that the host can aggregate the component.
HRESULT CreateComponent(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<Component>(outer, iid, out);
}
HRESULT CreateControl(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<Control>(outer, iid, out);
}

// Both classes are served from one table, so the component and its control share one loaded
// library.
const platform::com::ServerClass kClasses[] = {
    {CLSID_TestHostComponent, "Component", kTestComponentProgId, "Qarn.TestHost.Component", "Apartment",
     CreateComponent, true},
    {CLSID_TestHostControl, "Control", kTestControlProgId, "Qarn.TestHost.Control", "Apartment", CreateControl,
     true},
};

// The id is the one GetWindowDescription returns together with this module's handle; the host
// loads the caption from the two.
void AddStrings(platform::ui::ResourceModule& module) { module.AddString(kTestCaptionId, u"Handheld Export"); }

}  // namespace

QARN_MODULE_RESOURCES("testcomponent", AddStrings)

QARN_COM_SERVER_ENTRY_POINTS(kClasses, Module())
