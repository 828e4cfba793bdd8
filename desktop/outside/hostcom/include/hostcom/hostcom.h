// The host desktop map program's COM interfaces, as the export component,
// the transfer wizard and the stand-in host's framework use them. One
// declaration per interface; the component and the host both include this.
//
// Method slots. Every interface derives from IUnknown, whose three methods
// take vtable slots 0 to 2. Two ways of counting name the others, and both
// mean the same slots:
//   - "method n after IUnknown" (the export component's own texts, and the
//     numbers in this header's comments): method 1 is the first one after
//     the three of IUnknown, i.e. vtable slot 3;
//   - "method n" in the transfer wizard's texts counts IUnknown's methods
//     too: its method 3 is the first after IUnknown (slot 3).
// So the wizard's "method 3" of the keyboard focus interface {8DB69C02} is
// method 1 below, and its "method 3" of the document folders {564CE32D} is
// the export component's "first method". Slots whose methods no caller
// names yet are declared as ReservedN (N by the first way of counting):
// they keep the later slots in place and answer E_NOTIMPL until someone
// needs them. Give a reserved slot its real method when a caller names it;
// never insert or remove a slot.
//
// Host coordinates cross these interfaces as geoPoint (x, y) and geoRect
// (geo/point.h); "long" is 32-bit (LONG), "short" 16-bit.
#pragma once

#include <cstdint>

#include "geo/point.h"
#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/typelib.h"
#include "platform/variant.h"

namespace hostcom {
using platform::com::Guid;
}  // namespace hostcom

using SHORT = std::int16_t;

// ---------------------------------------------------------------------------
// The component list of the host framework: every component the host has
// loaded, its own included. Components are addressed by cookie.

inline constexpr IID IID_IVantrel_ComponentList = hostcom::Guid("{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}");

struct IVantrel_ComponentList : IUnknown {
  // 1: the number of components.
  virtual HRESULT ComponentList_GetCount(SHORT* count) = 0;
  // 2: the component at `index` (from 0) with one reference, and its cookie.
  virtual HRESULT ComponentList_GetItem(SHORT index, IUnknown** component, SHORT* cookie) = 0;
  // 3: the component of a cookie, with one reference.
  virtual HRESULT ComponentList_GetItemByCookie(SHORT cookie, IUnknown** component) = 0;

 protected:
  ~IVantrel_ComponentList() = default;
};
using HostComponentList = IVantrel_ComponentList;

// ---------------------------------------------------------------------------
// What a component offers the host: its three generations share one table.

inline constexpr IID IID_IVantrel_Component = hostcom::Guid("{7EE9EA8B-7D3A-11D2-A56A-00105A21C7E5}");
inline constexpr IID IID_IVantrel_Component2 = hostcom::Guid("{15940621-9214-11D3-A581-00105A21C7E5}");
inline constexpr IID IID_IVantrel_Component3 = hostcom::Guid("{72CAC8E1-3621-11D4-A581-00105A21C7E5}");

struct IVantrel_Component : IUnknown {
  virtual HRESULT Component_SetCookie(SHORT cookie) = 0;                 // 1
  virtual HRESULT Component_Attach(IUnknown* framework) = 0;             // 2
  virtual HRESULT Component_Reserved3() = 0;                             // 3: does nothing
  virtual HRESULT Component_LayersOff() = 0;                             // 4
  virtual HRESULT Component_Detach() = 0;                                // 5
  virtual HRESULT Component_Reserved6() = 0;                             // 6: does nothing
  virtual HRESULT Component_ComponentAdded(SHORT cookie) = 0;            // 7
  virtual HRESULT Component_ComponentRemoved(SHORT cookie) = 0;          // 8
  virtual HRESULT Component_LayersOn() = 0;                              // 9
  virtual HRESULT Component_Notify(LONG event, LONG value) = 0;          // 10: the host's notifications
  virtual HRESULT Component_ShowWindow(SHORT windowCookie, SHORT show) = 0;  // 11

 protected:
  ~IVantrel_Component() = default;
};
// Which generation added which method is the host's affair: one table.
using IVantrel_Component2 = IVantrel_Component;
using IVantrel_Component3 = IVantrel_Component;

// The tab a component adds to the host's fixed framework window.
inline constexpr IID IID_IVantrel_FixedFrameworkWindowEx = hostcom::Guid("{C5809701-DB03-11D3-A581-00105A21C7E5}");
// WindowEvent: the tab's window is destroyed while hidden.
inline constexpr LONG FF_WINDOW_DESTROY_ON_HIDE = 2;
// WindowVisibility: the state of a tab that is shown.
inline constexpr SHORT FF_WINDOW_SHOWN = -1;

struct IVantrel_FixedFrameworkWindowEx : IUnknown {
  virtual HRESULT FixedFrameworkWindowEx_QueryFirst(LONG* out) = 0;  // 1
  // 2: for tab `which`: the module and string id of its caption, its kind,
  // the ProgID of its control (a new BSTR) and its style; `required` must
  // not be null and is not written; `unused1` and `unused2` are ignored.
  virtual HRESULT FixedFrameworkWindowEx_GetWindowDescription(SHORT which, HINSTANCE* module, LONG* stringId,
                                                              LONG unused1, LONG* required, LONG* kind,
                                                              LONG unused2, BSTR* progId, LONG* style) = 0;
  virtual HRESULT FixedFrameworkWindowEx_QuerySecond(LONG* out) = 0;  // 3
  // 4: the tab's window exists, with its cookie and the control in it.
  virtual HRESULT FixedFrameworkWindowEx_WindowCreated(SHORT which, SHORT windowCookie, IUnknown* control) = 0;
  virtual HRESULT FixedFrameworkWindowEx_WindowVisibility(SHORT windowCookie, SHORT state) = 0;  // 5
  virtual HRESULT FixedFrameworkWindowEx_WindowEvent(SHORT windowCookie, LONG event) = 0;        // 6

 protected:
  ~IVantrel_FixedFrameworkWindowEx() = default;
};

inline constexpr IID IID_IVantrel_ComponentApplication = hostcom::Guid("{C56864C1-1379-11D3-A581-00105A21C7E5}");
inline constexpr IID IID_IVantrel_ComponentApplication2 = hostcom::Guid("{3B42B521-C2AB-11D3-A581-00105A21C7E5}");

struct IVantrel_ComponentApplication : IUnknown {
  virtual HRESULT ComponentApplication_SetApplicationName(BSTR name) = 0;  // 1
  virtual HRESULT ComponentApplication_Reserved2() = 0;                    // 2
  virtual HRESULT ComponentApplication_Reserved3() = 0;                    // 3
  virtual HRESULT ComponentApplication_Reserved4() = 0;                    // 4

 protected:
  ~IVantrel_ComponentApplication() = default;
};
using IVantrel_ComponentApplication2 = IVantrel_ComponentApplication;

inline constexpr IID IID_IVantrel_FixedFrameworkWindow_Focus = hostcom::Guid("{8DB69C01-19E0-11D3-A581-00105A21C7E5}");

struct IVantrel_FixedFrameworkWindow_Focus : IUnknown {
  virtual HRESULT FixedFrameworkWindow_Focus_FocusFirst(SHORT windowCookie) = 0;  // 1
  virtual HRESULT FixedFrameworkWindow_Focus_FocusLast(SHORT windowCookie) = 0;   // 2

 protected:
  ~IVantrel_FixedFrameworkWindow_Focus() = default;
};

struct IStorage;

// Persistence: the host hands a component its name and registry key, and
// its document's storage to save into and load from.
inline constexpr IID IID_IVantrel_Persist = hostcom::Guid("{26DB1FE3-B051-11D2-A579-00105A21C7E5}");

struct IVantrel_Persist : IUnknown {
  // 1: the component's name and the path of its registry key below the
  // machine root.
  virtual HRESULT Persist_Init(BSTR name, LONG value1, LONG value2, BSTR registryPath) = 0;
  virtual HRESULT Persist_Method2(LONG value) = 0;                         // 2
  virtual HRESULT Persist_IsDirty(LONG value, SHORT* dirty) = 0;           // 3
  virtual HRESULT Persist_Method4(LONG value) = 0;                         // 4
  virtual HRESULT Persist_Save(LONG value, IStorage* storage) = 0;         // 5
  virtual HRESULT Persist_Load(LONG value, IStorage* storage) = 0;         // 6
  virtual HRESULT Persist_Method7(void* pointer) = 0;                      // 7
  virtual HRESULT Persist_Method8(LONG value, void* pointer) = 0;          // 8
  virtual HRESULT Persist_Method9(LONG value1, LONG value2) = 0;           // 9
  virtual HRESULT Persist_Method10(LONG value1, LONG value2) = 0;          // 10
  virtual HRESULT Persist_Method11(void* pointer) = 0;                     // 11
  virtual HRESULT Persist_Method12(LONG value, void* pointer) = 0;         // 12
  virtual HRESULT Persist_Method13(LONG value1, LONG value2) = 0;          // 13
  virtual HRESULT Persist_Method14(LONG value1, LONG value2) = 0;          // 14

 protected:
  ~IVantrel_Persist() = default;
};

// ---------------------------------------------------------------------------
// Events the host's components fire through connection points, and that a
// component listens to with sinks.

inline constexpr IID IID_IVantrel_DataServerEvents = hostcom::Guid("{D3FB826C-8F8A-11D2-A56E-00105A21C7E5}");

