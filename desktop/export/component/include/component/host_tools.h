// The component's clients of the host's tools and data connections: the
// objects the host calls back (a tool's events, a data connection's item
// events) and the requests the component sends to put its items on the
// map, let the host's edit tool drag them and its pick tool select them.
//
// FrameworkTool and ComponentDataConnection live inside the component and
// die with it: their reference counting does nothing (both answer 0) and
// the host must not outlive them with a reference.
//
// The host's item service and tool factory and manager are reached through
// the process-wide host service's framework (host_service.h); with none set,
// every call that needs them fails with E_FAIL and changes nothing.
//
// Host user-interface thread only.
#pragma once

#include <initializer_list>

#include "geo/point.h"
#include "hostcom/hostcom.h"
#include "platform/comptr.h"

// The component's side of a host tool, in the order of its operations.
class FrameworkToolClient {
 public:
  virtual void ToolAttached() {}
  virtual void ToolDetached() {}
  virtual void ToolSelectionChanged(LONG value) = 0;
  virtual void ToolReserved3() {}
  virtual void ToolReserved4() {}
  virtual void ToolKey(LONG value) = 0;

 protected:
  ~FrameworkToolClient() = default;
};

// The component's side of its data connection: the host's item events.
class ComponentDataConnectionClient {
 public:
  // A hit on an item (an object of kind 16): the handle hit into *result.
  virtual HRESULT HitPreviewHandle(IUnknown* hit, LONG* result) = 0;
  // Whether the item (kind 84) is the component's own, into *result.
  virtual HRESULT IsOwnItem(IUnknown* item, LONG* result) = 0;
  // The item (kind 84) was dragged to a new place.
  virtual HRESULT MovePreview(IUnknown* item) = 0;

 protected:
  ~ComponentDataConnectionClient() = default;
};

// The host's item service, or null.
platform::com::ComPtr<IVantrel_FrameworkItems2> HostItemService();
// The map views' redraw through the item service; nothing without it.
void RequestMapRedraw();

// Host requests and their values.
namespace hostreq {
inline constexpr LONG kActivate = 16;
inline constexpr LONG kIsActive = 3;
inline constexpr LONG kGetFlags = 10001;
inline constexpr LONG kSetFlags = 10041;
inline constexpr LONG kClearItems = 10040;
inline constexpr LONG kCreateItem = 10021;
inline constexpr LONG kSetProperty = 10016;
inline constexpr LONG kItemIndex = 10019;
inline constexpr LONG kItemKindArea = 7;
inline constexpr LONG kItemKindOutline = 14;
// Item events from the host, with the kind of their object.
inline constexpr LONG kEventHit = 10039;
inline constexpr LONG kEventMoved = 10052;
inline constexpr LONG kEventIsOwn = 10070;
inline constexpr LONG kKindHit = 16;
inline constexpr LONG kKindGeometry = 84;
}  // namespace hostreq

class ComponentDataConnection final : public IVantrel_ComponentDataConnection {
 public:
  ComponentDataConnection() = default;
  ComponentDataConnection(const ComponentDataConnection&) = delete;
  ComponentDataConnection& operator=(const ComponentDataConnection&) = delete;
  ~ComponentDataConnection() { Unregister(); }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  // Item events: 10039 (kind 16) a hit, 10070 (kind 84) whose item it is,
  // 10052 (kind 84) a move, to the owner; E_FAIL for any other or without
  // an owner.
  HRESULT ComponentDataConnection_Event(LONG event, LONG kind, IUnknown* object, LONG* result) override;

  void SetOwner(ComponentDataConnectionClient* owner) { owner_ = owner; }
  // Registers with the host's item service once; S_OK when registered.
  HRESULT Register();
  // Unregisters and lets go of both host objects.
  void Unregister();
  bool registered() const { return static_cast<bool>(items_); }
  IUnknown* hostConnection() const { return connection_.get(); }
  IVantrel_HostRequests* items() const { return items_.get(); }

  HRESULT Activate(bool on);
  bool IsActive();
  HRESULT SetSelectable(bool on);
  HRESULT ClearItems();
  // One area item: its first four points, its index value and the two
  // feature classes the host draws areas in; the item's identifiers into
  // id1 and id2 when given.
  HRESULT AddArea(const geoPoint points[4], LONG indexValue, LONG class1, LONG class2, LONG* id1 = nullptr,
                  LONG* id2 = nullptr);
  // Removes the item at an area's centre.
  HRESULT RemoveAreaAt(geoPoint centre);
  // Request 10016: `property` of item (id1, id2) takes `values`.
  HRESULT SetItemProperty(LONG id1, LONG id2, LONG property, std::initializer_list<LONG> values);
  // Request 10016 with an object as the property's value.
  HRESULT SetItemObject(LONG id1, LONG id2, LONG property, IUnknown* object);

