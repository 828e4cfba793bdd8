// The export page in the stand-in host: the component loaded, its control
// activated in a window of the host's, the page made by the control when
// the tab is shown. The component's operations record and answer as
// scripted, so the page's requests can be seen and its answers chosen.
#include "export/pages/export_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/hotsync/hotsync.h"
#include "handheld/palmdatabase.h"
#include "host/export_services.h"
#include "map/data.h"
#include "map/dm.h"
#include "testing/mapbuilder.h"
#include "export/res/export_page.h"
#include "export_host.h"
#include "host/desktop_services.h"
#include "hostapp/progress_window.h"
#include "platform/desktopctl.h"
#include "platform/clock.h"
#include "platform/oleinplace.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"
#include "page_host.h"
#include "recording_page.h"

namespace {

namespace fs = std::filesystem;
using platform::com::Variant;

constexpr char kFolderLine[] = "Saved File Location:\r\nC:\\Maps\r\n\r\n";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExportPageTest : public ComponentPageTest<CExportDlg> {
 protected:
  void SetUp() override {
    ComponentPageTest::SetUp();
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 0);
    InstallAide();
  }
  void InstallAide() {
    const fs::path folder = dir_.path() / "C" / "Palm";
    fs::create_directories(folder);
    fs::copy_file(QARN_INSTAIDE, folder / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "Users.txt") << "Ann\nBob\n";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallAideKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    const char folderText[] = "C:\\Palm";
    RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folderText), sizeof folderText);
    RegCloseKey(k);
  }

  // The page of the control's export kind; `real` operations in place of
  // the recording ones.
  void Start(int width = 800, int height = 150, std::unique_ptr<ExportOperations> real = nullptr) {
    ASSERT_NO_FATAL_FAILURE(ShowPage(width, height, true, std::move(real), CExportDlg::Factory()));
  }
  HWND NameEdit() const { return reinterpret_cast<HWND>(SendMessageA(Item(204), CBEM_GETEDITCONTROL, 0, 0)); }
  std::string Info() const { return Text(Item(IDC_EXPORT_INFO)); }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != 0; }
  void SetCheck(int id, bool on) { CheckDlgButton(page_->PageWindow(), id, on ? BST_CHECKED : BST_UNCHECKED); }
};

// What the page shows once the tab is first shown.
TEST_F(ExportPageTest, StartsWithMapAndUserCheckedAndTheHostsLevel) {
  host_.map().SetMagnification(11);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 218), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 219), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 222), BST_CHECKED);
  EXPECT_FALSE(page_->selectOn());
  EXPECT_EQ(page_->selectedFileId(), -1);
  EXPECT_EQ(Entries(228), (std::vector<std::string>{"10-0 Major Roads", "12-0 All Roads (Routable)"}));
  EXPECT_EQ(SendMessageA(Item(228), CB_GETCURSEL, 0, 0), 1) << "zoom 11 is 12-0";
  EXPECT_EQ(Entries(260), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(SendMessageA(Item(260), CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(NameEdit()), "Exported Map");
  // Showing the tab sends the component's (empty) information text last.
  EXPECT_EQ(Info(), kFolderLine);
  // Classic layout: the saved-file controls hidden, the Palm user shown.
  for (int id : {244, 245, 250, 255, 205, 249}) EXPECT_FALSE(IsWindowVisible(Item(id))) << id;
  for (int id : {204, 218, 219, 222, 259, 260}) EXPECT_TRUE(IsWindowVisible(Item(id))) << id;
}

// Tab walks the tab-order table from inside the ComboBoxExes too; the
// hidden Exchange button of the classic layout is never reached.
TEST_F(ExportPageTest, TabWalksTheTableSkippingHiddenRows) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND levelCombo = RowWindow(page_->PageWindow(), 228, RowTarget::kCombo);
  HWND routeCombo = RowWindow(page_->PageWindow(), 259, RowTarget::kCombo);
  HWND userCombo = RowWindow(page_->PageWindow(), 260, RowTarget::kCombo);
  EXPECT_EQ(page_->FirstControl(), levelCombo) << "255 is hidden";
  EXPECT_EQ(page_->LastControl(), userCombo);
  auto tab = [](HWND from) {
    SetFocus(from);
    SendMessageW(from, WM_KEYDOWN, VK_TAB, 0);
    return GetFocus();
  };
  EXPECT_EQ(tab(levelCombo), Item(232));
  EXPECT_EQ(tab(NameEdit()), Item(254));
  // 219 and 259 are off (no active route): from 254 to 215.
  EXPECT_EQ(tab(Item(254)), Item(215));
  EXPECT_NE(routeCombo, nullptr);
  // Between first and last: the user's check, then its list.
  EXPECT_EQ(tab(Item(215)), Item(222));
  EXPECT_EQ(tab(Item(222)), userCombo);
}

