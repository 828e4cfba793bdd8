// CKelvoExport_Component: the non-visual COM object through which the host
// desktop map program loads the handheld export. The host makes it by
// ProgID, gives it its cookie, its registry key (IVantrel_Persist method 1)
// and its framework (Attach), asks it for the description of its tab,
// makes the tab's control from the ProgID it names and tells it when that
// window is created, shown, hidden and destroyed. The component keeps the
// control's state while the tab is hidden, the host objects it looked up,
// and its sinks on the other components' events.
//
// Interfaces, in QueryInterface's answer (nothing else is answered; the
// first also serves IUnknown):
//   IVantrel_Component (also for IVantrel_Component2 and 3),
//   IVantrel_FixedFrameworkWindowEx, IVantrel_ComponentApplication (and 2),
//   IVantrel_FixedFrameworkWindow_Focus, IVantrel_Persist,
//   IVantrel_Captured_Map2DView_Event_Sink, IVantrel_DataServerEvents,
//   IConnectionPointContainer (its one point: IVantrel_DataServerEvents),
//   IVantrel_Map2D_Event, IVantrel_Preferences1, IVantrel_Preferences3,
//   IVantrel_RouteLine_Events, IVantrel_KelvoExport_Component.
// The methods whose work belongs to the export run, the saved areas, the
// selection on the map, the persistence of the area list and the
// preferences answer S_OK (or their documented trivial answer) and change
// nothing until those are built. The numbered commands call that work as
// named operations (component/export_operations.h).
//
// Every method is called on the host's user-interface thread; no locks.
// The component's own methods return 0 for success even when an inner
// step fails.
#pragma once

#include <cstdint>

#include <memory>
#include <string>

#include "component/data_server_sink.h"
#include "component/export_operations.h"
#include "component/grid_selection.h"
#include "component/host_tools.h"
#include "component/sinks.h"
#include "component/target_buddy.h"
#include "export/protocol.h"
#include "export/hotsync/hotsync.h"
#include "export/dataobjects/connections.h"
#include "export/dataobjects/mapdrawdata.h"
#include "export/kelvoexport.h"
#include "export/preview/preview_area.h"
#include "handheld/ctcbasicstring.h"
#include "handheld/handheldsettings.h"
#include "platform/comobject.h"
#include "platform/comptr.h"
#include "platform/connpoint.h"
#include "platform/variant.h"
#include "ztfc/ztfc.h"

// The feature class the component's filter is made with.
inline constexpr std::uint32_t kExportFilterClass = 0x11850410;
// What GetWindowDescription gives for the tab.
inline constexpr LONG kTabCaptionString = 212;
inline constexpr LONG kTabKind = 4;
inline constexpr LONG kTabStyle = 6;
// The host's preference id of its unit system.
inline constexpr LONG kUnitSystemPreference = 10030;
// The events of WindowEvent that the component acts on.
inline constexpr LONG kWindowEventSaveState = 4;
// The host's document folder for saved export files.
inline constexpr char kSavedFilesFolderName[] = "?Docs.KelvoExport";

