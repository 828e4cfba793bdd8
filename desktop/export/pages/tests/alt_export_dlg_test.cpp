// The alternate export page in the stand-in host, in grid mode: the
// component loaded, its control activated in a window of the host's, the
// page made by the control when the tab is shown. The component's
// operations record and answer as scripted, so the page's requests can be
// seen (as the operations they lead to) and its answers chosen.
#include "export/pages/alt_export_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "component/grid_selection.h"
#include "export/mapareas.h"
#include "export/pages/page_layout.h"
#include "export/protocol.h"
#include "export/res/resource.h"
#include "export_host.h"
#include "host/desktop_services.h"
#include "host/export_services.h"
#include "platform/clock.h"
#include "platform/comobject.h"
#include "platform/desktopctl.h"
#include "platform/oleinplace.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"
#include "page_host.h"
#include "recording_page.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"

namespace {

namespace fs = std::filesystem;
using platform::com::Variant;

constexpr char kCountLine[] = "You have 3 rectangle(s) currently selected.\r\n\r\n";
constexpr char kHelpStart[] = "In order to create a route on an exported map";

std::string Shown(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The page's layout against figures worked by hand. Sizes as the desktop
// makes them from dialog 228 (a dialog unit 1.5 pixels across; a closed
// ComboBoxEx 20 high).
TEST(AltExportPageLayout, PlacesEveryControl) {
  const std::map<int, SIZE> sizes = {
      {223, {30, 12}}, {226, {150, 12}}, {228, {150, 20}}, {231, {150, 12}}, {214, {21, 20}}, {216, {75, 20}},
      {250, {153, 20}}, {254, {21, 20}}, {235, {21, 20}}, {234, {21, 20}}, {255, {69, 20}}, {215, {69, 20}},
  };
  const struct {
    int width, height;
    std::map<int, const char*> want;
  } cases[] = {
      // W 654: select column 2..165 (W/4 + 2), file 167..423 (+ (W/8) x 3 + 15), information 425..650.
      {654, 150, {{253, "2,1,165,145"}, {213, "167,1,423,145"}, {243, "425,9,650,145"}, {223, "431,1,461,13"},
                  {226, "8,13,163,25"}, {228, "8,26,163,46"}, {231, "8,47,163,59"},
                  // The pair 21 + 3 + 75 centred in 163: from 2 + 32.
                  {214, "34,60,55,80"}, {216, "56,60,131,80"},
                  // 256 wide less 6 + 8 + 3 + 69.
                  {250, "173,13,343,33"}, {230, "173,39,343,59"}, {205, "173,62,343,82"},
                  // Three Save buttons and two gaps, 69, at 423 - 8 - 69.
                  {254, "346,13,367,33"}, {235, "370,13,391,33"}, {234, "394,13,415,33"},
                  {255, "346,36,415,56"}, {215, "346,59,415,79"}}},
      {1000, 150, {{253, "2,1,252,145"}, {213, "254,1,642,145"}, {243, "644,9,996,145"}, {223, "650,1,680,13"},
                   {226, "8,13,250,25"}, {228, "8,26,250,46"}, {231, "8,47,250,59"},
                   {214, "77,60,98,80"}, {216, "99,60,174,80"},
                   {250, "260,13,562,33"}, {230, "260,39,562,59"}, {205, "260,62,562,82"},
                   {254, "565,13,586,33"}, {235, "589,13,610,33"}, {234, "613,13,634,33"},
                   {255, "565,36,634,56"}, {215, "565,59,634,79"}}},
      // Narrower than 654 lays out as 654; lower than 95 gets columns 90 high.
      {500, 60, {{253, "2,1,165,90"}, {213, "167,1,423,90"}, {243, "425,9,650,90"}, {250, "173,13,343,33"},
                 {215, "346,59,415,79"}}},
  };
  for (const auto& c : cases) {
    std::map<int, RECT> placed;
    for (const ControlPlacement& p : PlaceAltExportPage(RECT{0, 0, c.width, c.height}, sizes)) {
      EXPECT_TRUE(p.move) << p.id;
      EXPECT_EQ(p.show, ControlPlacement::kKeep) << p.id;
      placed[p.id] = p.rect;
    }
    for (const auto& [id, want] : c.want) {
      ASSERT_TRUE(placed.count(id)) << id;
      EXPECT_EQ(Shown(placed[id]), want) << c.width << " x " << c.height << ", control " << id;
    }
  }
}

// A component that answers one command with a scripted value, for an
// answer the real one does not give yet.
class ScriptedComponent final : public platform::com::ComObject<IVantrel_KelvoExport_Component> {
 public:
  explicit ScriptedComponent(IUnknown* outer) : ComObject(outer) {}
  LONG answering = 0;  // the command answered with `answer`; the others get an empty one
  Variant answer;
  std::vector<LONG> ids;
  HRESULT KelvoExport_Component_Message(LONG id, VARIANT, VARIANT, VARIANT* result) override {
    ids.push_back(id);
    VariantClear(result);
    return id == answering ? VariantCopy(result, &answer) : S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_KelvoExport_Component, static_cast<IVantrel_KelvoExport_Component*>(this)}});
  }
};

