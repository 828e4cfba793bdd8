// The tool and data-connection clients against a recording host: every call
// the host receives is one line of its log.
#include "component/host_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/host_service.h"

namespace {

using Log = std::vector<std::string>;

std::string Values(const LONG* values, LONG count) {
  std::string s;
  for (LONG i = 0; i < count; ++i) s += " " + std::to_string(values[i]);
  return s;
}

// Counts its references so that every test can check nothing is left held.
struct Counted {
  ULONG refs = 0;
};

// A host object that takes numbered requests: the items' data object.
struct FakeItems : IVantrel_HostRequests, Counted {
  explicit FakeItems(Log* log) : log(log) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IVantrel_HostRequests) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT HostRequests_Send(LONG code, const LONG* values, LONG count, IUnknown*, LONG* answer,
                            LONG answerCount) override {
    log->push_back("items " + std::to_string(code) + Values(values, count));
    if (code == failing) return E_FAIL;
    LONG reply[2] = {0, 0};
    if (code == hostreq::kIsActive) reply[0] = active;
    if (code == hostreq::kGetFlags) reply[0] = flags;
    if (code == hostreq::kCreateItem) reply[0] = nextId, reply[1] = nextId + 1, nextId += 2;
    if (code == hostreq::kItemIndex) reply[0] = 4711;
    for (LONG i = 0; i < answerCount && i < 2; ++i) answer[i] = reply[i];
    return S_OK;
  }
  Log* log;
  LONG active = 1;
  LONG flags = 0x10;
  LONG nextId = 100;
  LONG failing = 0;
};

// A host tool with its control.
struct FakeTool : IVantrel_ToolControl, Counted {
  explicit FakeTool(Log* log, IUnknown* connection) : log(log), connection(connection) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IVantrel_ToolControl) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT ToolControl_SetClient(IUnknown* c, LONG v1, LONG v2) override {
    client = c;
    log->push_back("tool client " + std::to_string(v1) + " " + std::to_string(v2));
    return S_OK;
  }
  HRESULT ToolControl_Set(LONG id, const VantrelToolSetting* settings, LONG count) override {
    std::string line = "tool set " + std::to_string(id);
    for (LONG i = 0; i < count; ++i) {
      line += " (" + std::to_string(settings[i].key) + ",";
      line += settings[i].object == connection ? std::string("connection") : std::to_string(settings[i].value);
      line += ")";
    }
    log->push_back(line);
    return S_OK;
  }
  HRESULT ToolControl_Reset() override {
    log->push_back("tool reset");
    return S_OK;
  }
  HRESULT ToolControl_Request(LONG code, LONG* answer) override {
    log->push_back("tool request " + std::to_string(code));
    *answer = code == kToolRequestBusy ? busy : selected;
    return S_OK;
  }
  Log* log;
  IUnknown* connection;
  IUnknown* client = nullptr;
  LONG busy = 0;
  LONG selected = 0;
};

