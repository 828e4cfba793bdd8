/*
 * Opens a named view in the host and wraps the calls made on views. FindNamedView walks the host's
 * view list to the entry of a given class and has OpenByName find or create the view there;
 * ViewFrameOf and ViewFrameRequest then work on the result. Failures show only as a null pointer,
 * 0 or false, without an error code.
 */
#include "component/host_views.h"

#include "component/host_lookup.h"
#include "platform/variant.h"

using platform::com::ComPtr;
using platform::com::QueryAs;

namespace {

// Find, then Create, on the named-view interface of one view-list entry.
ComPtr<IUnknown> OpenByName(IVantrel_NamedView* named, const char* name) {
  BSTR text = platform::com::BstrFromNarrow(name);
  IUnknown* view = nullptr;
  ComPtr<IUnknown> found;
  if (SUCCEEDED(named->NamedView_Find(text, &view))) found.Adopt(view);
  if (!found) {
    // Cleared so that nothing Find left behind can be taken for Create's result.
    view = nullptr;
    if (SUCCEEDED(named->NamedView_Create(text, &view))) found.Adopt(view);
  }
  SysFreeString(text);
  return found;
}

}  // namespace

ComPtr<IUnknown> FindNamedView(IUnknown* framework, REFCLSID viewClass, const char* name) {
  void* p = nullptr;
  if (!QueryHostInterface(framework, IID_IVantrel_ViewList, &p)) return {};
  ComPtr<IVantrel_ViewList> list;
  list.Adopt(static_cast<IVantrel_ViewList*>(p));
  LONG count = 0;
  if (FAILED(list->ViewList_Count(&count))) return {};
  for (LONG i = 0; i < count; ++i) {
    IUnknown* raw = nullptr;
    CLSID entryClass{};
    if (FAILED(list->ViewList_Item(i, &raw, &entryClass))) continue;
    ComPtr<IUnknown> entry;
    // Adopted before the class test, so entries of other classes are released as the loop moves
    // on.
    entry.Adopt(raw);
    if (entryClass != viewClass) continue;
    // The first entry of the class decides, whatever it answers.
    auto named = QueryAs<IVantrel_NamedView>(entry.get(), IID_IVantrel_NamedView);
    return named ? OpenByName(named.get(), name) : ComPtr<IUnknown>();
  }
  return {};
}

ComPtr<IVantrel_ViewFrame> ViewFrameOf(IUnknown* view) {
  return QueryAs<IVantrel_ViewFrame>(view, IID_IVantrel_ViewFrame);
}

LONG ViewFrameRequest(IVantrel_ViewFrame* frame, LONG code, POINT point, LONG value, IUnknown* object) {
  LONG answer = 0;
  if (!frame || FAILED(frame->ViewFrame_Request(code, point, value, object, &answer))) return 0;
  return answer;
}

// One object may hand out different pointers for different interfaces. COM promises a stable
// pointer only for IUnknown, so both sides are asked for that before they are compared. Two nulls
// are not the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  if (a == b) return true;
  auto ia = QueryAs<IUnknown>(a, IID_IUnknown);
  auto ib = QueryAs<IUnknown>(b, IID_IUnknown);
  return ia && ib && ia.get() == ib.get();
}
