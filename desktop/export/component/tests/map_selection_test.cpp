// The export component on the host's map against a recording host: the
// target views, the announced data connections, the captured view, the map
// events, the pick tool, the outline's drag, the host's notifications and
// the preview on the tab. Every host and control call is one line of one
// log; the cases compare whole logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "component/component.h"
#include "component/host_views.h"
#include "component/saved_areas.h"
#include "platform/registry.h"
#include "recording_map_host.h"
#include "testing/tempdir.h"
#include "ztdata/ztdata.h"

namespace {

using map_host::Counted;
using map_host::FakeControl;
using recording_host::FakeObject;
using map_host::Log;
using map_host::MapHost;

// Drives one component object against fakes whose fields, set before a call, decide what they
// answer. The control and the replaced operations hold a pointer to the log in host_, so the order
// of calls across them is checked as well. A case usually calls Attach, which hands over the
// framework and the control and empties the log, then makes a call and compares what Take returns.
// TearDown detaches and releases the component and then expects the fakes' reference counts to be
// zero, so a case has to drop the references it took itself.
constexpr SHORT kCookie = 3;
// The window that carries the tab. Cases use 9 for a window that is not this one.
constexpr SHORT kWindow = 5;

// Mouse positions as the host packs them: x low, y high.
LONG Packed(int x, int y) {
  // Both halves go through uint16_t first, or the sign bits of a negative x would spill into y.
  // Packed(-3, -4) gives 0xFFFC in the high half and 0xFFFD in the low half.
  return static_cast<LONG>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                           static_cast<std::uint16_t>(x));
}

// The named operations the component calls, recorded where a case needs
// them.
struct RecordingOperations final : ExportOperations {
  // The component owns this object, but the log belongs to host_, which must outlive it.
  explicit RecordingOperations(Log* into) : log(into) {}
  // Nothing is deleted here, so a case that asks for a deletion still finds the area in its list
  // afterwards.
  void DeleteAreaByIndex(Component&, LONG index, bool file) override {
    log->push_back("delete area " + std::to_string(index) + (file ? " with file" : ""));
  }
  void ReloadSavedAreas(Component&) override { log->push_back("reload saved areas"); }
  void ShowSavedAreas(Component&, LONG level) override { log->push_back("show saved areas " + std::to_string(level)); }
  void ListSavedAreas(Component&, LONG level) override { log->push_back("list saved areas " + std::to_string(level)); }
  Log* log;
};

class MapSelection : public ::testing::Test {
 protected:
  // The fixture's members are constructed before this runs, so the environment variable is already
  // set up when the registry is unloaded and the component is created.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
    void* p = nullptr;
    ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Component, &p), S_OK);
    // Create hands the interface pointer back as void*, so it has to be read as that same
    // interface first. The second cast then lets the compiler adjust the address to the whole
    // object, which a direct cast from void* would not do.
    c_ = static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(p));
    c_->SetOperations(std::make_unique<RecordingOperations>(&host_.log));
    c_->Component_SetCookie(kCookie);
  }
  // Some cases have already detached by now, so Detach has to bear being called twice. The window
  // is destroyed and the last reference released before the counts are read; read earlier, they
  // would still include what the component holds.
  void TearDown() override {
    c_->Component_Detach();
    c_->FixedFrameworkWindowEx_WindowEvent(kWindow, FF_WINDOW_DESTROY_ON_HIDE);
    static_cast<IVantrel_Component*>(c_)->Release();
    EXPECT_EQ(host_.refs, 0u);
    EXPECT_EQ(host_.items.refs, 0u);
    EXPECT_EQ(host_.tool.refs, 0u);
    EXPECT_EQ(host_.connection.refs, 0u);
    EXPECT_EQ(host_.primary.refs, 0u);
    EXPECT_EQ(host_.secondary.refs, 0u);
    EXPECT_EQ(control_.refs, 0u);
    platform::RegistryUnload();
    // The machine setting outlives the fixture, so it is put back for tests that run later in the
    // same process.
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    CoUninitialize();
  }
  // Attached (preview mode) with the tab's control; the log emptied.
  void Attach(bool withControl = true) {
    ASSERT_EQ(c_->Component_Attach(static_cast<IVantrel_FrameworkItems2*>(&host_)), S_OK);
    // Without this call the component never learns of a window or a control, which is the state
    // that Attach(false) is for.
    if (withControl) c_->FixedFrameworkWindowEx_WindowCreated(0, kWindow, &control_);
    Take();
  }
  // Returns the lines since the last call and leaves the log empty, so a comparison covers just
  // the step before it.
  Log Take() { return std::exchange(host_.log, {}); }

  // The order of these members matters: root_ is built from dir_, and control_ points into host_.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  MapHost host_;
  FakeControl control_{&host_.log};
  CKelvoExport_Component* c_ = nullptr;
};

// --- The target views ------------------------------------------------------------------