// A plain host object (the host's data-connection object).
struct FakeObject : IUnknown, Counted {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

// The framework: its item service, tool factory and tool manager.
struct FakeFramework : IVantrel_FrameworkItems2, IVantrel_ToolFactory, IVantrel_ToolManager, Counted {
  FakeFramework() : items(&log), tool(&log, &connection) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IVantrel_FrameworkItems2)
      *out = static_cast<IVantrel_FrameworkItems2*>(this);
    else if (iid == IID_IVantrel_ToolFactory)
      *out = static_cast<IVantrel_ToolFactory*>(this);
    else if (iid == IID_IVantrel_ToolManager && withManager)
      *out = static_cast<IVantrel_ToolManager*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  HRESULT FrameworkItems2_Register(IUnknown* client, IUnknown** c, IVantrel_HostRequests** i) override {
    void* p = nullptr;
    const bool answers = SUCCEEDED(client->QueryInterface(IID_IVantrel_ComponentDataConnection, &p));
    log.push_back(std::string("register") + (answers ? "" : " (no interface)"));
    connection.AddRef();
    items.AddRef();
    *c = &connection;
    *i = &items;
    return S_OK;
  }
  HRESULT FrameworkItems2_Unregister(IUnknown*) override {
    log.push_back("unregister");
    return S_OK;
  }
  HRESULT FrameworkItems2_RemoveAt(IUnknown* c, geoPoint at, LONG v1, LONG v2) override {
    log.push_back("remove at " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(v1) + " " +
                  std::to_string(v2) + (c == &connection ? "" : " (other connection)"));
    return S_OK;
  }
  HRESULT FrameworkItems2_Announce(IUnknown*, LONG id1, LONG id2, LONG v1, LONG v2) override {
    log.push_back("announce " + std::to_string(id1) + " " + std::to_string(id2) + " " + std::to_string(v1) + " " +
                  std::to_string(v2));
    return S_OK;
  }
  HRESULT FrameworkItems2_RedrawItem(IUnknown*, LONG id1, LONG id2, LONG kind) override {
    log.push_back("redraw item " + std::to_string(id1) + " " + std::to_string(id2) + " " + std::to_string(kind));
    return S_OK;
  }
  HRESULT FrameworkItems2_RemoveItem(IUnknown*, LONG id1, LONG id2) override {
    log.push_back("remove item " + std::to_string(id1) + " " + std::to_string(id2));
    return S_OK;
  }
  HRESULT FrameworkItems2_ClearTool() override {
    log.push_back("clear tool");
    return S_OK;
  }
  HRESULT FrameworkItems2_Redraw(LONG value) override {
    log.push_back("redraw " + std::to_string(value));
    return S_OK;
  }
  HRESULT ToolFactory_Create(REFCLSID toolClass, IUnknown** out) override {
    log.push_back(toolClass == CLSID_VantrelEditTool   ? "create edit tool"
                  : toolClass == CLSID_VantrelPickTool ? "create pick tool"
                                                       : "create other tool");
    tool.AddRef();
    *out = static_cast<IVantrel_ToolControl*>(&tool);
    return S_OK;
  }
  HRESULT ToolManager_SetMode(LONG mode) override {
    log.push_back("manager mode " + std::to_string(mode));
    return mode == kToolModeHost && managerRefusesHost ? E_FAIL : S_OK;
  }

  Log log;
  FakeObject connection;
  FakeItems items;
  FakeTool tool;
  bool withManager = true;
  bool managerRefusesHost = false;
};

// The component's two client parts, recording what reaches them.
struct Owner : FrameworkToolClient, ComponentDataConnectionClient {
  void ToolAttached() override { log.push_back("attached"); }
  void ToolDetached() override { log.push_back("detached"); }
  void ToolSelectionChanged(LONG v) override { log.push_back("selection " + std::to_string(v)); }
  void ToolKey(LONG v) override { log.push_back("key " + std::to_string(v)); }
  HRESULT HitPreviewHandle(IUnknown*, LONG* result) override {
    log.push_back("hit");
    *result = 5;
    return S_OK;
  }
  HRESULT IsOwnItem(IUnknown*, LONG* result) override {
    log.push_back("own");
    *result = 1;
    return S_OK;
  }
  HRESULT MovePreview(IUnknown*) override {
    log.push_back("move");
    return S_OK;
  }
  Log log;
};

class HostTools : public ::testing::Test {
 protected:
  void SetUp() override { SetHostService(static_cast<IVantrel_FrameworkItems2*>(&host)); }
  void TearDown() override {
    connection.Unregister();
    ClearHostService();
    EXPECT_EQ(host.refs, 0u);
    EXPECT_EQ(host.items.refs, 0u);
    EXPECT_EQ(host.connection.refs, 0u);
    EXPECT_EQ(host.tool.refs, 0u);
  }
  Log Take() { return std::exchange(host.log, {}); }

  FakeFramework host;
  Owner owner;
  ComponentDataConnection connection;
};