TEST_F(ExportPageTest, TheHostsZoomChoosesTheFirstLevel) {
  for (const auto& [zoom, selected, level] : {std::tuple{10, 0, 10}, std::tuple{11, 1, 12}, std::tuple{3, 0, 10}}) {
    host_.map().SetMagnification(zoom);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(SendMessageA(Item(228), CB_GETCURSEL, 0, 0), selected) << zoom;
    EXPECT_NE(std::find(startCalls_.begin(), startCalls_.end(), "SetPreviewSizeForLevel(" + std::to_string(level) + ")"),
              startCalls_.end())
        << zoom;
    Stop();
  }
}

// The classic refresh over M (218), R (219), S (select tool), F (a file
// chosen) and Y (Save reads "Sync"); the host has no active route.
TEST_F(ExportPageTest, RefreshTruthTable) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    bool m, r, s, f, y;
    const char* enabled;  // 214 226 228 231 232 234 204 219 259 215 254 260
  } cases[] = {
      {true, false, false, false, false, "111110100111"},
      {true, true, false, false, false, "111110100111"},
      {false, true, false, false, false, "000000000111"},
      {false, false, false, false, false, "000000000101"},
      {true, false, true, false, false, "111100100001"},
      {true, false, true, true, false, "111101100001"},
      {true, false, true, true, true, "111101100011"},
      {true, true, true, true, true, "111101100011"},
  };
  const int ids[] = {214, 226, 228, 231, 232, 234, 204, 219, 259, 215, 254, 260};
  for (const auto& k : cases) {
    SetCheck(218, k.m);
    SetCheck(219, k.r);
    OwnerDrawPainter(CExportDlg::OwnerDrawTable(), 5).SetToggle(page_->PageWindow(), 214, k.s);
    if (k.f) {
      page_->AddFile("Town", 7);
      page_->SelectFile(7);
    } else {
      page_->ClearFileList();
    }
    SetWindowTextA(Item(254), k.y ? "Sync" : "Save");
    page_->Refresh(0);
    std::string got;
    for (int id : ids) got += Enabled(id) ? '1' : '0';
    EXPECT_EQ(got, k.enabled) << k.m << k.r << k.s << k.f << k.y;
    // The name is read-only while the select tool is on.
    EXPECT_EQ((GetWindowLongW(NameEdit(), GWL_STYLE) & ES_READONLY) != 0, k.s && k.m);
  }
  // M off turns the select tool off.
  EXPECT_TRUE(page_->selectOn());
  SetCheck(218, false);
  page_->Refresh(0);
  EXPECT_FALSE(page_->selectOn());
}

TEST_F(ExportPageTest, ErrorTexts) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    LONG code;
    const char* text;
  } cases[] = {
      {-10001, "Error no active route."},
      {-10005, "Improper installation. Device has not been set."},
      {-10010, "Error Component Object Model (COM) failure."},
      {-10011, "Error filename must be at least one character, and no more than 28 characters."},
      {-10012, "Error no selection.  You must make a geographical selection before a map can be saved."},
      {-10013, "Unknown error -10013 encountered."},
      {-10020, "Error no path.  You must select a location."},
      {-10021, "Unknown error -10021 encountered."},
      {static_cast<LONG>(0x8007000E), "Out of memory."},
      {17607, "Unknown error 17607 encountered."},
  };
  for (const auto& k : cases) {
    page_->ShowExportError(k.code);
    EXPECT_EQ(Info(), std::string(kFolderLine) + k.text) << k.code;
  }
  // -10016 (the user kept the file) shows nothing.
  page_->SetInformationText("kept");
  page_->ShowExportError(-10016);
  EXPECT_EQ(Info(), std::string(kFolderLine) + "kept");
  page_->AppendInformationText("more");
  EXPECT_EQ(Info(), std::string(kFolderLine) + "kept \r\nmore");
}

// Save: map names, "-Map", the sizes in KB, the queue flag, Sync.
TEST_F(ExportPageTest, SaveExportsTheMapAndReportsItsSize) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    LONG size;
    const char* kb;
  } cases[] = {{0, "1"}, {1000, "2"}, {999, "1"}, {123456, "124"}};
  for (const auto& k : cases) {
    ops_->calls.clear();
    ops_->exportSize = k.size;
    SetWindowTextA(NameEdit(), "Vaduz");
    EXPECT_EQ(page_->Save(), 0);
    EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", true)")) << Calls();
    EXPECT_EQ(Info(), std::string(kFolderLine) + "Your Map file 'Vaduz-Map' can be found in C:\\Maps. The file size is " +
                          k.kb + " KB.");
  }
  // Without the user check nothing is queued; with the caption "Sync" the
  // saved file is queued as it is (command 14, no "-Map").
  SetCheck(222, false);
  ops_->calls.clear();
  page_->Save();
  EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", false)")) << Calls();
  SetWindowTextA(Item(254), "Sync");
  ops_->calls.clear();
  ops_->areas = 1;
  page_->Save();
  EXPECT_TRUE(Called("QueueMapFile(\"Vaduz\", false)")) << Calls();
  EXPECT_FALSE(Called("ExportMap(\"Vaduz-Map\", false)"));
}

