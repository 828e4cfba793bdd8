// The framework object a component is attached to.
#include <filesystem>

#include "platform/files.h"
#include "platform/variant.h"
#include "platform/wtext.h"
#include "state.h"

namespace host {
namespace {

using platform::com::ComObject;

constexpr std::string_view kDocs = "?Docs.";
constexpr char kDocumentsFolder[] = "C:\\Documents\\";

class FrameworkObject final
    : public ComObject<IVantrel_ComponentList, IVantrel_FrameworkService, IVantrel_DocumentFolders, IVantrel_Views> {
 public:
  FrameworkObject(IUnknown* outer, std::weak_ptr<HostFramework::State> state)
      : ComObject(outer), state_(std::move(state)) {}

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
    for (const auto& [i, hr] : s->failedFetches)
      if (i == index) return hr;
    if (index < 0 || static_cast<std::size_t>(index) >= s->entries.size()) return E_INVALIDARG;
    const auto& e = s->entries[static_cast<std::size_t>(index)];
    *component = Give(e);
    *cookie = e.cookie;
    return S_OK;
  }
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
    if (n.size() > kDocs.size() && n.compare(0, kDocs.size(), kDocs) == 0) {
      path = kDocumentsFolder + n.substr(kDocs.size());
      std::error_code ec;  // a folder that cannot be made is still the answer
      std::filesystem::create_directories(platform::MapPath(platform::Widen(path)), ec);
    } else if (n == kRoutingConnectivity) {
      if (s->host.GetProductData(n, &path) != 0) hr = E_FAIL;
    } else {
      hr = kNoFolder;
    }
    if (hr == S_OK) *folder = platform::com::BstrFromNarrow(path);
    s->Log("DocumentFolders_Get(" + Quoted(n) + ") = " + Hr(hr) + (hr == S_OK ? " " + Quoted(path) : ""));
    return hr;
  }

  HRESULT FrameworkService_Request(LONG kind, void* record, LONG* answer) override {
    auto s = state_.lock();
    return s ? ServiceRequest(*s, kind, record, answer) : E_UNEXPECTED;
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
    if (s && !(iid == IID_IUnknown) && s->Withheld(0, iid)) return nullptr;
    return Lookup(iid, {{IID_IVantrel_ComponentList, static_cast<IVantrel_ComponentList*>(this)},
                        {IID_IVantrel_FrameworkService, static_cast<IVantrel_FrameworkService*>(this)},
                        {IID_IVantrel_DocumentFolders, static_cast<IVantrel_DocumentFolders*>(this)},
                        {IID_IVantrel_Views, static_cast<IVantrel_Views*>(this)}});
  }

 private:
  static IUnknown* Give(const HostFramework::State::Entry& e) {
    IUnknown* identity = e.site->Identity();
    identity->AddRef();
    return identity;
  }

  std::weak_ptr<HostFramework::State> state_;
};

}  // namespace

HRESULT CreateFrameworkObject(std::weak_ptr<HostFramework::State> state, IUnknown** out) {
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<FrameworkObject>(nullptr, IID_IUnknown, &p, std::move(state));
  *out = static_cast<IUnknown*>(p);
  return hr;
}

}  // namespace host
