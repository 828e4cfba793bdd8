// The component's side of the protocol: its message method in the stand-in
// host, with the host's control showing a recording page and the named
// operations recording their calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "component/message_box.h"
#include "export_host.h"
#include "recording_page.h"

namespace {

using platform::com::Variant;


// Strings the recorded calls together with "; " between them, so one string comparison checks the
// calls, their number and their order at once. An empty list gives "", which is how the tables
// below say that nothing was called.
std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : "; ") + c;
  return out;
}

// E_FAIL as a signed LONG, -2147467259, because the expected texts print codes with std::to_string
// after "ERROR ".
constexpr LONG kFail = static_cast<LONG>(0x80004005u);

// Fixture for driving the message method from outside. Start must have run before Clear or Send is
// used: Clear goes through ops_ and page_, and Send finds the component by cookie_. Start may run
// again after a fresh SetUp and then replaces the pointers.
class Commands : public ExportHost {
 protected:
  // The component loaded with its tab shown: its control holds a recording
  // page of the mode's kind; the operations record.
  void Start(bool grid) {
    // Written ahead of Load, so that the page made by ShowTab below is already of the kind this
    // mode uses.
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", grid ? 1 : 0);
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    auto ops = std::make_unique<RecordingOperations>();
    // The raw pointer is taken before the move, since afterwards the component owns the object.
    // ops_ is good only until SetOperations is called again.
    ops_ = ops.get();
    c_->SetOperations(std::move(ops));
    // The factory has to be in place before the tab is shown: showing makes the page, and
    // pages_.last then leads to it.
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
    ASSERT_NE(pages_.last, nullptr);
    page_ = pages_.last;
    // Loading and showing leave entries in the records; dropping them here lets a test compare
    // whole lists against its own commands.
    Clear();
  }
  // Empties the three records a test compares: the operations' calls, the page's calls and the
  // host's log. BoxLines reads that log, so earlier message boxes are forgotten too.
  void Clear() {
    ops_->calls.clear();
    page_->calls.clear();
    F().ClearLog();
  }
  // Sends one command the way an outside caller would, through the interface queried from the
  // host's object and not through c_. The returned HRESULT tells whether the message was accepted;
  // a command that was accepted but failed says so in *result as an error value.
  HRESULT Send(LONG id, const VARIANT& p1, const VARIANT& p2, Variant* result) {
    void* p = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(F().ComponentOf(cookie_)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p), S_OK);
    auto* component = static_cast<IVantrel_KelvoExport_Component*>(p);
    const HRESULT hr = component->KelvoExport_Component_Message(id, p1, p2, result);
    // Gives back the reference QueryInterface added, so that sending commands leaves the
    // component's count unchanged.
    component->Release();
    return hr;
  }
  // Picks the log lines that begin with "MessageBox". The prefix also matches
  // "MessageBoxWithCheck", so boxes with and without a check box come back in one list, in the
  // order they were shown.
  std::vector<std::string> BoxLines() {
    std::vector<std::string> lines;
    for (const std::string& l : F().log())
      if (l.rfind("MessageBox", 0) == 0) lines.push_back(l);
    return lines;
  }

  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  // Owned by the component after Start; kept here to set the answers and read the calls.
  RecordingOperations* ops_ = nullptr;
  RecordingPages pages_;
  RecordingPage* page_ = nullptr;
};

