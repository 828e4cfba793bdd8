// CVantrelCompositeControl<T>: the base of the export tab's control. Its
// window is a child dialog (template 105 of the component's module) with
// the same host colours, fonts, tooltips and keyboard behaviour as the
// pages, with the composite base's differences (PageKeys::Base::Composite):
// white, white and four 0s (black text) and the stock white brush before
// the host's items arrive; WM_SETFONT with the host's normal font to each
// direct child on every refresh; static controls always on the dialog
// background; the colour interface's SetColors. Owner-drawn menus are off
// (the export control leaves them off), so WM_MEASUREITEM and WM_MENUCHAR
// pass on.
#pragma once

#include <vector>

#include "export/pages/owner_draw.h"
#include "export/pages/page_keys.h"
#include "export/pages/page_scheme.h"
#include "hostcom/hostcom.h"
#include "platform/com.h"
#include "platform/ui.h"

// The host's colour interface on the control, IVantrel_Framework_Colors,
// is declared with the host's others (hostcom/hostcom.h).

class VantrelCompositeBase : public PageKeys {
 public:
  explicit VantrelCompositeBase(int dialogId);
  // Destroys the window if it is still one and the tooltip window.
  ~VantrelCompositeBase() override;

  // Makes the window from template DialogId() of `module` as a child of
  // `parent`, placed at `where`; null when the template is missing.
  HWND CreateControlWindow(HWND parent, HINSTANCE module, const RECT& where);
  HWND window() const { return window_; }
  bool HasLiveWindow() const { return window_ != nullptr && IsWindow(window_); }
  void DestroyControlWindow();
  int DialogId() const { return dialogId_; }

  // The colour interface: stores the six, refreshes from the framework (so
  // the framework's win), the two hooks, a redraw.
  HRESULT ApplyColors(const COLORREF (&colours)[6]);
  // Reads the ten items from GetFramework() (nothing changes without the
  // items interface) and sends WM_SETFONT with the normal font (redraw on)
  // to each direct child.
  void RefreshFromFramework();

  const PageScheme& Scheme() const { return scheme_; }
  void SetDefaultButton(HWND button, bool now) { defaultButton_.Set(button, now); }
  HWND GetDefaultButton() const { return defaultButton_.Get(); }
  void SetToolTipWindow(HWND tip) { tooltip_ = tip; }
  HWND Tooltip() override { return tooltip_; }
  bool OwnerDrawnMenus() const { return ownerDrawnMenus_; }

  // --- What the control may change (besides PageKeys's) -------------------------
  virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }
  virtual void OnColorsSet() {}
  virtual void OnColorsApplied() {}
  virtual bool KeepsEditColours(HWND) { return false; }
  virtual void OnControlsReady() {}
  virtual void OnToolTipNeedText(NMHDR*) {}
  virtual COLORREF GetBackgroundColour() { return scheme_.colours[0]; }
  virtual void InitControls() { SubclassChildren(window_); }
  // The control's own messages, after the base's WM_INITDIALOG work and
  // before its message map; true when handled.
  virtual bool OnMessage(UINT /*msg*/, WPARAM, LPARAM, LRESULT* /*result*/) { return false; }
  // The window is going (WM_DESTROY).
  virtual void OnWindowDestroyed() {}

  const PageScheme* ChildScheme() override { return &scheme_; }

  // The base's message map; true when handled.
  bool BaseMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  static INT_PTR CALLBACK_Dialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  int dialogId_;
  HWND window_ = nullptr;
  HINSTANCE module_ = nullptr;
  PageScheme scheme_{PageScheme::Start::Composite};
  DefaultButton defaultButton_;
  HWND tooltip_ = nullptr;
  bool ownerDrawnMenus_ = false;
};

template <class T>
class CVantrelCompositeControl : public VantrelCompositeBase {
 public:
  explicit CVantrelCompositeControl(int dialogId) : VantrelCompositeBase(dialogId) {}
};