TEST_F(MapSelection, NotificationNineteenLinksTheTargetViewsOnlyWhileAFrameworkIsHeld) {
  // Nothing may be looked up yet, because the component has no framework to ask.
  c_->Component_Notify(kHostNotifyViewsReady, 0);
  EXPECT_EQ(Take(), Log{}) << "before Attach";
  EXPECT_FALSE(c_->targetBuddy()->linked());

  Attach();
  c_->Component_Notify(kHostNotifyViewsReady, 0);
  // The first entry of each class decides; the Secondary view is made.
  EXPECT_EQ(Take(), (Log{"view list count", "view list item 0", "maps find Primary", "Primary advise",
                         "view list count", "view list item 0", "view list item 1", "secondaries find Secondary",
                         "secondaries create Secondary", "Secondary advise"}));
  EXPECT_TRUE(c_->targetBuddy()->linked());
  EXPECT_EQ(c_->targetBuddy()->primaryFrame(), static_cast<IVantrel_ViewFrame*>(&host_.primary));
  // A second notification must not advise the views again, or Detach would leave a connection
  // behind and the reference counts would not return to zero.
  c_->Component_Notify(kHostNotifyViewsReady, 0);
  EXPECT_EQ(Take(), Log{}) << "linked once";

  c_->Component_Detach();
  // The component unregisters first and then ends both connections, the Primary view's before the
  // Secondary's.
  EXPECT_EQ(Take(), (Log{"unregister", "Primary unadvise 7", "Secondary unadvise 7"}));
  c_->Component_Notify(kHostNotifyViewsReady, 0);
  EXPECT_EQ(Take(), Log{}) << "after Detach";
}

// Uses a TargetBuddy of its own, apart from the component's, so that a callback can listen to it
// directly. Link needs a framework and fails without one.
TEST_F(MapSelection, ViewEventEightTellsWhetherTheSecondaryViewReported) {
  struct Heard final : TargetBuddyCallback {
    void TargetBuddy_ViewChanged(bool secondary) override { heard.push_back(secondary ? "secondary" : "primary"); }
    Log heard;
  } heard;
  TargetBuddy* buddy = TargetBuddy::Create();
  ASSERT_NE(buddy, nullptr);
  buddy->SetCallback(&heard);
  EXPECT_FALSE(buddy->Link()) << "no framework";
  buddy->SetFramework(static_cast<IVantrel_FrameworkItems2*>(&host_));
  ASSERT_TRUE(buddy->Link());
  host_.primary.Report(8, static_cast<IVantrel_ViewFrame*>(&host_.primary));
  // Through another of its interfaces: still the Secondary view.
  host_.secondary.Report(8, static_cast<IConnectionPointContainer*>(&host_.secondary));
  // Event 7 is not passed on, which is why two entries are expected after three reports. The
  // report before it came through a different interface pointer, so the views have to be told
  // apart by object and not by address.
  host_.secondary.Report(7, static_cast<IVantrel_ViewFrame*>(&host_.secondary));
  EXPECT_EQ(heard.heard, (Log{"primary", "secondary"}));
  buddy->Unlink();
  buddy->Release();
}

TEST_F(MapSelection, FindingANamedView) {
  // The first flags set up the host, log holds the calls expected in order, and found says whether
  // a view comes back.
  struct Case {
    const char* what;
    bool viewList, named;
    bool primaryExists;
    Log log;
    bool found;
  };
  const Case cases[] = {
      {"found", true, true, true, {"view list count", "view list item 0", "maps find Primary"}, true},
      {"made", true, true, false, {"view list count", "view list item 0", "maps find Primary", "maps create Primary"},
       true},
      {"no view list", false, true, true, {}, false},
      {"no named views", true, false, true, {"view list count", "view list item 0"}, false},
  };
  for (const Case& k : cases) {
    host_.withViewList = k.viewList;
    host_.maps.named = k.named;
    // Set again for each row, because the "made" row has the host create the view.
    host_.maps.views["Primary"].exists = k.primaryExists;
    {
      // The inner block drops the reference before the next row changes the host.
      auto view = FindNamedView(static_cast<IVantrel_FrameworkItems2*>(&host_), CLSID_VantrelMapView, "Primary");
      EXPECT_EQ(view.get() != nullptr, k.found) << k.what;
    }
    EXPECT_EQ(Take(), k.log) << k.what;
  }
  // Only the first entry of a class is asked.
  host_.withViewList = true;
  // The last row switched this off.
  host_.maps.named = true;
  // The first entry here is of the wanted class but has no such view and makes none. The search
  // ends there with null, although the second entry could have answered. An entry of another class
  // is passed over instead, as the maps are when the Secondary view is linked.
  host_.entries = {&host_.other, &host_.secondaries};
  auto view = FindNamedView(static_cast<IVantrel_FrameworkItems2*>(&host_), CLSID_VantrelSecondaryView, "Secondary");
  EXPECT_EQ(view.get(), nullptr);
  EXPECT_EQ(Take(), (Log{"view list count", "view list item 0", "other find Secondary", "other create Secondary"}));
}