// Every command with well-typed parameters, with parameters that convert,
// and with each parameter it takes unconvertible (E_FAIL, nothing done):
// its result, the named operations it calls and the control commands it
// sends to the page.
TEST_F(Commands, EachCommandWithItsParametersAndResult) {
  // One command with two parameter sets: p1 and p2 have the types the command expects, c1 and c2
  // have other types that convert. Both runs must give the same result and page commands.
  struct Case {
    bool grid;
    LONG id;
    Variant p1, p2, c1, c2;
    int refused;  // how many parameters it converts
    // The result in Shown's spelling, then the operations' calls and the page's calls as Joined
    // writes them.
    std::string result, ops, page;
    // Set where conversion changes the text of the calls, as when the number 5 becomes the name
    // "5". Empty means the converted run calls the same as ops, so this field can't express "calls
    // nothing after conversion".
    std::string convertedOps = "";
  };
  const Variant none;
  // Command 2 shows how a row is read. "Town" and true give ExportMap("Town", true); I4 5 and I4 1
  // convert to "5" and true, so convertedOps repeats the calls with "5". Its refused count of 2
  // means both parameters are also tried unconvertible. Command 1 has 0 there although it takes
  // two values, because it hands them to the box as they are.
  const Case cases[] = {
      // The host's box answers IDOK when nothing is scripted; there is no
      // install aide.
      {false, 1, Variant::NarrowText("caption"), Variant::NarrowText("text"), Variant::I4(1), Variant::R8(2), 0,
       "I4 1", "", ""},
      {false, 7, none, none, none, none, 0, "ERROR " + std::to_string(kFail), "", ""},
      {false, 10, Variant::NarrowText("Sure?"), Variant::NarrowText("Confirm"), Variant::I4(1), Variant::R8(2), 2,
       "BOOL -1", "", ""},
      {false, 2, Variant::NarrowText("Town"), Variant::Bool(true), Variant::I4(5), Variant::I4(1), 2, "I4 51200",
       "ExportMap(\"Town\", true); KeepExportedArea(\"Town\")", "",
       "ExportMap(\"5\", true); KeepExportedArea(\"5\")"},
      {false, 3, Variant::NarrowText("Home"), none, Variant::I4(9), none, 1, "I4 876", "ExportRoute(\"Home\")", "",
       "ExportRoute(\"9\")"},
      // The area list holds two areas.
      {false, 4, none, none, none, none, 0, "EMPTY", "AreaCount; ClearAreaList; ClearConnectionAreas; RedrawHostView",
       ""},
      {true, 4, none, none, none, none, 0, "EMPTY", "AreaCount; ClearAreaList; RedrawHostView",
       "SetInformationText(\"\")"},
      {false, 8, none, none, none, none, 0, "BOOL -1", "AreaCount", ""},
      {false, 20, none, none, none, none, 0, "I4 2", "AreaCount", ""},
      {false, 5, Variant::I4(0), none, Variant::NarrowText("0"), none, 1, "EMPTY",
       "ResetTools; ResetAreaList; ResetPreview", "ShowSaveButton"},
      {false, 5, Variant::I4(1), none, Variant::UI1(1), none, 1, "EMPTY",
       "ResetTools; ResetAreaList; RefreshPreviewOverlay", "ShowSaveButton"},
      {false, 5, Variant::I4(-1), none, Variant::Bool(true), none, 1, "EMPTY", "", ""},
      {false, 5, Variant::I4(2), none, Variant::R8(2.0), none, 1, "EMPTY", "ResetPreview; StartTool; ResetAreaList",
       "ShowSyncButton"},
      {false, 5, Variant::I4(3), none, Variant::NarrowText("3"), none, 1, "EMPTY", "", ""},
      {false, 6, none, none, none, none, 0, "I4 4096", "EstimateSelectedSizes", ""},
      {false, 9, Variant::NarrowText("Bob"), none, Variant::I4(7), none, 1, "BOOL -1", "", ""},
      {false, 11, none, none, none, none, 0, "EMPTY", "", ""},
      {false, 12, Variant::I4(1), Variant::I4(10), Variant::NarrowText("1"), Variant::R8(10), 2, "EMPTY",
       "SetPreviewSizeMode(1); SetPreviewZoom(10); ShowSavedAreas(10); RefreshView; ListSavedAreas(10)", ""},
      {true, 12, Variant::I4(1), Variant::I4(10), Variant::Error(1), Variant::Error(1), 0, "EMPTY", "", ""},
      {false, 13, none, none, none, none, 0, "EMPTY", "CenterPreview", ""},
      {false, 14, Variant::NarrowText("Town"), Variant::Bool(false), Variant::I4(5), Variant::I4(0), 2, "I4 0",
       "QueueMapFile(\"Town\", false); ResetTools; UpdatePreview; ResetAreaList", "ShowSaveButton; SetSelectCheck(0)",
       "QueueMapFile(\"5\", false); ResetTools; UpdatePreview; ResetAreaList"},
      {false, 15, Variant::I4(3), none, Variant::NarrowText("3"), none, 1, "EMPTY", "ShowSavedArea(3)", ""},
      {false, 16, Variant::I4(3), none, Variant::R8(3), none, 1, "EMPTY",
       "DeleteAreaByIndex(3, true); ResetTools; UpdatePreview; ResetAreaList", "ShowSaveButton; SetSelectCheck(0)"},
      {true, 16, Variant::NarrowText("Town"), none, Variant::I4(5), none, 1, "EMPTY",
       "DeleteExportFile(\"Town-Map\", true)", "", "DeleteExportFile(\"5-Map\", true)"},
      {false, 17, Variant::I4(3), Variant::NarrowText("City"), Variant::NarrowText("3"), Variant::I4(8), 2, "I4 1",
       "RenameArea(3, \"City\")", "", "RenameArea(3, \"8\")"},
      {false, 18, Variant::I4(10), none, Variant::NarrowText("10"), none, 1, "EMPTY",
       "SetPreviewZoom(10); SetPreviewSizeForLevel(10); ShowSavedAreas(10); ListSavedAreas(10)", ""},
      {true, 18, Variant::I4(2), none, Variant::NarrowText("2"), none, 1, "EMPTY",
       "ReloadSavedAreas; SetSelectionGrid(0, 7.5, 16, 4); RedrawHostView", "ShowAreaSize(0.125, 0.125)"},
      {false, 19, none, none, none, none, 0, "EMPTY", "ShowCurrentMapAreas", ""},
      // Ids outside the table.
      {false, 0, Variant::I4(1), none, none, none, 0, "EMPTY", "", ""},
      {false, 21, Variant::I4(1), none, none, none, 0, "EMPTY", "", ""},
      {false, -1, Variant::I4(1), none, none, none, 0, "EMPTY", "", ""},
      {true, 1000, Variant::I4(1), none, none, none, 0, "EMPTY", "", ""},
  };
  for (bool grid : {false, true}) {
    // The framework has already run SetUp once for this test and will run TearDown once at the
    // end. Tearing down first and setting up again keeps the pairs matched and gives each mode a
    // fresh host and registry.
    TearDown();
    SetUp();
    Start(grid);
    // The answers the table expects: 51200 comes back from command 2, 876 from 3, 4096 from 6, and
    // the two areas show in 4, 8 and 20. They must be set after Start, which makes a new
    // operations object.
    ops_->exportSize = 51200;
    ops_->routeSize = 876;
    ops_->estimate = 4096;
    ops_->renamed = true;
    ops_->areas = 2;
    for (const Case& k : cases) {
      // The mode was fixed by Start, so rows of the other mode wait for the other pass.
      if (k.grid != grid) continue;
      SCOPED_TRACE("command " + std::to_string(k.id) + (grid ? " in grid mode" : ""));
      for (bool converted : {false, true}) {
        Clear();
        // The result starts with a text in it, so a row that expects "EMPTY" also proves that the
        // method clears what the caller left there.
        Variant result = Variant::NarrowText("left over");
        EXPECT_EQ(Send(k.id, converted ? k.c1 : k.p1, converted ? k.c2 : k.p2, &result), S_OK);
        EXPECT_EQ(Shown(result), k.result);
        EXPECT_EQ(Joined(ops_->calls), converted && !k.convertedOps.empty() ? k.convertedOps : k.ops);
        EXPECT_EQ(Joined(page_->calls), k.page);
      }
      // Puts one unconvertible value in at a time, leaving the other parameter good. With the
      // second one bad, the empty call lists show that both conversions are done before the first
      // operation runs.
      for (int which = 1; which <= k.refused; ++which) {
        Clear();
        // Holds a number first, so VT_EMPTY below shows that the result is cleared on failure as
        // well.
        Variant result = Variant::I4(3);
        const Variant bad = Variant::Error(5);
        EXPECT_EQ(Send(k.id, which == 1 ? bad : k.p1, which == 2 ? bad : k.p2, &result), E_FAIL) << which;
        EXPECT_EQ(result.vt, VT_EMPTY);
        EXPECT_TRUE(ops_->calls.empty());
        EXPECT_TRUE(page_->calls.empty());
      }
    }
  }
  // What 9 and 11 keep.
  Variant result;
  // The component here is the one from the grid pass, and the rows for 9 and 11 ran in the preview
  // pass. Its user and cancel flag are therefore untouched, and the flag must be read before 11 is
  // sent.
  Send(9, Variant::NarrowText("Bob"), Variant(), &result);
  EXPECT_EQ(c_->hotSync().user(), "Bob");
  EXPECT_FALSE(c_->cancelled());
  Send(11, Variant(), Variant(), &result);
  EXPECT_TRUE(c_->cancelled());
  // A null result pointer is refused even for a command whose answer is empty.
  EXPECT_EQ(Send(11, Variant(), Variant(), nullptr), E_POINTER);
}