TEST_F(ExportPageTest, NameLengths) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string name28(28, 'a'), name29(29, 'b');
  // Map checked: 28 characters are cut to 27 before the check.
  SetWindowTextA(NameEdit(), name28.c_str());
  // The edit keeps 27 (its limit); the page cuts what it reads all the same.
  SendMessageA(Item(204), EM_LIMITTEXT, 40, 0);
  SetWindowTextA(NameEdit(), name28.c_str());
  EXPECT_EQ(page_->RunExport(), 0);
  EXPECT_TRUE(Called("ExportMap(\"" + name28.substr(0, 27) + "-Map\", true)")) << Calls();
  // Route only: 28 accepted, 29 refused with the text naming 28.
  SetCheck(218, false);
  SetCheck(219, true);
  ops_->calls.clear();
  EXPECT_EQ(page_->RunExport(), 0);
  EXPECT_TRUE(Called("ExportRoute(\"\")")) << Calls();
  SetWindowTextA(NameEdit(), name29.c_str());
  ops_->calls.clear();
  EXPECT_EQ(page_->RunExport(), -10011);
  EXPECT_TRUE(ops_->calls.empty()) << Calls();
  EXPECT_EQ(Info(), std::string(kFolderLine) +
                        "Error filename must be at least one character, and no more than 28 characters.");
  SetWindowTextA(NameEdit(), "");
  EXPECT_EQ(page_->RunExport(), -10011);
}

// A failed route with a written map is a success that tells of the map
// alone; a failed map is not reported as written; a refused overwrite adds
// no text; a cancelled map says so.
TEST_F(ExportPageTest, RouteAndMapOutcomes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetWindowTextA(NameEdit(), "Vaduz");
  SetCheck(219, true);
  ops_->routeCode = -10001;
  ops_->exportSize = 5000;
  EXPECT_EQ(page_->RunExport(), 0);
  EXPECT_EQ(Info(), std::string(kFolderLine) + "Your Map file 'Vaduz-Map' can be found in C:\\Maps. The file size is 6 KB.");

  ops_->routeCode = 0;
  ops_->routeSize = 1500;
  ops_->exportCode = -10012;
  EXPECT_EQ(page_->RunExport(), -10012);
  EXPECT_EQ(Info(), std::string(kFolderLine) +
                        "Your Directions file '' can be found in C:\\Maps. The approximate file size is 2 KB. \r\n"
                        "Error no selection.  You must make a geographical selection before a map can be saved.");

  SetCheck(219, false);
  ops_->exportCode = -10016;
  EXPECT_EQ(page_->RunExport(), -10016);
  EXPECT_EQ(Info(), kFolderLine);

  ops_->exportCode = 0;
  ops_->duringExport = [](CKelvoExport_Component& c) {
    c.SendControl(control_command::kStop, Variant(), Variant());
  };
  EXPECT_EQ(page_->RunExport(), 0);
  EXPECT_TRUE(page_->cancelled());
  EXPECT_EQ(Info(), std::string(kFolderLine) + "Export canceled");
}

// Commands 10 to 18 as the component sends them.
TEST_F(ExportPageTest, TheComponentsCommands) {
  ASSERT_NO_FATAL_FAILURE(Start());
  auto send = [&](LONG id, const Variant& a, const Variant& b) {
    Variant result;
    EXPECT_EQ(control_->KelvoExport_Control_Message(id, a, b, &result), S_OK);
  };
  send(control_command::kSyncButton, Variant(), Variant());
  EXPECT_EQ(Text(Item(254)), "Sync");
  SetWindowTextA(NameEdit(), "");
  send(control_command::kSaveButton, Variant(), Variant());
  EXPECT_EQ(Text(Item(254)), "Save");
  EXPECT_EQ(Text(NameEdit()), "Exported Map");

  send(control_command::kAddFile, Variant::NarrowText("Town"), Variant::I4(4));
  send(control_command::kAddFile, Variant::NarrowText("City"), Variant::I4(9));
  send(control_command::kSelectFile, Variant::I4(9), Variant());
  EXPECT_EQ(page_->selectedFileId(), 9);
  EXPECT_EQ(Text(NameEdit()), "City");
  send(control_command::kRemoveFile, Variant::I4(4), Variant());
  EXPECT_EQ(Entries(204), std::vector<std::string>{"City"});
  send(control_command::kClearFiles, Variant(), Variant());
  EXPECT_TRUE(Entries(204).empty());
  EXPECT_EQ(page_->selectedFileId(), -1);
  EXPECT_EQ(Text(NameEdit()), "Exported Map");

  send(control_command::kSelectCheck, Variant::I4(1), Variant());
  EXPECT_TRUE(page_->selectOn());
  EXPECT_TRUE(Called("StartTool")) << "command 5 with 2: " << Calls();
  send(control_command::kClearFiles, Variant(), Variant());
  EXPECT_EQ(Text(NameEdit()), "") << "emptied while the select tool is on";

  // The area size: kilometres in the host's units.
  send(control_command::kAreaSize, Variant::R8(6 * 1.609344), Variant::R8(6 * 1.609344));
  EXPECT_EQ(Text(Item(231)), "Export Area:  6 mi x 6 mi");
  send(control_command::kUnitSystem, Variant::I4(1), Variant());
  send(control_command::kAreaSize, Variant::R8(2.5), Variant::R8(0.4));
  EXPECT_EQ(Text(Item(231)), "Export Area:  2.5 km x 400 m");
}