 private:
  ComponentDataConnectionClient* owner_ = nullptr;
  platform::com::ComPtr<IUnknown> connection_;
  platform::com::ComPtr<IVantrel_HostRequests> items_;
};

// A client of one host tool. Its operations after IUnknown's are the tool's
// event entry, then ApplySettings and DetachHook, in that order.
class FrameworkTool : public IVantrel_ToolEvents {
 public:
  explicit FrameworkTool(FrameworkToolClient* owner) : owner_(owner) {}
  FrameworkTool(const FrameworkTool&) = delete;
  FrameworkTool& operator=(const FrameworkTool&) = delete;

  // IUnknown and IID_IVantrel_ToolEvents; E_POINTER without `out`.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  // 1 attach, 2 detach, 3 selection, 6 key; any other ignored. Always S_OK.
  HRESULT ToolEvents_Event(LONG event, IUnknown* object, LONG value) override;
  virtual void ApplySettings() {}
  virtual void DetachHook() {}

  IUnknown* hostObject() const { return hostObject_.get(); }
  IUnknown* tool() const { return tool_.get(); }

 protected:
  // Never deleted through this class: the two operations above must follow
  // the event entry directly.
  ~FrameworkTool() = default;
  // Creates the host tool of `toolClass`, gives the tool manager `mode`
  // and the new tool's control this client (with 1 and 0); the tool held
  // before is let go.
  HRESULT CreateHostTool(REFCLSID toolClass);
  platform::com::ComPtr<IVantrel_ToolControl> Control() const;
  // Request `code` of the tool's control; 0 without a tool.
  LONG ToolRequest(LONG code) const;

  FrameworkToolClient* owner_;
  platform::com::ComPtr<IUnknown> hostObject_;
  platform::com::ComPtr<IUnknown> tool_;
};

// The host's edit tool, dragging the items of one data connection.
class EditTool final : public FrameworkTool {
 public:
  using FrameworkTool::FrameworkTool;
  HRESULT Attach(ComponentDataConnection* connection);
  // Setting 13: (1, edit mode), (8, 0), (9, 2) and (2, the connection).
  void ApplySettings() override;
  void Detach();
  // A drag is in progress.
  bool Busy() const { return ToolRequest(kToolRequestBusy) != 0; }
  int editMode() const { return editMode_; }

 private:
  int editMode_ = 2;
  platform::com::ComPtr<IUnknown> connectionHost_;
};

// The host's pick tool, selecting the items of one data connection.
class PickTool final : public FrameworkTool {
 public:
  using FrameworkTool::FrameworkTool;
  HRESULT Attach(ComponentDataConnection* connection);
  LONG SelectionCount() const { return ToolRequest(kToolRequestSelectionCount); }
  // The first selected item's index value; false when nothing is selected.
  bool FirstSelectedIndex(LONG* index) const;
  void ClearSelection();
  // Lets the host tool go and gives the map back to the host's own tool
  // (through the tool manager, else by clearing the host service's tool);
  // nothing when no tool is held.
  void Detach();

 private:
  ComponentDataConnection* connection_ = nullptr;
};

// One item of a data connection.
class DataObject {
 public:
  virtual ~DataObject() = default;
  bool attached() const { return connection_ != nullptr; }
  bool busy() const { return busy_; }
  LONG id1() const { return id1_; }
  LONG id2() const { return id2_; }
  ComponentDataConnection* connection() const { return connection_; }

 protected:
  ComponentDataConnection* connection_ = nullptr;
  LONG id1_ = 0;
  LONG id2_ = 0;
  bool busy_ = false;
};

// The preview's outline: one item (kind 14) that the edit tool drags.
class MultiplePrintRect final : public DataObject {
 public:
  // Unless busy: creates the item, keeps its identifiers and the
  // connection, and announces it to the host (1, -1).
  virtual HRESULT Attach(ComponentDataConnection* connection);
  // Removes the item through the host and drops the connection.
  virtual void Detach();
};
