/*
 * Links the component to the host framework: a data connection puts areas on the map and takes the
 * host's questions about them, and the edit, pick and outline tools work on that connection.
 * Framework interfaces are looked up anew for each use from the object the host service holds, so
 * without it calls fail or do nothing. Register has to succeed before items can be made or
 * changed, because it brings the request channel they are sent on. CreateHostTool makes the host's
 * tool and names this side as its client, and the tool's events then pass through ToolEvents_Event
 * to the owner. Detaching an edit or pick tool gives the map back to the host's own tool.
 */
#include "component/host_tools.h"

#include <initializer_list>

#include "component/host_service.h"

using platform::com::ComPtr;

namespace {

// The reference QueryInterface hands out is adopted, not counted again. The result is null when no
// framework is set or it lacks the interface, so callers test it before use.
template <class I>
ComPtr<I> FrameworkInterface(REFIID iid) {
  ComPtr<I> found;
  IUnknown* framework = HostServiceFramework();
  void* p = nullptr;
  if (framework && SUCCEEDED(framework->QueryInterface(iid, &p))) found.Adopt(static_cast<I*>(p));
  return found;
}

// Passes the values as one LONG array with their count. A null channel gives E_FAIL, so callers
// can use it before Register without a check of their own. An answer buffer must hold answerCount
// values.
HRESULT Send(IVantrel_HostRequests* to, LONG code, std::initializer_list<LONG> values, LONG* answer = nullptr,
             LONG answerCount = 0) {
  if (!to) return E_FAIL;
  return to->HostRequests_Send(code, values.begin(), static_cast<LONG>(values.size()), nullptr, answer,
                               answerCount);
}

}  // namespace

ComPtr<IVantrel_FrameworkItems2> HostItemService() {
  return FrameworkInterface<IVantrel_FrameworkItems2>(IID_IVantrel_FrameworkItems2);
}

void RequestMapRedraw() {
  if (auto service = HostItemService()) service->FrameworkItems2_Redraw(0);
}

// --- ComponentDataConnection ------------------------------------------------

HRESULT ComponentDataConnection::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IVantrel_ComponentDataConnection) return E_NOINTERFACE;
  *out = static_cast<IVantrel_ComponentDataConnection*>(this);
  return S_OK;
}

// Passes three questions on to the owner, each only with its matching kind; another pairing gives
// E_FAIL, as does a connection without an owner.
HRESULT ComponentDataConnection::ComponentDataConnection_Event(LONG event, LONG kind, IUnknown* object,
                                                               LONG* result) {
  if (!owner_) return E_FAIL;
  if (event == hostreq::kEventHit && kind == hostreq::kKindHit) return owner_->HitPreviewHandle(object, result);
  if (event == hostreq::kEventMoved && kind == hostreq::kKindGeometry) return owner_->MovePreview(object);
  if (event == hostreq::kEventIsOwn && kind == hostreq::kKindGeometry) return owner_->IsOwnItem(object, result);
  return E_FAIL;
}

HRESULT ComponentDataConnection::Register() {
  if (registered()) return S_OK;
  auto service = HostItemService();
  if (!service) return E_FAIL;
  IUnknown* connection = nullptr;
  IVantrel_HostRequests* items = nullptr;
  const HRESULT hr = service->FrameworkItems2_Register(this, &connection, &items);
  // Both pointers are adopted before hr is looked at, so that references handed out along with a
  // failure are still released.
  ComPtr<IUnknown> heldConnection;
  ComPtr<IVantrel_HostRequests> heldItems;
  heldConnection.Adopt(connection);
  heldItems.Adopt(items);
  if (FAILED(hr)) return hr;
  // Success without a request channel counts as failure, and the members keep their old values,
  // since nothing could be sent.
  if (!heldItems) return E_FAIL;
  connection_ = std::move(heldConnection);
  items_ = std::move(heldItems);
  return S_OK;
}

// The host is told first, while the references are still held. They are dropped even when the
// framework is already gone and cannot be told.
void ComponentDataConnection::Unregister() {
  if (!registered() && !connection_) return;
  if (auto service = HostItemService()) service->FrameworkItems2_Unregister(this);
  items_.Reset();
  connection_.Reset();
}

HRESULT ComponentDataConnection::Activate(bool on) { return Send(items(), hostreq::kActivate, {on ? 1 : 0}); }

bool ComponentDataConnection::IsActive() {
  LONG active = 0;
  return SUCCEEDED(Send(items(), hostreq::kIsActive, {}, &active, 1)) && active != 0;
}

// Reads the flags and changes bit 0 alone, so the host's other flags survive: 6 becomes 7 when
// switched on, and 7 becomes 6 when switched off. If the read fails nothing is written.
HRESULT ComponentDataConnection::SetSelectable(bool on) {
  LONG flags = 0;
  const HRESULT hr = Send(items(), hostreq::kGetFlags, {}, &flags, 1);
  if (FAILED(hr)) return hr;
  flags = on ? (flags | 1) : (flags & ~1);
  return Send(items(), hostreq::kSetFlags, {flags});
}

