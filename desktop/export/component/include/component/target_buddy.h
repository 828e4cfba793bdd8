// TargetBuddy: the export component's link to the host's target map views
// (the "Primary" and "Secondary" views). It is a small COM object of its
// own that the views report to through IVantrel_TargetMap2D_Event; the
// component gives it the framework and a callback at Attach and tears the
// link down at Detach.
//
// The views are linked on the host's notification 19 (the views exist),
// and only while a framework is held.
#pragma once

#include "hostcom/hostcom.h"
#include "platform/comobject.h"
#include "platform/comptr.h"

// What TargetBuddy reports back to: the component.
class TargetBuddyCallback {
 public:
  // A target view changed (event 8); `secondary` tells whether the view
  // that reported is the Secondary view.
  virtual void TargetBuddy_ViewChanged(bool secondary) = 0;

 protected:
  ~TargetBuddyCallback() = default;
};

class TargetBuddy final : public platform::com::ComObject<IVantrel_TargetMap2D_Event> {
 public:
  explicit TargetBuddy(IUnknown* outer);
  ~TargetBuddy() override;

  // A new link object, with one reference for the caller.
  static TargetBuddy* Create();

  // Holds the framework (with a reference) in place of one held before.
  void SetFramework(IUnknown* framework) { framework_.Reset(framework); }
  // The callback is not held: the component outlives its link.
  void SetCallback(TargetBuddyCallback* callback) { callback_ = callback; }
  // With a framework held and not linked yet: finds the Primary view (the
  // map view class) and the Secondary view by name, looking each up and
  // making it when the host has none, advises this link on each view found
  // and keeps its frame; then linked. False (nothing done) without a
  // framework.
  bool Link();
  // Teardown: unadvises from both views and releases them and their
  // view-frame interfaces, releases the framework; no longer linked.
  void Unlink();

  IUnknown* framework() const { return framework_.get(); }
  TargetBuddyCallback* callback() const { return callback_; }
  bool linked() const { return linked_; }
  IUnknown* primary() const { return primary_.get(); }
  IUnknown* secondary() const { return secondary_.get(); }
  IVantrel_ViewFrame* primaryFrame() const { return primaryFrame_.get(); }
  IVantrel_ViewFrame* secondaryFrame() const { return secondaryFrame_.get(); }

  // Event 8 of a view goes to the callback (when one is set), telling
  // whether the Secondary view reported it. Returns 0.
  HRESULT TargetMap2D_Event_Notify(LONG value1, IUnknown* view, LONG event, LONG value2) override;
  HRESULT TargetMap2D_Event_Reserved2() override { return S_OK; }

 protected:
  IUnknown* Find(REFIID iid) override;

 private:
  // Advises this link on `view`'s point for IVantrel_TargetMap2D_Event; the
  // connection's cookie, or 0 when the view has no such point or refuses.
  DWORD AdviseOn(IUnknown* view);
  // Unadvises from `view` (its connection `cookie`) and lets it go.
  static void Drop(platform::com::ComPtr<IUnknown>& view, DWORD& cookie);

  platform::com::ComPtr<IUnknown> primary_;
  platform::com::ComPtr<IUnknown> secondary_;
  platform::com::ComPtr<IUnknown> framework_;
  platform::com::ComPtr<IVantrel_ViewFrame> primaryFrame_;
  platform::com::ComPtr<IVantrel_ViewFrame> secondaryFrame_;
  DWORD primaryCookie_ = 0;
  DWORD secondaryCookie_ = 0;
  TargetBuddyCallback* callback_ = nullptr;
  bool linked_ = false;
};
