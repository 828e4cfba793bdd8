// The two host interface lookups.
#include "component/host_lookup.h"

namespace {

// The object's component list, with one reference, or null.
IVantrel_ComponentList* ListOf(IUnknown* object, HRESULT* hr) {
  void* p = nullptr;
  *hr = object->QueryInterface(IID_IVantrel_ComponentList, &p);
  if (FAILED(*hr)) return nullptr;
  // Success with a null pointer becomes E_NOINTERFACE, so a null return comes with a failing *hr.
  if (!p) *hr = E_NOINTERFACE;
  return static_cast<IVantrel_ComponentList*>(p);
}

}  // namespace

// Asks the object itself first, then the entries of its component list in order, and stops at the
// first that answers. On true the caller owns the reference in *out. A null object returns false
// before *out is written, so callers set it to null beforehand.
bool QueryHostInterface(IUnknown* object, REFIID iid, void** out) {
  if (!object || !out) return false;
  *out = nullptr;
  if (SUCCEEDED(object->QueryInterface(iid, out)) && *out) return true;
  *out = nullptr;
  HRESULT hr = S_OK;
  IVantrel_ComponentList* list = ListOf(object, &hr);
  if (!list) return false;
  SHORT count = 0;
  if (FAILED(list->ComponentList_GetCount(&count))) count = 0;
  bool found = false;
  for (SHORT i = 0; i < count && !found; ++i) {
    IUnknown* item = nullptr;
    SHORT cookie = 0;
    // An entry that fails or is null is passed over, so one bad component does not hide the later
    // ones.
    if (FAILED(list->ComponentList_GetItem(i, &item, &cookie)) || !item) continue;
    found = SUCCEEDED(item->QueryInterface(iid, out)) && *out;
    if (!found) *out = nullptr;
    item->Release();
  }
  list->Release();
  return found;
}

// Searches the other way round: first the components, leaving out those that carry ownCookie, and
// last the list's own object. A failing GetItem ends the search with its error, while an entry
// without the interface is merely passed over.
HRESULT FindHostComponentInterface(SHORT ownCookie, IUnknown* framework, IID iid, void** out) {
  if (!framework || !out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = S_OK;
  IVantrel_ComponentList* list = ListOf(framework, &hr);
  if (!list) return hr;
  SHORT count = 0;
  hr = list->ComponentList_GetCount(&count);
  if (FAILED(hr)) {
    list->Release();
    return hr;
  }
  for (SHORT i = 0; i < count; ++i) {
    IUnknown* item = nullptr;
    SHORT cookie = 0;
    hr = list->ComponentList_GetItem(i, &item, &cookie);
    if (FAILED(hr)) {
      list->Release();
      return hr;
    }
    if (!item) continue;
    if (cookie == ownCookie) {
      item->Release();
      continue;
    }
    void* p = nullptr;
    const bool given = SUCCEEDED(item->QueryInterface(iid, &p)) && p;
    item->Release();
    if (given) {
      *out = p;
      list->Release();
      return S_OK;
    }
  }
  void* p = nullptr;
  const bool given = SUCCEEDED(list->QueryInterface(iid, &p)) && p;
  list->Release();
  if (!given) return E_FAIL;
  *out = p;
  return S_OK;
}