HRESULT ComponentDataConnection::ClearItems() { return Send(items(), hostreq::kClearItems, {}); }

// Creates the item, then sets its corners, index value and two classes by the pair of ids the host
// answered with. The first failing step ends the call, and id1 and id2 are written only when all
// have succeeded.
HRESULT ComponentDataConnection::AddArea(const geoPoint points[4], LONG indexValue, LONG class1, LONG class2,
                                         LONG* id1, LONG* id2) {
  LONG ids[2] = {0, 0};
  HRESULT hr = Send(items(), hostreq::kCreateItem, {hostreq::kItemKindArea}, ids, 2);
  if (FAILED(hr)) return hr;
  // The unsigned coordinates travel as LONG with their bits unchanged: 4294967295 is sent as -1.
  auto coord = [](std::uint32_t v) { return static_cast<LONG>(v); };
  const LONG a = ids[0];
  const LONG b = ids[1];
  if (FAILED(hr = SetItemProperty(a, b, 55,
                                  {coord(points[0].x), coord(points[0].y), coord(points[1].x), coord(points[1].y),
                                   coord(points[2].x), coord(points[2].y), coord(points[3].x), coord(points[3].y)})) ||
      FAILED(hr = SetItemProperty(a, b, 1, {indexValue})) ||
      FAILED(hr = SetItemProperty(a, b, 47, {class1, class2})) || FAILED(hr = SetItemProperty(a, b, 63, {})))
    return hr;
  if (id1) *id1 = a;
  if (id2) *id2 = b;
  return S_OK;
}

// The host finds the area by its position on this connection, not by ids, so the centre has to lie
// where the area was placed.
HRESULT ComponentDataConnection::RemoveAreaAt(geoPoint centre) {
  auto service = HostItemService();
  if (!service || !registered()) return E_FAIL;
  return service->FrameworkItems2_RemoveAt(connection_.get(), centre, -1, 0);
}

HRESULT ComponentDataConnection::SetItemProperty(LONG id1, LONG id2, LONG property,
                                                 std::initializer_list<LONG> values) {
  if (!items_) return E_FAIL;
  // Two ids and the property take three of the 16 places, which leaves 13 for values; a fourteenth
  // gives E_INVALIDARG and nothing is sent. AddArea's eight corner coordinates make a count of 11.
  LONG all[16] = {id1, id2, property};
  LONG count = 3;
  for (LONG v : values) {
    if (count == 16) return E_INVALIDARG;
    all[count++] = v;
  }
  return items_->HostRequests_Send(hostreq::kSetProperty, all, count, nullptr, nullptr, 0);
}

HRESULT ComponentDataConnection::SetItemObject(LONG id1, LONG id2, LONG property, IUnknown* object) {
  if (!items_) return E_FAIL;
  const LONG all[3] = {id1, id2, property};
  return items_->HostRequests_Send(hostreq::kSetProperty, all, 3, object, nullptr, 0);
}

// --- FrameworkTool ------------------------------------------------------------

HRESULT FrameworkTool::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IVantrel_ToolEvents) return E_NOINTERFACE;
  *out = static_cast<IVantrel_ToolEvents*>(this);
  return S_OK;
}

