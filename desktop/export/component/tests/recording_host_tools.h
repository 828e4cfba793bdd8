// A recording host for the tool and data-connection clients: its framework
// answers the item service, the tool factory and the tool manager, and every
// call it receives is one line of its log.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "component/host_tools.h"

namespace recording_host {

using Log = std::vector<std::string>;

// Each value is led by a space, so the result can be appended straight to a number: code 3 with
// values 7 and 8 logs as "items 3 7 8". A count of zero gives an empty string and never reads the
// pointer.
inline std::string Values(const LONG* values, LONG count) {
  std::string s;
  for (LONG i = 0; i < count; ++i) s += " " + std::to_string(values[i]);
  return s;
}

// Counts its references so that every test can check nothing is left held.
struct Counted {
  // Starts at zero, so a client that pairs its calls brings it back to zero. The Release methods
  // below only count down and delete nothing: each object lives as long as whoever declared it.
  // The type is unsigned, so one Release too many shows as a huge number, not as -1.
  ULONG refs = 0;
};

// A host object that takes numbered requests: the items' data object.
struct FakeItems : IVantrel_HostRequests, Counted {
  explicit FakeItems(Log* into) : log(into) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IVantrel_HostRequests) return E_NOINTERFACE;
    *out = this;
    // The pointer handed out carries a reference that the caller must release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT HostRequests_Send(LONG code, const LONG* values, LONG count, IUnknown*, LONG* answer,
                            LONG answerCount) override {
    log->push_back("items " + std::to_string(code) + Values(values, count));
    // Checked after the log line is written, so a refused request still shows in the log. The
    // caller's answer array is left unwritten in that case.
    if (code == failing) return E_FAIL;
    // Codes not matched below still succeed, and answer zeros.
    LONG reply[2] = {0, 0};
    if (code == hostreq::kIsActive) reply[0] = active;
    if (code == hostreq::kGetFlags) reply[0] = flags;
    // One creation hands out two consecutive ids and moves on by two: the first gives 100 and 101,
    // the next 102 and 103. The commas keep all three steps under the one condition.
    if (code == hostreq::kCreateItem) reply[0] = nextId, reply[1] = nextId + 1, nextId += 2;
    if (code == hostreq::kItemIndex) reply[0] = itemIndex;
    // Writes no more than the caller asked for and no more than the two values there are; further
    // slots stay as they were. With a count of zero the answer pointer is not touched.
    for (LONG i = 0; i < answerCount && i < 2; ++i) answer[i] = reply[i];
    return S_OK;
  }
  // Borrowed, not owned. FakeFramework passes its own log here, so item requests and framework
  // calls appear in one sequence.
  Log* log;
  LONG active = 1;
  LONG flags = 0x10;
  LONG nextId = 100;
  // Set to a request code to make just that request fail.
  LONG failing = 0;
  LONG itemIndex = 4711;
};

// A host tool with its control.
struct FakeTool : IVantrel_ToolControl, Counted {
  // The given object is kept only to be compared by address in ToolControl_Set; no reference is
  // taken on it.
  explicit FakeTool(Log* into, IUnknown* given) : log(into), connection(given) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IVantrel_ToolControl) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT ToolControl_SetClient(IUnknown* c, LONG v1, LONG v2) override {
    // Stored without a reference, so the client's own count shows only what others hold. Use the
    // pointer only while the client is alive.
    client = c;
    log->push_back("tool client " + std::to_string(v1) + " " + std::to_string(v2));
    return S_OK;
  }
  HRESULT ToolControl_Set(LONG id, const VantrelToolSetting* settings, LONG count) override {
    std::string line = "tool set " + std::to_string(id);
    for (LONG i = 0; i < count; ++i) {
      line += " (" + std::to_string(settings[i].key) + ",";
      // The data connection is logged as a word because its address differs from run to run. A
      // setting with key 3 reads "(3,connection)" if it carries that object, and "(3,1)" if it
      // carries the value 1.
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
    // Only the busy code is told apart; any other code is answered with the selected field.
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
  // Refuses even IUnknown, so a client can do no more than count references and pass the pointer
  // on. The framework recognises it by address.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

// The framework: its item service, tool factory and tool manager.
struct FakeFramework : IVantrel_FrameworkItems2, IVantrel_ToolFactory, IVantrel_ToolManager, Counted {
  // The log and the connection are declared before the items and the tool, so both exist when
  // their addresses are passed on. These pointers lead into this very object; a copy would still
  // write to the first one's log.
  FakeFramework() : items(&log), tool(&log, &connection) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // IUnknown is reached through one fixed base, since three bases derive from it and a direct
    // conversion would be ambiguous. Always taking the same base also keeps the object's identity
    // pointer constant.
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
    // Registration succeeds either way; the suffix is the only sign that the client did not offer
    // the data-connection interface.
    log.push_back(std::string("register") + (answers ? "" : " (no interface)"));
    // Both objects go out with one reference each, which the client has to give back before their
    // counts return to zero.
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
    // The suffix appears only if the caller passes something other than the connection that
    // registration handed out.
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
    // Every class gets the same tool object, so two creations mean two references on one count.
    // Only the log line tells which class was asked for.
    tool.AddRef();
    *out = static_cast<IVantrel_ToolControl*>(&tool);
    return S_OK;
  }
  HRESULT ToolManager_SetMode(LONG mode) override {
    log.push_back("manager mode " + std::to_string(mode));
    // The mode is already logged when the refusal is decided, and only the host mode can be
    // refused.
    return mode == kToolModeHost && managerRefusesHost ? E_FAIL : S_OK;
  }

  Log log;
  FakeObject connection;
  FakeItems items;
  FakeTool tool;
  // When false, the query for the tool manager ends in E_NOINTERFACE, as on a host that has none.
  bool withManager = true;
  bool managerRefusesHost = false;
};

// The component's two client parts, recording what reaches them.
struct Owner : FrameworkToolClient, ComponentDataConnectionClient {
  void ToolAttached() override { log.push_back("attached"); }
  void ToolDetached() override { log.push_back("detached"); }
  void ToolSelectionChanged(LONG v) override { log.push_back("selection " + std::to_string(v)); }
  void ToolKey(LONG v) override { log.push_back("key " + std::to_string(v)); }
  // The fixed 5 lets a test check that the answer travels back to the asker unchanged.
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
  // Separate from the framework's log, so the order between a host call and a callback here is not
  // recorded.
  Log log;
};

}  // namespace recording_host