class AltExportPageTest : public ComponentPageTest<CAltExportDlg> {
 protected:
  void SetUp() override {
    ComponentPageTest::SetUp();
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
    SetMachineText(kComponentKey, "GridSize10", "1.5");
  }

  // The page the module's control makes in grid mode; with `recording`
  // false the component's own operations do the work.
  void Start(int width = 1000, int height = 150, bool recording = true) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(width, height, recording, nullptr, nullptr));
    ASSERT_EQ(page_->Kind(), ExportPageKind::Alternate) << "the module's control makes the grid page";
    MarkLog();
  }
  HWND NameEdit() const { return reinterpret_cast<HWND>(SendMessageA(Item(250), CBEM_GETEDITCONTROL, 0, 0)); }
  std::string Info() const { return Text(Item(243)); }
  void Choose(int id, LRESULT at) {
    SendMessageA(Item(id), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(page_->PageWindow(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
  }
  void Send(LONG id, const Variant& a = Variant(), const Variant& b = Variant()) {
    Variant result;
    EXPECT_EQ(control_->KelvoExport_Control_Message(id, a, b, &result), S_OK);
  }
  // The record the component pushes when the tab is shown again.
  static ControlState State() {
    ControlState s{};
    s.StructureSize = kControlStateSize;
    s.SelectedSubtab = kExportPageId;
    std::strcpy(s.component_registry_path, kComponentKey);
    s.export_map_check = 1;
    s.export_map_curmapid = -1;
    s.export_zoom_level = 3;
    return s;
  }
};

// What the page shows once the tab is first shown: the level first from
// the host's zoom (sent as command 18), then from the state the component
// pushes (its first record holds 10-0); the folder, the last name and the
// page's help; no saved file is asked for while the page starts.
TEST_F(AltExportPageTest, StartsAtTheHostsLevelThenTheStates) {
  const struct {
    int zoom;
    const char* first;  // the cell size of the first grid built (the host's level); then the state's
  } cases[] = {
      {10, "1.5"},
      {11, "7.5"},
  };
  for (const auto& k : cases) {
    host_.map().SetMagnification(k.zoom);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Entries(228), (std::vector<std::string>{"10-0 Major Roads", "12-0 All Roads (Routable)"}));
    EXPECT_EQ(SendMessageA(Item(228), CB_GETCURSEL, 0, 0), 0) << k.zoom;
    std::vector<std::string> grids;
    for (const std::string& call : startCalls_)
      if (call.rfind("SetSelectionGrid(0, ", 0) == 0) grids.push_back(call.substr(20, call.find(',', 20) - 20));
    ASSERT_GE(grids.size(), 2u) << k.zoom;
    EXPECT_EQ(grids.front(), k.first) << k.zoom;
    EXPECT_EQ(grids.back(), "1.5") << k.zoom;
    EXPECT_EQ(std::find(startCalls_.begin(), startCalls_.end(), "ShowCurrentMapAreas"), startCalls_.end());
    EXPECT_EQ(Text(Item(230)), "Files at zoom level 10");
    EXPECT_EQ(Text(Item(231)), "") << "command 18 empties the area's size";
    EXPECT_EQ(Text(Item(205)), "C:\\Maps");
    EXPECT_EQ(Text(NameEdit()), "Exported Map");
    EXPECT_FALSE(page_->selectOn());
    EXPECT_FALSE(page_->busy());
    EXPECT_EQ(page_->selectedFileId(), -1);
    // Showing the tab sends the component's (empty) information text last:
    // an empty text shows the help.
    EXPECT_EQ(Info().rfind(kHelpStart, 0), 0u) << Info();
    EXPECT_EQ(GetFocus(), NameEdit()) << "the information text gives 250's edit the focus";
    Stop();
  }
}

// The information box: the rectangles' count first when there are any;
// every error text the same way; an empty text from the component shows
// the help.
TEST_F(AltExportPageTest, InformationTextsAndErrors) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ops_->areas = 3;
  Send(control_command::kInformationText, Variant::NarrowText("Hello"));
  EXPECT_EQ(Info(), std::string(kCountLine) + "Hello");
  Send(control_command::kAppendInformation, Variant::NarrowText("more"));
  EXPECT_EQ(Info(), std::string(kCountLine) + "Hello \r\nmore");
  Send(control_command::kInformationText, Variant::NarrowText(""));
  EXPECT_EQ(Info().rfind(std::string(kCountLine) + kHelpStart, 0), 0u) << Info();
  ops_->areas = 0;
  const struct {
    LONG code;
    const char* text;
  } cases[] = {
      {-10011, "Error filename must be at least one character, and no more than 27 characters."},
      {-10021, "Failed to access selection grid information."},
      {-10012, "Error no selection.  You must make a geographical selection before a map can be saved."},
      {-10013, "Unknown error -10013 encountered."},
      {17607, "Unknown error 17607 encountered."},
  };
  for (const auto& k : cases) {
    Send(control_command::kExportError, Variant::I4(k.code));
    EXPECT_EQ(Info(), k.text) << k.code;
  }
  ops_->areas = 3;
  Send(control_command::kExportError, Variant::I4(-10021));
  EXPECT_EQ(Info(), std::string(kCountLine) + "Failed to access selection grid information.");
  // -10016 (the user kept the file) shows nothing.
  Send(control_command::kExportError, Variant::I4(-10016));
  EXPECT_EQ(Info(), std::string(kCountLine) + "Failed to access selection grid information.");
}

