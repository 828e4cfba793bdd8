// CKelvoExport_Control: the control on the host's "Handheld Export" tab.
// The host makes it from the ProgID that the component names; the component
// connects it, moves the page state in and out (SetState, GetState) and
// drives the page with numbered commands (the message method); the page's
// requests go back to the component's message method through the Request
// functions below.
//
// A COM class made by an ordinary factory: it can be aggregated and answers
// IViewObjectEx (also as IUnknown), IViewObject2, IViewObject,
// IOleInPlaceObjectWindowless, IOleInPlaceObject, IOleWindow,
// IOleInPlaceActiveObject, IOleControl, IOleObject, IPersistStreamInit,
// IPersist and IVantrel_KelvoExport_Control; not IVantrel_Framework_Colors,
// which it implements all the same. The host activates it in place
// (platform/oleinplace.h): its window is the child dialog 105 of the
// component's module, with the composite base's colours and keys
// (composite.h). It hosts one page at a time, made by its page factory
// (by default the page templates over dialogs 216 and 228; a factory that
// makes nothing leaves commands, state and selection doing nothing).
//
// Every call comes on the host's user-interface thread. The methods may be
// entered again while one runs: a page that pumps messages during an
// export can send a request whose answer reaches the control again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "export/control/composite.h"
#include "export/control/export_page.h"
#include "export/kelvoexport.h"
#include "handheld/handheldsettings.h"
#include "platform/comobject.h"
#include "platform/comptr.h"
#include "platform/oleinplace.h"
#include "platform/variant.h"

class CKelvoExport_Control;

// Makes the page of a kind for its owner, or null when it cannot.
using ExportPageFactory = std::function<std::unique_ptr<ExportPage>(ExportPageKind, CKelvoExport_Control& owner)>;

// The pages the control makes unless told otherwise: the page templates
// over dialog 216 (the export page) and 228 (the alternate page).
ExportPageFactory TemplatePageFactory();

// The control's window template.
inline constexpr int kControlDialogId = 105;