// Enter in the name field asks before saving; elsewhere it saves.
TEST_F(ExportPageTest, EnterInTheNameField) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetWindowTextA(NameEdit(), "Vaduz");
  SetFocus(NameEdit());
  page_->OnControlFocused(NameEdit());
  EXPECT_EQ(page_->GetDefaultButton(), Item(254));
  ops_->areas = 0;
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_EQ(Calls(), "AreaCount") << "no areas: nothing asked";
  EXPECT_FALSE(LogHas("MessageBox("));

  ops_->areas = 1;
  F().AnswerMessageBox(kAnswerNo);
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_FALSE(Called("ExportMap(\"Vaduz-Map\", true)"));
  EXPECT_TRUE(LogHas("Save file?")) << "the question";
  EXPECT_TRUE(LogHas("Save file Vaduz?"));

  F().AnswerMessageBox(kAnswerYes);
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", true)")) << Calls();

  // The focus elsewhere with Save as the default button: Save runs.
  ops_->calls.clear();
  SetFocus(Item(254));
  page_->OnControlFocused(Item(254));
  EXPECT_TRUE(page_->OnEnterKey());
  EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", true)")) << Calls();
  // A control with no default button: not handled.
  page_->OnControlFocused(Item(232));
  EXPECT_FALSE(page_->OnEnterKey());
}

// Button 255 starts the wizard from the program folder; without the
// library nothing shows; during a run it cancels.
TEST_F(ExportPageTest, ExchangeStartsTheWizardOrCancelsARun) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path log = dir_.path() / "swapkit.log";
  testing_support::ScopedEnv logEnv{"QARN_FAKE_SWAPKIT_LOG", log.string()};
  page_->StartWizard();
  EXPECT_EQ(page_->wizardLibrary(), nullptr);
  EXPECT_FALSE(fs::exists(log)) << "no library: silent";

  fs::create_directories(dir_.path() / "C" / "Program");
  fs::copy_file(QARN_FAKE_SWAPKIT, dir_.path() / "C" / "Program" / "Swapkit.dll");
  page_->StartWizard();
  page_->StartWizard();
  EXPECT_NE(page_->wizardLibrary(), nullptr);
  EXPECT_EQ(ReadFile(log), "host 2 1 64 0 -1 call 1\nhost 2 1 64 0 -1 call 2\n") << "kept loaded";

  // While a run is under way the button cancels it.
  fs::remove(log);
  ops_->duringExport = [this](CKelvoExport_Component&) {
    EXPECT_TRUE(page_->running());
    Click(255);
  };
  SetWindowTextA(NameEdit(), "Vaduz");
  page_->RunExport();
  EXPECT_TRUE(page_->cancelled());
  EXPECT_TRUE(c_->cancelled());
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(Info(), std::string(kFolderLine) + "Export canceled");
}

// While a run reports its progress the page lets through the Exchange
// button's messages alone: a click on it cancels; a click on another
// control waits for the run's end.
TEST_F(ExportPageTest, TheRunsPumpPassesOnlyTheExchangeButton) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->duringExport = [this](CKelvoExport_Component& c) {
    PostMessageA(Item(232), BM_CLICK, 0, 0);
    PostMessageA(Item(255), BM_CLICK, 0, 0);
    c.SendControl(control_command::kProgress, Variant::I4(50), Variant());
    EXPECT_TRUE(c.cancelled()) << "command 11 reached the component";
  };
  page_->RunExport();
  EXPECT_TRUE(page_->cancelled());
  EXPECT_EQ(Info(), std::string(kFolderLine) + "Export canceled");
  EXPECT_FALSE(Called("CenterPreview")) << "232 waited";
  MSG msg{};
  EXPECT_TRUE(PeekMessageW(&msg, Item(232), 0, 0, PM_NOREMOVE));
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(Called("CenterPreview")) << Calls();
}

// Dialog 216 has no progress bar; one added as 224 takes the range and
// the position the component sends.
TEST_F(ExportPageTest, AProgressBarWhenThePageHasOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  page_->SetProgressRange(0, 100);  // none: nothing but the pump
  HWND bar = CreateWindowExW(0, PROGRESS_CLASS, u"", WS_CHILD | WS_VISIBLE, 10, 120, 200, 14, page_->PageWindow(),
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(224)), nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  Variant result;
  ASSERT_EQ(control_->KelvoExport_Control_Message(control_command::kProgressRange, Variant::I4(0), Variant::I4(200),
                                                  &result),
            S_OK);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  ASSERT_EQ(control_->KelvoExport_Control_Message(control_command::kProgress, Variant::I4(150), Variant(), &result),
            S_OK);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 150);
}

// A program folder too long to join with the library's name counts as no
// library: nothing is loaded (and nothing is written past a buffer).
TEST_F(ExportPageTest, AFolderTooLongForThePathIsNoLibrary) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string folder = "C:\\" + std::string(250, 'p');
  services_->SetProgramFolder(folder);
  page_->StartWizard();
  EXPECT_EQ(page_->wizardLibrary(), nullptr);
}