// The component's commands to this page.
TEST_F(AltExportPageTest, TheComponentsCommands) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // 15 inserts a named entry at the top, without data; an empty name none.
  Send(control_command::kAddFile, Variant::NarrowText("Vaduz"), Variant::I4(7));
  Send(control_command::kAddFile, Variant::NarrowText("Schaan"), Variant::I4(8));
  Send(control_command::kAddFile, Variant::NarrowText(""), Variant::I4(9));
  EXPECT_EQ(Entries(250), (std::vector<std::string>{"Schaan", "Vaduz"}));
  EXPECT_EQ(SendMessageA(Item(250), CB_GETITEMDATA, 1, 0), 0);
  // 17 removes the entry whose text is the name exactly.
  Send(control_command::kRemoveFile, Variant::NarrowText("vaduz"));
  EXPECT_EQ(Entries(250), (std::vector<std::string>{"Schaan", "Vaduz"}));
  Send(control_command::kRemoveFile, Variant::NarrowText("Vaduz"));
  EXPECT_EQ(Entries(250), std::vector<std::string>{"Schaan"});
  // 3 and 14 show the folder; 14 empties the list.
  SetMachineText(kPalmKey, "DatabasePath", "C:\\Other");
  Send(control_command::kRefresh, Variant::I4(0));
  EXPECT_EQ(Text(Item(205)), "C:\\Other");
  SetMachineText(kPalmKey, "DatabasePath", "C:\\Maps");
  Send(control_command::kClearFiles);
  EXPECT_TRUE(Entries(250).empty());
  EXPECT_EQ(Text(Item(205)), "C:\\Maps");
  // 16, 20 and 21 set the select tool and ask nothing of the component.
  for (const auto& [id, param, on] : {std::tuple{control_command::kSelectCheck, 1, true},
                                      std::tuple{control_command::kSelectUnchecked, 0, false},
                                      std::tuple{control_command::kSelectChecked, 0, true},
                                      std::tuple{control_command::kSelectCheck, 0, false}}) {
    Send(id, Variant::I4(param));
    EXPECT_EQ(page_->selectOn(), on) << id;
  }
  EXPECT_FALSE(LogHas("Capture")) << "no capture asked";
  // 10, 11 and 19 are the export page's: nothing changes here.
  SetWindowTextA(NameEdit(), "");
  ops_->calls.clear();
  for (LONG id : {control_command::kSyncButton, control_command::kSaveButton, control_command::kRefillRoutes})
    Send(id);
  EXPECT_EQ(Text(NameEdit()), "");
  EXPECT_EQ(Text(Item(254)), "Save");
  EXPECT_TRUE(ops_->calls.empty()) << Calls();
}

// Command 18 names the files' level by the current level kind and leaves
// 231 empty, whatever the sizes.
TEST_F(AltExportPageTest, FilesLevelFollowsTheKind) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    LONG kind;
    const char* text;
  } cases[] = {{1, "Files at zoom level 6"}, {2, "Files at zoom level 8"},  {3, "Files at zoom level 10"},
               {4, "Files at zoom level 12"}, {0, "Files at zoom level ?"}, {7, "Files at zoom level ?"}};
  for (const auto& k : cases) {
    ControlState s = State();
    s.export_zoom_level = k.kind;
    SetWindowTextA(Item(231), "Export Area: 6 mi X 6 mi");
    ASSERT_EQ(control_->KelvoExport_Control_SetState(&s), S_OK);
    Send(control_command::kAreaSize, Variant::R8(0.025), Variant::R8(0.025));
    EXPECT_EQ(Text(Item(230)), k.text) << k.kind;
    EXPECT_EQ(Text(Item(231)), "") << k.kind;
  }
}