// An empty area list: 4 clears nothing and redraws nothing.
TEST_F(Commands, TheAreaListEmpty) {
  // The areas answer is left as Start made it, which the results below show to be 0.
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid mode" : "preview mode");
    TearDown();
    SetUp();
    Start(grid);
    Variant result;
    EXPECT_EQ(Send(4, Variant(), Variant(), &result), S_OK);
    EXPECT_EQ(Shown(result), "EMPTY");
    EXPECT_EQ(Send(8, Variant(), Variant(), &result), S_OK);
    EXPECT_EQ(Shown(result), "BOOL 0");
    EXPECT_EQ(Send(20, Variant(), Variant(), &result), S_OK);
    EXPECT_EQ(Shown(result), "I4 0");
    // One count for each of the three commands: 4 asks, gets 0 and stops before ClearAreaList and
    // the redraw it does when there are areas.
    EXPECT_EQ(Joined(ops_->calls), "AreaCount; AreaCount; AreaCount");
    EXPECT_TRUE(page_->calls.empty());
  }
}

// Commands 4, 8 and 20 on the component's own area list in grid mode: the
// list emptied, the page's text cleared and the host's view redrawn through
// the registered data connection.
TEST_F(Commands, TheAreaListInTheHost) {
  Start(true);
  // The working operations replace the recording ones, so the commands act on the component's own
  // area list. ops_ may not be used after this, which is why the log is cleared below through F()
  // and not through Clear.
  c_->SetOperations(std::make_unique<ExportOperations>());
  // Command 4 redraws through this connection, so without it the redraw expected below could not
  // be logged.
  ASSERT_TRUE(c_->dataConnections().Own().Registered());
  c_->areas().AddArea({10, 10, 20, 20}, "Town-Map", nullptr);
  c_->areas().AddArea({20, 10, 30, 20}, "City-Map", nullptr);
  Variant result;
  EXPECT_EQ(Send(8, Variant(), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "BOOL -1");
  EXPECT_EQ(Send(20, Variant(), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 2");
  // Adding areas and the first two commands may have logged something; from here the log belongs
  // to command 4.
  F().ClearLog();
  EXPECT_EQ(Send(4, Variant(), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "EMPTY");
  EXPECT_EQ(c_->areas().Count(), 0);
  EXPECT_EQ(Joined(page_->calls), "SetInformationText(\"\")");
  // The whole log is compared, so a second redraw or another call to the host would fail here too.
  EXPECT_EQ(F().log(), std::vector<std::string>{"DataConnectionView_Redraw(" + std::to_string(cookie_) + ") = 0"});
  EXPECT_EQ(Send(20, Variant(), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 0");
}

// In grid mode command 5 takes its parameter as a switch: nonzero captures the map view, 0
// releases it. The operations stay silent, while in preview mode the same command with 0 resets
// the tools, the area list and the preview.
TEST_F(Commands, GridModeCapturesTheMapViewForSelection) {
  Start(true);
  Variant result;
  EXPECT_EQ(Send(5, Variant::Bool(true), Variant(), &result), S_OK);
  EXPECT_EQ(Send(5, Variant::I4(0), Variant(), &result), S_OK);
  EXPECT_EQ(F().log(), (std::vector<std::string>{"Capture(" + std::to_string(cookie_) + ") = 0", "ReleaseCapture = 0"}));
  EXPECT_TRUE(ops_->calls.empty());
}

TEST_F(Commands, ExportAndQueueFailuresAreErrorResults) {
  Start(false);
  Variant result;
  // A nonzero code from the operation becomes the command's error result, while Send itself still
  // answers S_OK: the message was delivered and the export failed.
  ops_->exportCode = -10013;
  EXPECT_EQ(Send(2, Variant::NarrowText("Town"), Variant::Bool(false), &result), S_OK);
  EXPECT_EQ(Shown(result), "ERROR -10013");
  ops_->routeCode = -10008;
  EXPECT_EQ(Send(3, Variant::NarrowText("Home"), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "ERROR -10008");
  ops_->queueCode = -10012;
  EXPECT_EQ(Send(14, Variant::NarrowText("Town"), Variant::Bool(true), &result), S_OK);
  EXPECT_EQ(Shown(result), "ERROR -10012");
  // A failed queue resets nothing.
  EXPECT_EQ(Joined(ops_->calls), "ExportMap(\"Town\", false); ExportRoute(\"Home\"); QueueMapFile(\"Town\", true)");
  // The successful queue in the table sends ShowSaveButton and SetSelectCheck(0); after a failure
  // the page keeps what it shows.
  EXPECT_TRUE(page_->calls.empty());
  // A run that failed is reported by its code alone: no disk-space box.
  EXPECT_TRUE(BoxLines().empty());

  ops_->deleteResult = 1;  // the user kept the file: the page is told so
  // Switches the mode while the component is loaded. Command 16 follows at once and takes "Town"
  // as a name, where preview mode would need an index; so the mode is looked up when the command
  // comes.
  SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
  EXPECT_EQ(Send(16, Variant::NarrowText("Town"), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 1");
  // The three outcomes of a deletion: a positive answer such as 1 comes back as a number, S_OK as
  // an empty result, and a negative code as an error.
  ops_->deleteResult = S_OK;
  EXPECT_EQ(Send(16, Variant::NarrowText("Town"), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "EMPTY");
  ops_->deleteResult = kFail;
  EXPECT_EQ(Send(16, Variant::NarrowText("Town"), Variant(), &result), S_OK);
  EXPECT_EQ(Shown(result), "ERROR " + std::to_string(kFail));
  // A refused rename is an ordinary answer, 0, and not an error result.
  ops_->renamed = false;
  EXPECT_EQ(Send(17, Variant::I4(1), Variant::NarrowText("City"), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 0");
}

// The map export's messages: the street-routing note first when set (its
// check box clears the setting), the disk-space box for a run that wrote
// nothing unless cancelled, the large-map note above 8000000 bytes unless
// turned off (its check box turns it off).
TEST_F(Commands, TheMapExportsMessages) {
  Start(false);
  // Left open after " = " because the log goes on with the answer and the check box state, which
  // each case appends.
  const std::string routing =
      "MessageBoxWithCheck(\"Continuous map coverage at zoom level 12-0 is required for street routing on the "
      "handheld device.\", \"Handheld Export\", \"Do not show this message again.\", 64, 0) = ";
  // This box has no check box, so its line is complete with the answer, 1 for OK.
  const std::string disk =
      "MessageBox(\"Error writing file.  Please ensure there is enough disk space.\", \"Error\", 48) = 1";
  const std::string large =
      "MessageBoxWithCheck(\"Note: Synchronizing multiple large maps could cause performance issues on devices with "
      "limited available memory.\", \"Handheld Export\", \"Do not show this message again.\", 64, 0) = ";
  // The settings and the cancel flag before the export, the size it reports, the check box answer
  // given to the box, then the boxes expected and the settings left behind.
  struct Case {
    const char* what;
    bool routingNote, cancel, largeOff;
    LONG size;
    VARIANT_BOOL checked;
    std::vector<std::string> boxes;
    bool routingAfter, largeOffAfter;
    // Whether KeepExportedArea follows the export. It does so for a nonzero size without a cancel.
    bool kept;
  };
  // 8000000 bytes gives no note and 8000001 does, so the limit itself is still allowed. A
  // cancelled run of 9000000 bytes shows the note but keeps nothing. In the last case the check
  // box answers 1: only VARIANT_TRUE, which is -1, clears the routing setting, so it stays set.
  const Case cases[] = {
      {"nothing written", false, false, false, 0, VARIANT_FALSE, {disk}, false, false, false},
      {"nothing written, cancelled", false, true, false, 0, VARIANT_FALSE, {}, false, false, false},
      {"a small map", false, false, false, 5000, VARIANT_FALSE, {}, false, false, true},
      {"a map of 8000000 bytes", false, false, false, 8000000, VARIANT_FALSE, {}, false, false, true},
      {"a large map", false, false, false, 8000001, VARIANT_FALSE, {large + "1 checked 0"}, false, false, true},
      {"a large map, note turned off", false, false, false, 8000001, VARIANT_TRUE, {large + "1 checked -1"}, false,
       true, true},
      {"a large map, cancelled", false, true, false, 9000000, VARIANT_FALSE, {large + "1 checked 0"}, false, false,
       false},
      {"a large map, note off", false, false, true, 9000000, VARIANT_FALSE, {}, false, true, true},
      {"the routing note", true, false, false, 5000, VARIANT_FALSE, {routing + "1 checked 0"}, true, false, true},
      {"the routing note turned off", true, false, false, 5000, VARIANT_TRUE, {routing + "1 checked -1"}, false, false,
       true},
      {"the routing note checked as 1", true, false, false, 5000, 1, {routing + "1 checked 1"}, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Clear();
    // One component serves all cases, so its settings and flag are written anew each time.
    // Otherwise the case that turns the large-map note off would silence the one after it.
    c_->settings().SetShowMag12RouteOnlyMsg(k.routingNote ? 1 : 0);
    c_->settings().SetDisableLargeMapPerformanceWarning(k.largeOff ? 1 : 0);
    c_->SetCancelled(k.cancel);
    ops_->exportSize = k.size;
    // An answer is scripted only where a box is expected. One left over would be given to a later
    // case's box, and the UnansweredScripts check below makes sure none is.
    if (!k.boxes.empty()) F().AnswerMessageBox(1, k.checked);
    Variant result;
    EXPECT_EQ(Send(2, Variant::NarrowText("Town"), Variant::Bool(true), &result), S_OK);
    EXPECT_EQ(Shown(result), "I4 " + std::to_string(k.size));
    EXPECT_EQ(BoxLines(), k.boxes);
    EXPECT_EQ(c_->settings().GetShowMag12RouteOnlyMsg() != 0, k.routingAfter);
    EXPECT_EQ(c_->settings().GetDisableLargeMapPerformanceWarning() != 0, k.largeOffAfter);
    // Two calls are ExportMap and KeepExportedArea; one is ExportMap alone.
    EXPECT_EQ(ops_->calls.size(), k.kept ? 2u : 1u);
    EXPECT_EQ(F().UnansweredScripts(), 0u);
  }
}

TEST_F(Commands, GridZoomRebuildsTheSelectionGridFromTheSettings) {
  // The digit after GridSize, GridMaxMag and GridMinMag, and the one after Grid in the rectangle
  // names, is the number command 18 receives. For 2, which has no such settings in the command
  // table's test, the grid is expected as 0, 7.5, 16, 4.
  SetMachineText(kComponentKey, "GridSize3", "15");
  SetMachineText(kComponentKey, "GridMaxMag3", "14");
  SetMachineText(kComponentKey, "GridMinMag3", "6");
  // The order is north, west, south, east: 49 ends up in ymin and -125 in xmin below.
  SetMachineText(kComponentKey, "Grid3BoundingRect0", "49,-125,24,-66");
  SetMachineText(kComponentKey, "Grid3BoundingRect1", "72,-170,51,-129");
  SetMachineText(kComponentKey, "Grid3BoundingRect2", "1e300,-1e300,-90,180");  // far outside the globe
  SetMachineText(kComponentKey, "Grid3BoundingRect4", "10,10,0,20");          // after the first missing one
  // The rectangles are read by index from 0 until one is missing. Index 3 is absent, so three
  // bounds arrive and number 4 is not reached.
  Start(true);
  Variant result;
  EXPECT_EQ(Send(18, Variant::I4(3), Variant(), &result), S_OK);
  EXPECT_EQ(c_->gridNumber(), 3);
  EXPECT_EQ(Joined(ops_->calls), "ReloadSavedAreas; SetSelectionGrid(3, 15, 14, 6); RedrawHostView");
  // Converts an offset in degrees to map units at 2^23 per degree, rounded to the nearest; 512
  // degrees would span the whole 32-bit range. West -125 becomes 131 and so 1098907648. Latitude
  // is subtracted from 256, so north has the smaller y: 49 gives 207 and 24 gives 232.
  const auto unit = [](double v) { return static_cast<std::uint32_t>(std::floor(v * 8388608.0 + 0.5)); };
  ASSERT_EQ(ops_->gridBounds.size(), 3u);
  const geoRect& a = ops_->gridBounds[0];
  EXPECT_EQ(a.xmin, unit(-125 + 256));
  EXPECT_EQ(a.ymin, unit(256 - 49));
  EXPECT_EQ(a.xmax, unit(-66 + 256));
  EXPECT_EQ(a.ymax, unit(256 - 24));
  EXPECT_EQ(ops_->gridBounds[1].ymin, unit(256 - 72));
  // Kept inside the unit range.
  EXPECT_EQ(ops_->gridBounds[2].xmin, 0u);
  // 256 - 1e300 is far below zero and is held at 0. Converting such a double straight to an
  // unsigned integer would be undefined, so the limit has to come before the conversion.
  EXPECT_EQ(ops_->gridBounds[2].ymin, 0u);
  EXPECT_EQ(ops_->gridBounds[2].xmax, unit(180 + 256));
  // The size 15 is shown as 0.25, as 7.5 is shown as 0.125 in the command table: the setting
  // divided by 60.
  EXPECT_EQ(Joined(page_->calls), "ShowAreaSize(0.25, 0.25)");
}

TEST_F(Commands, WithoutAControlTheCommandsStillAnswer) {
  Start(false);
  // The window's destroy event makes the component let go of its control, so the commands to the
  // page have nowhere to go.
  c_->FixedFrameworkWindowEx_WindowEvent(c_->windowCookie(), FF_WINDOW_DESTROY_ON_HIDE);
  ASSERT_EQ(c_->control(), nullptr);
  Variant result;
  EXPECT_EQ(Send(14, Variant::NarrowText("Town"), Variant::Bool(true), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 0");
  // The same operations as with a control. Only ShowSaveButton and SetSelectCheck(0), which the
  // table expects on the page, are dropped.
  EXPECT_EQ(Joined(ops_->calls), "QueueMapFile(\"Town\", true); ResetTools; UpdatePreview; ResetAreaList");
  EXPECT_TRUE(page_->calls.empty());
}

// A page that answers the export's progress (command 7) by asking to
// cancel: the request comes back into the message method while command 2
// runs, and the export sees the flag at once.
TEST_F(Commands, CancelArrivesWhileTheExportRuns) {
  Start(false);
  SetMachineNumber(kComponentKey, "currentdevice", 1);
  // Answers the progress call from inside it, so the cancel request runs on the same call stack as
  // the export that reported the progress.
  page_->onCall = [](RecordingPage& page, const std::string& call) {
    if (call.rfind("SetProgress(", 0) == 0) {
      EXPECT_EQ(page.owner().RequestCancel(), 0);
    }
  };
  std::vector<bool> seen;
  ops_->exportSize = 4096;
  // Stands in for the export's work. SendControl(7, 50) reaches the page as SetProgress(50), the
  // page asks to cancel, and that request sets the component's flag before SendControl returns.
  // The flag is therefore read as false before the call and true after it.
  ops_->duringExport = [&](CKelvoExport_Component& c) {
    c.SetCancelled(false);  // a map run starts with the flag clear
    seen.push_back(c.cancelled());
    c.SendControl(7, Variant::I4(50), Variant());
    seen.push_back(c.cancelled());
  };
  LONG size = 0;
  // Started from the control and not with Send, so the request goes from control to component to
  // operations to page and back to the component while the first message is still open.
  EXPECT_EQ(HostControl(cookie_)->RequestExportMap("Town", true, &size), 0);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  // The size is nonzero, so without the cancel KeepExportedArea would have followed the export.
  EXPECT_EQ(size, 4096);
  // Cancelled: nothing kept, no message; the outer result is the run's.
  EXPECT_EQ(Joined(ops_->calls), "ExportMap(\"Town\", true)");
  EXPECT_EQ(Joined(page_->calls), "SetProgress(50)");
  EXPECT_TRUE(BoxLines().empty());
}

// Commands 1 and 10 through the host's message box: the arguments in their
// order, the answers as scripted, and a host without a box.
TEST_F(Commands, TheHostsMessageBox) {
  Start(false);
  Variant result;
  // Command 1 takes the caption first and the text second, while the host's box takes the text
  // first. The log below therefore shows "second" before "first".
  F().AnswerMessageBox(kAnswerYes);
  EXPECT_EQ(Send(1, Variant::NarrowText("first"), Variant::NarrowText("second"), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 6");
  F().AnswerMessageBox(kAnswerNo);
  // The number goes to the box as a number: the log shows 12 without quotes.
  EXPECT_EQ(Send(1, Variant::I4(12), Variant::NarrowText("text"), &result), S_OK);
  EXPECT_EQ(Shown(result), "I4 7");
  // A value the box cannot show: its call fails.
  EXPECT_EQ(Send(1, Variant::Error(3), Variant::NarrowText("text"), &result), S_OK);
  // The host's box answers 0x80020005, a type mismatch, but the command reports its own code
  // -10010, the same one it gives when the host has no box.
  EXPECT_EQ(Shown(result), "ERROR -10010");

  // The three answers are queued before the first question and used up in this order. LONG{2}
  // gives the list one element type.
  for (LONG answer : {kAnswerYes, kAnswerNo, LONG{2}}) F().AnswerMessageBox(answer);
  // Command 10 asks with style 36, yes and no buttons (4) with the question icon (32). Just the
  // answer No gives 0; the 2 of a closed or cancelled box counts as yes.
  for (const char* expected : {"BOOL -1", "BOOL 0", "BOOL -1"}) {
    EXPECT_EQ(Send(10, Variant::NarrowText("Delete it?"), Variant::NarrowText("Confirm"), &result), S_OK);
    EXPECT_EQ(Shown(result), expected);
  }
  EXPECT_EQ(BoxLines(), (std::vector<std::string>{
                            "MessageBox(\"second\", \"first\", 0) = 6",
                            "MessageBox(\"text\", 12, 0) = 7",
                            "MessageBox(\"text\", <type 10>, 0) = 0x80020005",
                            "MessageBox(\"Delete it?\", \"Confirm\", 36) = 6",
                            "MessageBox(\"Delete it?\", \"Confirm\", 36) = 7",
                            "MessageBox(\"Delete it?\", \"Confirm\", 36) = 2",
                        }));

  // Takes the message box service away from the host. Command 1 then has an error to report, while
  // command 10 answers 0, as if the user had said no.
  F().Withhold(0, IID_IVantrel_MessageBox);
  F().ClearLog();
  EXPECT_EQ(Send(1, Variant::NarrowText("first"), Variant::NarrowText("second"), &result), S_OK);
  EXPECT_EQ(Shown(result), "ERROR -10010");
  EXPECT_EQ(Send(10, Variant::NarrowText("Delete it?"), Variant::NarrowText("Confirm"), &result), S_OK);
  EXPECT_EQ(Shown(result), "BOOL 0");
  EXPECT_TRUE(BoxLines().empty());
}

}  // namespace