struct IVantrel_DataServerEvents : IUnknown {
  // 1 and 2: a component made a data connection (its cookie, the connection).
  virtual HRESULT DataServerEvents_NewConnection(SHORT cookie, IUnknown* connection) = 0;
  virtual HRESULT DataServerEvents_NewConnectionDeferred(SHORT cookie, IUnknown* connection) = 0;

 protected:
  ~IVantrel_DataServerEvents() = default;
};

// Map view events, fifteen methods; their arguments are the host's values.
// The third, fourth, seventh and eleventh tell of a changed view.
inline constexpr IID IID_IVantrel_Map2D_Event = hostcom::Guid("{10FED701-CB29-11D2-A580-00105A21C7E5}");

struct IVantrel_Map2D_Event : IUnknown {
  virtual HRESULT Map2D_Event1(LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event2(LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event3(LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event4(LONG, LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event5(LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event6(LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event7(LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event8(LONG, LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event9(LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event10(LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event11(LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event12(LONG, LONG, LONG, LONG) = 0;
  virtual HRESULT Map2D_Event13(LONG, LONG) = 0;
  virtual HRESULT Map2D_Event14(LONG, LONG) = 0;
  virtual HRESULT Map2D_Event15(LONG, LONG) = 0;

 protected:
  ~IVantrel_Map2D_Event() = default;
};

inline constexpr IID IID_IVantrel_Preferences1 = hostcom::Guid("{C7C90001-BD14-11D2-A381-00609778AE54}");
// The preference id of the unit system.
inline constexpr LONG kPreferenceUnitSystem = 10030;

struct IVantrel_Preferences1 : IUnknown {
  // 1: a preference changed.
  virtual HRESULT Preferences1_Changed(LONG value1, LONG preference, LONG value2, LONG newValue) = 0;
  virtual HRESULT Preferences1_Method2(LONG, LONG, LONG) = 0;  // 2

 protected:
  ~IVantrel_Preferences1() = default;
};

inline constexpr IID IID_IVantrel_Preferences3 = hostcom::Guid("{8D70AD41-45C6-11D4-803E-00105A087C88}");

struct IVantrel_Preferences3 : IUnknown {
  virtual HRESULT Preferences3_Method1(LONG, LONG, LONG, LONG, LONG, LONG) = 0;  // 1
  virtual HRESULT Preferences3_Method2(LONG, LONG, LONG, LONG) = 0;              // 2

 protected:
  ~IVantrel_Preferences3() = default;
};

inline constexpr IID IID_IVantrel_RouteLine_Events = hostcom::Guid("{7602F0E1-6D28-11D3-8736-00E0293397F1}");

struct IVantrel_RouteLine_Events : IUnknown {
  virtual HRESULT RouteLine_Events_Changed(LONG value) = 0;  // 1: the route line changed
  virtual HRESULT RouteLine_Events_Method2(LONG value) = 0;  // 2

 protected:
  ~IVantrel_RouteLine_Events() = default;
};

// What a captured map view reports to the component that captured it.
inline constexpr IID IID_IVantrel_Captured_Map2DView_Event_Sink =
    hostcom::Guid("{70BC9842-9E3C-11D2-A572-00105A21C7E5}");

struct IVantrel_Captured_Map2DView_Event_Sink : IUnknown {
  // 1: a mouse message; `position` holds x in its low and y in its high 16
  // bits; `handled` set non-zero when the component took it.
  virtual HRESULT Captured_Map2DView_Mouse(LONG message, LONG keys, LONG position, SHORT* handled) = 0;
  virtual HRESULT Captured_Map2DView_Reserved2() = 0;  // 2
  // 3: a key message.
  virtual HRESULT Captured_Map2DView_Key(LONG message, LONG key, LONG position, SHORT* handled) = 0;
  virtual HRESULT Captured_Map2DView_CaptureEnded() = 0;  // 4

 protected:
  ~IVantrel_Captured_Map2DView_Event_Sink() = default;
};

// ---------------------------------------------------------------------------
// The map view and its window, which the export component needs all five of.

// The write side: show a rectangle at a zoom level and scale.
inline constexpr IID IID_IVantrel_Map2D_Set = hostcom::Guid("{10FED704-CB29-11D2-A580-00105A21C7E5}");

struct IVantrel_Map2D_Set : IUnknown {
  // 1: centres the view on `rect` at `level` and `scale`, for the component
  // of `cookie`.
  virtual HRESULT Map2D_Set_ViewRect(SHORT cookie, const geoRect* rect, LONG level, double scale) = 0;

 protected:
  ~IVantrel_Map2D_Set() = default;
};

// The read side: the view's zoom level, its current scale S1, its reference
// scale S0 and its centre. The export's scale ratio is S1 / S0.
inline constexpr IID IID_IVantrel_Map2D_Get = hostcom::Guid("{10FED705-CB29-11D2-A580-00105A21C7E5}");

struct IVantrel_Map2D_Get : IUnknown {
  virtual HRESULT Map2D_Get_Zoom(LONG* level, double* scale) = 0;    // 1: level and S1
  virtual HRESULT Map2D_Get_ReferenceScale(double* scale) = 0;      // 2: S0
  virtual HRESULT Map2D_Get_Center(geoPoint* center) = 0;           // 3

 protected:
  ~IVantrel_Map2D_Get() = default;
};

// A setting of the view that the export turns off while it cuts.
inline constexpr IID IID_IVantrel_ViewSetting = hostcom::Guid("{10FED707-CB29-11D2-A580-00105A21C7E5}");

struct IVantrel_ViewSetting : IUnknown {
  virtual HRESULT ViewSetting_Get(LONG* value) = 0;  // 1
  virtual HRESULT ViewSetting_Set(LONG value) = 0;   // 2

 protected:
  ~IVantrel_ViewSetting() = default;
};

// The map view's window: its cursor, and screen pixels to and from map
// points.
inline constexpr IID IID_IVantrel_Map2DView_Window = hostcom::Guid("{70BC9848-9E3C-11D2-A572-00105A21C7E5}");

struct IVantrel_Map2DView_Window : IUnknown {
  virtual HRESULT Map2DView_Window_Reserved1() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_Reserved2() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_SetCursor(HGDIOBJ cursor) = 0;  // 4 (a cursor handle)
  virtual HRESULT Map2DView_Window_Reserved5() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_Reserved6() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_Reserved7() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT Map2DView_Window_MapToScreen(geoPoint map, POINT* screen) = 0;  // 9
  virtual HRESULT Map2DView_Window_ScreenToMap(POINT screen, geoPoint* map) = 0;  // 10

 protected:
  ~IVantrel_Map2DView_Window() = default;
};

// The map view's mouse capture: a component captures the view with its
// sink (IVantrel_Captured_Map2DView_Event_Sink), and releasing the capture
// ends it with the sink's CaptureEnded.
inline constexpr IID IID_IVantrel_Map2DView_Capture = hostcom::Guid("{70BC9841-9E3C-11D2-A572-00105A21C7E5}");

struct IVantrel_Map2DView_Capture : IUnknown {
  virtual HRESULT Map2DView_Capture_Capture(SHORT cookie, IUnknown* sink) = 0;  // 1
  virtual HRESULT Map2DView_Capture_ReleaseCapture() = 0;                       // 2

 protected:
  ~IVantrel_Map2DView_Capture() = default;
};

// ---------------------------------------------------------------------------
// Services of the framework object itself.

// The framework's service interface, kept process-wide by the component.
// Its methods are added here as the callers name them.
inline constexpr IID IID_IVantrel_FrameworkService = hostcom::Guid("{F04359A1-6DDE-11D4-A581-00105A21C7E5}");
// Request kinds of FrameworkService_Request.
inline constexpr LONG kServiceRequestStyleClass = 3;

struct IVantrel_FrameworkService : IUnknown {
  // 1: a request of `kind` with its record. kServiceRequestStyleClass:
  // `record` points at a style record of six longs (a colour 0x00BBGGRR, a
  // width, two values of the host's, a second colour, one more value), and
  // `answer` receives the number of a new feature class that the host draws
  // in that style. E_POINTER for a null record or answer; another kind
  // E_INVALIDARG.
  virtual HRESULT FrameworkService_Request(LONG kind, void* record, LONG* answer) = 0;

 protected:
  ~IVantrel_FrameworkService() = default;
};

// ---------------------------------------------------------------------------
// The host's data-connection holder: the COM object that carries a
// component's data connection (a ztDataConnection, not a COM object) into the
// host's map views, which then draw what the connection yields. A component
// makes one in process, gives it the connection, announces it to its view
// under its view id, and later detaches it, releases it and destroys the
// connection. The holder never owns the connection.

class ztDataConnection;

inline constexpr CLSID CLSID_VantrelDataConnectionHolder = hostcom::Guid("{495D6E8D-142D-4FCF-9CD5-F5BEE3E65D18}");

// Its data interface: takes the connection, and gives it to whoever the
// holder is handed to (the data-server events carry the holder).
inline constexpr IID IID_IVantrel_DataConnectionAttach = hostcom::Guid("{200D67E2-AA2F-11D2-A577-00105A21C7E5}");

struct IVantrel_DataConnectionAttach : IUnknown {
  virtual HRESULT DataConnectionAttach_Attach(ztDataConnection* connection) = 0;          // 1
  virtual HRESULT DataConnectionAttach_GetConnection(ztDataConnection** connection) = 0;  // 2

 protected:
  ~IVantrel_DataConnectionAttach() = default;
};

// Its link to the views: announced to a view under a view id (the
// component's cookie), taken out of it, and asked to redraw the views of an id.
inline constexpr IID IID_IVantrel_DataConnectionView = hostcom::Guid("{D574DD07-BF8F-11D2-A57F-00105A21C7E5}");

struct IVantrel_DataConnectionView : IUnknown {
  virtual HRESULT DataConnectionView_Attach(IUnknown* view, SHORT viewId) = 0;  // 1
  virtual HRESULT DataConnectionView_Detach(SHORT viewId) = 0;                  // 2
  virtual HRESULT DataConnectionView_Redraw(SHORT viewId) = 0;                  // 3

 protected:
  ~IVantrel_DataConnectionView() = default;
};

// Named folders: "?Docs.<name>" is a document folder of the host, and
// "?ProductData.RoutingConnectivity" the routing connectivity folder of its
// map. A name the host has no folder for answers kNoFolder with no text.
inline constexpr IID IID_IVantrel_DocumentFolders = hostcom::Guid("{564CE32D-3913-4591-BC39-2A8EC6BB1084}");
inline constexpr HRESULT kNoFolder = 0x40008;

struct IVantrel_DocumentFolders : IUnknown {
  virtual HRESULT DocumentFolders_Get(BSTR name, BSTR* folder) = 0;  // 1

 protected:
  ~IVantrel_DocumentFolders() = default;
};
using HostDocumentFolders = IVantrel_DocumentFolders;

// The framework's views: which tab window is shown (its fourteenth method).
inline constexpr IID IID_IVantrel_Views = hostcom::Guid("{29B7DE41-C57F-11D2-A580-00105A21C7E5}");

struct IVantrel_Views : IUnknown {
  virtual HRESULT Views_Reserved1() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved2() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved4() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved5() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved6() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved7() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved9() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved10() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved11() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved12() { return E_NOTIMPL; }
  virtual HRESULT Views_Reserved13() { return E_NOTIMPL; }
  virtual HRESULT Views_GetShownWindow(SHORT* windowCookie) = 0;  // 14

 protected:
  ~IVantrel_Views() = default;
};

// Events of a target map view (the "Primary" and "Secondary" views) to a
// component linked to it.
inline constexpr IID IID_IVantrel_TargetMap2D_Event = hostcom::Guid("{BBEF898D-25DA-432D-8CE9-E812CF1FC698}");

struct IVantrel_TargetMap2D_Event : IUnknown {
  // 1: (a value, the reporting view, the event, a value).
  virtual HRESULT TargetMap2D_Event_Notify(LONG value1, IUnknown* view, LONG event, LONG value2) = 0;
  virtual HRESULT TargetMap2D_Event_Reserved2() = 0;  // 2

 protected:
  ~IVantrel_TargetMap2D_Event() = default;
};

// Handing the keyboard focus out of a component's window to the host.
inline constexpr IID IID_IVantrel_KeyboardFocus = hostcom::Guid("{8DB69C02-19E0-11D3-A581-00105A21C7E5}");

struct IVantrel_KeyboardFocus : IUnknown {
  // 1: (direction, mode, component cookie, window cookie).
  virtual HRESULT KeyboardFocus_Hand(LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie) = 0;

 protected:
  ~IVantrel_KeyboardFocus() = default;
};
using HostKeyboardFocus = IVantrel_KeyboardFocus;

// The host's message box: the answer is 6 for Yes and 7 for No. The style
// is the platform's message-box flags (buttons and icon).
inline constexpr IID IID_IVantrel_MessageBox = hostcom::Guid("{67610805-D5A8-11D2-A581-00105A21C7E5}");
inline constexpr LONG kAnswerYes = 6;
inline constexpr LONG kAnswerNo = 7;

struct IVantrel_MessageBox : IUnknown {
  // 1: a box with `text` and `caption`, two values the host shows as text
  // (a BSTR, or a number), and the answer. A value without a text form
  // fails with the conversion's code and shows nothing.
  virtual HRESULT MessageBox_Show(VARIANT text, VARIANT caption, LONG style, LONG* answer) = 0;
  // 2: the same with a check box labelled `checkText`; `checked` holds its
  // state going in and its state when the box closed coming out
  // (VARIANT_TRUE, -1, for checked).
  virtual HRESULT MessageBox_ShowWithCheck(BSTR text, BSTR caption, BSTR checkText, LONG style, LONG* answer,
                                           VARIANT_BOOL* checked) = 0;

 protected:
  ~IVantrel_MessageBox() = default;
};
using HostMessageBox = IVantrel_MessageBox;

// The host's progress dialog; a cancel state of -1 means cancelled. A
// caller sets it up (its optional parts, animation, caption, range), opens
// it with a title, moves it, reads its cancel state and closes it.
inline constexpr IID IID_IVantrel_ProgressDialog = hostcom::Guid("{602FDBD1-E08B-11D2-A27E-0060089A9825}");
inline constexpr LONG kProgressCancelled = -1;
// The dialog's optional parts, each shown with the state -1.
inline constexpr LONG kProgressPartAnimation = 1;
inline constexpr LONG kProgressPartText = 2;
inline constexpr LONG kProgressPartCancel = 3;

struct IVantrel_ProgressDialog : IUnknown {
  // 1: shows (-1) or hides (0) one of the optional parts.
  virtual HRESULT ProgressDialog_ShowPart(LONG part, LONG state) = 0;
  // 2 and 3: the animation, a resource of `module`, or a file.
  virtual HRESULT ProgressDialog_SetAnimation(HINSTANCE module, LONG resource) = 0;
  virtual HRESULT ProgressDialog_SetAnimationFile(BSTR path) = 0;
  virtual HRESULT ProgressDialog_SetCaption(BSTR caption) = 0;   // 4
  virtual HRESULT ProgressDialog_SetRange(LONG low, LONG high) = 0;  // 5
  // 6: shows the dialog with `title`; its cancel state starts at 0.
  virtual HRESULT ProgressDialog_Open(BSTR title) = 0;
  // 7: the text of line 1 or 2.
  virtual HRESULT ProgressDialog_SetText(LONG line, BSTR text) = 0;
  virtual HRESULT ProgressDialog_SetPosition(LONG position) = 0;  // 8
  // 9: kProgressCancelled once the user asked to cancel, else 0.
  virtual HRESULT ProgressDialog_GetCancelState(LONG* state) = 0;
  virtual HRESULT ProgressDialog_Close() = 0;  // 10

 protected:
  ~IVantrel_ProgressDialog() = default;
};

// ---------------------------------------------------------------------------
// What the export run reads and changes of the host besides the map view.

class HostMapObject;
namespace host {
class HostObject;
}

// The data server: the map's drawing engine (its fourth method) and the
// data sets the host draws, in order, each with a name (at most 128
// characters), an enabled state and named parameters; the draw state, two
// values; and the host object map production connects its progress to.
inline constexpr IID IID_IVantrel_DataServer = hostcom::Guid("{3C4C4883-CAFB-11D2-A581-00105A21C7E5}");
inline constexpr int kDataSetNameChars = 128;

struct IVantrel_DataServer : IUnknown {
  virtual HRESULT DataServer_Reserved1() { return E_NOTIMPL; }
  virtual HRESULT DataServer_Reserved2() { return E_NOTIMPL; }
  virtual HRESULT DataServer_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT DataServer_GetDrawingEngine(HostMapObject** engine) = 0;  // 4
  virtual HRESULT DataServer_GetDataSetCount(LONG* count) = 0;              // 5
  // 6: the name of data set `index` (from 0), a new BSTR.
  virtual HRESULT DataServer_GetDataSetName(LONG index, BSTR* name) = 0;
  virtual HRESULT DataServer_GetDataSetEnabled(LONG index, VARIANT_BOOL* enabled) = 0;  // 7
  virtual HRESULT DataServer_SetDataSetEnabled(LONG index, VARIANT_BOOL enabled) = 0;   // 8
  // 9: a parameter of the data set: a number as VT_I4, a text as VT_BSTR;
  // S_FALSE with an empty value when the data set has no such parameter.
  virtual HRESULT DataServer_GetDataSetParameter(LONG index, BSTR name, VARIANT* value) = 0;
  // 10: the data set's data connection (null when it has none).
  virtual HRESULT DataServer_GetDataSetConnection(LONG index, ztDataConnection** connection) = 0;
  virtual HRESULT DataServer_GetDrawState(LONG* first, LONG* second) = 0;  // 11
  virtual HRESULT DataServer_SetDrawState(LONG first, LONG second) = 0;    // 12
  virtual HRESULT DataServer_GetHostObject(host::HostObject** object) = 0;  // 13

 protected:
  ~IVantrel_DataServer() = default;
};

// The feature tables: the host's style tables by number; a name the host
// knows can be loaded.
inline constexpr IID IID_IVantrel_FeatureTables = hostcom::Guid("{64A315A3-D228-11D2-A581-00105A21C7E5}");

struct IVantrel_FeatureTables : IUnknown {
  // 1: the name of table `number`, a new BSTR; E_INVALIDARG for a number
  // the host has no table of.
  virtual HRESULT FeatureTables_GetName(LONG number, BSTR* name) = 0;
  // 2: whether a table of that name can be loaded.
  virtual HRESULT FeatureTables_Has(BSTR name, VARIANT_BOOL* known) = 0;

 protected:
  ~IVantrel_FeatureTables() = default;
};

// The route line: the host's active route, its legs (itinerary items),
// stops (vias) and shape points. Distances in kilometres, times in seconds.
inline constexpr IID IID_IVantrel_RouteLine = hostcom::Guid("{39D7B682-CDA2-11D2-A3F6-0000C0506658}");

struct IVantrel_RouteLine : IUnknown {
  virtual HRESULT RouteLine_IsActive(VARIANT_BOOL* active) = 0;  // 1
  // 2: has-data state `which` (1 or 2).
  virtual HRESULT RouteLine_HasData(LONG which, VARIANT_BOOL* hasData) = 0;
  virtual HRESULT RouteLine_GetCounts(LONG* shapePoints, LONG* vias, LONG* items) = 0;  // 3
  virtual HRESULT RouteLine_GetTotals(LONG* seconds, double* km) = 0;                    // 4
  // 5: item `index` (from 0): its name and second text (new BSTRs, empty
  // when it has none), time, distance, class value, turn code (1-9) and
  // position.
  virtual HRESULT RouteLine_GetItem(LONG index, BSTR* name, BSTR* text, LONG* seconds, double* km, LONG* classValue,
                                    LONG* turn, geoPoint* position) = 0;
  virtual HRESULT RouteLine_GetVia(LONG index, BSTR* name, geoPoint* position) = 0;  // 6
  virtual HRESULT RouteLine_GetShapePoint(LONG index, geoPoint* position) = 0;       // 7

 protected:
  ~IVantrel_RouteLine() = default;
};

// A state value of the host; the export sets it to kStateValueExporting
// while a cut step runs.
inline constexpr IID IID_IVantrel_StateValue = hostcom::Guid("{A810C3E1-DFA3-11D2-A581-00105A21C7E5}");
inline constexpr LONG kStateValueExporting = 8;

struct IVantrel_StateValue : IUnknown {
  virtual HRESULT StateValue_Get(LONG* value) = 0;  // 1
  virtual HRESULT StateValue_Set(LONG value) = 0;   // 2

 protected:
  ~IVantrel_StateValue() = default;
};

// ---------------------------------------------------------------------------
// The host's appearance and window services, which the transfer wizard's
// windows (and the export component's pages) follow.

// Framework items: fonts, brushes and colours by number. Items 1 and 2 are
// the normal and bold fonts, 3 the control (button) background brush, 4 the
// dialog background brush, 5 to 10 six colours: 5 the control background,
// 6 the dialog background, 9 the text. Handles and colours pass pointer-wide.
inline constexpr IID IID_IVantrel_FrameworkItems = hostcom::Guid("{28114D8D-96A1-11D3-A581-00105A21C7E5}");

struct IVantrel_FrameworkItems : IUnknown {
  // 1: the value of item `item` (1 to 10); another item fails with
  // E_INVALIDARG and leaves *value alone.
  virtual HRESULT FrameworkItems_Get(LONG item, std::intptr_t* value) = 0;

 protected:
  ~IVantrel_FrameworkItems() = default;
};
using HostColourScheme = IVantrel_FrameworkItems;

// The host's register of its current modal window, which a component keeps
// current while it shows a modal window of its own.
inline constexpr IID IID_IVantrel_ModalWindow = hostcom::Guid("{857C8FA1-56FB-11D4-A581-00105A21C7E5}");
// Operations: set the register from *window, and get it into *window.
inline constexpr LONG kModalWindowSet = 1;
inline constexpr LONG kModalWindowGet = 2;

struct IVantrel_ModalWindow : IUnknown {
  // 1: operation kModalWindowSet or kModalWindowGet; another operation
  // fails with E_INVALIDARG.
  virtual HRESULT ModalWindow_Operate(LONG operation, HWND* window) = 0;

 protected:
  ~IVantrel_ModalWindow() = default;
};
using HostModalWindow = IVantrel_ModalWindow;

// The host's program folder (its installation folder, ending with "\").
inline constexpr IID IID_IVantrel_ProgramFolder = hostcom::Guid("{BC145462-2FA3-11D3-A581-00105A21C7E5}");

struct IVantrel_ProgramFolder : IUnknown {
  virtual HRESULT ProgramFolder_Reserved1() { return E_NOTIMPL; }
  virtual HRESULT ProgramFolder_Reserved2() { return E_NOTIMPL; }
  virtual HRESULT ProgramFolder_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT ProgramFolder_Reserved4() { return E_NOTIMPL; }
  virtual HRESULT ProgramFolder_Get(BSTR* folder) = 0;  // 5: a new BSTR

 protected:
  ~IVantrel_ProgramFolder() = default;
};
using HostProgramFolder = IVantrel_ProgramFolder;

// ---------------------------------------------------------------------------
// The host's GPS connections: slots 0 to 99, each with a device, a port and
// port settings while it is open. Three interfaces share them.
inline constexpr IID IID_IVantrel_GpsConnections = hostcom::Guid("{CD6B5E52-C1F8-11D2-B1C6-0090270FAEEF}");
inline constexpr IID IID_IVantrel_GpsConnectionUse = hostcom::Guid("{B73C51F1-C296-11D2-B1C6-0090270FAEEF}");
inline constexpr IID IID_IVantrel_GpsConnectionInfo = hostcom::Guid("{9F4FCA71-C296-11D2-B1C6-0090270FAEEF}");

struct IVantrel_GpsConnections : IUnknown {
  // 1: makes a connection in slot `slot` named `name`; `kind` and `mode` are
  // the caller's (the wizard passes 2 and 1).
  virtual HRESULT GpsConnections_Create(LONG /*slot*/, BSTR /*name*/, LONG /*kind*/, LONG /*mode*/,
                                        VARIANT_BOOL* /*ok*/) {
    return E_NOTIMPL;
  }
  // 2: starts the connection of slot `slot` on port `port` ("COMn:") for
  // device `deviceId`, with its port settings ("9600,8,N,1"), the position
  // the receiver is near (degrees) and the date (days since 30 December
  // 1899, local time). On failure the slot's last error tells why.
  virtual HRESULT GpsConnections_Start(LONG /*slot*/, LONG /*protocol*/, LONG /*flag*/, LONG /*deviceId*/,
                                       LONG /*port*/, BSTR /*settings*/, double /*latitude*/, double /*longitude*/,
                                       double /*date*/, VARIANT_BOOL* /*ok*/) {
    return E_NOTIMPL;
  }
  // 3: why the slot's last create or start failed: 0 none, -2 the port is
  // held by another opener, -4 no such port, -5 settings the port refuses,
  // -6 its time-outs could not be set.
  virtual HRESULT GpsConnections_LastError(LONG /*slot*/, LONG* /*error*/) { return E_NOTIMPL; }
  // 4: closes the connection of slot `slot` so that it can be made again
  // (what a caller does before re-opening a slot with new settings).
  virtual HRESULT GpsConnections_Disconnect(LONG /*slot*/) { return E_NOTIMPL; }
  // 5: whether slot `slot` holds a connection (non-zero: yes).
  virtual HRESULT GpsConnections_IsPresent(LONG slot, VARIANT_BOOL* present) = 0;
  virtual HRESULT GpsConnections_Reserved6() { return E_NOTIMPL; }
  virtual HRESULT GpsConnections_Reserved7() { return E_NOTIMPL; }
  virtual HRESULT GpsConnections_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT GpsConnections_Reserved9() { return E_NOTIMPL; }
  // 10: closes the connection of slot `slot`.
  virtual HRESULT GpsConnections_Close(LONG slot) = 0;

 protected:
  ~IVantrel_GpsConnections() = default;
};

struct IVantrel_GpsConnectionUse : IUnknown {
  // 1: whether the connection of slot `slot` is in use (non-zero: yes).
  virtual HRESULT GpsConnectionUse_InUse(LONG slot, VARIANT_BOOL* inUse) = 0;

 protected:
  ~IVantrel_GpsConnectionUse() = default;
};

struct IVantrel_GpsConnectionInfo : IUnknown {
  virtual HRESULT GpsConnectionInfo_Reserved1() { return E_NOTIMPL; }
  // 2: the device id of slot `slot`.
  virtual HRESULT GpsConnectionInfo_DeviceId(LONG slot, LONG* deviceId) = 0;
  virtual HRESULT GpsConnectionInfo_Reserved3() { return E_NOTIMPL; }
  // 4: its port code (1 to 3 are COM1 to COM3).
  virtual HRESULT GpsConnectionInfo_Port(LONG slot, LONG* port) = 0;
  // 5: its port settings ("9600,8,N,1"), a new BSTR.
  virtual HRESULT GpsConnectionInfo_Settings(LONG slot, BSTR* settings) = 0;

 protected:
  ~IVantrel_GpsConnectionInfo() = default;
};
using HostGpsConnections = IVantrel_GpsConnections;

// The host's GPS device records. A record is of the type
// {3767CF85-6593-455B-9C0F-9FBEB4EC81A8} of the outside GPS component's
// second type library ("GPS.ztc\2"): seven fields, in this order: name,
// device id, settings text, capability flags, description, waypoints per
// route, port.
inline constexpr IID IID_IVantrel_GpsDeviceRecords = hostcom::Guid("{37D9986B-65A9-4654-81CC-EE76AA05CD0A}");
inline constexpr GUID kGpsDeviceRecordType = hostcom::Guid("{3767CF85-6593-455B-9C0F-9FBEB4EC81A8}");
// The type library that describes it, after the host's program folder.
inline constexpr char kGpsTypeLibrary[] = "GPS.ztc\\2";

// One record as it lies in the array (the host's strings are BSTRs the
// record owns), and its fields' types as the type library lists them.
struct GpsDeviceRecordFields {
  BSTR name;
  LONG deviceId;
  BSTR settings;
  LONG flags;
  BSTR description;
  LONG waypointsPerRoute;
  LONG port;
};
inline const VARTYPE kGpsDeviceRecordFieldTypes[] = {VT_BSTR, VT_I4, VT_BSTR, VT_I4, VT_BSTR, VT_I4, VT_I4};

struct IVantrel_GpsDeviceRecords : IUnknown {
  // 1: fills `records`, a one-dimensional array of records (VT_RECORD) of
  // the record type, resizing it to the host's record count.
  virtual HRESULT GpsDeviceRecords_Get(SAFEARRAY** records) = 0;
  // 2: stores the record of `deviceId`: a null name or description keeps
  // the host's own.
  virtual HRESULT GpsDeviceRecords_Store(BSTR name, LONG deviceId, BSTR settings, LONG flags, BSTR description,
                                         LONG waypointsPerRoute, LONG port) = 0;
  virtual HRESULT GpsDeviceRecords_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT GpsDeviceRecords_Reserved4() { return E_NOTIMPL; }
  // 5: the id of the host's current device.
  virtual HRESULT GpsDeviceRecords_Current(LONG* deviceId) = 0;

 protected:
  ~IVantrel_GpsDeviceRecords() = default;
};
using HostGpsDeviceRecords = IVantrel_GpsDeviceRecords;

// ---------------------------------------------------------------------------
// The host's draw layers: the draw objects {ECF5BED2}, the layers {1E07E081}
// and the layer files {5F0CCF14}, which know each layer's type (0 draw file,
// 1 road, 2 trail, 3 waypoints, 4 track).
inline constexpr IID IID_IVantrel_DrawObjects = hostcom::Guid("{ECF5BED2-2269-11D3-BA13-006097CF271C}");
inline constexpr IID IID_IVantrel_DrawLayers = hostcom::Guid("{1E07E081-8A4B-11D4-8405-00105A2180A5}");
inline constexpr IID IID_IVantrel_DrawLayerFiles = hostcom::Guid("{5F0CCF14-0C1F-4C0F-8D58-1A2910D17C54}");

// Its methods are added here as the callers name them.
struct IVantrel_DrawObjects : IUnknown {
  // 1: a point object at `position` with `label` in the current layer.
  virtual HRESULT DrawObjects_AddPoint(geoPoint /*position*/, BSTR /*label*/, LONG* /*objectId*/) { return E_NOTIMPL; }
  // 2: one line object through points[0 .. count) with `label` in the
  // current layer; the caller keeps the array.
  virtual HRESULT DrawObjects_AddLine(const geoPoint* /*points*/, LONG /*count*/, BSTR /*label*/,
                                      LONG* /*objectId*/) {
    return E_NOTIMPL;
  }
  // 3: redraws the objects.
  virtual HRESULT DrawObjects_Refresh() { return E_NOTIMPL; }

 protected:
  ~IVantrel_DrawObjects() = default;
};

struct IVantrel_DrawLayers : IUnknown {
  // 1: opens the layer `layerId` (its index, from 0); *opened 0 when there
  // is none or it cannot be opened.
  virtual HRESULT DrawLayers_Open(LONG /*layerId*/, VARIANT_BOOL* /*opened*/) { return E_NOTIMPL; }
  // 2: the layer that objects are read from and added to.
  virtual HRESULT DrawLayers_SetCurrent(LONG /*layerId*/) { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved4() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved5() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved6() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved7() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved9() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Reserved10() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Count(LONG* count) = 0;                 // 11
  virtual HRESULT DrawLayers_Reserved12() { return E_NOTIMPL; }
  virtual HRESULT DrawLayers_Name(LONG index, BSTR* name) = 0;       // 13: layer `index` (from 0), a new BSTR

 protected:
  ~IVantrel_DrawLayers() = default;
};

struct IVantrel_DrawLayerFiles : IUnknown {
  // 1: a new layer file named `name` of type `type`; its layer id, or -1
  // when none was made.
  virtual HRESULT DrawLayerFiles_Create(BSTR /*name*/, LONG /*type*/, LONG* /*layerId*/) { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved2() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved3() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved4() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved5() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved6() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved7() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved9() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved10() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved11() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved12() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved13() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved14() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved15() { return E_NOTIMPL; }
  virtual HRESULT DrawLayerFiles_Reserved16() { return E_NOTIMPL; }
  // 17: the type of the layer named `name`.
  virtual HRESULT DrawLayerFiles_Type(BSTR name, LONG* type) = 0;

 protected:
  ~IVantrel_DrawLayerFiles() = default;
};
using HostDrawLayers = IVantrel_DrawLayers;

// ---------------------------------------------------------------------------
// The host's routes: route editing {D2B69B01} (the routes by index, their
// ids and names) and the routes {5702FAA6} (a test per route).
inline constexpr IID IID_IVantrel_RouteEditing = hostcom::Guid("{D2B69B01-0266-11D5-8736-00E0293397F1}");
inline constexpr IID IID_IVantrel_Routes = hostcom::Guid("{5702FAA6-B935-4FD3-9F38-523F7C9FCB00}");

// A route has a start and an end (each with or without a position and a
// name), stops between them (each with an id, a kind, 1 for a plain stop, a
// position and a name) and, once calculated, directions: one per leg, each
// with a text, a position and the leg's shape points (the first at the
// direction's position). Names and texts come out as new BSTRs.
struct IVantrel_RouteEditing : IUnknown {
  virtual HRESULT RouteEditing_HasData(LONG /*routeId*/, VARIANT_BOOL* /*hasData*/) { return E_NOTIMPL; }  // 1
  // 2: 2 a road route, 3 a direct route.
  virtual HRESULT RouteEditing_Kind(LONG /*routeId*/, LONG* /*kind*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_StopCount(LONG /*routeId*/, LONG* /*count*/) { return E_NOTIMPL; }  // 3
  // 4: the id of stop `index` (from 0).
  virtual HRESULT RouteEditing_StopId(LONG /*routeId*/, LONG /*index*/, LONG* /*stopId*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_StopKind(LONG /*routeId*/, LONG /*stopId*/, LONG* /*kind*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT RouteEditing_Stop(LONG /*routeId*/, LONG /*stopId*/, geoPoint* /*position*/, BSTR* /*name*/) {
    return E_NOTIMPL;  // 6
  }
  virtual HRESULT RouteEditing_Count(LONG* count) = 0;               // 7
  virtual HRESULT RouteEditing_Id(LONG index, LONG* routeId) = 0;    // 8: route `index` (from 0)
  // 9 and 10: the start and the end; *hasPosition 0 when it has none (the
  // position is then 0, 0).
  virtual HRESULT RouteEditing_Start(LONG /*routeId*/, VARIANT_BOOL* /*hasPosition*/, geoPoint* /*position*/,
                                     BSTR* /*name*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT RouteEditing_End(LONG /*routeId*/, VARIANT_BOOL* /*hasPosition*/, geoPoint* /*position*/,
                                   BSTR* /*name*/) {
    return E_NOTIMPL;
  }
  // 11 and 12: the editing settings by number (1: edits redraw at once).
  virtual HRESULT RouteEditing_GetSetting(LONG /*which*/, LONG* /*value*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_SetSetting(LONG /*which*/, LONG /*value*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_Create(LONG* /*routeId*/) { return E_NOTIMPL; }  // 13: a new, empty route
  // 14: 0 while it is being filled, 1 when it is whole again.
  virtual HRESULT RouteEditing_SetReady(LONG /*routeId*/, LONG /*ready*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_SetName(LONG /*routeId*/, BSTR /*name*/) { return E_NOTIMPL; }  // 15
  virtual HRESULT RouteEditing_Name(LONG routeId, BSTR* name) = 0;  // 16: a new BSTR
  // 17 to 23: filling a route.
  virtual HRESULT RouteEditing_ClearStops(LONG /*routeId*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_AddStop(LONG /*routeId*/, LONG /*kind*/, geoPoint /*position*/, BSTR /*name*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT RouteEditing_SetStart(LONG /*routeId*/, geoPoint /*position*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_SetStartName(LONG /*routeId*/, BSTR /*name*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_SetEnd(LONG /*routeId*/, geoPoint /*position*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_SetEndName(LONG /*routeId*/, BSTR /*name*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_Calculate(LONG /*routeId*/) { return E_NOTIMPL; }
  // 24 to 27: the directions of a calculated route and each one's leg.
  virtual HRESULT RouteEditing_DirectionCount(LONG /*routeId*/, LONG* /*count*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_Direction(LONG /*routeId*/, LONG /*index*/, BSTR* /*text*/, geoPoint* /*position*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT RouteEditing_LegPointCount(LONG /*routeId*/, LONG /*index*/, LONG* /*count*/) { return E_NOTIMPL; }
  virtual HRESULT RouteEditing_LegPoint(LONG /*routeId*/, LONG /*index*/, LONG /*point*/, geoPoint* /*position*/) {
    return E_NOTIMPL;
  }

 protected:
  ~IVantrel_RouteEditing() = default;
};

struct IVantrel_Routes : IUnknown {
  // 1: whether the route was calculated (-1) since it last changed.
  virtual HRESULT Routes_Calculated(LONG /*routeId*/, VARIANT_BOOL* /*calculated*/) { return E_NOTIMPL; }
  // 2 and 3: the current route (-1: none).
  virtual HRESULT Routes_GetCurrent(LONG* /*routeId*/) { return E_NOTIMPL; }
  virtual HRESULT Routes_SetCurrent(LONG /*routeId*/) { return E_NOTIMPL; }
  // 4: whether route `routeId` is empty (0: it has something to send).
  virtual HRESULT Routes_IsEmpty(LONG routeId, VARIANT_BOOL* empty) = 0;
  // 5: redraws the routes view.
  virtual HRESULT Routes_Refresh() { return E_NOTIMPL; }

 protected:
  ~IVantrel_Routes() = default;
};
using HostRoutes = IVantrel_RouteEditing;

// ---------------------------------------------------------------------------
// GPS transfers and the contents of draw layers (the transfer wizard's).

// Points to and from the receiver of an open connection. A caller names the
// connection's slot with the two connection calls: a send makes both before
// its first point; a receive makes the first, downloads and counts, then
// the second before it reads the points.
inline constexpr IID IID_IVantrel_GpsTransfer = hostcom::Guid("{DEEC7FA1-C296-11D2-B1C6-0090270FAEEF}");
// Download kinds and their results.
inline constexpr LONG kGpsDownloadWaypoints = 1;
inline constexpr LONG kGpsDownloadRoute = 2;
inline constexpr LONG kGpsDownloadTrack = 6;
inline constexpr LONG kGpsDownloadFailed = 0;
inline constexpr LONG kGpsDownloadDone = 2;
// Commit kinds: the points sent as waypoints, or as a route.
inline constexpr LONG kGpsCommitWaypoints = 3;
inline constexpr LONG kGpsCommitRoute = 4;

struct IVantrel_GpsTransfer : IUnknown {
  virtual HRESULT GpsTransfer_Select(LONG slot) = 0;  // 1: the first connection call
  virtual HRESULT GpsTransfer_Begin(LONG slot) = 0;   // 2: the second
  // 3: one waypoint (degrees, north and east positive) with a name and a
  // comment.
  virtual HRESULT GpsTransfer_SendPoint(LONG slot, double latitude, double longitude, BSTR name, BSTR comment,
                                        LONG flags, VARIANT_BOOL* ok) = 0;
  // 4: ends a send: the points as waypoints (kind 3) or as route `name`
  // number `number` (kind 4), numbered from `firstNumber`.
  virtual HRESULT GpsTransfer_Commit(LONG slot, LONG kind, BSTR name, LONG number, LONG firstNumber,
                                     VARIANT_BOOL* ok) = 0;
  // 5: fetches the waypoints, a route (by name, else by number) or a track
  // (by number) from the receiver; *result kGpsDownloadDone or another code.
  virtual HRESULT GpsTransfer_Download(LONG slot, LONG kind, BSTR name, LONG number, LONG flags, LONG* result) = 0;
  virtual HRESULT GpsTransfer_Count(LONG slot, LONG* count) = 0;  // 6: the points downloaded
  // 7: downloaded point `index`: degrees, its name, two further texts and a
  // flag.
  virtual HRESULT GpsTransfer_ReadPoint(LONG slot, LONG index, double* latitude, double* longitude, BSTR* name,
                                        BSTR* comment, BSTR* symbol, LONG* flags) = 0;

 protected:
  ~IVantrel_GpsTransfer() = default;
};
using HostGpsTransfer = IVantrel_GpsTransfer;

// The objects of the current draw layer: the enumerator counts them, the
// reader gives each one's kind (1 to 6, 16 and 20 are points), position and
// label.
inline constexpr IID IID_IVantrel_DrawObjectReader = hostcom::Guid("{ECF5BED1-2269-11D3-BA13-006097CF271C}");
inline constexpr IID IID_IVantrel_DrawObjectEnum = hostcom::Guid("{7BB50B67-7ACA-433B-98F1-FA7883F0A119}");

struct IVantrel_DrawObjectEnum : IUnknown {
  virtual HRESULT DrawObjectEnum_Count(LONG* count) = 0;  // 1

 protected:
  ~IVantrel_DrawObjectEnum() = default;
};

struct IVantrel_DrawObjectReader : IUnknown {
  virtual HRESULT DrawObjectReader_Kind(LONG index, LONG* kind) = 0;            // 1
  virtual HRESULT DrawObjectReader_Position(LONG index, geoPoint* position) = 0;  // 2: its first point
  virtual HRESULT DrawObjectReader_Label(LONG index, BSTR* label) = 0;          // 3: a new BSTR

 protected:
  ~IVantrel_DrawObjectReader() = default;
};

// --- The export page's route services ----------------------------------------------------
// The host's list of routes (names by position), the active route's
// identifier (-1 when none is active) and the position of a route in the
// list by its identifier.
inline constexpr IID IID_IVantrel_RouteList = hostcom::Guid("{FDB8AE41-F275-11D2-A581-00105A21C7E5}");

struct IVantrel_RouteList : IUnknown {
  virtual HRESULT RouteList_Count(LONG* count) = 0;             // 1
  virtual HRESULT RouteList_Name(LONG index, BSTR* name) = 0;   // 2: a new BSTR
  virtual HRESULT RouteList_Select(LONG index) = 0;             // 3: makes it the current route

 protected:
  ~IVantrel_RouteList() = default;
};

inline constexpr IID IID_IVantrel_ActiveRoute = hostcom::Guid("{00533861-6D0E-11D3-8736-00E0293397F1}");

struct IVantrel_ActiveRoute : IUnknown {
  virtual HRESULT ActiveRoute_Get(LONG* routeId) = 0;  // 1

 protected:
  ~IVantrel_ActiveRoute() = default;
};

inline constexpr IID IID_IVantrel_RouteIndex = hostcom::Guid("{BE065E01-D0EA-11D4-8736-00E0293397F1}");

struct IVantrel_RouteIndex : IUnknown {
  virtual HRESULT RouteIndex_Find(LONG routeId, LONG* index) = 0;  // 1

 protected:
  ~IVantrel_RouteIndex() = default;
};

// --- The export tab control's colours ------------------------------------------------
// The host's colour interface on a component's control: after IUnknown's
// three, SetColors with the six colours of the host's scheme ([0] control
// background, [1] dialog background, [2], [3], [4] text, [5]). The export
// control implements it without answering it through QueryInterface: the
// host reaches it as the control's base.
struct IVantrel_Framework_Colors : IUnknown {
  virtual HRESULT SetColors(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) = 0;  // 1

 protected:
  ~IVantrel_Framework_Colors() = default;
};

// ---------------------------------------------------------------------------
// Host tools and data connections: how a component puts its own items on
// the map, lets the host's tools edit and pick them, and hears of hits,
// moves and keys.

// Numbered requests to a host object (the data object of a component's
// items, a host tool's control): `count` numbers in `values`, an object for
// the requests that take one, and up to `answerCount` numbers answered.
inline constexpr IID IID_IVantrel_HostRequests = hostcom::Guid("{BFB5189C-5548-4CCD-ADF7-0D37924F3F9C}");

struct IVantrel_HostRequests : IUnknown {
  virtual HRESULT HostRequests_Send(LONG code, const LONG* values, LONG count, IUnknown* object, LONG* answer,
                                    LONG answerCount) = 0;  // 1

 protected:
  ~IVantrel_HostRequests() = default;
};

// The framework's item service, beside its service interface: registers a
// component's data connection, places and removes its items, and redraws.
// Its redraw of the map views is the 27th method.
inline constexpr IID IID_IVantrel_FrameworkItems2 = hostcom::Guid("{0BED7CD0-836E-4919-BF73-90370B9C70F1}");

struct IVantrel_FrameworkItems2 : IUnknown {
  // 1: registers `client` (which answers IID_IVantrel_ComponentDataConnection)
  // and gives the host's data-connection object and the data object of the
  // client's items, each with one reference.
  virtual HRESULT FrameworkItems2_Register(IUnknown* client, IUnknown** connection,
                                           IVantrel_HostRequests** items) = 0;
  virtual HRESULT FrameworkItems2_Unregister(IUnknown* client) = 0;  // 2
  // 3: removes the connection's item at `at` (with the host's two values).
  virtual HRESULT FrameworkItems2_RemoveAt(IUnknown* connection, geoPoint at, LONG value1, LONG value2) = 0;
  // 4: announces the item (its two identifiers) with the host's two values.
  virtual HRESULT FrameworkItems2_Announce(IUnknown* connection, LONG id1, LONG id2, LONG value1, LONG value2) = 0;
  // 5: redraws one item; `kind` 2 redraws it where it now lies.
  virtual HRESULT FrameworkItems2_RedrawItem(IUnknown* connection, LONG id1, LONG id2, LONG kind) = 0;
  // 6: removes one item by its identifiers.
  virtual HRESULT FrameworkItems2_RemoveItem(IUnknown* connection, LONG id1, LONG id2) = 0;
  // 7: the host's current tool is cleared (the pan tool takes over).
  virtual HRESULT FrameworkItems2_ClearTool() = 0;
  virtual HRESULT FrameworkItems2_Reserved8() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved9() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved10() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved11() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved12() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved13() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved14() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved15() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved16() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved17() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved18() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved19() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved20() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved21() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved22() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved23() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved24() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved25() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Reserved26() { return E_NOTIMPL; }
  virtual HRESULT FrameworkItems2_Redraw(LONG value) = 0;  // 27: the map views

 protected:
  ~IVantrel_FrameworkItems2() = default;
};

// What a component's data connection answers the host: events about its
// items, each with an object of a kind (16 a hit on an item, 84 an item's
// geometry); `result` takes the component's answer.
inline constexpr IID IID_IVantrel_ComponentDataConnection = hostcom::Guid("{7BEFBC21-4CFE-11D4-A581-00105A21C7E5}");

struct IVantrel_ComponentDataConnection : IUnknown {
  virtual HRESULT ComponentDataConnection_Event(LONG event, LONG kind, IUnknown* object, LONG* result) = 0;  // 1

 protected:
  ~IVantrel_ComponentDataConnection() = default;
};

// A host tool's events to the client it was given: 1 attached (the object
// the tool works on), 2 detached, 3 the selection changed, 6 a key message.
inline constexpr IID IID_IVantrel_ToolEvents = hostcom::Guid("{419BBF69-32A5-4ECF-B41E-F3FEB61D8A4B}");

struct IVantrel_ToolEvents : IUnknown {
  virtual HRESULT ToolEvents_Event(LONG event, IUnknown* object, LONG value) = 0;  // 1

 protected:
  ~IVantrel_ToolEvents() = default;
};

// The host's tools by class, and where they come from.
inline constexpr CLSID CLSID_VantrelEditTool = hostcom::Guid("{DAF35264-888E-11D4-A581-00105A21C7E5}");
inline constexpr CLSID CLSID_VantrelPickTool = hostcom::Guid("{624CF094-61B5-4553-B085-3954214D3B2E}");
inline constexpr IID IID_IVantrel_ToolFactory = hostcom::Guid("{36AF5C81-54DF-11D5-8735-0080C88DF22B}");
inline constexpr IID IID_IVantrel_ToolManager = hostcom::Guid("{2198F742-A349-11D4-A581-00105A21C7E5}");
inline constexpr IID IID_IVantrel_ToolControl = hostcom::Guid("{BED69F81-833C-11D4-A581-00105A21C7E5}");

struct IVantrel_ToolFactory : IUnknown {
  // 1: a new tool of `toolClass`, with one reference.
  virtual HRESULT ToolFactory_Create(REFCLSID toolClass, IUnknown** tool) = 0;

 protected:
  ~IVantrel_ToolFactory() = default;
};

// Tool manager modes: 10 a component's tool takes the map, 5 back to the
// host's own.
inline constexpr LONG kToolModeComponent = 10;
inline constexpr LONG kToolModeHost = 5;

struct IVantrel_ToolManager : IUnknown {
  virtual HRESULT ToolManager_SetMode(LONG mode) = 0;  // 1

 protected:
  ~IVantrel_ToolManager() = default;
};

// One setting of a tool: a key with a number or an object.
struct VantrelToolSetting {
  LONG key;
  LONG value;
  IUnknown* object;
};

// Tool control requests: 24 a drag in progress, 37 the number of selected
// items. Settings: 13 the tool's settings, 16 its edited object.
inline constexpr LONG kToolRequestBusy = 24;
inline constexpr LONG kToolRequestSelectionCount = 37;
inline constexpr LONG kToolSettingConfigure = 13;
inline constexpr LONG kToolSettingEdited = 16;

struct IVantrel_ToolControl : IUnknown {
  // 1: the client that hears the tool's events (IID_IVantrel_ToolEvents).
  virtual HRESULT ToolControl_SetClient(IUnknown* client, LONG value1, LONG value2) = 0;
  // 2: setting `id` with its pairs.
  virtual HRESULT ToolControl_Set(LONG id, const VantrelToolSetting* settings, LONG count) = 0;
  virtual HRESULT ToolControl_Reset() = 0;                          // 3
  virtual HRESULT ToolControl_Request(LONG code, LONG* answer) = 0;  // 4

 protected:
  ~IVantrel_ToolControl() = default;
};

// ---------------------------------------------------------------------------
// The host's map views as a component selects export areas on them: the
// view list and its named views, each view's frame (requests about screen
// points and the geometry of the items on it), the events of a captured
// view and of the map, the host's notifications to its components, and the
// drawing of the map into a device context.

// The host's notifications through Component_Notify (event, value):
// 19 the target views exist (sent once the views are made); 24 a drag on
// the map ended or was abandoned; 36 a view was activated (value non-zero)
// or deactivated (0).
inline constexpr LONG kHostNotifyViewsReady = 19;
inline constexpr LONG kHostNotifyDragEnded = 24;
inline constexpr LONG kHostNotifyViewActivated = 36;

// The views' classes, and the names the target views go by.
inline constexpr CLSID CLSID_VantrelMapView = hostcom::Guid("{A5B17EE1-83D6-11D4-A581-00105A21C7E5}");
inline constexpr CLSID CLSID_VantrelSecondaryView = hostcom::Guid("{5BCC01E2-8A62-4E61-90C1-CDA2D55A0099}");
inline constexpr char kPrimaryViewName[] = "Primary";
inline constexpr char kSecondaryViewName[] = "Secondary";

// The view list, asked of the framework: one entry per kind of view, each
// with its class. An entry answers IID_IVantrel_NamedView.
inline constexpr IID IID_IVantrel_ViewList = hostcom::Guid("{CDBF7202-AB56-11D4-A581-00105A21C7E5}");

struct IVantrel_ViewList : IUnknown {
  virtual HRESULT ViewList_Count(LONG* count) = 0;  // 1
  // 2: entry `index` (from 0) with one reference, and its view class;
  // E_INVALIDARG past the end (nothing written).
  virtual HRESULT ViewList_Item(LONG index, IUnknown** entry, CLSID* viewClass) = 0;

 protected:
  ~IVantrel_ViewList() = default;
};

// A view-list entry's views by name. A view answers IID_IVantrel_ViewFrame
// and IConnectionPointContainer (one point: IID_IVantrel_TargetMap2D_Event).
inline constexpr IID IID_IVantrel_NamedView = hostcom::Guid("{D95949EF-53A1-45C3-BDFF-87A6FDA7A854}");

struct IVantrel_NamedView : IUnknown {
  // 1: the view of that name with one reference; S_FALSE and null when the
  // entry has none.
  virtual HRESULT NamedView_Find(BSTR name, IUnknown** view) = 0;
  // 2: a new view of that name (not shown until the host shows it), with
  // one reference; the one there already when the name is taken.
  virtual HRESULT NamedView_Create(BSTR name, IUnknown** view) = 0;

 protected:
  ~IVantrel_NamedView() = default;
};

// A view's frame: numbered requests about points of the view (x, y in the
// view's pixels) and the geometry of the items the host's tools report.
inline constexpr IID IID_IVantrel_ViewFrame = hostcom::Guid("{CF634401-8564-11D4-A581-00105A21C7E5}");
// Requests: 8 whether the view is busy (it pans or zooms: non-zero); 10
// whether the view takes the point itself (non-zero over an item its
// current tool takes); 24 the view shows the point (its status line); 10071
// which part of `object`'s rectangle lies under the point within `value`
// pixels: 0 none, 1-4 the left, top, right and bottom edges, 5-8 the
// corners clockwise from the top left (the host may also answer 9-12 for
// the corners top right, bottom right, bottom left and top left).
inline constexpr LONG kViewRequestBusy = 8;
inline constexpr LONG kViewRequestTakesPoint = 10;
inline constexpr LONG kViewRequestShowPoint = 24;
inline constexpr LONG kViewRequestPartAt = 10071;
// The tolerance of kViewRequestPartAt that the export uses.
inline constexpr LONG kPartTolerance = 10;

// What the frame tells of an item-event object (the object of a data
// connection's event 10039, 10052 or 10070).
struct VantrelItemGeometry {
  IUnknown* connection;  // the host data-connection object the item belongs to (no reference)
  LONG id1;              // the item's two identifiers (request 10021's answer)
  LONG id2;
  RECT screen;   // the item's rectangle in the view's pixels where the drag began
  POINT pointer; // the pointer in the view's pixels now
  POINT move;    // the drag's offset back to where it began: begin - now (0, 0 for a hit)
  LONG keys;     // the mouse message's key state (MK_CONTROL 0x0008, ...)
};
inline constexpr LONG kKeyStateControl = 0x0008;

struct IVantrel_ViewFrame : IUnknown {
  // 1: request `code` about `point`; `value` and `object` as the request
  // takes them (kViewRequestPartAt: the tolerance and the item-event
  // object); the answer into *answer. E_INVALIDARG for a code the view does
  // not know.
  virtual HRESULT ViewFrame_Request(LONG code, POINT point, LONG value, IUnknown* object, LONG* answer) = 0;
  // 2: the geometry of an item-event object; E_INVALIDARG for an object
  // that is not one.
  virtual HRESULT ViewFrame_ItemGeometry(IUnknown* object, VantrelItemGeometry* geometry) = 0;

 protected:
  ~IVantrel_ViewFrame() = default;
};

// The host's data-connection holders (IID_IVantrel_DataConnectionAttach)
// reach a component's IVantrel_DataServerEvents sink as the connection of
// DataServerEvents_NewConnection(Deferred). The sink reads the held
// connection's parameters through ztDataConnection::GetParameter and its
// name through GetName; the two below say what it reads.
inline constexpr char kDataUsageValueParameter[] = "ZTS.DataDriver.DataUsage.Value";
// The name of the host's own map data, which the export cuts.
inline constexpr char kSourceDataName[] = "Neat";

// IVantrel_Map2D_Event as the host fires it: the third method after a pan,
// the fourth after a zoom, the seventh after the view's window was resized
// and the eleventh after a redraw; the others are not fired. Their
// arguments are the host's and no listener reads them.
inline constexpr int kMap2DEventPanned = 3;
inline constexpr int kMap2DEventZoomed = 4;
inline constexpr int kMap2DEventResized = 7;
inline constexpr int kMap2DEventRedrawn = 11;

// The active view: IID_IVantrel_Views' fourteenth method
// (Views_GetShownWindow) names the tab window now shown, which is what a
// component compares with its own window cookie on notification 36.

// A component's tab asks the host to bring its map view forward: request
// 10080 with the component's cookie.
inline constexpr IID IID_IVantrel_TabRequests = hostcom::Guid("{856DD861-FE59-11D4-8735-0080C88DF22B}");
inline constexpr LONG kTabRequestShowMap = 10080;

struct IVantrel_TabRequests : IUnknown {
  virtual HRESULT TabRequests_Send(LONG code, SHORT cookie) = 0;  // 1

 protected:
  ~IVantrel_TabRequests() = default;
};

// The map's drawing: the map view's current view drawn into a device
// context (a memory bitmap), its pixels (0, 0) at the view's top left,
// clipped to `clip`.
inline constexpr IID IID_IVantrel_MapDrawing = hostcom::Guid("{D0E74421-D0DE-11D2-A581-00105A21C7E5}");

struct IVantrel_MapDrawing : IUnknown {
  virtual HRESULT MapDrawing_Draw(HDC dc, const RECT* clip) = 0;  // 1

 protected:
  ~IVantrel_MapDrawing() = default;
};

// IVantrel_ToolEvents event 6 as the host's pick tool sends it: a key-down
// on the map while the tool is active, `value` its virtual-key code.
inline constexpr LONG kToolEventKeyDown = 6;

// ---------------------------------------------------------------------------
// The map view brought onto a rectangle: its bounds in geoPoint units (top
// and bottom are y values, north first) and the range of zoom levels the
// host may choose from. The host centres the view on the bounds at the
// highest level of that range (and of its own) at which they fit in the
// view, or at the lowest when they fit at none. E_INVALIDARG for bounds
// whose top is below their bottom or whose left is east of their right, or
// an empty range.
inline constexpr IID IID_IVantrel_Map2D_ShowBounds = hostcom::Guid("{8E4C2A51-7D3B-4F06-9B1E-5A2C60D4F713}");

struct IVantrel_Map2D_ShowBounds : IUnknown {
  virtual HRESULT Map2D_ShowBounds(DWORD top, DWORD left, DWORD bottom, DWORD right, LONG lowest,
                                   LONG highest) = 0;  // 1

 protected:
  ~IVantrel_Map2D_ShowBounds() = default;
};

// ---------------------------------------------------------------------------
// The host's display settings: which kinds of map item its views show. The
// export switches two of them while its tab is up (the outlines of its own
// selection on, the quadrangle borders off) and puts them back after. The
// settings are either in their all-items state, where every item is
// addressed by its id (a feature class), or they list the items they offer
// by name, and an item is then switched by its name.
inline constexpr IID IID_IVantrel_DisplaySettings = hostcom::Guid("{D2D9A3E5-9F90-43C7-9593-0D583A8E8E5D}");

struct IVantrel_DisplaySettings : IUnknown {
  // 1: VARIANT_TRUE while the settings are in their all-items state.
  virtual HRESULT DisplaySettings_AllItems(VARIANT_BOOL* all) = 0;
  // 2: whether the item of that id is shown.
  virtual HRESULT DisplaySettings_IsShown(LONG item, VARIANT_BOOL* shown) = 0;
  // 3: shows or hides the item of that id.
  virtual HRESULT DisplaySettings_ShowItem(LONG item, VARIANT_BOOL show) = 0;
  // 4: the names of the items the settings list, joined by ",", a new BSTR.
  virtual HRESULT DisplaySettings_Names(BSTR* names) = 0;
  // 5: the name of the item of that id, a new BSTR; S_FALSE and null for
  // an item without one.
  virtual HRESULT DisplaySettings_ItemName(LONG item, BSTR* name) = 0;
  // 6: shows or hides the item of that name.
  virtual HRESULT DisplaySettings_ShowNamed(BSTR name, VARIANT_BOOL show) = 0;
  // 7: the views redrawn with what changed.
  virtual HRESULT DisplaySettings_Refresh() = 0;

 protected:
  ~IVantrel_DisplaySettings() = default;
};

// The map's drawing of an export area, an interface of its own beside the
// map drawing's (a host answers it under IID_IVantrel_MapDrawingTables, never
// under IID_IVantrel_MapDrawing, which gives the first slot alone): the part
// of its map view inside `area` (a rectangle in the view's pixels, the view
// centred on it) drawn into a device context, the area's top left at the
// context's (0, 0), in the style of a feature table given by name or by
// number, or in the view's own style. A table the host does not know gives
// E_INVALIDARG and draws nothing.
inline constexpr IID IID_IVantrel_MapDrawingTables = hostcom::Guid("{C14F5606-E943-475B-9F44-BA55328D9EEF}");

struct IVantrel_MapDrawingTables : IVantrel_MapDrawing {
  virtual HRESULT MapDrawing_DrawAreaNamed(HDC dc, const RECT* area, BSTR table) = 0;     // 2
  virtual HRESULT MapDrawing_DrawAreaNumbered(HDC dc, const RECT* area, LONG table) = 0;  // 3
  virtual HRESULT MapDrawing_DrawArea(HDC dc, const RECT* area) = 0;                      // 4

 protected:
  ~IVantrel_MapDrawingTables() = default;
};

// ---------------------------------------------------------------------------
// A host route as the transfer wizard sends it to a handheld: route access
// {1101BEE2} opens a route by its id and gives its summary; route items
// {B2C3F545} give the opened route's itinerary items, vias and shape points.
// A route stays open for the life of the host's route (there is no close).
// Positions are host pairs (x, y) as geoPoint.
inline constexpr IID IID_IVantrel_RouteAccess = hostcom::Guid("{1101BEE2-6BD9-11D5-8736-00E0293397F1}");
inline constexpr IID IID_IVantrel_RouteItems = hostcom::Guid("{B2C3F545-6C83-11D5-8736-00E0293397F1}");

// The summary's route types.
inline constexpr LONG kVantrelRouteRoad = 0;
inline constexpr LONG kVantrelRouteDirect = 1;

// Text fields are zero-terminated 8-bit texts; a caller names how many
// characters it takes (at most the field's size less one).
inline constexpr LONG kVantrelRouteTextChars = 1024;

struct VantrelRouteSummary {
  char name[kVantrelRouteTextChars];
  LONG totalTime;  // seconds
  double km;       // total distance
  LONG type;       // kVantrelRouteRoad or kVantrelRouteDirect
  LONG items;
  LONG vias;
  LONG shapePoints;
};

// Fields of an itinerary item by mask bit; a field outside the mask is left
// as it was. 0x3FFFF asks for every field.
inline constexpr LONG kVantrelItemText = 0x1;
inline constexpr LONG kVantrelItemTime = 0x2;
inline constexpr LONG kVantrelItemKm = 0x4;
inline constexpr LONG kVantrelItemTurn = 0x8;
inline constexpr LONG kVantrelItemHeading = 0x10;
inline constexpr LONG kVantrelItemAll = 0x3FFFF;

struct VantrelRouteItem {
  char text[kVantrelRouteTextChars];
  LONG time;       // seconds of this item's leg
  double km;       // length of this item's leg
  LONG turn;       // 1 straight on, 2 right, 3 left, 4 sharp right, 5 sharp left, 6 bear right, 7 bear left,
                   // 8 U-turn, 9 other
  double heading;  // degrees clockwise from north
};

// Fields of a via by mask bit; 511 asks for every field.
inline constexpr LONG kVantrelViaName = 0x1;
inline constexpr LONG kVantrelViaPosition = 0x2;
inline constexpr LONG kVantrelViaAll = 511;

struct VantrelRouteVia {
  char name[kVantrelRouteTextChars];
  geoPoint position;
};

struct IVantrel_RouteAccess : IUnknown {
  // 1: opens route `routeId`; *handle names it to both interfaces.
  virtual HRESULT RouteAccess_Open(LONG routeId, LONG* handle) = 0;
  // 2: the route's summary; the name takes at most `limit` characters.
  virtual HRESULT RouteAccess_Summary(LONG handle, LONG limit, VantrelRouteSummary* summary) = 0;

 protected:
  ~IVantrel_RouteAccess() = default;
};

struct IVantrel_RouteItems : IUnknown {
  // 1: itinerary item `index` (from 0), the fields of `mask`; the text takes
  // at most kVantrelRouteTextChars - 1 characters.
  virtual HRESULT RouteItems_Item(LONG handle, LONG index, LONG mask, VantrelRouteItem* item) = 0;
  // 2: a further value the host keeps for item `index` (the handheld keeps it
  // as the item's via mark: non-zero where the item is at a via).
  virtual HRESULT RouteItems_ItemValue(LONG handle, LONG index, LONG* value) = 0;
  // 3: the index of the shape point where item `index`'s leg ends.
  virtual HRESULT RouteItems_ShapeIndex(LONG handle, LONG index, LONG* shapeIndex) = 0;
  // 4: via `index`, the fields of `mask`.
  virtual HRESULT RouteItems_Via(LONG handle, LONG index, LONG mask, VantrelRouteVia* via) = 0;
  // 5: shape point `index`.
  virtual HRESULT RouteItems_Shape(LONG handle, LONG index, geoPoint* position) = 0;

 protected:
  ~IVantrel_RouteItems() = default;
};
using HostRouteExport = IVantrel_RouteItems;