TEST_F(HostTools, ConnectionRequests) {
  ASSERT_EQ(connection.Register(), S_OK);
  EXPECT_EQ(connection.Register(), S_OK);  // once
  EXPECT_EQ(Take(), (Log{"register"}));

  const geoPoint corners[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  LONG id1 = 0, id2 = 0;
  connection.Activate(true);
  connection.Activate(false);
  EXPECT_TRUE(connection.IsActive());
  connection.SetSelectable(true);
  connection.SetSelectable(false);
  connection.ClearItems();
  ASSERT_EQ(connection.AddArea(corners, 9, 0x11851420, 0x11851410, &id1, &id2), S_OK);
  EXPECT_EQ(id1, 100);
  EXPECT_EQ(id2, 101);
  connection.RemoveArea(geoRect{0x70000000, 0x70000000, 0x80000000, 0x90000000});
  EXPECT_EQ(Take(), (Log{
                        "items 16 1",
                        "items 16 0",
                        "items 3",
                        "items 10001",
                        "items 10041 17",  // bit 0 set, the other flags kept
                        "items 10001",
                        "items 10041 16",
                        "items 10040",
                        "items 10021 7",
                        "items 10016 100 101 55 10 20 30 20 30 40 10 40",
                        "items 10016 100 101 1 9",
                        "items 10016 100 101 47 293934112 293934096",
                        "items 10016 100 101 63",
                        "remove at 2013265920,2147483648 -1 0",
                    }));

  host.items.active = 0;
  EXPECT_FALSE(connection.IsActive());
  // A refused item creation sets no property and gives no identifiers.
  host.items.failing = hostreq::kCreateItem;
  id1 = -7;
  Take();
  EXPECT_EQ(connection.AddArea(corners, 9, 1, 2, &id1, &id2), E_FAIL);
  EXPECT_EQ(id1, -7);
  EXPECT_EQ(Take(), (Log{"items 10021 7"}));

  connection.Unregister();
  EXPECT_EQ(Take(), (Log{"unregister"}));
  EXPECT_FALSE(connection.registered());
  // Unregistered, nothing reaches the host and every request fails.
  EXPECT_EQ(connection.Activate(true), E_FAIL);
  EXPECT_EQ(connection.RemoveArea(geoRect{0x70000000, 0x70000000, 0x80000000, 0x90000000}), E_FAIL);
  EXPECT_TRUE(Take().empty());
}

TEST_F(HostTools, ConnectionAnswersAndEvents) {
  void* p = nullptr;
  EXPECT_EQ(connection.QueryInterface(IID_IVantrel_ComponentDataConnection, &p), S_OK);
  EXPECT_EQ(p, static_cast<IVantrel_ComponentDataConnection*>(&connection));
  EXPECT_EQ(connection.QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(connection.QueryInterface(IID_IVantrel_ToolEvents, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(connection.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(connection.AddRef(), 0u);
  EXPECT_EQ(connection.Release(), 0u);

  struct Case {
    LONG event, kind;
    HRESULT hr;
    LONG result;
    const char* reached;
  };
  const Case cases[] = {
      {hostreq::kEventHit, hostreq::kKindHit, S_OK, 5, "hit"},
      {hostreq::kEventMoved, hostreq::kKindGeometry, S_OK, -1, "move"},
      {hostreq::kEventIsOwn, hostreq::kKindGeometry, S_OK, 1, "own"},
      {hostreq::kEventHit, hostreq::kKindGeometry, E_FAIL, -1, nullptr},
      {hostreq::kEventMoved, hostreq::kKindHit, E_FAIL, -1, nullptr},
      {10000, hostreq::kKindHit, E_FAIL, -1, nullptr},
  };
  FakeObject object;
  for (const Case& c : cases) {
    // Without an owner every event fails.
    LONG result = -1;
    connection.SetOwner(nullptr);
    EXPECT_EQ(connection.ComponentDataConnection_Event(c.event, c.kind, &object, &result), E_FAIL);
    connection.SetOwner(&owner);
    EXPECT_EQ(connection.ComponentDataConnection_Event(c.event, c.kind, &object, &result), c.hr) << c.event;
    EXPECT_EQ(result, c.result) << c.event;
    EXPECT_EQ(std::exchange(owner.log, {}), c.reached ? Log{c.reached} : Log{}) << c.event;
  }
}

TEST_F(HostTools, ToolEvents) {
  EditTool tool(&owner);
  void* p = nullptr;
  EXPECT_EQ(tool.QueryInterface(IID_IVantrel_ToolEvents, &p), S_OK);
  EXPECT_EQ(tool.QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(tool.QueryInterface(IID_IVantrel_ComponentDataConnection, &p), E_NOINTERFACE);
  EXPECT_EQ(tool.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(tool.AddRef(), 0u);
  EXPECT_EQ(tool.Release(), 0u);

  FakeObject first, second;
  struct Case {
    LONG event;
    IUnknown* object;
    LONG value;
    Log reached;
    IUnknown* held;
  };
  const Case cases[] = {
      {1, &first, 0, {"attached"}, &first},
      {1, &second, 0, {"attached"}, &second},  // the first one let go
      {3, nullptr, 7, {"selection 7"}, &second},
      {6, nullptr, 46, {"key 46"}, &second},
      {4, nullptr, 1, {}, &second},
      {5, nullptr, 1, {}, &second},
      {2, nullptr, 0, {"detached"}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool.ToolEvents_Event(c.event, c.object, c.value), S_OK) << c.event;
    EXPECT_EQ(std::exchange(owner.log, {}), c.reached) << c.event;
    EXPECT_EQ(tool.hostObject(), c.held) << c.event;
  }
  EXPECT_EQ(first.refs, 0u);
  EXPECT_EQ(second.refs, 0u);
}

TEST_F(HostTools, EditToolLifecycle) {
  ASSERT_EQ(connection.Register(), S_OK);
  EditTool tool(&owner);
  Take();
  ASSERT_EQ(tool.Attach(&connection), S_OK);
  EXPECT_EQ(host.tool.client, static_cast<IVantrel_ToolEvents*>(&tool));
  // The host attaches the tool: the settings go to its control.
  FakeObject edited;
  tool.ToolEvents_Event(1, &edited, 0);
  host.tool.busy = 1;
  EXPECT_TRUE(tool.Busy());
  tool.Detach();
  EXPECT_EQ(Take(), (Log{
                        "create edit tool",
                        "manager mode 10",
                        "tool client 1 0",
                        "tool set 13 (1,2) (8,0) (9,2) (2,connection)",
                        "tool request 24",
                        "tool set 16",
                        "tool reset",
                        "manager mode 5",
                    }));
  EXPECT_EQ(tool.tool(), nullptr);
  EXPECT_FALSE(tool.Busy());  // no tool: no drag
  tool.ToolEvents_Event(2, nullptr, 0);

  // Without a data connection the settings leave out the connection; a
  // manager that refuses to take the map back has the host's tool cleared.
  EditTool bare(&owner);
  host.managerRefusesHost = true;
  bare.Attach(nullptr);
  bare.ToolEvents_Event(1, &edited, 0);
  bare.Detach();
  bare.ToolEvents_Event(2, nullptr, 0);
  EXPECT_EQ(Take(), (Log{"create edit tool", "manager mode 10", "tool client 1 0", "tool set 13 (1,2) (8,0) (9,2)",
                         "tool set 16", "tool reset", "manager mode 5", "clear tool"}));
  host.withManager = false;
  bare.Attach(nullptr);
  bare.Detach();
  EXPECT_EQ(Take(), (Log{"create edit tool", "tool client 1 0", "tool set 16", "tool reset", "clear tool"}));
}

TEST_F(HostTools, PickToolSelection) {
  ASSERT_EQ(connection.Register(), S_OK);
  PickTool tool(&owner);
  Take();
  ASSERT_EQ(tool.Attach(&connection), S_OK);
  LONG index = -1;
  EXPECT_FALSE(tool.FirstSelectedIndex(&index));
  host.tool.selected = 2;
  EXPECT_EQ(tool.SelectionCount(), 2);
  EXPECT_TRUE(tool.FirstSelectedIndex(&index));
  EXPECT_EQ(index, 4711);
  EXPECT_EQ(Take(), (Log{"create pick tool", "manager mode 10", "tool client 1 0", "tool request 37",
                         "tool request 37", "tool request 37", "items 10019 0"}));
}

TEST_F(HostTools, OutlineItem) {
  ASSERT_EQ(connection.Register(), S_OK);
  Take();
  MultiplePrintRect outline;
  EXPECT_EQ(outline.Attach(nullptr), E_POINTER);
  ASSERT_EQ(outline.Attach(&connection), S_OK);
  EXPECT_TRUE(outline.attached());
  outline.Detach();
  EXPECT_FALSE(outline.attached());
  EXPECT_FALSE(outline.busy());
  outline.Detach();  // nothing left to remove
  EXPECT_EQ(Take(), (Log{"items 10021 14", "announce 100 101 1 -1", "remove item 100 101"}));

  // A refused item leaves the outline unattached and announces nothing.
  host.items.failing = hostreq::kCreateItem;
  EXPECT_EQ(outline.Attach(&connection), E_FAIL);
  EXPECT_FALSE(outline.attached());
  EXPECT_EQ(Take(), (Log{"items 10021 14"}));
}

TEST_F(HostTools, NothingWithoutAHostService) {
  ClearHostService();
  EXPECT_EQ(connection.Register(), E_FAIL);
  EditTool tool(&owner);
  EXPECT_EQ(tool.Attach(&connection), E_FAIL);
  RequestMapRedraw();
  EXPECT_TRUE(Take().empty());
  SetHostService(static_cast<IVantrel_FrameworkItems2*>(&host));
  RequestMapRedraw();
  EXPECT_EQ(Take(), (Log{"redraw 0"}));
}

}  // namespace