// --- The announced data connections ------------------------------------------------------------

// A data connection with a name and a usage (or none), in a holder.
struct Announced final : ztDataConnection, IVantrel_DataConnectionAttach, Counted {
  // Answers for the usage parameter alone; another name, or a connection set up without a usage,
  // gets the error code.
  int GetParameter(ztDataParameter* p) override {
    if (!hasUsage || std::string(p->name) != kDataUsageValueParameter) return -6;
    // Going through uint32_t keeps a negative usage from filling the upper half of a 64-bit value:
    // -5 is stored as 0xFFFFFFFB, and the reader has to turn it back into -5.
    p->value = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(usage));
    return 0;
  }
  int GetName(char* buffer, std::int32_t length) override {
    // A name that does not fit is cut to length - 1 characters, which leaves room for the zero.
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return 0;
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // With holder off the object still answers for IUnknown, so it stays a valid COM object that
    // merely lacks the interface.
    if (iid != IID_IUnknown && !(iid == IID_IVantrel_DataConnectionAttach && holder)) return E_NOINTERFACE;
    *out = static_cast<IVantrel_DataConnectionAttach*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, since these objects live on the stack; the count is there for
  // the cases to read.
  ULONG Release() override { return --refs; }
  HRESULT DataConnectionAttach_Attach(ztDataConnection*) override { return E_NOTIMPL; }
  // The connection is handed out without a reference of its own. An empty holder answers S_FALSE,
  // which passes a SUCCEEDED test, so a caller has to look at the pointer as well.
  HRESULT DataConnectionAttach_GetConnection(ztDataConnection** c) override {
    *c = carries ? this : nullptr;
    return carries ? S_OK : S_FALSE;
  }
  bool holder = true, carries = true, hasUsage = true;
  LONG usage = 0x10000409;
  std::string name = "Neat";
};

TEST_F(MapSelection, AnnouncedConnectionsAreRecordedByUsageAndNeatIsTheSource) {
  using Outcome = VantrelDataConnectionImpl::Outcome;
  struct Case {
    const char* what;
    bool holder, carries, hasUsage;
    LONG usage;
    std::string name;
    Outcome outcome;
  };
  // Usage is judged before the name: a missing or zero usage is ignored even for "Neat", while a
  // negative one counts. The name must then match in full and in case to become the source; other
  // names are merely recorded. The 64-character name checks that a cut name is not mistaken for
  // it.
  const Case cases[] = {
      {"Neat", true, true, true, 1, "Neat", Outcome::kSource},
      {"Neat2", true, true, true, 1, "Neat2", Outcome::kRecorded},
      {"shorter", true, true, true, -5, "Nea", Outcome::kRecorded},
      {"other case", true, true, true, 1, "neat", Outcome::kRecorded},
      {"longer than the buffer", true, true, true, 1, "Neat" + std::string(60, 'x'), Outcome::kRecorded},
      {"usage 0", true, true, true, 0, "Neat", Outcome::kIgnored},
      {"no usage", true, true, false, 1, "Neat", Outcome::kIgnored},
      {"no connection", true, false, true, 1, "Neat", Outcome::kIgnored},
      {"not a holder", false, true, true, 1, "Neat", Outcome::kIgnored},
  };
  for (const Case& k : cases) {
    Announced a;
    a.holder = k.holder, a.carries = k.carries, a.hasUsage = k.hasUsage, a.usage = k.usage, a.name = k.name;
    VantrelDataConnectionImpl record;
    EXPECT_EQ(record.Accept(static_cast<IVantrel_DataConnectionAttach*>(&a)), k.outcome) << k.what;
    EXPECT_EQ(record.Count(), k.outcome == Outcome::kIgnored ? 0u : 1u) << k.what;
    if (record.Count() == 1) {
      EXPECT_EQ(record.At(0).usage, k.usage);
      EXPECT_EQ(record.At(0).number, -1);
    }
    EXPECT_EQ(record.source() != nullptr, k.outcome == Outcome::kSource) << k.what;
    EXPECT_EQ(record.SourceConnection(), k.outcome == Outcome::kSource ? &a : nullptr) << k.what;
    // Offering the same object again adds nothing, whatever the first answer was.
    EXPECT_EQ(record.Accept(static_cast<IVantrel_DataConnectionAttach*>(&a)), Outcome::kIgnored) << "once";
    EXPECT_EQ(record.Accept(nullptr), Outcome::kIgnored);
    // The record has to let go of its reference here, before the count is read and the stack
    // object goes away.
    record.Clear();
    EXPECT_EQ(a.refs, 0u) << k.what;
  }
}