// A level chosen in 228: the select tool off (capture released), the level
// sent (the grid rebuilt), then the selection cleared.
TEST_F(AltExportPageTest, ALevelChangeClearsTheSelection) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(214);
  ASSERT_TRUE(page_->selectOn());
  EXPECT_TRUE(LogHas("Capture(")) << "the select tool captures the view";
  MarkLog();
  ops_->calls.clear();
  ops_->areas = 2;
  Choose(228, 1);
  EXPECT_FALSE(page_->selectOn());
  EXPECT_TRUE(LogHas("ReleaseCapture"));
  // 18, then 4 (whose empty information text asks for the count again).
  EXPECT_EQ(Calls(),
            "ReloadSavedAreas; SetSelectionGrid(0, 7.5, 16, 4); RedrawHostView; AreaCount; ClearAreaList; AreaCount; "
            "RedrawHostView");
  EXPECT_EQ(Text(Item(230)), "Files at zoom level 12");
  EXPECT_EQ(page_->levelKind(), 4);
  // With the select tool off no capture is released.
  MarkLog();
  Choose(228, 0);
  EXPECT_FALSE(LogHas("ReleaseCapture"));
  EXPECT_EQ(Text(Item(230)), "Files at zoom level 10");
}

// The select tool, New and Clear All.
TEST_F(AltExportPageTest, SelectToolNewAndClearAll) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetWindowTextA(NameEdit(), "");
  SetMachineText(kPalmKey, "DatabasePath", "C:\\Other");
  Click(214);
  EXPECT_TRUE(page_->selectOn());
  EXPECT_TRUE(LogHas("Capture("));
  EXPECT_EQ(Text(NameEdit()), "Exported Map") << "an empty name gets the default when the tool goes on";
  EXPECT_EQ(Text(Item(205)), "C:\\Other");
  SetWindowTextA(NameEdit(), "");
  Click(214);
  EXPECT_FALSE(page_->selectOn());
  EXPECT_TRUE(LogHas("ReleaseCapture"));
  EXPECT_EQ(Text(NameEdit()), "") << "not when it goes off";

  ops_->areas = 1;
  ops_->calls.clear();
  Click(216);
  EXPECT_EQ(Calls(), "AreaCount; ClearAreaList; AreaCount; RedrawHostView");
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->calls.clear();
  Click(235);
  EXPECT_EQ(Calls(), "AreaCount; ClearAreaList; AreaCount; RedrawHostView");
  EXPECT_EQ(Text(NameEdit()), "Exported Map");
}