// Hiding the tab keeps the page's state in the component; showing it
// again puts it back.
TEST_F(ExportPageTest, TheStateSurvivesHidingTheTab) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetCheck(218, false);
  SetCheck(219, true);
  SetCheck(222, false);
  SendMessageA(Item(260), CB_SETCURSEL, 1, 0);
  ASSERT_EQ(F().ShowTab(cookie_, false), S_OK);
  EXPECT_EQ(c_->state().export_map_check, 0);
  EXPECT_EQ(c_->state().export_directions_check, 1);
  EXPECT_EQ(c_->state().export_palmuser_check, 0);
  EXPECT_EQ(c_->state().export_palmuser_cursel, 1);
  SetCheck(218, true);
  SetCheck(219, false);
  ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 218), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 219), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page_->PageWindow(), 222), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(Item(260), CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(Enabled(228)) << "no map: the level is off";
}

TEST_F(ExportPageTest, DestroyedPageKeepsItsChecks) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SetCheck(218, false);
  SetCheck(219, true);
  SetCheck(222, false);
  page_->DestroyPageWindow();
  const ExportPageState s = page_->ReadState();
  EXPECT_FALSE(s.mapCheck);
  EXPECT_TRUE(s.directionsCheck);
  EXPECT_FALSE(s.palmUserCheck);
  EXPECT_FALSE(s.selectCheck);
}

// The preview a map export cuts, until the preview's own commands place
// it: a few kilometres round Vaduz.
class VaduzPreview final : public ExportOperations {
 public:
  bool PreviewArea(Component&, geoRect* r, LONG* level) override {
    auto x = [](double lon) { return static_cast<std::uint32_t>((lon + 256.0) * 8388608.0 + 0.5); };
    auto y = [](double lat) { return static_cast<std::uint32_t>((256.0 - lat) * 8388608.0 + 0.5); };
    *r = geoRect{x(9.505), y(47.150), x(9.535), y(47.125)};
    *level = 12;
    return true;
  }
};

// A real export from the page over Liechtenstein, with the host program's
// progress dialog: the map lands in the device folder as "Exported
// Map-Map.PDB", the box tells its size, the handheld's map library opens
// it; the dialog shows while the cut runs and goes after; a click on its
// Cancel (which only the dialog's own pump hears, the page's passing 255's
// messages alone) leaves no file and the box says so. With
// QARN_PAGE_PICTURES set, the dialog over the page is kept as
// export-page-progress.png.
//
// The map is made from OpenStreetMap data: (c) OpenStreetMap contributors,
// ODbL 1.0.
TEST_F(ExportPageTest, ARealExportOverLiechtenstein) {
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 420));
  mapbuilder::MapFolder handheld;
  fs::create_directories(dir_.path() / "C");
  fs::create_directory_symlink(handheld.linuxFolder(), dir_.path() / "C" / "My Documents");
  SetMachineText(kPalmKey, "DatabasePath", "C:\\My Documents");
  std::string error;
  ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error))
      << error;
  auto exportServices = std::make_unique<host::ExportServices>(F(), host_);
  exportServices->ListHostSources();
  hostapp::ProgressWindow progress(nullptr);
  exportServices->SetProgressWindow(&progress);
  F().SetScales(1.0, 1.0);
  ASSERT_NO_FATAL_FAILURE(Start(800, 150, std::make_unique<VaduzPreview>()));
  SetCheck(222, false);
  ASSERT_EQ(Text(NameEdit()), "Exported Map");
  const char* pictures = std::getenv("QARN_PAGE_PICTURES");
  bool shown = false, pictured = false;
  std::string caption, line;
  exportServices->OnPosition([&](LONG position) {
    HWND w = progress.window();
    shown = shown || (w && IsWindowVisible(w));
    if (!w) return;
    caption = Text(w);
    line = Text(GetDlgItem(w, hostapp::kProgressLine1));
    if (pictures && !pictured && position >= 40) {
      pictured = true;
      for (HWND z : platform::ui::Screen::ZOrder())
        RedrawWindow(z, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EXPECT_TRUE(platform::ui::Screen::SaveScreenshot((std::string(pictures) + "/export-page-progress.png").c_str()));
    }
  });
  ASSERT_EQ(page_->Save(), 0) << Info();
  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, "Exporting Data");
  EXPECT_EQ(line, "Exporting Map...");
  EXPECT_EQ(progress.window(), nullptr) << "closed at the end";
  const fs::path file = fs::path(handheld.linuxFolder()) / "Exported Map-Map.PDB";
  ASSERT_TRUE(fs::exists(file)) << Info();
  const auto bytes = fs::file_size(file);
  EXPECT_GT(bytes, 1000u);
  EXPECT_EQ(Info(), "Saved File Location:\r\nC:\\My Documents\r\n\r\nYour Map file 'Exported Map-Map' can be found in "
                    "C:\\My Documents. The file size is " +
                        std::to_string(bytes / 1000 + 1) + " KB.");
  const LocalID id = DmFindDatabase(0, "Exported Map-Map.PDB");
  ASSERT_NE(id, 0u);
  mapDataSourceProperties info{};
  EXPECT_EQ(dataInfo(DataSourceMakeSourceRef(0, id), &info), 0);

  // Cancel clicked in the dialog at its first position.
  fs::remove(file);
  F().AnswerMessageBox(kAnswerYes);
  bool clicked = false;
  exportServices->OnPosition([&](LONG) {
    if (clicked || !progress.window()) return;
    clicked = true;
    HWND cancel = GetDlgItem(progress.window(), IDCANCEL);
    PostMessageW(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  });
  page_->Save();
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(page_->cancelled());
  EXPECT_EQ(Info(), "Saved File Location:\r\nC:\\My Documents\r\n\r\nExport canceled");
  Stop();
  exportServices->SetProgressWindow(nullptr);
  exportServices.reset();
  platform::ui::Screen::UseHandheld();
}