TEST_F(MapSelection, BothSinkMethodsTakeAnnouncedConnectionsUntilDetach) {
  Attach();
  Announced neat, other;
  other.name = "Streets";
  EXPECT_EQ(c_->DataServerEvents_NewConnection(9, static_cast<IVantrel_DataConnectionAttach*>(&other)), S_OK);
  EXPECT_EQ(c_->DataServerEvents_NewConnectionDeferred(9, static_cast<IVantrel_DataConnectionAttach*>(&neat)), S_OK);
  // A null connection is accepted with S_OK but not stored, hence the count of 2 below.
  EXPECT_EQ(c_->DataServerEvents_NewConnection(9, nullptr), S_OK);
  EXPECT_EQ(c_->announcedConnections().Count(), 2u);
  // Compares object identity, because the stored pointer may be a different interface of the same
  // object.
  EXPECT_TRUE(SameObject(c_->sourceDataObject(), static_cast<IVantrel_DataConnectionAttach*>(&neat)));
  c_->Component_Detach();
  EXPECT_EQ(c_->announcedConnections().Count(), 0u);
  EXPECT_EQ(neat.refs + other.refs, 0u);
}

// --- The captured view ------------------------------------------------------------------------

TEST_F(MapSelection, CapturedMouseInPreviewMode) {
  Attach();
  // One area under the point (10, 20), none under (-3, -4).
  const geoPoint inside = MapHost::ToMap(POINT{10, 20});
  // The area reaches 5 map units to each side of the point that pixel (10, 20) maps to, so a click
  // on that pixel falls inside it.
  c_->areas().AddArea(geoRect{inside.x - 5, inside.y - 5, inside.x + 5, inside.y + 5}, "Town", "Town");
  SHORT handled = 7;
  // This first event also looks up the Primary view. Spending it here keeps those three lines out
  // of the logs in the table below.
  c_->Captured_Map2DView_Mouse(512, 0, Packed(1, 1), &handled);
  EXPECT_EQ(Take(), (Log{"view list count", "view list item 0", "maps find Primary", "Primary request 8 1,1",
                         "Primary request 10 1,1", "Primary request 24 1,1", "set cursor"}))
      << "the view is linked at the first event";

  struct Case {
    LONG message;
    int x, y;
    LONG busy, takes;
    SHORT handled;
    Log log;
  };
  // The view is asked in steps, and an answer can end them: busy stops after request 8, takes
  // stops after request 10, and both leave handled at 0. Message 514 goes on to look for an area.
  // At (10, 20) it finds one, tells the control and sets handled to 1; at (-3, -4) it converts the
  // point, finds none and leaves the event to the view.
  const Case cases[] = {
      {512, -3, -4, 0, 0, 1, {"Primary request 8 -3,-4", "Primary request 10 -3,-4", "Primary request 24 -3,-4",
                               "set cursor"}},
      {512, 5, 6, 1, 0, 0, {"Primary request 8 5,6"}},
      {512, 5, 6, 0, 1, 0, {"Primary request 8 5,6", "Primary request 10 5,6"}},
      {513, 10, 20, 0, 0, 0, {"Primary request 8 10,20", "Primary request 10 10,20"}},
      {514, 10, 20, 0, 0, 1, {"Primary request 8 10,20", "Primary request 10 10,20", "screen to map 10,20",
                               "control 10", "control 4 \"\""}},
      {514, -3, -4, 0, 0, 0, {"Primary request 8 -3,-4", "Primary request 10 -3,-4", "screen to map -3,-4"}},
      {514, 10, 20, 1, 0, 0, {"Primary request 8 10,20"}},
      {514, 10, 20, 0, 1, 0, {"Primary request 8 10,20", "Primary request 10 10,20"}},
      {515, 10, 20, 0, 0, 0, {"Primary request 8 10,20", "Primary request 10 10,20"}},
      {516, 10, 20, 0, 0, 0, {"Primary request 8 10,20", "Primary request 10 10,20"}},
  };
  for (const Case& k : cases) {
    host_.primary.busy = k.busy;
    host_.primary.takes = k.takes;
    // Starting from 7 shows that the call writes the value itself, even when the answer is 0.
    handled = 7;
    EXPECT_EQ(c_->Captured_Map2DView_Mouse(k.message, 0, Packed(k.x, k.y), &handled), S_OK);
    const std::string what = std::to_string(k.message) + " at " + std::to_string(k.x) + "," + std::to_string(k.y) +
                             " busy " + std::to_string(k.busy) + " takes " + std::to_string(k.takes);
    EXPECT_EQ(handled, k.handled) << what;
    EXPECT_EQ(Take(), k.log) << what;
    EXPECT_FALSE(c_->dragging()) << what;
  }
  // The out pointer may be null, so the component has to check it before writing.
  EXPECT_EQ(c_->Captured_Map2DView_Mouse(512, 0, Packed(1, 1), nullptr), S_OK) << "no out value";
}