// Save: the name cut to 27 with "-Map", never queued; the sentence of the
// written file; then the saved name's entry chosen and its areas shown.
TEST_F(AltExportPageTest, SaveWritesTheNamedMapAndChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string name30(30, 'n'), name27(27, 'n');
  SendMessageA(Item(250), EM_LIMITTEXT, 40, 0);
  SetWindowTextA(NameEdit(), name30.c_str());
  ops_->exportSize = 123456;
  EXPECT_EQ(page_->Save(), 0);
  EXPECT_TRUE(Called("ExportMap(\"" + name27 + "-Map\", false)")) << Calls();
  EXPECT_EQ(Info(), "Your Map file '" + name27 + "-Map' can be found in C:\\Maps. The file size is 124 KB.");

  // The component lists the written file at the top; Save chooses it by
  // where it stands and asks for its areas.
  Send(control_command::kAddFile, Variant::NarrowText("Balzers"), Variant::I4(0));
  Send(control_command::kAddFile, Variant::NarrowText("Vaduz"), Variant::I4(0));
  Send(control_command::kAddFile, Variant::NarrowText("Schaan"), Variant::I4(0));
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->calls.clear();
  EXPECT_EQ(page_->Save(), 0);
  EXPECT_EQ(Calls(),
            "ExportMap(\"Vaduz-Map\", false); KeepExportedArea(\"Vaduz-Map\"); AreaCount; ShowCurrentMapAreas");
  EXPECT_EQ(SendMessageA(Item(250), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(page_->selectedFileId(), 1);

  // Refused: empty, a failed run, a cancelled run.
  SetWindowTextA(NameEdit(), "");
  ops_->calls.clear();
  EXPECT_EQ(page_->Save(), -10011);
  EXPECT_EQ(Info(), "Error filename must be at least one character, and no more than 27 characters.");
  EXPECT_FALSE(Called("ExportMap(\"-Map\", false)")) << Calls();
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->exportCode = -10012;
  ops_->calls.clear();
  EXPECT_EQ(page_->Save(), -10012);
  EXPECT_EQ(Info(), "Error no selection.  You must make a geographical selection before a map can be saved.");
  EXPECT_FALSE(Called("ShowCurrentMapAreas")) << "nothing chosen after a failed run";
  ops_->exportCode = 0;
  ops_->duringExport = [](CKelvoExport_Component& c) {
    c.SendControl(control_command::kStop, Variant(), Variant());
  };
  EXPECT_EQ(page_->RunExport(), 0);
  EXPECT_TRUE(page_->cancelled());
  EXPECT_EQ(Info(), "Export canceled");
}

// Delete: the component's answer for a deleted file, a missing one and an
// empty name.
TEST_F(AltExportPageTest, DeleteReportsTheOutcome) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Send(control_command::kAddFile, Variant::NarrowText("Schaan"), Variant::I4(0));
  Send(control_command::kAddFile, Variant::NarrowText("Vaduz"), Variant::I4(0));
  const struct {
    const char* name;
    HRESULT answer;
    const char* text;
    bool chosen;
  } cases[] = {
      {"Vaduz", S_OK, "\"Vaduz-Map.pdb\" deleted.", true},
      {"Ruggell", static_cast<HRESULT>(0x80004005),
       "File delete failed. The file named \"Ruggell-Map.pdb\" was not found.", false},
      {"", static_cast<HRESULT>(0x80004005), "File delete failed. The file named \"empty\" was not found.", false},
      // A name the user typed is text, never a format.
      {"%s%d", static_cast<HRESULT>(0x80004005), "File delete failed. The file named \"%s%d-Map.pdb\" was not found.",
       false},
  };
  for (const auto& k : cases) {
    SendMessageA(Item(250), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextA(NameEdit(), k.name);
    ops_->deleteResult = k.answer;
    ops_->calls.clear();
    SetFocus(Item(254));
    Click(234);
    EXPECT_TRUE(Called("DeleteExportFile(\"" + std::string(k.name) + "-Map\", true)")) << Calls();
    EXPECT_EQ(Info(), k.text) << k.name;
    // A deleted file chooses the first entry (datum 0) and shows its areas.
    EXPECT_EQ(Called("ShowCurrentMapAreas"), k.chosen) << k.name;
    EXPECT_EQ(GetFocus(), NameEdit()) << k.name;
  }
}

// The user answered No: the component's answer 1 is passed through the
// control as the request's value.
TEST_F(AltExportPageTest, DeleteAnsweredNoIsCancelled) {
  ASSERT_NO_FATAL_FAILURE(Start());
  void* p = nullptr;
  ASSERT_EQ(platform::com::CreateObject<ScriptedComponent>(nullptr, IID_IVantrel_KelvoExport_Component, &p), S_OK);
  auto* scripted = static_cast<ScriptedComponent*>(static_cast<IVantrel_KelvoExport_Component*>(p));
  scripted->answering = 16;
  scripted->answer = Variant::I4(1);
  ASSERT_EQ(control_->KelvoExport_Control_Connect(scripted, control_->framework(), control_->componentCookie(),
                                                  control_->windowCookie()),
            S_OK);
  SetWindowTextA(NameEdit(), "Vaduz");
  Click(234);
  EXPECT_EQ(Info(), "Deletion cancelled.");
  EXPECT_NE(std::find(scripted->ids.begin(), scripted->ids.end(), 16), scripted->ids.end());
  EXPECT_EQ(std::find(scripted->ids.begin(), scripted->ids.end(), 19), scripted->ids.end()) << "nothing chosen";
  control_->KelvoExport_Control_Disconnect();
  scripted->Release();
}

// SetState applies the select tool, the units, the name, the chosen file
// and the level, without asking for the file's areas (command 19); the
// same choice from the component asks for them. GetState reads it back.
TEST_F(AltExportPageTest, SetStateSendsNoShowAreasAndStateReadsBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Send(control_command::kAddFile, Variant::NarrowText("Vaduz"), Variant::I4(0));
  ControlState s = State();
  s.export_select_check = 1;
  s.export_map_curmapid = 0;
  s.export_zoom_level = 4;
  ASSERT_EQ(control_->KelvoExport_Control_SetState(&s), S_OK);
  EXPECT_FALSE(Called("ShowCurrentMapAreas")) << Calls();
  EXPECT_TRUE(LogHas("Capture(")) << "the select tool applied with command 5";
  EXPECT_TRUE(Called("SetSelectionGrid(0, 7.5, 16, 4)")) << "level 12 applied with command 18: " << Calls();
  EXPECT_TRUE(page_->selectOn());
  EXPECT_EQ(page_->selectedFileId(), 0);
  EXPECT_EQ(SendMessageA(Item(228), CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(page_->busy());

  ControlState out{};
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(control_->KelvoExport_Control_GetState(&out), S_OK);
  EXPECT_EQ(out.export_select_check, 1);
  EXPECT_EQ(out.export_zoom_level, 4);
  EXPECT_EQ(out.export_map_curmapid, 0);
  EXPECT_EQ(out.export_map_check, 1);
  EXPECT_STREQ(out.export_viewmode_selection, "Vaduz");

  ops_->calls.clear();
  Send(control_command::kSelectFile, Variant::I4(0));
  EXPECT_TRUE(Called("ShowCurrentMapAreas")) << Calls();
  // Chosen in the list by the user: the same.
  ops_->calls.clear();
  Choose(250, 0);
  EXPECT_TRUE(Called("ShowCurrentMapAreas")) << Calls();
}

// Tab walks the page's table: 228's combo, 214, 216, 250's edit, 254, 235,
// 234, 255, 215, and round; Shift+Tab back.
TEST_F(AltExportPageTest, TabWalksTheTable) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND levelCombo = RowWindow(page_->PageWindow(), 228, RowTarget::kCombo);
  const std::vector<HWND> order = {levelCombo, Item(214), Item(216), NameEdit(), Item(254),
                                   Item(235),  Item(234), Item(255), Item(215)};
  EXPECT_EQ(page_->FirstControl(), order.front());
  EXPECT_EQ(page_->LastControl(), order.back());
  for (std::size_t i = 1; i + 1 < order.size(); ++i) {
    SetFocus(order[i]);
    SendMessageW(order[i], WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), order[i + 1]) << "Tab from row " << i;
    EXPECT_EQ(page_->PreviousControl(order[i]), order[i - 1]) << "Shift+Tab from row " << i;
  }
  EXPECT_EQ(page_->NextControl(order.back()), order.front());
  EXPECT_EQ(page_->PreviousControl(order.front()), order.back());
  EXPECT_TRUE(page_->IsTabControl(250));
  EXPECT_FALSE(page_->IsTabControl(205));
  // The white edits: 250 and 228, inside and out.
  EXPECT_TRUE(page_->IsWhiteEdit(NameEdit()));
  EXPECT_TRUE(page_->KeepsEditColours(levelCombo));
  EXPECT_FALSE(page_->KeepsEditColours(Item(205)));
}

// Enter with the focus in the name field asks before saving; the default
// button follows the focus.
TEST_F(AltExportPageTest, EnterInTheNameField) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetWindowTextA(NameEdit(), "Vaduz");
  SetFocus(NameEdit());
  EXPECT_EQ(page_->GetDefaultButton(), Item(254)) << "editing 250 makes Save the default";
  ops_->areas = 1;
  F().AnswerMessageBox(kAnswerNo);
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_TRUE(LogHas("Save file Vaduz?"));
  EXPECT_FALSE(Called("ExportMap(\"Vaduz-Map\", false)"));
  F().AnswerMessageBox(kAnswerYes);
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", false)")) << Calls();

  const struct {
    int id;
    bool own;
  } cases[] = {{214, true}, {215, true}, {234, true}, {254, true}, {216, false}, {235, false}, {255, false}};
  for (const auto& k : cases) {
    page_->OnControlFocused(Item(k.id));
    EXPECT_EQ(page_->GetDefaultButton(), k.own ? Item(k.id) : nullptr) << k.id;
  }
  page_->OnControlFocused(Item(214));
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_TRUE(page_->selectOn()) << "Enter on the select tool clicks it";
  page_->OnControlFocused(Item(216));
  EXPECT_FALSE(page_->OnEnterKey());
}

