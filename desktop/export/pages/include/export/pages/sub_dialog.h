// The page templates of the export tab: a page is a child dialog made from
// one dialog template of the component's module, inside the tab control's
// window. Every page gets the same behaviour there: the host's fonts and
// colours (PageScheme), owner-drawn text buttons, Tab and Shift+Tab through
// its controls and out into the host, Ctrl+Tab for the host's tabs, Enter
// and Escape for the page, Down through radio groups (PageKeys), and the
// relay of mouse moves to its tooltip window.
//
//   VantrelSubDialog<ID>            a page made from dialog template ID
//   VantrelSubDialog2<ID, Owner>    with the control that owns it
//   CKelvoExport_SubTabControl<ID>  a tab page of the export control
//                                   (export/pages/sub_tab_control.h)
//
// The three instantiations differ only in their dialog id, so the code is
// VantrelSubDialogBase's and the templates name the id.
#pragma once

#include <vector>

#include "export/pages/owner_draw.h"
#include "export/pages/page_keys.h"
#include "export/pages/page_scheme.h"
#include "platform/com.h"
#include "platform/ui.h"

class VantrelSubDialogBase : public PageKeys {
 public:
  explicit VantrelSubDialogBase(int dialogId);
  // Destroys the window if it is still one, releases the framework,
  // destroys the tooltip window.
  ~VantrelSubDialogBase() override;

  int DialogId() const { return dialogId_; }
  // Makes the page's window from the template DialogId() of `module` as a
  // child of `parent` (hidden until shown, as the template says); its
  // WM_INITDIALOG runs InitControls. Null when the template is missing.
  HWND Create(HWND parent, HINSTANCE module);
  HWND window() const { return window_; }
  bool HasLiveWindow() const { return window_ != nullptr && IsWindow(window_); }
  void DestroyPageWindow();
  HINSTANCE module() const { return module_; }

  // Keeps `framework` with a reference (releasing one held before), reads
  // the host's ten framework items from it, then OnControlsReady and a
  // redraw. Without the items interface the colours stay.
  void GiveFramework(IUnknown* framework);
  // The framework the page was given (no reference added).
  IUnknown* HeldFramework() const { return framework_; }

  // The default button: both the old and the new one are redrawn on a
  // change, at once with `now`.
  void SetDefaultButton(HWND button, bool now) { defaultButton_.Set(button, now); }
  HWND GetDefaultButton() const { return defaultButton_.Get(); }

  // The tooltip window a page made (destroyed with the page).
  void SetToolTipWindow(HWND tip) { tooltip_ = tip; }
  HWND Tooltip() override { return tooltip_; }
  // A child that keeps the default edit colours.
  void KeepDefaultEditColours(HWND child) { defaultEditColours_.push_back(child); }

  const PageScheme& Scheme() const { return scheme_; }
  PageScheme& Scheme() { return scheme_; }
  // What the owner-drawn painters read: the scheme, the default button and
  // the page's module.
  OwnerDrawScheme Painting() const { return scheme_.Painting(GetDefaultButton(), module_); }

  // --- What a page may change (besides PageKeys's) -------------------------------
  virtual void OnNotify() {}
  // True when the page drew the item itself; false: the standard text button.
  virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }
  virtual void OnControlsReady() {}
  virtual bool KeepsEditColours(HWND) { return false; }
  virtual void OnInitControls() {}
  // The tooltip text of control `id` into `text` (80 characters).
  virtual void GetToolTipText(int /*id*/, char* /*text*/) {}
  virtual void AddToolTip(int /*id*/) {}
  virtual void RemoveToolTip(int /*id*/) {}
  virtual void OnToolTipNeedText(NMHDR*) {}
  virtual bool IsTabControl(int /*id*/) { return false; }
  virtual bool IsButtonColouredStatic(HWND) { return false; }
  // Subclasses the tab-stop children, then OnInitControls and
  // OnControlsReady.
  virtual void InitControls();
  // The page class's own messages, before the template's: true when
  // handled, with the message's result.
  virtual bool OnMessage(UINT /*msg*/, WPARAM, LPARAM, LRESULT* /*result*/) { return false; }

  const PageScheme* ChildScheme() override { return &scheme_; }

  // The template's own message handling (after OnMessage); true when
  // handled. Public for the tests, which send messages without a window.
  bool TemplateMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  static INT_PTR CALLBACK_Dialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  int dialogId_;
  HWND window_ = nullptr;
  HINSTANCE module_ = nullptr;
  IUnknown* framework_ = nullptr;  // one reference
  PageScheme scheme_{PageScheme::Start::Page};
  DefaultButton defaultButton_;
  HWND tooltip_ = nullptr;
  std::vector<HWND> defaultEditColours_;
};

template <int ID>
class VantrelSubDialog : public VantrelSubDialogBase {
 public:
  static constexpr int IDD = ID;
  VantrelSubDialog() : VantrelSubDialogBase(ID) {}
};

// A page with the control that owns it (not owned).
template <int ID, class Owner>
class VantrelSubDialog2 : public VantrelSubDialog<ID> {
 public:
  explicit VantrelSubDialog2(Owner* owner) : owner_(owner) {}
  Owner* owner() const { return owner_; }

 private:
  Owner* owner_;
};