TEST_F(MapSelection, CapturedKeysAndTheEndOfTheCapture) {
  Attach();
  c_->Captured_Map2DView_Mouse(515, 0, Packed(0, 0), nullptr);  // links the view
  Take();
  struct Case {
    LONG message, key, busy;
    Log log;
  };
  // In preview mode the view still gets request 8, but its answer changes nothing: no key is
  // reported as handled, busy or not.
  const Case cases[] = {
      {256, 27, 0, {"Primary request 8 2,3"}},  // Escape: no drag in preview mode
      {256, 46, 0, {"Primary request 8 2,3"}},
      {31, 0, 0, {"Primary request 8 2,3"}},
      {256, 27, 1, {"Primary request 8 2,3"}},
  };
  for (const Case& k : cases) {
    host_.primary.busy = k.busy;
    SHORT handled = 7;
    EXPECT_EQ(c_->Captured_Map2DView_Key(k.message, k.key, Packed(2, 3), &handled), S_OK);
    EXPECT_EQ(handled, 0) << k.message << " " << k.key;
    EXPECT_EQ(Take(), k.log) << k.message << " " << k.key;
  }
  // The control is told even though no drag was under way.
  EXPECT_EQ(c_->Captured_Map2DView_CaptureEnded(), S_OK);
  EXPECT_EQ(Take(), Log{"control 20"});
}

// --- The map events ---------------------------------------------------------------------------------

TEST_F(MapSelection, MapEventsUpdateThePreviewWithAControlAndNoPickTool) {
  Attach();
  // Gives the preview a size, so that the events have an outline to update.
  c_->SetPreviewSize(0x00100000, 0x00200000);
  Take();
  // Calls through the event interface, as the host would. The arguments are all zero, so an update
  // cannot depend on them.
  auto fire = [&](int slot) -> HRESULT {
    IVantrel_Map2D_Event* e = c_;
    switch (slot) {
      case 1: return e->Map2D_Event1(0, 0, 0);
      case 2: return e->Map2D_Event2(0, 0, 0, 0);
      case 3: return e->Map2D_Event3(0, 0, 0, 0, 0, 0, 0);
      case 4: return e->Map2D_Event4(0, 0, 0, 0, 0);
      case 5: return e->Map2D_Event5(0, 0, 0, 0);
      case 6: return e->Map2D_Event6(0, 0, 0, 0);
      case 7: return e->Map2D_Event7(0, 0, 0, 0);
      case 8: return e->Map2D_Event8(0, 0, 0, 0, 0);
      case 9: return e->Map2D_Event9(0, 0, 0);
      case 10: return e->Map2D_Event10(0, 0, 0);
      case 11: return e->Map2D_Event11(0, 0, 0);
      case 12: return e->Map2D_Event12(0, 0, 0, 0);
      case 13: return e->Map2D_Event13(0, 0);
      case 14: return e->Map2D_Event14(0, 0);
      default: return e->Map2D_Event15(0, 0);
    }
  };
  for (int slot = 1; slot <= 15; ++slot) {
    const bool updates = slot == 3 || slot == 4 || slot == 7 || slot == 11;
    // The result does not tell whether anything was done: slots 3 and 4 update the preview and
    // still return E_NOTIMPL, while 7 and 11 return S_OK.
    EXPECT_EQ(fire(slot), slot == 7 || slot == 11 ? S_OK : E_NOTIMPL) << slot;
    const Log log = Take();
    // The outline's properties, its redraw in place and the size; never a
    // redraw of the whole map.
    const bool sized = !log.empty() && log.back().rfind("control 18 ", 0) == 0;
    // The size has to be the last line, after the outline has been redrawn.
    EXPECT_EQ(sized, updates) << slot;
    for (const std::string& line : log) EXPECT_NE(line, "redraw 0") << slot;
  }
  c_->StartPickTool();
  Take();
  // The results stay as they were without the pick tool; just the update is left out.
  EXPECT_EQ(fire(3), E_NOTIMPL);
  EXPECT_EQ(fire(11), S_OK);
  EXPECT_EQ(Take(), Log{}) << "the pick tool is active";
}