// Exchange starts the wizard from the host's program folder (the library
// kept loaded); while a run reports its progress only Exchange's messages
// pass, and Exchange then cancels the run.
TEST_F(AltExportPageTest, ExchangeStartsTheWizardOrCancelsARun) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path log = dir_.path() / "swapkit.log";
  testing_support::ScopedEnv logEnv{"QARN_FAKE_SWAPKIT_LOG", log.string()};
  Click(255);
  EXPECT_EQ(page_->wizardLibrary(), nullptr);
  EXPECT_FALSE(fs::exists(log)) << "no library: silent";
  fs::create_directories(dir_.path() / "C" / "Program");
  fs::copy_file(QARN_FAKE_SWAPKIT, dir_.path() / "C" / "Program" / "Swapkit.dll");
  Click(255);
  Click(255);
  EXPECT_NE(page_->wizardLibrary(), nullptr);
  std::ifstream in(log);
  std::stringstream lines;
  lines << in.rdbuf();
  EXPECT_EQ(lines.str(), "host 2 1 64 0 -1 call 1\nhost 2 1 64 0 -1 call 2\n") << "kept loaded";

  fs::remove(log);
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->duringExport = [this](CKelvoExport_Component& c) {
    PostMessageA(Item(235), BM_CLICK, 0, 0);
    PostMessageA(Item(255), BM_CLICK, 0, 0);
    c.SendControl(control_command::kProgress, Variant::I4(50), Variant());
    EXPECT_TRUE(c.cancelled()) << "command 11 reached the component";
  };
  EXPECT_EQ(page_->Save(), 0);
  EXPECT_TRUE(page_->cancelled());
  EXPECT_EQ(Info(), "Export canceled");
  EXPECT_FALSE(fs::exists(log)) << "no wizard during the run";
  EXPECT_EQ(Text(NameEdit()), "Vaduz") << "New waited";
  PumpMessages();
  EXPECT_EQ(Text(NameEdit()), "Exported Map") << "New after the run";
}

