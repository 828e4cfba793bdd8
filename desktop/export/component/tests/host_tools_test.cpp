// The tool and data-connection clients against a recording host: every call
// the host receives is one line of its log.
#include "component/host_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "component/host_service.h"
#include "recording_host_tools.h"

namespace {

using namespace recording_host;

class HostTools : public ::testing::Test {
 protected:
  void SetUp() override { SetHostService(static_cast<IVantrel_FrameworkItems2*>(&host)); }
  // Runs after the test body, when its local tools are already destroyed. The connection lets go
  // before the counts are read, and Unregister must also do no harm on a connection that was never
  // registered or is already unregistered.
  void TearDown() override {
    connection.Unregister();
    ClearHostService();
    EXPECT_EQ(host.refs, 0u);
    EXPECT_EQ(host.items.refs, 0u);
    EXPECT_EQ(host.connection.refs, 0u);
    EXPECT_EQ(host.tool.refs, 0u);
  }
  // Empties the log as it returns it, so each comparison covers only the calls made since the last
  // Take.
  Log Take() { return std::exchange(host.log, {}); }

  // Declared first and so destroyed last: the host outlives the connection that talks to it.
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
  // True straight after Activate(false), because the answer is the host's own (the "items 3"
  // request) and not the last value sent.
  EXPECT_TRUE(connection.IsActive());
  // Each call reads the flags (10001) before writing them (10041): from 16, setting bit 0 gives
  // 17, and clearing it gives 16 again.
  connection.SetSelectable(true);
  connection.SetSelectable(false);
  connection.ClearItems();
  // One creation request yields the identifiers 100 and 101, and each property request after it
  // carries both. The corners go out as x and y in turn, and the two hexadecimal values show up in
  // the log as 293934112 and 293934096.
  ASSERT_EQ(connection.AddArea(corners, 9, 0x11851420, 0x11851410, &id1, &id2), S_OK);
  EXPECT_EQ(id1, 100);
  EXPECT_EQ(id2, 101);
  // 0x80000000 does not fit a signed 32-bit number; the log must show it as 2147483648, not as a
  // negative value.
  connection.RemoveAreaAt(geoPoint{0x78000000, 0x80000000});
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
  // A marker value: it must still be there after the refused call.
  id1 = -7;
  // Drops the "items 3" line that the IsActive call above has logged.
  Take();
  EXPECT_EQ(connection.AddArea(corners, 9, 1, 2, &id1, &id2), E_FAIL);
  EXPECT_EQ(id1, -7);
  EXPECT_EQ(Take(), (Log{"items 10021 7"}));

  connection.Unregister();
  EXPECT_EQ(Take(), (Log{"unregister"}));
  EXPECT_FALSE(connection.registered());
  // Unregistered, nothing reaches the host and every request fails.
  EXPECT_EQ(connection.Activate(true), E_FAIL);
  // Both calls are made with the host service still set, so it is the missing registration that
  // stops them.
  EXPECT_EQ(connection.RemoveAreaAt(geoPoint{0x78000000, 0x80000000}), E_FAIL);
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
  // The count stays 0: references do not keep the connection alive, its holder does. That is why
  // the successful queries above need no Release.
  EXPECT_EQ(connection.AddRef(), 0u);
  EXPECT_EQ(connection.Release(), 0u);