// A component of the host's that answers the route services: two routes,
// the second active.
constexpr CLSID kRoutesClsid = hostcom::Guid("{6A1F0C2E-3B7D-4E59-9A51-0C2D7E8F9B31}");
constexpr char kRoutesProgId[] = "Test.ExportPageRoutes";
LONG g_selectedRoute = -1;
class FakeRoutes final
    : public platform::com::ComObject<IVantrel_RouteList, IVantrel_ActiveRoute, IVantrel_RouteIndex> {
 public:
  explicit FakeRoutes(IUnknown* outer) : ComObject(outer) {}
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
    return platform::com::CreateObject<FakeRoutes>(outer, iid, out);
  }
  HRESULT RouteList_Count(LONG* count) override {
    *count = 2;
    return S_OK;
  }
  HRESULT RouteList_Name(LONG index, BSTR* name) override {
    *name = platform::com::BstrFromNarrow(index == 0 ? "To Schaan" : "To Vaduz");
    return S_OK;
  }
  HRESULT RouteList_Select(LONG index) override {
    g_selectedRoute = index;
    return S_OK;
  }
  HRESULT ActiveRoute_Get(LONG* id) override {
    *id = 71;
    return S_OK;
  }
  HRESULT RouteIndex_Find(LONG id, LONG* index) override {
    *index = id == 71 ? 1 : 0;
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_RouteList, static_cast<IVantrel_RouteList*>(this)},
                        {IID_IVantrel_ActiveRoute, static_cast<IVantrel_ActiveRoute*>(this)},
                        {IID_IVantrel_RouteIndex, static_cast<IVantrel_RouteIndex*>(this)}});
  }
};

// With the host's route services: the routes listed, the active one
// chosen, Route on, the chosen route exported by name and made current.
TEST_F(ExportPageTest, RoutesFromTheHost) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kRoutesProgId) + "\\CLSID").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &k, nullptr),
            0);
  const char clsid[] = "{6A1F0C2E-3B7D-4E59-9A51-0C2D7E8F9B31}";
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof clsid);
  RegCloseKey(k);
  void* factory = nullptr;
  ASSERT_EQ(platform::com::CreateClassFactory(&FakeRoutes::Create, true, platform::com::ProcessModule(),
                                              IID_IClassFactory, &factory),
            S_OK);
  DWORD registration = 0;
  CoRegisterClassObject(kRoutesClsid, static_cast<IUnknown*>(factory), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &registration);
  static_cast<IUnknown*>(factory)->Release();
  const SHORT routes = F().LoadComponent(kRoutesProgId);
  ASSERT_NE(routes, 0);

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Entries(259), (std::vector<std::string>{"To Schaan", "To Vaduz"}));
  EXPECT_EQ(SendMessageA(Item(259), CB_GETCURSEL, 0, 0), 1) << "the active route";
  EXPECT_TRUE(Enabled(219));
  EXPECT_FALSE(Enabled(259)) << "Route is not checked";
  SetCheck(219, true);
  Click(219);
  EXPECT_TRUE(Enabled(259));
  SetWindowTextA(NameEdit(), "Vaduz");
  ops_->routeSize = 2500;
  page_->RunExport();
  EXPECT_TRUE(Called("ExportRoute(\"To Vaduz\")")) << Calls();
  EXPECT_EQ(Info().find("Your Directions file 'To Vaduz' can be found in C:\\Maps. The approximate file size is 3 KB."),
            std::string(kFolderLine).size())
      << Info();
  SendMessageA(RowWindow(page_->PageWindow(), 259, RowTarget::kCombo), platform::ui::kComboChoose, 0, 0);
  EXPECT_EQ(g_selectedRoute, 0);

  Unload();
  F().UnloadComponent(routes);
  CoRevokeClassObject(registration);
}

