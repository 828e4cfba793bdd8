// The framework object a component is attached to.
#include <filesystem>

#include "platform/files.h"
#include "platform/variant.h"
#include "platform/wtext.h"
#include "state.h"

namespace host {
namespace {

using platform::com::ComObject;

// Answers the interfaces a component asks its framework for: the component list, document folders,
// message boxes, services, map items, tools and views. The object holds the framework's state
// weakly; a call that needs it locks it for its own duration and returns E_UNEXPECTED once it is
// gone. Message boxes open no window here: answers come from a queue in the state, and the call
// goes to the log with its result. Item and tool calls all pass through one helper to the state's
// MapItems, while view list entries are made on request.
constexpr std::string_view kDocs = "?Docs.";
// The trailing backslash lets DocumentFolders_Get append the rest of the name directly.
constexpr char kDocumentsFolder[] = "C:\\Documents\\";
// What a box nobody scripted answers: IDOK.
constexpr LONG kAnswerOk = 1;

// What the log shows of a value the box was given: a text quoted, a number
// as it is, anything else by its type.
std::string ShownValue(const VARIANT& v) {
  // A text is taken before the general conversion so that the log can tell it from a number: the
  // string 5 comes out quoted, the integer 5 bare.
  if (v.vt == VT_BSTR) return Quoted(platform::com::NarrowFromBstr(v.bstrVal));
  VARIANT text;
  VariantInit(&text);
  // A value with no text form still gets a log entry: an object pointer (VT_UNKNOWN, 13) that will
  // not convert is shown as <type 13>.
  if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return "<type " + std::to_string(v.vt) + ">";
  std::string out = platform::com::NarrowFromBstr(text.bstrVal);
  // The conversion allocated its own string, which is freed here; `out` already holds its own
  // copy.
  VariantClear(&text);
  return out;
}

// A value's text as the box shows it; the conversion's failure when it has
// none.
HRESULT BoxText(const VARIANT& v, std::string* out) {
  VARIANT text;
  VariantInit(&text);
  // On failure `out` is left as it was, and the conversion's own code goes back, so
  // MessageBox_Show can return it unchanged.
  if (HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR); FAILED(hr)) return hr;
  *out = platform::com::NarrowFromBstr(text.bstrVal);
  VariantClear(&text);
  return S_OK;
}

// Each interface is a base class of its own, so adding one means adding it both here and to the
// list in Find, or no component can query for it.
class FrameworkObject final
    : public ComObject<IVantrel_ComponentList, IVantrel_FrameworkService, IVantrel_DocumentFolders, IVantrel_Views,
                       IVantrel_MessageBox, IVantrel_FrameworkItems2, IVantrel_ToolFactory, IVantrel_ToolManager,
                       IVantrel_ViewList> {
 public:
  FrameworkObject(IUnknown* outer, std::weak_ptr<HostFramework::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  // Counts all entries, also those whose fetch is set to fail; GetItem reports that failure when
  // their index is asked for.
  HRESULT ComponentList_GetCount(SHORT* count) override {
    if (!count) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    *count = static_cast<SHORT>(s->entries.size());
    return S_OK;
  }
  HRESULT ComponentList_GetItem(SHORT index, IUnknown** component, SHORT* cookie) override {
    if (!component || !cookie) return E_POINTER;
    *component = nullptr;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Set failures are looked up before the range check, so they also work for an index past the
    // end: with two entries, a pair of 5 and E_FAIL makes index 5 return E_FAIL instead of
    // E_INVALIDARG.
    for (const auto& [i, hr] : s->failedFetches)
      if (i == index) return hr;
    // With three entries, 0 to 2 pass; -1 and 3 are refused with the component null and the cookie
    // untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= s->entries.size()) return E_INVALIDARG;
    const auto& e = s->entries[static_cast<std::size_t>(index)];
    *component = Give(e);
    *cookie = e.cookie;
    return S_OK;
  }
  // Does not consult failedFetches, so a component whose fetch by index is set to fail can still
  // be reached by its cookie.
  HRESULT ComponentList_GetItemByCookie(SHORT cookie, IUnknown** component) override {
    if (!component) return E_POINTER;
    *component = nullptr;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    const auto* e = s->Find(cookie);
    if (!e) return E_INVALIDARG;
    *component = Give(*e);
    return S_OK;
  }

  HRESULT DocumentFolders_Get(BSTR name, BSTR* folder) override {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    const std::string n = platform::com::NarrowFromBstr(name);
    std::string path;
    HRESULT hr = S_OK;
    // Something must follow the prefix: "?Docs.Plans" (11 characters against 6) becomes
    // "C:\Documents\Plans", while a bare "?Docs." goes on to the later cases.
    if (n.size() > kDocs.size() && n.compare(0, kDocs.size(), kDocs) == 0) {
      path = kDocumentsFolder + n.substr(kDocs.size());
      std::error_code ec;  // a folder that cannot be made is still the answer
      // The folder is created at the mapped path, but the caller is given the unmapped one.
      // Missing parents are created too, and the error_code overload reports a failure in `ec`
      // instead of throwing it through a COM call.
      std::filesystem::create_directories(platform::MapPath(platform::Widen(path)), ec);
    } else if (n == kRoutingConnectivity) {
      if (s->host.GetProductData(n, &path) != 0) hr = E_FAIL;
    } else {
      hr = kNoFolder;
    }
    // Any result but S_OK leaves the folder null, as set at the start.
    if (hr == S_OK) *folder = platform::com::BstrFromNarrow(path);
    s->Log("DocumentFolders_Get(" + Quoted(n) + ") = " + Hr(hr) + (hr == S_OK ? " " + Quoted(path) : ""));
    return hr;
  }

  HRESULT MessageBox_Show(VARIANT text, VARIANT caption, LONG style, LONG* answer) override {
    if (!answer) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Built before the conversions because both the failing and the answered path log it.
    const std::string line = "MessageBox(" + ShownValue(text) + ", " + ShownValue(caption) + ", " +
                             std::to_string(style) + ") = ";
    std::string shownText, shownCaption;
    // Both texts must convert before an answer is taken, so a failing call uses up no scripted
    // answer.
    HRESULT hr = BoxText(text, &shownText);
    if (SUCCEEDED(hr)) hr = BoxText(caption, &shownCaption);
    if (FAILED(hr)) {
      s->Log(line + Hr(hr));
      return hr;
    }
    *answer = TakeAnswer(*s).answer;
    s->Log(line + std::to_string(*answer));
    return S_OK;
  }

  // `checked` goes both ways: the value passed in is logged, and it stays as it was when no answer
  // is scripted.
  HRESULT MessageBox_ShowWithCheck(BSTR text, BSTR caption, BSTR checkText, LONG style, LONG* answer,
                                   VARIANT_BOOL* checked) override {
    if (!answer || !checked) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    std::string line = "MessageBoxWithCheck(" + Quoted(platform::com::NarrowFromBstr(text)) + ", " +
                       Quoted(platform::com::NarrowFromBstr(caption)) + ", " +
                       Quoted(platform::com::NarrowFromBstr(checkText)) + ", " + std::to_string(style) + ", " +
                       std::to_string(*checked) + ") = ";
    // Must be read before TakeAnswer, which removes the entry: with one answer queued, the queue
    // is already empty afterwards and its check state would be ignored.
    const bool scripted = !s->boxAnswers.empty();
    const State::BoxAnswer a = TakeAnswer(*s);
    *answer = a.answer;
    if (scripted) *checked = a.checked;
    s->Log(line + std::to_string(*answer) + " checked " + std::to_string(*checked));
    return S_OK;
  }

  HRESULT FrameworkService_Request(LONG kind, void* record, LONG* answer) override {
    auto s = state_.lock();
    return s ? ServiceRequest(*s, kind, record, answer) : E_UNEXPECTED;
  }

  // The item service, the tool factory and the tool manager (map_items.h).
  HRESULT FrameworkItems2_Register(IUnknown* client, IUnknown** connection, IVantrel_HostRequests** items) override {
    return Items([&](MapItems& m) { return m.Register(client, connection, items); });
  }
  HRESULT FrameworkItems2_Unregister(IUnknown* client) override {
    return Items([&](MapItems& m) { return m.Unregister(client); });
  }
  HRESULT FrameworkItems2_RemoveAt(IUnknown* connection, geoPoint at, LONG value1, LONG value2) override {
    return Items([&](MapItems& m) { return m.RemoveAt(connection, at, value1, value2); });
  }
  HRESULT FrameworkItems2_Announce(IUnknown* connection, LONG id1, LONG id2, LONG value1, LONG value2) override {
    return Items([&](MapItems& m) { return m.Announce(connection, id1, id2, value1, value2); });
  }
  HRESULT FrameworkItems2_RedrawItem(IUnknown* connection, LONG id1, LONG id2, LONG kind) override {
    return Items([&](MapItems& m) { return m.RedrawItem(connection, id1, id2, kind); });
  }
  HRESULT FrameworkItems2_RemoveItem(IUnknown* connection, LONG id1, LONG id2) override {
    return Items([&](MapItems& m) { return m.RemoveItem(connection, id1, id2); });
  }
  HRESULT FrameworkItems2_ClearTool() override {
    return Items([&](MapItems& m) { return m.ClearTool(); });
  }
  HRESULT FrameworkItems2_Redraw(LONG value) override {
    return Items([&](MapItems& m) { return m.Redraw(value); });
  }
  HRESULT ToolFactory_Create(REFCLSID toolClass, IUnknown** tool) override {
    return Items([&](MapItems& m) { return m.CreateTool(toolClass, tool); });
  }
  HRESULT ToolManager_SetMode(LONG mode) override {
    return Items([&](MapItems& m) { return m.SetToolMode(mode); });
  }

  // The view list: one entry per view class.
  HRESULT ViewList_Count(LONG* count) override {
    // Needs no state, so the count is available even after the framework has gone.
    if (!count) return E_POINTER;
    *count = kViewClasses;
    return S_OK;
  }
  HRESULT ViewList_Item(LONG index, IUnknown** entry, CLSID* viewClass) override {
    if (!entry || !viewClass) return E_POINTER;
    *entry = nullptr;
    if (index < 0 || index >= kViewClasses) return E_INVALIDARG;
    *viewClass = ViewClass(index);
    // The state is handed on unlocked, so this method itself makes no check that the framework is
    // alive. The class is already written by then, even if creating the entry fails.
    return CreateViewListEntry(state_, index, entry);
  }

  HRESULT Views_GetShownWindow(SHORT* windowCookie) override {
    if (!windowCookie) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    *windowCookie = s->shownWindow;
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    auto s = state_.lock();
    // IUnknown is exempt, since COM relies on it for an object's identity. Once the state is gone
    // nothing is withheld.
    if (s && !(iid == IID_IUnknown) && s->Withheld(0, iid)) return nullptr;
    return Lookup(iid, {{IID_IVantrel_ComponentList, static_cast<IVantrel_ComponentList*>(this)},
                        {IID_IVantrel_FrameworkService, static_cast<IVantrel_FrameworkService*>(this)},
                        {IID_IVantrel_DocumentFolders, static_cast<IVantrel_DocumentFolders*>(this)},
                        {IID_IVantrel_Views, static_cast<IVantrel_Views*>(this)},
                        {IID_IVantrel_MessageBox, static_cast<IVantrel_MessageBox*>(this)},
                        {IID_IVantrel_FrameworkItems2, static_cast<IVantrel_FrameworkItems2*>(this)},
                        {IID_IVantrel_ToolFactory, static_cast<IVantrel_ToolFactory*>(this)},
                        {IID_IVantrel_ToolManager, static_cast<IVantrel_ToolManager*>(this)},
                        {IID_IVantrel_ViewList, static_cast<IVantrel_ViewList*>(this)}});
  }

 private:
  using State = HostFramework::State;
  // The next scripted answer, or IDOK for a box nobody scripted.
  static State::BoxAnswer TakeAnswer(State& s) {
    // An empty queue is a normal case and can be asked any number of times.
    if (s.boxAnswers.empty()) return {kAnswerOk, VARIANT_FALSE};
    // Copied first, because pop_front destroys the element.
    const State::BoxAnswer a = s.boxAnswers.front();
    s.boxAnswers.pop_front();
    return a;
  }

  // Runs `call` on the state's MapItems. The local shared pointer keeps the state alive until the
  // call returns, which is also why the callers' lambdas may capture their arguments by reference.
  template <class F>
  HRESULT Items(F&& call) {
    auto s = state_.lock();
    if (!s || !s->items) return E_UNEXPECTED;
    return call(*s->items);
  }

  // Returns the site's identity with a reference added for the caller, who must release it.
  static IUnknown* Give(const HostFramework::State::Entry& e) {
    IUnknown* identity = e.site->Identity();
    identity->AddRef();
    return identity;
  }

  std::weak_ptr<HostFramework::State> state_;
};

}  // namespace

// Created without an outer object. `p` can be cast straight to IUnknown because exactly that
// interface was requested.
HRESULT CreateFrameworkObject(std::weak_ptr<HostFramework::State> state, IUnknown** out) {
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<FrameworkObject>(nullptr, IID_IUnknown, &p, std::move(state));
  *out = static_cast<IUnknown*>(p);
  return hr;
}

}  // namespace host
