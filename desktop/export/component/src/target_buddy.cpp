// The link to the host's target map views.
#include "component/target_buddy.h"

#include "component/app.h"
#include "component/host_views.h"
#include "platform/connpoint.h"

namespace {
// The view event that the callback hears of.
constexpr LONG kViewChanged = 8;
}  // namespace

TargetBuddy::TargetBuddy(IUnknown* outer) : ComObject(outer, &CKelvoExportApp::Lock()) {}

TargetBuddy::~TargetBuddy() { Unlink(); }

TargetBuddy* TargetBuddy::Create() {
  void* p = nullptr;
  if (FAILED(platform::com::CreateObject<TargetBuddy>(nullptr, IID_IVantrel_TargetMap2D_Event, &p))) return nullptr;
  return static_cast<TargetBuddy*>(static_cast<IVantrel_TargetMap2D_Event*>(p));
}

IUnknown* TargetBuddy::Find(REFIID iid) {
  return Lookup(iid, {{IID_IVantrel_TargetMap2D_Event, static_cast<IVantrel_TargetMap2D_Event*>(this)}});
}

void TargetBuddy::Drop(platform::com::ComPtr<IUnknown>& view, DWORD& cookie) {
  if (view && cookie != 0) {
    auto container = platform::com::QueryAs<IConnectionPointContainer>(view.get(), IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    if (container && SUCCEEDED(container->FindConnectionPoint(IID_IVantrel_TargetMap2D_Event, &point))) {
      point->Unadvise(cookie);
      point->Release();
    }
  }
  cookie = 0;
  view.Reset();
}

DWORD TargetBuddy::AdviseOn(IUnknown* view) {
  auto container = platform::com::QueryAs<IConnectionPointContainer>(view, IID_IConnectionPointContainer);
  IConnectionPoint* point = nullptr;
  if (!container || FAILED(container->FindConnectionPoint(IID_IVantrel_TargetMap2D_Event, &point))) return 0;
  DWORD cookie = 0;
  if (FAILED(point->Advise(static_cast<IVantrel_TargetMap2D_Event*>(this), &cookie))) cookie = 0;
  point->Release();
  return cookie;
}

bool TargetBuddy::Link() {
  if (!framework_) return false;
  // A second notification finds the views linked already: advising again
  // would make each view report every event twice.
  if (linked_) return true;
  primary_ = FindNamedView(framework_.get(), CLSID_VantrelMapView, kPrimaryViewName);
  if (primary_) {
    primaryCookie_ = AdviseOn(primary_.get());
    primaryFrame_ = ViewFrameOf(primary_.get());
  }
  secondary_ = FindNamedView(framework_.get(), CLSID_VantrelSecondaryView, kSecondaryViewName);
  if (secondary_) {
    secondaryCookie_ = AdviseOn(secondary_.get());
    secondaryFrame_ = ViewFrameOf(secondary_.get());
  }
  linked_ = true;
  return true;
}

void TargetBuddy::Unlink() {
  Drop(primary_, primaryCookie_);
  Drop(secondary_, secondaryCookie_);
  primaryFrame_.Reset();
  secondaryFrame_.Reset();
  framework_.Reset();
  linked_ = false;
}

HRESULT TargetBuddy::TargetMap2D_Event_Notify(LONG, IUnknown* view, LONG event, LONG) {
  // The view may report through another of its interfaces than the one
  // kept: the object's identity decides.
  if (callback_ && event == kViewChanged) callback_->TargetBuddy_ViewChanged(SameObject(view, secondary_.get()));
  return S_OK;
}