// The host's own route services (the export services' routes): the page
// lists them and chooses the active one; choosing another makes it the
// host's current route, and Save writes that route's directions through
// the component's real export.
TEST_F(ExportPageTest, TheHostsOwnRoutes) {
  host::ExportServices exportServices(F(), host_);
  auto route = [](double km, const char* first) {
    host::ExportServices::Route r;
    r.active = true;
    r.hasData1 = true;
    r.seconds = 600;
    r.km = km;
    r.items = {{first, "Head north", 300, km / 2, 1, 1, geoPoint{0x84C00000, 0x6C800000}},
               {"", "", 300, km / 2, 1, 3, geoPoint{0x84C10000, 0x6C7F0000}}};
    r.vias = {{"Stop", geoPoint{0x84C10000, 0x6C7F0000}}};
    r.shape = {geoPoint{0x84C00000, 0x6C800000}, geoPoint{0x84C08000, 0x6C7F8000}, geoPoint{0x84C10000, 0x6C7F0000}};
    return r;
  };
  exportServices.AddRoute(40, "To Schaan", route(5.0, "Alpha"));
  exportServices.AddRoute(41, "To Vaduz", route(6.0, "Bravo"));
  exportServices.SetCurrentRoute(41);
  ASSERT_NO_FATAL_FAILURE(Start(800, 150, std::make_unique<ExportOperations>()));
  EXPECT_EQ(Entries(259), (std::vector<std::string>{"To Schaan", "To Vaduz"}));
  EXPECT_EQ(SendMessageA(Item(259), CB_GETCURSEL, 0, 0), 1) << "the active route";
  EXPECT_TRUE(Enabled(219));
  SetCheck(219, true);
  Click(219);
  SendMessageA(RowWindow(page_->PageWindow(), 259, RowTarget::kCombo), platform::ui::kComboChoose, 0, 0);
  EXPECT_EQ(exportServices.currentRoute(), 40);
  EXPECT_TRUE(LogHas("RouteList_Select(0) = 0"));
  SetCheck(218, false);
  Click(218);
  SetWindowTextA(NameEdit(), "Vaduz");
  EXPECT_EQ(page_->Save(), 0) << Info();
  // 76 + 2 items x 60 + 1 via x 40 + 3 shape points x 8 = 260 bytes.
  EXPECT_EQ(Info(), std::string(kFolderLine) +
                        "Your Directions file 'To Schaan' can be found in C:\\Maps. The approximate file size is 1 KB.");
  const std::string written = ReadFile(dir_.path() / "C" / "Maps" / "To Schaan.PDB");
  EXPECT_NE(written.find("Alpha"), std::string::npos) << "the route chosen";
  EXPECT_EQ(written.find("Bravo"), std::string::npos);
  Unload();
}

// Save with no folder set opens the browser: cancelled, the run stops with
// the no-path text and no folder line; a folder chosen becomes the
// device's folder and the run goes on.
TEST_F(ExportPageTest, SaveWithoutAFolderAsksForOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Attach filled an empty folder with the host's document folder; the
  // user emptied it since.
  SetMachineText(kPalmKey, "DatabasePath", "");
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBrowser);
  g_folder = nullptr;
  SetWindowTextA(NameEdit(), "Vaduz");
  EXPECT_EQ(page_->Save(), -10020);
  EXPECT_EQ(Info(), "Error no path.  You must select a location.");
  EXPECT_TRUE(ops_->calls.empty()) << Calls();
  EXPECT_TRUE(LogHas("ModalWindow_Operate(2")) << "the host's modal window owns the browser";
  EXPECT_TRUE(LogHas("ModalWindow_Operate(1"));

  g_folder = u"C:\\Maps";
  EXPECT_EQ(page_->Save(), 0);
  EXPECT_TRUE(Called("ExportMap(\"Vaduz-Map\", true)")) << Calls();
  EXPECT_EQ(Info().rfind(kFolderLine, 0), 0u) << Info();
  platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
}

