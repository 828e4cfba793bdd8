// In-place controls: what a host needs to put a control's window into one
// of its own windows and give it the keys. Our own small shapes of the
// object-embedding interfaces, with the methods the host and the export
// control call; InPlaceControl implements them over three hooks of the
// control (make its window, the window, destroy it).
//
// The host's side: SetClientSite gives the control a site; DoVerb with an
// activating verb makes the control's window as a child of the host's
// window at the given rectangle and shows it; SetObjectRects moves it;
// TranslateAccelerator is offered each key message first and runs the
// dialog keys over the control's window (S_OK: taken); Close destroys the
// window and lets the site go. IPersistStreamInit keeps nothing. Every
// other method answers E_NOTIMPL.
#pragma once

#include "platform/com.h"
#include "platform/comobject.h"
#include "platform/storage.h"
#include "platform/ui.h"

inline constexpr IID IID_IOleWindow = platform::com::Guid("{00000114-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleInPlaceObject = platform::com::Guid("{00000113-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleInPlaceObjectWindowless = platform::com::Guid("{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}");
inline constexpr IID IID_IOleInPlaceActiveObject = platform::com::Guid("{00000117-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleObject = platform::com::Guid("{00000112-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleClientSite = platform::com::Guid("{00000118-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleControl = platform::com::Guid("{B196B288-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IViewObject = platform::com::Guid("{0000010D-0000-0000-C000-000000000046}");
inline constexpr IID IID_IViewObject2 = platform::com::Guid("{00000127-0000-0000-C000-000000000046}");
inline constexpr IID IID_IViewObjectEx = platform::com::Guid("{3AF24292-0C96-11CE-A0CF-00AA00600AB8}");
inline constexpr IID IID_IPersist = platform::com::Guid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStreamInit = platform::com::Guid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");

// Verbs: show, make active in place (with or without its user interface).
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// Close options.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;

// The host's side of one embedded control.
struct IOleClientSite : IUnknown {
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;

 protected:
  ~IOleClientSite() = default;
};

struct IOleWindow : IUnknown {
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
  virtual HRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual HRESULT GetDropTarget(IUnknown** target) = 0;

 protected:
  ~IOleInPlaceObjectWindowless() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
  // S_OK when the control took the key, S_FALSE to let the host have it.
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
  virtual HRESULT OnFrameWindowActivate(BOOL active) = 0;
  virtual HRESULT OnDocWindowActivate(BOOL active) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT Close(DWORD option) = 0;
  virtual HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, const RECT* position) = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT SetExtent(DWORD aspect, SIZE* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZE* size) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;

 protected:
  ~IOleObject() = default;
};

struct IOleControl : IUnknown {
  virtual HRESULT OnMnemonic(MSG* msg) = 0;
  virtual HRESULT OnAmbientPropertyChange(LONG dispatchId) = 0;
  virtual HRESULT FreezeEvents(BOOL freeze) = 0;

 protected:
  ~IOleControl() = default;
};

struct IViewObject : IUnknown {
  virtual HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) = 0;

 protected:
  ~IViewObject() = default;
};
struct IViewObject2 : IViewObject {
  virtual HRESULT GetViewExtent(DWORD aspect, SIZE* size) = 0;

 protected:
  ~IViewObject2() = default;
};
struct IViewObjectEx : IViewObject2 {
  virtual HRESULT GetViewStatus(DWORD* status) = 0;

 protected:
  ~IViewObjectEx() = default;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};
struct IPersistStreamInit : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
  virtual HRESULT InitNew() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

namespace platform::com {

// The in-place interfaces over a control's three window hooks. The
// derived class lists its interfaces (these and its own) in Find.
template <class... Own>
class InPlaceControl : public ComObject<IViewObjectEx, IOleInPlaceObjectWindowless, IOleInPlaceActiveObject,
                                        IOleControl, IOleObject, IPersistStreamInit, Own...> {
  using Base = ComObject<IViewObjectEx, IOleInPlaceObjectWindowless, IOleInPlaceActiveObject, IOleControl, IOleObject,
                         IPersistStreamInit, Own...>;

 public:
  // --- The control's hooks ----------------------------------------------------
  virtual HWND CreateInPlaceWindow(HWND parent, const RECT& where) = 0;
  virtual HWND InPlaceWindow() const = 0;
  virtual void DestroyInPlaceWindow() = 0;
  virtual const CLSID& InPlaceClassId() const = 0;

  IOleClientSite* site() const { return site_; }

  // --- IOleObject --------------------------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override {
    if (site != nullptr) site->AddRef();
    if (site_ != nullptr) site_->Release();
    site_ = site;
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override {
    if (site == nullptr) return E_POINTER;
    *site = site_;
    if (site_ != nullptr) site_->AddRef();
    return S_OK;
  }
  HRESULT Close(DWORD) override {
    DestroyInPlaceWindow();
    return SetClientSite(nullptr);
  }
  HRESULT DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND parent, const RECT* position) override {
    if (verb != OLEIVERB_SHOW && verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
    if (site != nullptr && site != site_) SetClientSite(site);
    HWND window = InPlaceWindow();
    if (window == nullptr || !IsWindow(window)) {
      if (parent == nullptr || position == nullptr) return E_INVALIDARG;
      window = CreateInPlaceWindow(parent, *position);
      if (window == nullptr) return E_FAIL;
    }
    ShowWindow(window, SW_SHOW);
    if (site_ != nullptr) site_->OnShowWindow(TRUE);
    return S_OK;
  }
  HRESULT GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  HRESULT SetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
  HRESULT GetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
  HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }

  // --- IOleWindow, IOleInPlaceObject(Windowless) --------------------------------------
  HRESULT GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = InPlaceWindow();
    return *window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return E_NOTIMPL; }
  HRESULT UIDeactivate() override { return E_NOTIMPL; }
  HRESULT SetObjectRects(const RECT* position, const RECT*) override {
    HWND window = InPlaceWindow();
    if (position == nullptr) return E_POINTER;
    if (window == nullptr) return E_FAIL;
    MoveWindow(window, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
    return S_OK;
  }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
  HRESULT GetDropTarget(IUnknown**) override { return E_NOTIMPL; }

  // --- IOleInPlaceActiveObject ---------------------------------------------------------
  HRESULT TranslateAccelerator(MSG* msg) override {
    if (msg == nullptr) return E_POINTER;
    HWND window = InPlaceWindow();
    if (window == nullptr || !IsWindow(window)) return S_FALSE;
    if (msg->hwnd != window && !IsChild(window, msg->hwnd)) return S_FALSE;
    return IsDialogMessageW(window, msg) ? S_OK : S_FALSE;
  }
  HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }

  // --- IOleControl ---------------------------------------------------------------------
  HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
  HRESULT OnAmbientPropertyChange(LONG) override { return E_NOTIMPL; }
  HRESULT FreezeEvents(BOOL) override { return E_NOTIMPL; }

  // --- IViewObject, IViewObject2, IViewObjectEx ----------------------------------------
  HRESULT Draw(DWORD, HDC, const RECT*) override { return E_NOTIMPL; }
  HRESULT GetViewExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
  HRESULT GetViewStatus(DWORD*) override { return E_NOTIMPL; }

  // --- IPersist, IPersistStreamInit: nothing is kept ------------------------------------
  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = InPlaceClassId();
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream*) override { return S_OK; }
  HRESULT Save(IStream*, BOOL) override { return S_OK; }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    if (size == nullptr) return E_POINTER;
    *size = ULARGE_INTEGER{};
    return S_OK;
  }
  HRESULT InitNew() override { return S_OK; }

 protected:
  using Base::Base;
  ~InPlaceControl() override {
    if (site_ != nullptr) site_->Release();
  }

 private:
  IOleClientSite* site_ = nullptr;
};

}  // namespace platform::com