class CKelvoExport_Control final
    : public platform::com::InPlaceControl<IVantrel_KelvoExport_Control, IVantrel_Framework_Colors>,
      public CVantrelCompositeControl<CKelvoExport_Control> {
 public:
  explicit CKelvoExport_Control(IUnknown* outer);
  // With the pages the module makes (the export page and the alternate page).
  CKelvoExport_Control(IUnknown* outer, ExportPageFactory pages);
  ~CKelvoExport_Control() override;

  // The factory's create function.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out);

  // --- IVantrel_KelvoExport_Control -------------------------------------------
  // Clears the result, then carries out command `message` on the page that
  // exists (the export page first, else the alternate page). Unknown ids,
  // no page, and a command for the other kind of page: nothing, S_OK. A
  // parameter that cannot be converted to the command's type gives E_FAIL
  // and nothing is done. The result stays empty. E_POINTER without a result.
  HRESULT KelvoExport_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;
  // Releases the component and framework held before, keeps the new ones
  // with a reference each and stores both cookies. Returns 0.
  HRESULT KelvoExport_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                      SHORT windowCookie) override;
  // Null: 0. The record's registry path and pro_status go to the settings,
  // the page SelectedSubtab is selected, both values go to the settings
  // again (the page may have been made from them) and the page applies the
  // record. Returns 0.
  HRESULT KelvoExport_Control_SetState(ControlState* state) override;
  // Null: 0. Writes SelectedSubtab (the selected page id) and what the
  // page holds: the export page its four checks (0 or 1), the Palm user's
  // position, the chosen file's item data, the create mode and the file
  // box text; the alternate page directions 0, map 1, its select check,
  // Palm user 0, the chosen file's item data, the file box text and its
  // zoom choice. The text: at most 255 characters and a zero after them;
  // the record's last byte of it is always 0. Nothing else is written.
  // Returns 0.
  HRESULT KelvoExport_Control_GetState(ControlState* state) override;
  // Releases the component and the framework and clears both. Returns 0.
  HRESULT KelvoExport_Control_Disconnect() override;

  // --- Requests of the pages: the component's commands ----------------------------
  // Each asks the connected component for IVantrel_KelvoExport_Component,
  // sends the command with its parameters and returns:
  //   0 without sending anything when no component is connected;
  //   kExportHostFailure (-10010) when the interface is missing, the call
  //     fails, or the result has no value of the type the request expects;
  //   the code of a VT_ERROR result;
  //   otherwise 0, with the value (when an out pointer is given; a BOOL as
  //     true or false).
  // The export requests (ExportMap, ExportRoute, QueueMapFile) first read
  // the current device from the settings: below 1 gives kExportNoDevice
  // (-10005) and nothing is sent. Out values are written only with 0 after
  // a call.
  LONG RequestExportMap(const std::string& name, bool queue, LONG* size);            // 2
  LONG RequestExportRoute(const std::string& name, LONG* size);                      // 3
  LONG RequestClearAreas();                                                          // 4
  LONG RequestToolMode(LONG mode);                                                   // 5, preview mode
  LONG RequestCapture(bool capture);                                                 // 5, grid mode
  LONG RequestEstimateSize(LONG* bytes);                                             // 6
  LONG RequestHotSyncUsers(std::string* names);                                      // 7
  LONG RequestHasAreas(bool* any);                                                   // 8
  LONG RequestSetHotSyncUser(const std::string& name, bool* kept);                   // 9
  LONG RequestAskYesNo(const std::string& text, const std::string& caption, bool* yes);  // 10
  LONG RequestCancel();                                                              // 11
  LONG RequestPreviewSize(LONG sizeMode, LONG zoom);                                 // 12
  LONG RequestCenterPreview();                                                       // 13
  LONG RequestQueueMapFile(const std::string& name, bool queue, LONG* value);        // 14
  LONG RequestShowSavedArea(LONG index);                                             // 15
  LONG RequestDeleteArea(LONG index);                                                // 16, preview mode
  // 16, grid mode: the file of `name` + "-Map" deleted after the user's
  // confirmation. Below 0: no such file (or the code of another failure);
  // 1: the user kept it (an I4 answer is passed on as it is); 0: deleted.
  LONG RequestDeleteFile(const std::string& name);
  LONG RequestRenameArea(LONG item, const std::string& name, LONG* renamed);         // 17
  LONG RequestZoom(LONG zoom);                                                       // 18
  LONG RequestShowCurrentMapAreas();                                                 // 19
  LONG RequestAreaCount(LONG* count);                                                // 20

  // --- Pages ---------------------------------------------------------------------------
  // How pages are made (until the pages are built, none is).
  void SetPageFactory(ExportPageFactory factory) { pageFactory_ = std::move(factory); }
  // Selects page `id`: nothing when it is the selected one; the window of
  // the page that exists is destroyed when 201 was selected; for 201 the
  // page of the settings' mode (grid mode: the alternate page) is made once,
  // given the framework and its window made as a child of the control's;
  // then the layout. Other ids select no page.
  void SelectPage(LONG id);
  // The page that exists: the export page first, else the alternate page.
  ExportPage* Page() const;
  LONG selectedPage() const { return selectedPage_; }
  // With page 201 selected and the page's window alive: the page over the
  // whole client area, shown, its Z order kept.
  void Layout();
  // The module whose templates the control and its pages are made from.
  static HINSTANCE Module();
  // What a page hears when it asks to leave backwards: no.
  bool PageLeavesBackward() const { return false; }

  // --- The in-place control's window hooks ------------------------------------------
  HWND CreateInPlaceWindow(HWND parent, const RECT& where) override;
  HWND InPlaceWindow() const override { return window(); }
  void DestroyInPlaceWindow() override { DestroyControlWindow(); }
  const CLSID& InPlaceClassId() const override;

  // --- IVantrel_Framework_Colors ----------------------------------------------------------
  HRESULT SetColors(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) override;

  // --- The composite base's queries ----------------------------------------------------
  // The page's first and last tab stop (none without a page).
  HWND FirstControl() override;
  HWND LastControl() override;
  SHORT GetWindowCookie() override { return windowCookie_; }
  SHORT GetComponentCookie() override { return componentCookie_; }
  IUnknown* GetFramework() override { return framework_.get(); }
  // WM_INITDIALOG (items 201 and 202 disabled where they exist) and WM_SIZE.
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Each page's window destroyed and its object deleted.
  void OnWindowDestroyed() override;

  // What Connect gave (no reference added), and the control's settings.
  IUnknown* component() const { return component_.get(); }
  IUnknown* framework() const { return framework_.get(); }
  SHORT componentCookie() const { return componentCookie_; }
  SHORT windowCookie() const { return windowCookie_; }
  HandheldSettings& settings() { return settings_; }
  // The settings' flag that follows the state's pro_status.
  bool settingsProFlag() const { return settingsProFlag_; }

 protected:
  IUnknown* Find(REFIID iid) override;

 private:
  // Sends command `id` and turns its result into the request's answer;
  // `want` is the value's type (VT_EMPTY: none).
  LONG Request(LONG id, const VARIANT& param1, const VARIANT& param2, VARTYPE want, platform::com::Variant* value);
  // The same after the current device check of the export requests.
  LONG ExportRequest(LONG id, const VARIANT& param1, const VARIANT& param2, LONG* value);
  // The record's registry path and pro_status to the settings.
  void GiveSettings(const ControlState& state);
  // Carries out one command on `page` (conversions may throw ComError).
  void Carry(ExportPage& page, LONG message, const VARIANT& param1, const VARIANT& param2);

  platform::com::ComPtr<IUnknown> framework_;
  platform::com::ComPtr<IUnknown> component_;
  SHORT componentCookie_ = -1;
  SHORT windowCookie_ = -1;
  LONG selectedPage_ = -1;
  std::unique_ptr<ExportPage> exportPage_;
  std::unique_ptr<ExportPage> altExportPage_;
  ExportPageFactory pageFactory_;
  HandheldSettings settings_;
  bool settingsProFlag_ = false;
};