// The saved-file layout: "View Saved" lists the folder's maps (less
// "-Map", sorted, by their position as datum), chooses the map name's
// entry and asks for the current map's areas; "Create New" asks for none.
TEST_F(ExportPageTest, SavedFileLayoutListsTheFoldersMaps) {
  SetMachineNumber(kComponentKey, "UIStyle_ViewSaved", 1);
  for (const char* name : {"Vaduz-Map", "Balzers-MAP", "Schaan"}) {
    CPalmDatabase db((std::string("C:\\Maps\\") + name + ".pdb").c_str(), "map", 0x434D6170, 0x5161726E, 1);
    db.AddRecord();
    db.WriteWord(kMapVersion);
    for (int i = 2; i < 50; ++i) db.WriteByte(0);
    db.WriteByte(12);
    db.WriteByte(0);
    db.WriteWord(0);
    ASSERT_EQ(db.Create(), 1);
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(page_->SavedLayout());
  EXPECT_EQ(Text(Item(215)), "Browse...");
  EXPECT_EQ(Text(Item(205)), "C:\\Maps");
  for (int id : {244, 245, 250, 255, 205, 249}) EXPECT_TRUE(IsWindowVisible(Item(id))) << id;
  for (int id : {204, 218, 219, 222, 259, 260}) EXPECT_FALSE(IsWindowVisible(Item(id))) << id;

  SetWindowTextA(Item(249), "vaduz");
  CheckDlgButton(page_->PageWindow(), 244, BST_UNCHECKED);
  CheckDlgButton(page_->PageWindow(), 245, BST_CHECKED);
  ops_->calls.clear();
  Click(245);
  EXPECT_EQ(Entries(250), (std::vector<std::string>{"Balzers", "Schaan", "Vaduz"}));
  EXPECT_EQ(SendMessageA(Item(250), CB_GETCURSEL, 0, 0), 2) << "the map name's entry";
  EXPECT_TRUE(Called("ShowCurrentMapAreas")) << Calls();
  EXPECT_FALSE(Enabled(249));
  EXPECT_TRUE(Enabled(250));
  EXPECT_EQ(page_->ReadState().fileBoxText, "Vaduz");

  CheckDlgButton(page_->PageWindow(), 244, BST_CHECKED);
  CheckDlgButton(page_->PageWindow(), 245, BST_UNCHECKED);
  ops_->calls.clear();
  Click(244);
  EXPECT_FALSE(Called("ShowCurrentMapAreas")) << Calls();
  EXPECT_TRUE(Enabled(249));
  EXPECT_FALSE(Enabled(250));
}

// Resting the pointer on each control of the tooltip table shows its
// string; 204's tip follows the name the settings give.
TEST_F(ExportPageTest, HoveringShowsEachControlsString) {
  platform::base::ManualClock clock{0};
  platform::base::SetClock(&clock);
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 170));
  ASSERT_NO_FATAL_FAILURE(Start(800, 150));
  // Disabled controls take no mouse: the ones the refresh turned off (no
  // active route, no saved file chosen) are turned on to reach their tips.
  for (int id : {219, 259, 234}) EnableWindow(Item(id), TRUE);
  const struct {
    int id;
    RowTarget target;
    const char16_t* text;
  } cases[] = {
      {228, RowTarget::kCombo, u"Select a zoom level from which to cut your map."},
      {204, RowTarget::kEdit, u"Enter the desired filename."},
      {260, RowTarget::kCombo, u"Select Palm user for auto file queuing."},
      {259, RowTarget::kCombo, u"Select a route to export."},
      {218, RowTarget::kControl, u"Click to export map."},
      {219, RowTarget::kControl, u"Click to export directions."},
      {214, RowTarget::kControl, u"Select a previously cut area to Sync."},
      {232, RowTarget::kControl, u"Centers the cut area at the current map view center."},
      {254, RowTarget::kControl, u"Saves the file."},
      {234, RowTarget::kControl, u"Deletes the file."},
      {215, RowTarget::kControl, u"Select the folder where cut maps will be saved."},
      {222, RowTarget::kControl, u"Auto queue file for next Palm sync."},
  };
  for (const auto& k : cases) {
    HWND target = RowWindow(page_->PageWindow(), k.id, k.target);
    ASSERT_NE(target, nullptr) << k.id;
    ExpectTipOf(target, k.id, k.text, clock, page_->Tooltip(), {810, 165});
  }
  Stop();
  platform::ui::Screen::UseHandheld();
  platform::base::SetClock(nullptr);
}

// The page's looks, written as PNG files into the folder that
// QARN_PAGE_PICTURES names (skipped without it): the classic layout with
// and without the Palm user, the saved-file layout, after an export and
// after an error.
TEST_F(ExportPageTest, Pictures) {
  const char* dir = std::getenv("QARN_PAGE_PICTURES");
  if (!dir) GTEST_SKIP() << "QARN_PAGE_PICTURES not set";
  const struct {
    const char* file;
    DWORD exportDevice;
    DWORD viewSaved;
    int action;  // 0 the help text, 1 an export, 2 an error
  } cases[] = {
      {"export-page-classic.png", 1, 0, 0},
      {"export-page-classic-no-palm.png", 4, 0, 0},
      {"export-page-saved-file.png", 1, 1, 0},
      {"export-page-exported.png", 1, 0, 1},
      {"export-page-error.png", 1, 0, 2},
  };
  UseLightScheme();
  for (const auto& k : cases) {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 170));
    SetMachineNumber(kRootKey, "ExportDevice", k.exportDevice);
    SetMachineNumber(kComponentKey, "UIStyle_ViewSaved", k.viewSaved);
    ASSERT_NO_FATAL_FAILURE(Start(800, 150));
    page_->ShowAreaSize(9.656064, 9.656064);
    if (k.action == 0) {
      page_->SetInformationText(
          "In order to create a route on an exported map, the map must be exported at zoom level 12-0.\r\n\r\n"
          "The current map appears within the gray Export Preview border.");
    } else {
      SetWindowTextA(NameEdit(), "Vaduz");
      ops_->exportSize = 123456;
      ops_->exportCode = k.action == 2 ? -10012 : 0;
      page_->Save();
    }
    PumpMessages();
    EXPECT_TRUE(platform::ui::Screen::SaveScreenshot((std::string(dir) + "/" + k.file).c_str())) << k.file;
    Stop();
    platform::ui::Screen::UseHandheld();
  }
  // The folder browser over the page, opened by Save without a folder.
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 420));
  ASSERT_NO_FATAL_FAILURE(Start(800, 150));
  SetMachineText(kPalmKey, "DatabasePath", "");
  g_folder = nullptr;
  g_browserPicture = std::string(dir) + "/export-page-folder-browser.png";
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBrowser);
  page_->Save();
  platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
  EXPECT_TRUE(g_browserPicture.empty()) << "the browser was shown";
  Stop();
  platform::ui::Screen::UseHandheld();
}

}  // namespace