// Browse... stores the chosen folder, shows it and sends the level again
// (the component lists the new folder's files); Save without a folder asks
// for one and stops with the no-path text when none is chosen.
TEST_F(AltExportPageTest, TheFolderChooser) {
  ASSERT_NO_FATAL_FAILURE(Start());
  fs::create_directories(dir_.path() / "C" / "Other");
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBrowser);
  g_folder = u"C:\\Other";
  Click(215);
  EXPECT_EQ(Text(Item(205)), "C:\\Other");
  EXPECT_TRUE(Called("SetSelectionGrid(0, 1.5, 16, 4)")) << "the level sent again: " << Calls();
  EXPECT_TRUE(LogHas("ModalWindow_Operate(2")) << "the host's modal window owns the browser";

  SetMachineText(kPalmKey, "DatabasePath", "");
  g_folder = nullptr;
  ops_->calls.clear();
  EXPECT_EQ(page_->Save(), -10020);
  EXPECT_EQ(Info(), "Error no path.  You must select a location.");
  EXPECT_FALSE(Called("ExportMap(\"Exported Map-Map\", false)")) << Calls();
  g_folder = u"C:\\Maps";
  EXPECT_EQ(page_->Save(), 0);
  EXPECT_TRUE(Called("ExportMap(\"Exported Map-Map\", false)")) << Calls();
  EXPECT_EQ(Text(Item(205)), "C:\\Maps");
  platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
}

// The tab hidden and shown again: the window goes (the select tool's state
// kept and reported meanwhile) and comes back for the same page.
TEST_F(AltExportPageTest, TheStateSurvivesHidingTheTab) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(214);
  ASSERT_TRUE(page_->selectOn());
  control_->SelectPage(0);
  EXPECT_FALSE(page_->HasWindow());
  EXPECT_TRUE(page_->ReadState().selectCheck);
  control_->SelectPage(kExportPageId);
  ASSERT_TRUE(page_->HasWindow());
  EXPECT_EQ(control_->Page(), page_);
  EXPECT_TRUE(page_->selectOn());
  EXPECT_EQ(Entries(228).size(), 2u);
}

std::uint32_t X(double longitude) { return static_cast<std::uint32_t>(std::floor((longitude + 256) * 8388608.0 + 0.5)); }
std::uint32_t Y(double latitude) { return static_cast<std::uint32_t>(std::floor((256 - latitude) * 8388608.0 + 0.5)); }

// The grid flow with the component's own operations over Liechtenstein:
// cells selected under a rectangle round Vaduz are counted on the page;
// Save writes "Exported Map-Map.PDB" over them and lists it first; a level
// change clears the cells; choosing the file selects them again; Delete
// answered No keeps the file, Yes deletes it, and a missing file is
// reported.
TEST_F(AltExportPageTest, GridFlowOverLiechtenstein) {
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(1020, 170));
  UseLightScheme();
  mapbuilder::MapFolder handheld;
  fs::create_directories(dir_.path() / "C");
  fs::create_directory_symlink(handheld.linuxFolder(), dir_.path() / "C" / "My Documents");
  SetMachineText(kPalmKey, "DatabasePath", "C:\\My Documents");
  SetMachineText(kComponentKey, "Grid10BoundingRect0", "47.3,9.4,47.0,9.7");
  SetMachineText(kComponentKey, "Grid12BoundingRect0", "47.3,9.4,47.0,9.7");
  std::string error;
  ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) << error;
  auto exportServices = std::make_unique<host::ExportServices>(F(), host_);
  exportServices->ListHostSources();
  F().SetScales(1.0, 1.0);
  ASSERT_NO_FATAL_FAILURE(Start(1000, 150, false));
  {
    void* p = nullptr;
    ASSERT_EQ(F().ComponentOf(host::kMapComponentCookie)->QueryInterface(IID_IVantrel_Map2D_Set, &p), S_OK);
    auto* set = static_cast<IVantrel_Map2D_Set*>(p);
    const geoRect view{X(9.45), Y(47.2), X(9.6), Y(47.08)};
    set->Map2D_Set_ViewRect(cookie_, &view, 10, 1.0);
    set->Release();
  }
  const geoRect vaduz{X(9.505), Y(47.150), X(9.535), Y(47.125)};
  ASSERT_EQ(SelectGridCells(*c_, vaduz, true), 0);
  const int cells = c_->areas().Count();
  ASSERT_GT(cells, 1);
  geoRect selected = c_->areas().AreaAt(0).GetRect();
  for (int i = 1; i < cells; ++i) {
    const geoRect r = c_->areas().AreaAt(i).GetRect();
    selected = {std::min(selected.xmin, r.xmin), std::min(selected.ymin, r.ymin), std::max(selected.xmax, r.xmax),
                std::max(selected.ymax, r.ymax)};
  }
  Send(control_command::kInformationText, Variant::NarrowText("Ready."));
  EXPECT_EQ(Info(), "You have " + std::to_string(cells) + " rectangle(s) currently selected.\r\n\r\nReady.");

  ASSERT_EQ(page_->Save(), 0) << Info();
  const fs::path file = fs::path(handheld.linuxFolder()) / "Exported Map-Map.PDB";
  ASSERT_TRUE(fs::exists(file)) << Info();
  geoRect bounds{};
  std::int32_t level = 0;
  CList<geoRect> tiles;
  ASSERT_TRUE(GetMapFileBounds("C:\\My Documents\\Exported Map-Map.PDB", &bounds, &level, &tiles));
  EXPECT_EQ(level, 10);
  EXPECT_EQ(std::tuple(bounds.xmin, bounds.ymin, bounds.xmax, bounds.ymax),
            std::tuple(selected.xmin, selected.ymin, selected.xmax, selected.ymax))
      << "the map's tiles cover the selected cells";
  ASSERT_FALSE(Entries(250).empty());
  EXPECT_EQ(Entries(250).front(), "Exported Map") << "listed first, as the page names it";
  EXPECT_EQ(Info().rfind("You have " + std::to_string(cells) + " rectangle(s) currently selected.", 0), 0u) << Info();
  if (const char* dir = std::getenv("QARN_PAGE_PICTURES")) {
    PumpMessages();
    EXPECT_TRUE(platform::ui::Screen::SaveScreenshot((std::string(dir) + "/alt-export-page-saved.png").c_str()));
  }

  Choose(228, 1);
  EXPECT_EQ(c_->areas().Count(), 0) << "a level change clears";
  Choose(228, 0);
  Choose(250, 0);
  EXPECT_EQ(c_->areas().Count(), cells) << "choosing the file selects its cells again";

  F().AnswerMessageBox(kAnswerNo);
  Click(234);
  EXPECT_TRUE(fs::exists(file)) << "No keeps the file";
  const std::string kept = "Deletion cancelled.";
  EXPECT_EQ(Info().substr(Info().size() - std::min(Info().size(), kept.size())), kept) << Info();
  F().AnswerMessageBox(kAnswerYes);
  SetWindowTextA(NameEdit(), "Exported Map");
  Click(234);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NE(Info().find("\"Exported Map-Map.pdb\" deleted."), std::string::npos) << Info();
  EXPECT_TRUE(Entries(250).empty()) << "the component took the entry away";
  SetWindowTextA(NameEdit(), "Exported Map");
  Click(234);
  EXPECT_NE(Info().find("File delete failed. The file named \"Exported Map-Map.pdb\" was not found."), std::string::npos)
      << Info();
  Stop();
  platform::ui::Screen::UseHandheld();
}