TEST_F(MapSelection, MapEventsWithoutAControlChangeNothing) {
  Attach(false);
  c_->SetPreviewSize(0x00100000, 0x00200000);
  Take();
  // The results are the same as with a control, so the host sees no difference.
  EXPECT_EQ(c_->Map2D_Event7(0, 0, 0, 0), S_OK);
  EXPECT_EQ(c_->Map2D_Event3(0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(Take(), Log{});
}

// --- The preview's size and place ------------------------------------------------------------------

TEST_F(MapSelection, ThePreviewFollowsTheViewUntilMovedAndSendsItsSizeInKilometres) {
  Attach();
  std::int32_t height = 0, width = 0;
  ASSERT_TRUE(PreviewSizeForLevel(12, &height, &width));
  c_->SetPreviewSize(height, width);
  const Log log = Take();
  // Outline item made, its properties, redraw in place, the map's redraw,
  // then the size: 6 miles tall.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "items 10021 14");
  EXPECT_EQ(log[1], "announce 100 101 1 -1");
  EXPECT_EQ(log.back().substr(0, 11), "control 18 ");
  double w = 0, h = 0;
  // The control gets the width first and the height second.
  ASSERT_EQ(std::sscanf(log.back().c_str(), "control 18 %lf %lf", &w, &h), 2);
  // Level 12 is 6 miles tall, and 6 * 1.609344 gives about 9.656 km. The tolerance of 0.01 km
  // leaves room for rounding between map units and kilometres.
  EXPECT_NEAR(h, 6 * 1.609344, 0.01);
  EXPECT_GT(w, 0.0);
  std::uint32_t x = 0, y = 0;
  c_->preview().GetCentre(&x, &y);
  EXPECT_EQ(x, host_.centre.x);
  EXPECT_EQ(y, host_.centre.y);
  geoRect rect{};
  LONG level = 0;
  c_->SetPreviewLevel(12);
  ASSERT_TRUE(c_->PreviewExportRect(&rect, &level));
  EXPECT_EQ(level, 12);
  // Half the height lies on each side of the centre, and the integer division drops an odd unit: a
  // height of 7 would give 3 + 3 = 6.
  EXPECT_EQ(rect.ymax - rect.ymin, static_cast<std::uint32_t>(height / 2 * 2));

  // A pan moves it with the view; once the user moved it, it stays.
  host_.centre = geoPoint{0x80100000, 0x70100000};
  c_->Map2D_Event3(0, 0, 0, 0, 0, 0, 0);
  c_->preview().GetCentre(&x, &y);
  EXPECT_EQ(x, 0x80100000u);
}

// --- The outline's drag ---------------------------------------------------------------------------------

TEST_F(MapSelection, HitsOnTheOutlineRecordTheHandleOfThePart) {
  Attach();
  c_->SetPreviewSize(0x00100000, 0x00200000);
  // Stands for the object the host passes with an event. The view answers for it with the geometry
  // set below, where 100 and 101 are the ids the outline was announced with.
  FakeObject event;
  host_.primary.eventObject = &event;
  host_.primary.geometry = {&host_.connection, 100, 101, RECT{10, 20, 110, 70}, POINT{12, 25}, POINT{0, 0}, 0};
  Take();
  struct Case {
    const char* what;
    LONG keys, id1, part;
    LONG result;
    int handle;
    Log log;
  };
  // Parts 1 and 7 name their handle directly, while the rows from 9 to 12 run backwards: 12 gives
  // handle 5 and 9 gives handle 8. Part 0 is no handle, so the result is 0 and the earlier drag
  // stays. The last two rows never get as far as asking the view for the part, so their logs are
  // empty.
  const Case cases[] = {
      {"left edge", 0, 100, 1, 1, 1, {"Primary request 10071 12,25 10 item"}},
      {"bottom right corner (5-8)", 0, 100, 7, 1, 7, {"Primary request 10071 12,25 10 item"}},
      {"top left corner (9-12)", 0, 100, 12, 1, 5, {"Primary request 10071 12,25 10 item"}},
      {"top right corner (9-12)", 0, 100, 9, 1, 8, {"Primary request 10071 12,25 10 item"}},
      {"inside (nothing recorded)", 0, 100, 0, 0, 3, {"Primary request 10071 12,25 10 item"}},
      {"with Ctrl", kKeyStateControl, 100, 1, 0, 0, {}},
      {"another item", 0, 102, 1, 0, 0, {}},
  };
  for (const Case& k : cases) {
    // Starts from a drag on handle 3, so that an untouched record (3) can be told from a reset one
    // (0).
    c_->preview().RecordDrag(3, 9, 9);
    host_.primary.geometry.keys = k.keys;
    host_.primary.geometry.id1 = k.id1;
    host_.primary.part = k.part;
    LONG result = -1;
    EXPECT_EQ(c_->HitPreviewHandle(&event, &result), S_OK);
    EXPECT_EQ(result, k.result) << k.what;
    // Ctrl resets the drag; another item leaves it alone.
    const int handle = k.id1 == 102 ? 3 : k.handle;
    EXPECT_EQ(c_->preview().dragHandle(), handle) << k.what;
    if (k.result == 1) {
      // The grab point is kept relative to the outline's top left corner: 12 - 10 = 2 across and
      // 25 - 20 = 5 down.
      EXPECT_EQ(c_->preview().grabX(), 2);
      EXPECT_EQ(c_->preview().grabY(), 5);
    }
    Log log = Take();
    // The first request may have to look the view up. Those three lines are cut off so that the
    // rows compare the hit alone.
    if (!log.empty() && log.front().rfind("view list", 0) == 0) log.erase(log.begin(), log.begin() + 3);
    EXPECT_EQ(log, k.log) << k.what;
  }
  LONG own = -1;
  // The last row left another item's id here.
  host_.primary.geometry.id1 = 100;
  c_->IsOwnItem(&event, &own);
  EXPECT_EQ(own, 1);
  // The ids still match, so this shows that they count only together with the component's own
  // connection.
  host_.primary.geometry.connection = &event;
  c_->IsOwnItem(&event, &own);
  EXPECT_EQ(own, 0) << "another connection's item";
  FakeObject unknown;
  c_->IsOwnItem(&unknown, &own);
  EXPECT_EQ(own, 0) << "an object the view does not know";
  // The last row left handle 3 recorded, so the 0 below comes from this notification.
  c_->Component_Notify(kHostNotifyDragEnded, 0);
  EXPECT_EQ(c_->preview().dragHandle(), 0);
}

TEST_F(MapSelection, ADragMovesThePreviewByTheDragAndKeepsItsSize) {
  Attach();
  c_->SetPreviewSize(0x00100000, 0x00200000);
  FakeObject event;
  host_.primary.eventObject = &event;
  // Dragged 30 pixels right and 40 down: the move points back.
  host_.primary.geometry = {&host_.connection, 100, 101, RECT{10, 20, 110, 70}, POINT{0, 0}, POINT{-30, -40}, 0};
  Take();
  EXPECT_EQ(c_->MovePreview(&event), S_OK);
  std::uint32_t x = 0, y = 0;
  c_->preview().GetCentre(&x, &y);
  // The rectangle from (10, 20) to (110, 70) has its centre at (60, 45). Taking away the move of
  // (-30, -40) gives (90, 85), which is then turned into a map point.
  const geoPoint expected = MapHost::ToMap(POINT{60 + 30, 45 + 40});
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  // The size is kept from before and not worked out from the pixel rectangle, so repeated drags
  // cannot make it creep.
  EXPECT_EQ(c_->preview().height(), 0x00100000);
  EXPECT_EQ(c_->preview().width(), 0x00200000);
  EXPECT_TRUE(c_->previewMovedByUser());
  const Log log = Take();
  EXPECT_EQ(log.back().substr(0, 11), "control 18 ");
  // Moved by the user, the preview no longer follows the view; command 13
  // puts it back on the view's centre.
  c_->Map2D_Event11(0, 0, 0);
  c_->preview().GetCentre(&x, &y);
  EXPECT_EQ(x, expected.x);
  // Also clears the mark that the user moved the preview, so it may follow the view again.
  c_->CenterPreview();
  c_->preview().GetCentre(&x, &y);
  EXPECT_EQ(x, host_.centre.x);
  EXPECT_FALSE(c_->previewMovedByUser());
  // Another item's move changes nothing.
  host_.primary.geometry.id2 = 7;
  Take();
  c_->MovePreview(&event);
  EXPECT_EQ(Take(), Log{});
}

// --- The pick tool -------------------------------------------------------------------------------------

TEST_F(MapSelection, ThePickToolHighlightsAndDeletesThePickedArea) {
  Attach();
  c_->areas().AddArea(geoRect{0x40000000, 0x60000000, 0x40100000, 0x60100000}, "A", "A");
  c_->areas().AddArea(geoRect{0x41000000, 0x61000000, 0x41100000, 0x61100000}, "B", "B");
  c_->StartPickTool();
  EXPECT_EQ(Take(), (Log{"create pick tool", "manager mode 10", "tool client 1 0"}));
  // The picked item answers with index 1, which is area B; the calls below pass that position on.
  host_.items.itemIndex = 1;

  struct Case {
    const char* what;
    LONG selected;
    bool key;
    LONG value;
    Log log;
  };
  // The handler asks the tool for its selection first and stops if there is none. For Delete the
  // tool is reset before the area goes, so it no longer holds an item that is about to vanish, and
  // the control is told last. Another key returns before asking anything.
  const Case cases[] = {
      {"selection", 1, false, 0, {"tool request 37", "items 10019 0", "control 13 1"}},
      {"nothing selected", 0, false, 0, {"tool request 37"}},
      {"Delete", 1, true, 46, {"tool request 37", "items 10019 0", "tool reset", "delete area 1 with file",
                                "control 3 0"}},
      {"Delete, nothing selected", 0, true, 46, {"tool request 37"}},
      {"another key", 1, true, 45, {}},
  };
  for (const Case& k : cases) {
    host_.tool.selected = k.selected;
    if (k.key)
      c_->ToolKey(k.value);
    else
      c_->ToolSelectionChanged(k.value);
    EXPECT_EQ(Take(), k.log) << k.what;
  }
  // B is still highlighted: the deletion was merely logged, and the rows after it leave the
  // highlight alone.
  EXPECT_EQ(c_->areas().HighlightedPosition(), 1);

  // Through the host's tool events.
  host_.tool.selected = 1;
  IVantrel_ToolEvents* events = &c_->pickTool();
  // The host's event 3 has to lead to the same calls as ToolSelectionChanged in the first row.
  events->ToolEvents_Event(3, nullptr, 0);
  EXPECT_EQ(Take(), (Log{"tool request 37", "items 10019 0", "control 13 1"}));

  c_->ResetPreviewTools();
  EXPECT_EQ(Take(), (Log{"tool reset", "manager mode 5"}));
  // Leaving the pick tool clears the highlight as well, so no area stays marked without a tool.
  EXPECT_EQ(c_->areas().HighlightedPosition(), -1);
  EXPECT_EQ(c_->pickTool().tool(), nullptr);
}

TEST_F(MapSelection, RouteLineEventsTellTheControl) {
  Attach();
  EXPECT_EQ(c_->RouteLine_Events_Changed(1), S_OK);
  EXPECT_EQ(c_->RouteLine_Events_Method2(2), S_OK);
  // Both methods send the same message, and neither argument shows up in it.
  EXPECT_EQ(Take(), (Log{"control 19", "control 19"}));
}

TEST_F(MapSelection, ActivatingTheTabsViewAttachesThePickOrTheEditTool) {
  Attach();
  struct Case {
    const char* what;
    LONG value;
    SHORT shown;
    LONG selectCheck;
    Log log;
  };
  // The checks run from cheap to costly: a value of 0 ends at once, then the shown window must be
  // the tab's own, and the control is asked for its state after that. Its export_select_check
  // picks the tool: 1 the pick tool, 0 the edit tool.
  const Case cases[] = {
      {"pick mode", 1, kWindow, 1, {"shown window", "control get state", "create pick tool", "manager mode 10",
                                     "tool client 1 0"}},
      {"edit mode", 1, kWindow, 0, {"shown window", "control get state", "create edit tool", "manager mode 10",
                                     "tool client 1 0"}},
      {"another view", 1, 9, 1, {"shown window"}},
      {"deactivated", 0, kWindow, 1, {}},
  };
  for (const Case& k : cases) {
    host_.shownWindow = k.shown;
    control_.state.export_select_check = k.selectCheck;
    EXPECT_EQ(c_->Component_Notify(kHostNotifyViewActivated, k.value), S_OK);
    EXPECT_EQ(Take(), k.log) << k.what;
  }
}

// --- Attach, Detach and the tab -----------------------------------------------------------------------

TEST_F(MapSelection, PreviewModeAttachesThePreviewAndDetachLetsItGo) {
  // Calls the component directly, because the fixture's Attach would empty the log that is
  // compared next.
  ASSERT_EQ(c_->Component_Attach(static_cast<IVantrel_FrameworkItems2*>(&host_)), S_OK);
  EXPECT_EQ(Take(), (Log{"register", "items 16 1", "items 10001", "items 10041 17"}));
  EXPECT_TRUE(c_->preview().attached());
  c_->Component_Detach();
  // The target views were never linked here, so there is nothing to unadvise.
  EXPECT_EQ(Take(), Log{"unregister"});
  EXPECT_FALSE(c_->preview().attached());
}

TEST_F(MapSelection, ShowingAndHidingTheTab) {
  Attach();
  // The level set here comes back as the 12 in the saved area calls below.
  c_->SetPreviewLevel(12);
  c_->SetPreviewSize(0x00100000, 0x00200000);
  Take();
  c_->FixedFrameworkWindowEx_WindowVisibility(kWindow, FF_WINDOW_SHOWN);
  Log log = Take();
  ASSERT_GE(log.size(), 6u);
  // The control gets its state before the areas are read, and they are reloaded before they are
  // shown and listed, so neither step works on an old list.
  EXPECT_EQ((Log{log.begin(), log.begin() + 4}),
            (Log{"control set state", "reload saved areas", "show saved areas 12", "list saved areas 12"}));
  EXPECT_EQ(log.back(), "tab request 10080 3");
  // The next two are searched for anywhere in the log, since their place among the outline's own
  // calls is not part of the rule.
  EXPECT_NE(std::find(log.begin(), log.end(), "items 16 1"), log.end()) << "the connection activated";
  EXPECT_NE(std::find(log.begin(), log.end(), "create edit tool"), log.end()) << "the outline can be dragged";

  // Another window is in front by the time the tab is hidden.
  host_.shownWindow = 9;
  c_->FixedFrameworkWindowEx_WindowVisibility(kWindow, 0);
  log = Take();
  EXPECT_EQ((Log{log.begin(), log.begin() + 2}), (Log{"control get state", "shown window"}));
  // The outline has to be removed before this, while the connection's items are still active.
  EXPECT_EQ(log.back(), "items 16 0") << "the connection's items hidden";
  EXPECT_NE(std::find(log.begin(), log.end(), "remove item 100 101"), log.end()) << "the outline removed";
  // Hiding the tab also lets go of the edit tool that showing it created.
  EXPECT_EQ(c_->preview().editTool().tool(), nullptr);
}

}  // namespace