class CKelvoExport_Component final
    : public platform::com::ComObject<
          IVantrel_Component, IVantrel_FixedFrameworkWindowEx, IVantrel_ComponentApplication,
          IVantrel_FixedFrameworkWindow_Focus, IVantrel_Persist, IVantrel_Captured_Map2DView_Event_Sink,
          IVantrel_DataServerEvents, IConnectionPointContainer, IVantrel_Map2D_Event, IVantrel_Preferences1,
          IVantrel_Preferences3, IVantrel_RouteLine_Events, IVantrel_KelvoExport_Component>,
      public TargetBuddyCallback,
      public FrameworkToolClient,
      public ComponentDataConnectionClient {
 public:
  // The fields as construction sets them; the feature filter is made.
  explicit CKelvoExport_Component(IUnknown* outer);
  // The final release: the feature filter is destroyed and the sinks are
  // unadvised.
  ~CKelvoExport_Component() override;

  // The factory's create function.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out);

  // --- IVantrel_Component ---------------------------------------------------
  // Stores the cookie. 0.
  HRESULT Component_SetCookie(SHORT cookie) override;
  // Releases a framework held before and keeps the new one (null too), then
  // sets up the host links: the five map view interfaces (a missing one
  // ends Attach with kExportHostFailure, the framework still held), the map
  // getter and the progress service, the five sinks on every other
  // component, the target view link, the saved-file location, the
  // process-wide host service and, in preview mode, the preview and its
  // tools. What an earlier Attach set up is let go first. 0.
  HRESULT Component_Attach(IUnknown* framework) override;
  HRESULT Component_Reserved3() override { return S_OK; }
  // When the tab is shown: the quadrangle items off / on. 0.
  HRESULT Component_LayersOff() override;
  // Lets go of everything Attach and WindowCreated took, in the host's
  // order (see component.cpp). 0.
  HRESULT Component_Detach() override;
  HRESULT Component_Reserved6() override { return S_OK; }
  // The data-server sink advised on, or unadvised from, the component of
  // `cookie`. 0.
  HRESULT Component_ComponentAdded(SHORT cookie) override;
  HRESULT Component_ComponentRemoved(SHORT cookie) override;
  HRESULT Component_LayersOn() override;
  // The host's notifications (map_selection.cpp): 24 resets the preview's
  // drag; every one goes to the target view link, which links the views on
  // 19 while a framework is held; 36 with a non-zero value, when the view
  // now shown is the tab's own, pulls the control's state and, in preview
  // mode, attaches the pick tool (select check set) or the edit tool. 0.
  HRESULT Component_Notify(LONG event, LONG value) override;
  // For the tab's own window cookie: shown (show != 0) pushes the stored
  // state into the control and sends it an empty information text; hidden
  // pulls the control's state into the stored record and releases the map
  // view's capture. Another cookie changes nothing. 0.
  HRESULT Component_ShowWindow(SHORT windowCookie, SHORT show) override;

  // --- IVantrel_FixedFrameworkWindowEx ---------------------------------------
  HRESULT FixedFrameworkWindowEx_QueryFirst(LONG* out) override;
  // For tab 0: the module's own handle, the caption's string id, the kind,
  // the control's ProgID (a new BSTR) and the style. A non-zero `which`
  // gives 0 and writes nothing; a null module, string id, `required`,
  // kind, ProgID or style pointer gives E_POINTER (nothing written).
  HRESULT FixedFrameworkWindowEx_GetWindowDescription(SHORT which, HINSTANCE* module, LONG* stringId, LONG unused1,
                                                      LONG* required, LONG* kind, LONG unused2, BSTR* progId,
                                                      LONG* style) override;
  HRESULT FixedFrameworkWindowEx_QuerySecond(LONG* out) override;
  // A non-zero `which` gives E_FAIL. Otherwise the window cookie is kept,
  // the control replaces the one held (null: released, and 0) and is
  // connected with the component's IUnknown, the framework and both
  // cookies. 0.
  HRESULT FixedFrameworkWindowEx_WindowCreated(SHORT which, SHORT windowCookie, IUnknown* control) override;
  // Grid mode: ShowWindow. Preview mode, for the tab's cookie: shown
  // (FF_WINDOW_SHOWN) clears the stored select check and pushes the state
  // to the control; hidden pulls it and asks the framework's views which
  // window is shown now. 0.
  HRESULT FixedFrameworkWindowEx_WindowVisibility(SHORT windowCookie, SHORT state) override;
  // Event 4 pulls the control's state into the stored record;
  // FF_WINDOW_DESTROY_ON_HIDE disconnects and releases the control. 0.
  HRESULT FixedFrameworkWindowEx_WindowEvent(SHORT windowCookie, LONG event) override;

  // --- IVantrel_ComponentApplication(2) -----------------------------------------
  HRESULT ComponentApplication_SetApplicationName(BSTR name) override;
  HRESULT ComponentApplication_Reserved2() override { return S_OK; }
  HRESULT ComponentApplication_Reserved3() override { return S_OK; }
  HRESULT ComponentApplication_Reserved4() override { return S_OK; }

  // --- IVantrel_FixedFrameworkWindow_Focus --------------------------------------
  // For the tab's cookie with a control held: the control's command 1
  // (first) or 2 (last) with empty parameters. 0.
  HRESULT FixedFrameworkWindow_Focus_FocusFirst(SHORT windowCookie) override;
  HRESULT FixedFrameworkWindow_Focus_FocusLast(SHORT windowCookie) override;

  // --- IVantrel_Persist ------------------------------------------------------
  // Keeps the name; the registry path goes whole to the settings
  // (SetComponentKey) and, cut to 255 characters and a zero, into the
  // stored state's component_registry_path. 0.
  HRESULT Persist_Init(BSTR name, LONG value1, LONG value2, BSTR registryPath) override;
  // Not dirty: 0 written; E_POINTER without the out value.
  HRESULT Persist_IsDirty(LONG value, SHORT* dirty) override;
  // Save and Load: the area list into / out of the host's storage
  // (component/persistence.h); quiet on every failure, 0. The methods the
  // component does not offer answer E_NOTIMPL, those with a pointer
  // E_POINTER first when it is null (persist.cpp).
  HRESULT Persist_Save(LONG value, IStorage* storage) override;
  HRESULT Persist_Load(LONG value, IStorage* storage) override;
  HRESULT Persist_Method2(LONG) override;
  HRESULT Persist_Method4(LONG) override;
  HRESULT Persist_Method7(void* pointer) override;
  HRESULT Persist_Method8(LONG, void* pointer) override;
  HRESULT Persist_Method9(LONG, LONG) override;
  HRESULT Persist_Method10(LONG, LONG) override;
  HRESULT Persist_Method11(void* pointer) override;
  HRESULT Persist_Method12(LONG, void* pointer) override;
  HRESULT Persist_Method13(LONG, LONG) override;
  HRESULT Persist_Method14(LONG, LONG) override;

  // --- IVantrel_Captured_Map2DView_Event_Sink (map_selection.cpp) -------------------
  // A mouse message of the captured view; `position` x in its low, y in its
  // high 16 bits, each signed. The Primary view is linked at the first
  // event. Unless dragging, a busy view (request 8) or one that takes the
  // point (request 10) gets the event (dragging cleared, handled 0). 512:
  // request 24 with the point, then (outside a grid drag) the selection
  // cursor, handled; 514: the button up (preview mode: the area under the
  // point chosen, handled when there is one); 515, 516 and the rest: the
  // view's. The grid mode's drag goes to GridCaptureEvent. 0; *handled
  // written when given.
  HRESULT Captured_Map2DView_Mouse(LONG message, LONG keys, LONG position, SHORT* handled) override;
  HRESULT Captured_Map2DView_Reserved2() override { return S_OK; }
  // A key message: a busy view clears the drag and gets it; 31 (cancel
  // mode) clears the drag; in grid mode a key-down of Escape goes to
  // GridCaptureEvent. 0.
  HRESULT Captured_Map2DView_Key(LONG message, LONG key, LONG position, SHORT* handled) override;
  // The control's command 20. 0.
  HRESULT Captured_Map2DView_CaptureEnded() override;

  // --- IVantrel_DataServerEvents (as sink; map_selection.cpp) --------------------------
  // Both alike: the connection goes to the record of data connections
  // (component/data_server_sink.h). 0.
  HRESULT DataServerEvents_NewConnection(SHORT cookie, IUnknown* connection) override;
  HRESULT DataServerEvents_NewConnectionDeferred(SHORT cookie, IUnknown* connection) override;

  // --- IConnectionPointContainer -----------------------------------------------
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // --- IVantrel_Map2D_Event -----------------------------------------------------
  // The third, fourth, seventh and eleventh (the view panned, zoomed,
  // resized, redrawn), with a control held and the pick tool not active,
  // update the preview and send its size (command 18). The seventh and
  // eleventh answer 0, every other E_NOTIMPL.
  HRESULT Map2D_Event1(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event2(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event3(LONG, LONG, LONG, LONG, LONG, LONG, LONG) override {
    ViewChanged();
    return E_NOTIMPL;
  }
  HRESULT Map2D_Event4(LONG, LONG, LONG, LONG, LONG) override {
    ViewChanged();
    return E_NOTIMPL;
  }
  HRESULT Map2D_Event5(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event6(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event7(LONG, LONG, LONG, LONG) override {
    ViewChanged();
    return S_OK;
  }
  HRESULT Map2D_Event8(LONG, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event9(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event10(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event11(LONG, LONG, LONG) override {
    ViewChanged();
    return S_OK;
  }
  HRESULT Map2D_Event12(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event13(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event14(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Map2D_Event15(LONG, LONG) override { return E_NOTIMPL; }

  // --- IVantrel_Preferences1, IVantrel_Preferences3 ---------------------------
  // The unit system (kUnitSystemPreference) becomes the stored state's
  // unit_system and goes to the control as its command 12; other
  // preferences are ignored. 0. The rest answer E_NOTIMPL (persist.cpp).
  HRESULT Preferences1_Changed(LONG, LONG preference, LONG, LONG newValue) override;
  HRESULT Preferences1_Method2(LONG, LONG, LONG) override;
  HRESULT Preferences3_Method1(LONG, LONG, LONG, LONG, LONG, LONG) override;
  HRESULT Preferences3_Method2(LONG, LONG, LONG, LONG) override;

  // --- IVantrel_RouteLine_Events ----------------------------------------------
  // Both tell the control that the route changed (command 19). 0.
  HRESULT RouteLine_Events_Changed(LONG) override;
  HRESULT RouteLine_Events_Method2(LONG) override;

  // --- IVantrel_KelvoExport_Component -----------------------------------------
  // The control's request: clears the result, carries out command `message`
  // and fills the result as the command gives it (component.cpp lists them).
  // Unknown ids: nothing, S_OK, empty result. A parameter that cannot be
  // converted to the command's type gives E_FAIL before anything is done
  // (every command alike). E_POINTER without a result. The method may be
  // entered again while a command runs (the page pumps messages during an
  // export): command 11 then sets the cancel flag and touches nothing else.
  HRESULT KelvoExport_Component_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;

  // --- TargetBuddyCallback ------------------------------------------------------
  void TargetBuddy_ViewChanged(bool) override {}

  // --- FrameworkToolClient (the pick tool's events; map_selection.cpp) ------------
  // OnToolSelection: the first picked area highlighted among the selected
  // areas and its index value sent to the control (command 13).
  void ToolSelectionChanged(LONG value) override;
  // OnToolKey: a key-down of Delete (46) removes the picked area and its
  // file, and the control is refreshed.
  void ToolKey(LONG key) override;

  // --- ComponentDataConnectionClient (the edit tool's drag; map_selection.cpp) ------
  // The host's item events, each about an item-event object that the
  // Primary view's frame describes. A hit on the preview's outline records
  // the handle of the part under the pointer (request 10071, tolerance 10;
  // with Ctrl held the drag is reset and nothing is hit): *result 1 when a
  // part was hit, else 0.
  HRESULT HitPreviewHandle(IUnknown* hit, LONG* result) override;
  // *result 1 when the item is the preview's outline, else 0.
  HRESULT IsOwnItem(IUnknown* item, LONG* result) override;
  // The outline was dragged: the preview is centred where the dragged
  // rectangle now lies and keeps its size (a drag by an edge or a corner
  // moves it as one by the middle), is drawn again and its size sent
  // (command 18); from now on it no longer follows the view.
  HRESULT MovePreview(IUnknown* item) override;
  // --- What the component holds (for its sub-objects and for tests) ------------
  IUnknown* framework() const { return framework_.get(); }
  IUnknown* control() const { return control_.get(); }
  SHORT componentCookie() const { return componentCookie_; }
  SHORT windowCookie() const { return windowCookie_; }
  const ControlState& state() const { return state_; }
  bool shown() const { return shown_; }
  bool quadrangleFlag(int i) const { return quadrangleFlags_[i] != 0; }
  // The settings' flag that follows the state's pro_status.
  bool settingsProFlag() const { return settingsProFlag_; }
  HandheldSettings& settings() { return settings_; }
  const CtcBasicString& applicationName() const { return applicationName_; }
  const CtcBasicString& persistName() const { return persistName_; }
  const CtcBasicString& registryPath() const { return registryPath_; }
  ztFilter featureFilter() const { return filter_; }
  // The five host interfaces of Attach, in the order it asks for them.
  IUnknown* hostInterface(int i) const { return hostInterfaces_[i].get(); }
  IVantrel_Map2D_Get* mapGetter() const { return mapGetter_.get(); }
  IVantrel_ProgressDialog* progressService() const { return progress_.get(); }
  const ComponentSinkMap& dataServerSink() const { return dataServerSink_; }
  const ComponentSinkMap& sink(int i) const;
  TargetBuddy* targetBuddy() const { return targetBuddy_; }
  platform::com::ConnectionPoint& dataServerPoint() { return dataServerPoint_; }
  // Grid mode: the settings value SinglePackageSelectionMode is non-zero.
  bool GridMode();

  // --- For the component's own operations -----------------------------------------
  // Sends the control a numbered command; nothing without a control.
  void SendControl(LONG message, const VARIANT& param1, const VARIANT& param2);
  // The export's cancel flag: set by command 11, read by the export run.
  bool cancelled() const { return cancel_; }
  void SetCancelled(bool cancel) { cancel_ = cancel; }
  // The HotSync user and queueing.
  HotSync& hotSync() { return hotSync_; }
  // The selection grid's number (command 18 in grid mode), -1 before.
  LONG gridNumber() const { return gridNumber_; }
  // The named operations the commands call, and their replacement.
  ExportOperations& operations() { return *operations_; }
  void SetOperations(std::unique_ptr<ExportOperations> operations) { operations_ = std::move(operations); }

  // --- The selected areas and the data connections (export-data.md) -------------
  CKelvoExport_MapDrawData& areas() { return areas_; }
  // The selection on the map in grid mode (component/grid_selection.h).
  GridSelection& gridSelection() { return gridSelection_; }
  // While the quadrangle preference is set: entering (on) shows the
  // selection outlines and hides the quadrangle borders where they were
  // not already so, remembering each change; leaving undoes only what was
  // remembered. The display is refreshed when anything changed.
  void ShowQuadrangleItems(bool on);
  const ExportDataConnections& dataConnections() const { return dataConnections_; }
  // Register the component's data connection (over the areas) or the
  // selection grid's with the host: announced to the map view under the
  // component's cookie, then to the data-server sinks. False when one is
  // registered already or the host refuses (see registration.h).
  bool RegisterDataConnection();
  bool UnregisterDataConnection();
  bool RegisterSelectionGridDataConnection();
  bool UnregisterSelectionGridDataConnection();
  // Calls the first method of every sink of the component's data-server
  // event point with the component's cookie and `connection`; the last
  // sink's answer (S_OK without sinks).
  HRESULT FireNewConnection(IUnknown* connection);
  // The data connections other components announced, and the source data.
  const VantrelDataConnectionImpl& announcedConnections() const { return announced_; }
  IUnknown* sourceDataObject() const { return announced_.source(); }

  // --- The preview and the tools on the map (map_selection.cpp) ---------------------
  CPreviewArea& preview() { return preview_; }
  PickTool& pickTool() { return pickTool_; }
  // The preview's export level (commands 12 and 18).
  LONG previewLevel() const { return previewLevel_; }
  // Whether the user moved the preview since it last followed the view.
  bool previewMovedByUser() const { return previewMovedByUser_; }
  // The Primary view and its frame as the capture sink linked them.
  IUnknown* capturedView() const { return capturedView_.get(); }
  IVantrel_ViewFrame* viewFrame() const { return viewFrame_.get(); }
  bool dragging() const { return dragging_; }

  // The preview operations behind the numbered commands (the named
  // operations' forms, export_operations.h, call these).
  // The pick tool let go and its selection and highlight cleared.
  void ResetPreviewTools();
  // The pick tool takes the map (the edit tool let go first).
  void StartPickTool();
  // The preview's anchor and drag state cleared.
  void ResetPreviewPlacement();
  // The outline drawn again from the preview's rectangle with the edit
  // tool attached.
  void RefreshPreviewOutline();
  // Unless the user moved it, the preview follows the view's centre; its
  // outline is drawn (not while the edit tool drags it; with `redraw` the
  // map too) and its size sent to the control (command 18).
  void UpdatePreview(bool redraw);
  // When the preview is attached: centred on the view, following it again.
  void CenterPreview();
  void SetPreviewLevel(LONG level) { previewLevel_ = level; }
  // The preview's size (y extent, x extent) for its level; the outline and
  // the size text follow.
  void SetPreviewSize(std::int32_t height, std::int32_t width);
  // Preview mode: the export rectangle and level; false while the preview
  // is not attached.
  bool PreviewExportRect(geoRect* rect, LONG* level);
  // An area record as an item of the preview's data connection (its first
  // four points, index value and the two area classes), and its removal at
  // the area's centre.
  HRESULT AddAreaItem(const CKelvoExport_DatData& area);
  HRESULT RemoveAreaItem(const CKelvoExport_DatData& area);
  // The width and height of the rectangle as great-circle distances in
  // kilometres, at its middle latitude and longitude.
  static void AreaSizeKm(const geoRect& rect, double* width, double* height);

 protected:
  IUnknown* Find(REFIID iid) override;

 private:
  // The five host interfaces Attach needs: map view (write and read side),
  // its window, a view setting and the mouse capture.
  enum HostInterface { kMapSet, kMapGet, kMapWindow, kViewSetting, kCapture, kHostInterfaceCount };

  // Lets go of what Attach set up besides the framework.
  void ReleaseHostLinks();
  void UnadviseSinks();
  // The saved-file location: the current device's DatabasePath, filled from
  // the host's document folder when empty.
  void SetUpSavedFileLocation();
  // The control's interface of the held control.
  platform::com::ComPtr<IVantrel_KelvoExport_Control> ControlInterface() const;
  void PushStateToControl();
  void PullStateFromControl();
  void ReleaseCapture();

  // The numbered commands (component.cpp); conversions throw ComError.
  platform::com::Variant Carry(LONG message, const VARIANT& param1, const VARIANT& param2);
  platform::com::Variant ExportMapCommand(const std::string& name, bool queue);
  // Command 4: the area list emptied, and the map view told, when it has
  // areas.
  void ClearAreas();
  // What commands 14 and 16 do after a file was queued or an area removed.
  void ResetAfterQueue();
  // Command 18 in grid mode: the selection grid of `grid` from the settings.
  void RebuildSelectionGrid(LONG grid);

  // Steps of the preview, its tools and the captured view's link
  // (map_selection.cpp), called where the component's lifecycle needs them.
  // Preview mode's Attach: the preview attached to the framework (its data
  // connection registered and owned by this component), the connection
  // activated and its items made selectable.
  void AttachPreviewAndTools();
  // Both tools let go, the preview detached.
  void DetachPreviewAndTools();
  // The captured view's link let go.
  void ReleaseViewFrame();
  // The tab shown in preview mode: the saved areas reloaded, shown and
  // listed for the preview's level; without a control the tools and the
  // area list are reset, otherwise the preview is centred on the view,
  // updated and sized, the connection activated and the outline drawn; last
  // the host is asked to bring the map forward (request 10080).
  void ShowPreviewOnTab();
  // Another tab took the place of ours: tools, highlight, drag and outline
  // reset, the connection's items hidden.
  void ResetPreviewSelection();
  // The map view changed (IVantrel_Map2D_Event).
  void ViewChanged();
  // The Primary view linked for the capture sink when it is not yet.
  void LinkCapturedView();
  // Preview mode's button up at a screen point: the area under it chosen.
  bool PreviewButtonUp(POINT point);
  // The grid mode's branches of the captured view (its drag, the rubber
  // band, the cell selection) live in the grid selection; until it is
  // built they handle nothing. `message` a mouse or key message, `key` the
  // key of a key message. True when it handled the event.
  bool GridCaptureEvent(LONG message, LONG key, POINT point);
  // The coordinate service (the map view's window), or null.
  IVantrel_Map2DView_Window* MapWindow() const;
  // Grid mode: both data connections when the window is made, destroyed
  // when it goes; failures to the debugger output.
  void CreateGridDataConnections();
  void DestroyGridDataConnections();

  platform::com::ComPtr<IUnknown> framework_;
  platform::com::ComPtr<IUnknown> control_;
  SHORT componentCookie_ = -1;
  SHORT windowCookie_ = -1;
  ControlState state_{};
  CtcBasicString applicationName_;
  CtcBasicString persistName_;
  CtcBasicString registryPath_;
  platform::com::ComPtr<IUnknown> hostInterfaces_[kHostInterfaceCount];
  OtherVantrelComponentInterface<IVantrel_ProgressDialog> progress_;
  OtherVantrelComponentInterface<IVantrel_Map2D_Get> mapGetter_;
  VantrelComponentSinkImpl<IVantrel_DataServerEvents> dataServerSink_;
  VantrelComponentSinkImpl<IVantrel_Map2D_Event> map2DSink_;
  VantrelComponentSinkImpl<IVantrel_Preferences1> preferences1Sink_;
  VantrelComponentSinkImpl<IVantrel_Preferences3> preferences3Sink_;
  VantrelComponentSinkImpl<IVantrel_RouteLine_Events> routeLineSink_;
  TargetBuddy* targetBuddy_ = nullptr;  // one reference
  platform::com::ConnectionPoint dataServerPoint_{Controlling(), IID_IVantrel_DataServerEvents};
  HandheldSettings settings_;
  bool settingsProFlag_ = false;
  ztFilter filter_ = 0;
  bool shown_ = false;
  bool cancel_ = false;
  LONG gridNumber_ = -1;
  HotSync hotSync_;
  std::unique_ptr<ExportOperations> operations_ = std::make_unique<ExportOperations>();
  // Whether the component itself switched the host's quadrangle display
  // items; both start set.
  std::uint8_t quadrangleFlags_[2] = {1, 1};
  CKelvoExport_MapDrawData areas_;
  GridSelection gridSelection_;
  ExportDataConnections dataConnections_;
  VantrelDataConnectionImpl announced_;

  // The preview and the pick tool (the edit tool is the preview's).
  CPreviewArea preview_;
  PickTool pickTool_{this};
  LONG previewLevel_ = -1;
  bool previewMovedByUser_ = false;
  // The captured view's link, made at the first mouse event.
  platform::com::ComPtr<IUnknown> capturedView_;
  platform::com::ComPtr<IVantrel_ViewFrame> viewFrame_;
  // The selection cursor (resource 217), loaded once.
  HGDIOBJ selectionCursor_ = nullptr;
  // The captured view's selection state, in screen pixels.
  bool dragging_ = false;
  bool moved_ = false;
  bool clickConsumed_ = false;
  POINT dragStart_{0, 0};
  POINT dragPrevious_{0, 0};
  POINT dragCurrent_{0, 0};
};