HRESULT FrameworkTool::ToolEvents_Event(LONG event, IUnknown* object, LONG value) {
  switch (event) {
    case 1:
      hostObject_.Reset(object);
      ApplySettings();
      if (owner_) owner_->ToolAttached();
      break;
    // The owner hears of the detach while the host's object is still held; the hook and the object
    // go afterwards.
    case 2:
      if (owner_) owner_->ToolDetached();
      DetachHook();
      hostObject_.Reset();
      break;
    case 3:
      if (owner_) owner_->ToolSelectionChanged(value);
      break;
    case 6:
      if (owner_) owner_->ToolKey(value);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT FrameworkTool::CreateHostTool(REFCLSID toolClass) {
  auto factory = FrameworkInterface<IVantrel_ToolFactory>(IID_IVantrel_ToolFactory);
  if (!factory) return E_FAIL;
  IUnknown* created = nullptr;
  const HRESULT hr = factory->ToolFactory_Create(toolClass, &created);
  ComPtr<IUnknown> tool;
  tool.Adopt(created);
  if (FAILED(hr)) return hr;
  if (!tool) return E_FAIL;
  // The mode changes only once a tool exists, so a failed creation leaves the map's current mode
  // alone. A missing manager does not stop the attach.
  if (auto manager = FrameworkInterface<IVantrel_ToolManager>(IID_IVantrel_ToolManager))
    manager->ToolManager_SetMode(kToolModeComponent);
  void* p = nullptr;
  // A tool without the control interface is still kept and reported as success, but no client is
  // set on it here.
  if (SUCCEEDED(tool->QueryInterface(IID_IVantrel_ToolControl, &p))) {
    ComPtr<IVantrel_ToolControl> control;
    control.Adopt(static_cast<IVantrel_ToolControl*>(p));
    control->ToolControl_SetClient(static_cast<IVantrel_ToolEvents*>(this), 1, 0);
  }
  tool_ = std::move(tool);
  return S_OK;
}

ComPtr<IVantrel_ToolControl> FrameworkTool::Control() const {
  ComPtr<IVantrel_ToolControl> control;
  void* p = nullptr;
  if (tool_ && SUCCEEDED(tool_->QueryInterface(IID_IVantrel_ToolControl, &p)))
    control.Adopt(static_cast<IVantrel_ToolControl*>(p));
  return control;
}

// A result of 0 can be the tool's answer, a failed request or no tool at all; callers cannot tell
// these apart.
LONG FrameworkTool::ToolRequest(LONG code) const {
  LONG answer = 0;
  if (auto control = Control(); !control || FAILED(control->ToolControl_Request(code, &answer))) return 0;
  return answer;
}

// --- EditTool ---------------------------------------------------------------------

HRESULT EditTool::Attach(ComponentDataConnection* connection) {
  connectionHost_.Reset(connection ? connection->hostConnection() : nullptr);
  return CreateHostTool(CLSID_VantrelEditTool);
}

void EditTool::ApplySettings() {
  auto control = Control();
  if (!control) return;
  VantrelToolSetting settings[] = {
      {1, editMode_, nullptr}, {8, 0, nullptr}, {9, 2, nullptr}, {2, 0, connectionHost_.get()}};
  // The connection entry stands last so that a count of 3 leaves it out when there is no
  // connection.
  const LONG count = connectionHost_ ? 4 : 3;
  control->ToolControl_Set(kToolSettingConfigure, settings, count);
}

namespace {

// The map back to the host's own tool: the tool manager's mode 5, or, when
// that fails, the host service's tool cleared.
void HostToolBack() {
  auto manager = FrameworkInterface<IVantrel_ToolManager>(IID_IVantrel_ToolManager);
  if (!manager || FAILED(manager->ToolManager_SetMode(kToolModeHost))) {
    if (auto service = HostItemService()) service->FrameworkItems2_ClearTool();
  }
}

}  // namespace

// The control calls come before tool_ is released, because Control() reaches the host through it.
// The map goes back to the host's tool even if none was held here, unlike in PickTool::Detach.
void EditTool::Detach() {
  if (auto control = Control()) {
    control->ToolControl_Set(kToolSettingEdited, nullptr, 0);
    control->ToolControl_Reset();
  }
  tool_.Reset();
  HostToolBack();
}

// --- PickTool -------------------------------------------------------------------

HRESULT PickTool::Attach(ComponentDataConnection* connection) {
  connection_ = connection;
  return CreateHostTool(CLSID_VantrelPickTool);
}

// Asks the connection for the index value of selected item 0. On false *index is left as it was.
bool PickTool::FirstSelectedIndex(LONG* index) const {
  if (!index || SelectionCount() < 1 || !connection_) return false;
  LONG value = 0;
  if (FAILED(Send(connection_->items(), hostreq::kItemIndex, {0}, &value, 1))) return false;
  *index = value;
  return true;
}

void PickTool::ClearSelection() {
  if (auto control = Control()) control->ToolControl_Reset();
}

void PickTool::Detach() {
  if (!tool_) return;
  tool_.Reset();
  HostToolBack();
}

// --- MultiplePrintRect -----------------------------------------------------------

HRESULT MultiplePrintRect::Attach(ComponentDataConnection* connection) {
  // busy_ is set while Detach removes the old item, so an Attach called from within that removal
  // does nothing and returns S_FALSE.
  if (busy_) return S_FALSE;
  if (!connection) return E_POINTER;
  LONG ids[2] = {0, 0};
  const HRESULT hr = Send(connection->items(), hostreq::kCreateItem, {hostreq::kItemKindOutline}, ids, 2);
  if (FAILED(hr)) return hr;
  id1_ = ids[0];
  id2_ = ids[1];
  connection_ = connection;
  if (auto service = HostItemService())
    service->FrameworkItems2_Announce(connection->hostConnection(), id1_, id2_, 1, -1);
  return S_OK;
}

// connection_ marks the outline as attached, so a second call returns at once. It is cleared last
// because the removal needs it.
void MultiplePrintRect::Detach() {
  if (!connection_) return;
  busy_ = true;
  if (auto service = HostItemService())
    service->FrameworkItems2_RemoveItem(connection_->hostConnection(), id1_, id2_);
  busy_ = false;
  connection_ = nullptr;
}