  struct Case {
    LONG event, kind;
    HRESULT hr;
    LONG result;
    const char* reached;
  };
  // An event is taken only with its matching kind. A result of -1 means nothing was written, which
  // holds for the refused events and also for the move, which succeeds without an answer.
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
    // The log is compared only after both calls, so an event that still reached the removed owner
    // would show up there as an extra line.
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
  // As with the connection, references do not govern the tool's life; here it is a local of the
  // test.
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
  // The rows run in order on one tool, and held carries over from row to row: the second attach
  // replaces first with second, the events in between leave it alone, and event 2 lets it go.
  // Events 4 and 5 are accepted but do not reach the owner.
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
  // Zero on both shows that replacing the object released the first and that the detach event
  // released the second.
  EXPECT_EQ(first.refs, 0u);
  EXPECT_EQ(second.refs, 0u);
}

TEST_F(HostTools, EditToolLifecycle) {
  ASSERT_EQ(connection.Register(), S_OK);
  EditTool tool(&owner);
  // Drops the "register" line, so the log below starts with the tool's own requests.
  Take();
  ASSERT_EQ(tool.Attach(&connection), S_OK);
  EXPECT_EQ(host.tool.client, static_cast<IVantrel_ToolEvents*>(&tool));
  // The host attaches the tool: the settings go to its control.
  FakeObject edited;
  // The settings go out on this event and not in Attach: the last part of this test attaches
  // without it, and its log has no "tool set 13" line.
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
  // Detach gives up the host's tool; this event makes the tool let go of edited, which is declared
  // after tool and so destroyed before it.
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
  // Without a manager both "manager mode" lines are gone, and Detach has the host's tool cleared,
  // just as it does when the manager refuses.
  host.withManager = false;
  bare.Attach(nullptr);
  bare.Detach();
  EXPECT_EQ(Take(), (Log{"create edit tool", "tool client 1 0", "tool set 16", "tool reset", "clear tool"}));
}

TEST_F(HostTools, PickToolSelection) {
  ASSERT_EQ(connection.Register(), S_OK);
  // Not detached in this test, so the zero count TearDown expects on host.tool relies on the tool
  // letting go when it is destroyed.
  PickTool tool(&owner);
  Take();
  ASSERT_EQ(tool.Attach(&connection), S_OK);
  LONG index = -1;
  // With nothing selected the call ends after asking for the count, so the log holds three count
  // requests (37) but only one item request (10019).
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
  // Refused before anything reaches the host: the log compared below starts with the creation made
  // by the next Attach.
  EXPECT_EQ(outline.Attach(nullptr), E_POINTER);
  ASSERT_EQ(outline.Attach(&connection), S_OK);
  EXPECT_TRUE(outline.attached());
  outline.Detach();
  EXPECT_FALSE(outline.attached());
  EXPECT_FALSE(outline.busy());
  outline.Detach();  // nothing left to remove
  // The identifiers 100 and 101 from the creation are used to announce the outline and later to
  // remove it. Only one removal is logged for the two Detach calls.
  EXPECT_EQ(Take(), (Log{"items 10021 14", "announce 100 101 1 -1", "remove item 100 101"}));

  // A refused item leaves the outline unattached and announces nothing.
  host.items.failing = hostreq::kCreateItem;
  EXPECT_EQ(outline.Attach(&connection), E_FAIL);
  EXPECT_FALSE(outline.attached());
  EXPECT_EQ(Take(), (Log{"items 10021 14"}));
}

TEST_F(HostTools, NothingWithoutAHostService) {
  // Undoes what SetUp has set; TearDown clears it once more, so clearing twice must do no harm.
  ClearHostService();
  EXPECT_EQ(connection.Register(), E_FAIL);
  EditTool tool(&owner);
  EXPECT_EQ(tool.Attach(&connection), E_FAIL);
  // Returns nothing that could be checked, so the empty log is the only sign that the call did
  // nothing.
  RequestMapRedraw();
  EXPECT_TRUE(Take().empty());
  SetHostService(static_cast<IVantrel_FrameworkItems2*>(&host));
  // The single line shows that the earlier request was dropped, not kept until a service was
  // there.
  RequestMapRedraw();
  EXPECT_EQ(Take(), (Log{"redraw 0"}));
}

// The identifiers the host knows these interfaces and tools by, as text:
// a digit copied wrong into the header would leave the host unanswered.
TEST(HostToolIdentifiers, MatchTheHostsText) {
  const struct {
    const char16_t* text;
    // A reference, so the comparison is made with the header's constant itself.
    const IID& iid;
  } ids[] = {
      {u"{7BEFBC21-4CFE-11D4-A581-00105A21C7E5}", IID_IVantrel_ComponentDataConnection},
      {u"{419BBF69-32A5-4ECF-B41E-F3FEB61D8A4B}", IID_IVantrel_ToolEvents},
      {u"{DAF35264-888E-11D4-A581-00105A21C7E5}", CLSID_VantrelEditTool},
      {u"{624CF094-61B5-4553-B085-3954214D3B2E}", CLSID_VantrelPickTool},
      {u"{36AF5C81-54DF-11D5-8735-0080C88DF22B}", IID_IVantrel_ToolFactory},
      {u"{2198F742-A349-11D4-A581-00105A21C7E5}", IID_IVantrel_ToolManager},
      {u"{BED69F81-833C-11D4-A581-00105A21C7E5}", IID_IVantrel_ToolControl},
  };
  // Counts from 0 and is printed on a failure, to tell which row of the table is wrong.
  int row = 0;
  for (const auto& id : ids) {
    IID parsed{};
    // Text that does not parse ends the test, since there is nothing to compare; a mere mismatch
    // is reported and the remaining rows are still checked.
    ASSERT_EQ(CLSIDFromString(id.text, &parsed), S_OK) << row;
    EXPECT_EQ(parsed, id.iid) << row;
    ++row;
  }
}

}  // namespace