// Resting the pointer on each control of the tooltip table shows its
// string.
TEST_F(AltExportPageTest, HoveringShowsEachControlsString) {
  platform::base::ManualClock clock{0};
  platform::base::SetClock(&clock);
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(1020, 170));
  ASSERT_NO_FATAL_FAILURE(Start(1000, 150));
  const struct {
    int id;
    RowTarget target;
    const char16_t* text;
  } cases[] = {
      {255, RowTarget::kControl, u"Exchange component files with GPS or handheld devices."},
      {214, RowTarget::kControl, u"Select rectangles on the map to export to your handheld device."},
      {254, RowTarget::kControl, u"Saves the file."},
      {235, RowTarget::kControl, u"Create a new file."},
      {234, RowTarget::kControl, u"Deletes the file."},
      {205, RowTarget::kControl, u"Export directory for current device."},
      {215, RowTarget::kControl, u"Select the folder where cut maps will be saved."},
      {216, RowTarget::kControl, u"Clear all selected rectangles."},
      {228, RowTarget::kCombo, u"Select a zoom level from which to cut your map."},
      {250, RowTarget::kEdit, u"Select a previously cut file, or type in the name to use the next time you Save."},
  };
  for (const auto& k : cases) {
    HWND target = RowWindow(page_->PageWindow(), k.id, k.target);
    ASSERT_NE(target, nullptr) << k.id;
    ExpectTipOf(target, k.id, k.text, clock, page_->Tooltip(), {1010, 165});
  }
  Stop();
  platform::ui::Screen::UseHandheld();
  platform::base::SetClock(nullptr);
}

// The page's looks, written as PNG files into the folder that
// QARN_PAGE_PICTURES names (skipped without it).
TEST_F(AltExportPageTest, Pictures) {
  const char* dir = std::getenv("QARN_PAGE_PICTURES");
  if (!dir) GTEST_SKIP() << "QARN_PAGE_PICTURES not set";
  UseLightScheme();
  for (const auto& [file, width] : {std::pair{"alt-export-page.png", 800}, std::pair{"alt-export-page-654.png", 654}}) {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(width + 20, 170));
    ASSERT_NO_FATAL_FAILURE(Start(width, 150));
    Send(control_command::kAddFile, Variant::NarrowText("Vaduz"), Variant::I4(0));
    Click(214);
    ops_->areas = 3;
    Send(control_command::kInformationText, Variant::NarrowText("Your Map file 'Vaduz-Map' can be found in C:\\Maps."));
    PumpMessages();
    EXPECT_TRUE(platform::ui::Screen::SaveScreenshot((std::string(dir) + "/" + file).c_str())) << file;
    Stop();
    platform::ui::Screen::UseHandheld();
  }
}

}  // namespace
