// The device options page shown on the tab: the control activated in a
// window of the stand-in host's, a page factory that makes the device page,
// the page selected through the control's state. Every value is read back
// from the registry's hive.
#include "export/pages/device_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "export_host.h"
#include "host/desktop_services.h"
#include "platform/clock.h"
#include "platform/desktopctl.h"
#include "platform/oleinplace.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"
#include "page_host.h"

namespace {

namespace fs = std::filesystem;

constexpr char kWinCEKey[] = "Software\\Vantrel\\QarnHH\\WinCE";

// A number of a machine key as the hive holds it; -1 when missing.
long long Stored(const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != 0) return -1;
  DWORD value = 0, size = sizeof value, type = 0;
  const LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  return r == 0 ? static_cast<long long>(value) : -1;
}

std::string StoredString(const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != 0) return "(no key)";
  char text[300] = {};
  DWORD size = sizeof text, type = 0;
  const LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(k);
  return r == 0 ? text : "(missing)";
}

class DevicePageTest : public PageHostTest<CDeviceDlg> {
 protected:
  // The control on the host's window with the device page selected, for
  // device kind `device`.
  void Start(DWORD device) {
    SetMachineNumber(kComponentKey, "currentdevice", device);
    if (!host_window_) MakeHostWindow(800, 150);
    void* p = nullptr;
    ASSERT_EQ(CKelvoExport_Control::Create(nullptr, IID_IOleObject, &p), S_OK);
    ole_ = static_cast<IOleObject*>(p);
    control_ = static_cast<CKelvoExport_Control*>(ole_);
    control_->SetPageFactory(CDeviceDlg::Factory());
    const RECT where{0, 0, 800, 150};
    ASSERT_EQ(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host_window_, &where), S_OK);
    ASSERT_EQ(control_->KelvoExport_Control_Connect(nullptr, F().framework(), 1, 1), S_OK);
    ControlState s{};
    s.StructureSize = kControlStateSize;
    s.SelectedSubtab = kExportPageId;
    std::strcpy(s.component_registry_path, kComponentKey);
    ASSERT_EQ(control_->KelvoExport_Control_SetState(&s), S_OK);
    page_ = static_cast<CDeviceDlg*>(control_->Page());
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(page_->HasWindow());
  }
  void Stop() override {
    if (control_) control_->KelvoExport_Control_Disconnect();
    if (ole_) ole_->Release();
    ole_ = nullptr;
    control_ = nullptr;
    DestroyHostWindow();
  }
  bool Checked(int id) const { return IsDlgButtonChecked(page_->PageWindow(), id) == BST_CHECKED; }
  // A click on a check box: its check flips, then the page hears of it.
  void Click(int id) { SendMessageA(Item(id), BM_CLICK, 0, 0); }
};

// "Use Color" by device kind, version and bit depth.
TEST_F(DevicePageTest, UseColorFollowsTheDevice) {
  const struct {
    DWORD device;
    DWORD version;  // 0: none stored (110)
    DWORD depth;    // 0: none stored (8)
    bool enabled, checked;
  } cases[] = {
      {1, 110, 0, false, false},  // Palm OS 1.x: no colour, whatever the depth
      {1, 0, 8, false, false},
      {1, 210, 8, true, true},
      {1, 210, 1, true, false},
      {1, 2000, 0, true, true},
      {4, 110, 0, true, true},  // Windows CE has colour at any version
      {4, 110, 1, true, false},
      {0, 210, 8, false, false},  // no current device
  };
  for (const auto& k : cases) {
    for (const char* key : {kPalmKey, kWinCEKey}) {
      SetMachineNumber(key, "Version", k.version ? k.version : 110);
      SetMachineNumber(key, "BitDepth", k.depth ? k.depth : 8);
    }
    ASSERT_NO_FATAL_FAILURE(Start(k.device));
    const std::string at = std::to_string(k.device) + "/" + std::to_string(k.version) + "/" + std::to_string(k.depth);
    EXPECT_EQ(IsWindowEnabled(Item(244)) != 0, k.enabled) << at;
    EXPECT_EQ(Checked(244), k.checked) << at;
    Stop();
  }
}

// The boxes store their bit values into the device's own value; "Use
// Color" stores the depth and the tile size.
TEST_F(DevicePageTest, BoxesStoreIntoTheDevicesValues) {
  const struct {
    DWORD device;
    const char* key;
    const char* value;
    long long before;  // -1: none stored (3)
    int box;
    long long after;
  } cases[] = {
      {1, kPalmKey, "HotSyncOptions", 3, 214, 1},   // unchecking Marks when 3 stores 1
      {1, kPalmKey, "HotSyncOptions", -1, 213, 2},  // unchecking the GPS log from the default
      {1, kPalmKey, "HotSyncOptions", 0, 214, 2},
      {1, kPalmKey, "HotSyncOptions", 2, 213, 3},
      {4, kWinCEKey, "SyncOptions", 3, 214, 1},
      {4, kWinCEKey, "SyncOptions", 1, 213, 0},
  };
  for (const auto& k : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, k.key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegDeleteValueA(key, k.value);
    RegCloseKey(key);
    if (k.before >= 0) SetMachineNumber(k.key, k.value, static_cast<DWORD>(k.before));
    ASSERT_NO_FATAL_FAILURE(Start(k.device));
    Click(k.box);
    EXPECT_EQ(Stored(k.key, k.value), k.after) << k.value << " from " << k.before << ", box " << k.box;
    EXPECT_EQ(Checked(213), (k.after & 1) != 0);
    EXPECT_EQ(Checked(214), (k.after & 2) != 0);
    Stop();
  }

  SetMachineNumber(kWinCEKey, "BitDepth", 8);
  ASSERT_NO_FATAL_FAILURE(Start(4));
  ASSERT_TRUE(Checked(244));
  Click(244);
  EXPECT_EQ(Stored(kWinCEKey, "BitDepth"), 1);
  EXPECT_EQ(Stored(kWinCEKey, "DefaultTileWidth"), 256);
  EXPECT_EQ(Stored(kWinCEKey, "DefaultTileHeight"), 256);
  Click(244);
  EXPECT_TRUE(Checked(244));
  EXPECT_EQ(Stored(kWinCEKey, "BitDepth"), 8);
  EXPECT_EQ(Stored(kWinCEKey, "DefaultTileWidth"), 64);
  EXPECT_EQ(Stored(kWinCEKey, "DefaultTileHeight"), 64);
}

// Without a current device nothing can be stored: the boxes go back to
// what the registry holds instead of showing a change that was not made.
TEST_F(DevicePageTest, AWriteThatCannotBeMadeDoesNotShow) {
  SetMachineNumber(kPalmKey, "HotSyncOptions", 3);
  ASSERT_NO_FATAL_FAILURE(Start(0));
  ASSERT_TRUE(Checked(213));
  ASSERT_TRUE(Checked(214));
  Click(214);
  EXPECT_TRUE(Checked(214)) << "the click stored nothing";
  Click(213);
  EXPECT_TRUE(Checked(213));
  EXPECT_EQ(Stored(kPalmKey, "HotSyncOptions"), 3);
}

// A page without a control has no settings: every handler fails.
TEST_F(DevicePageTest, WithoutSettingsEveryHandlerFails) {
  CDeviceDlg page(nullptr);
  EXPECT_EQ(page.ExportTo(), E_FAIL);
  EXPECT_EQ(page.SyncGpsLog(), E_FAIL);
  EXPECT_EQ(page.SyncMarks(), E_FAIL);
  EXPECT_EQ(page.UseColor(), E_FAIL);
}

TEST_F(DevicePageTest, ExportToChoosesTheDevicesFolder) {
  fs::create_directories(dir_.path() / "C" / "Maps");
  SetMachineText(kPalmKey, "DatabasePath", "C:\\Old");
  ASSERT_NO_FATAL_FAILURE(Start(1));
  EXPECT_EQ(Text(Item(205)), "C:\\Old");
  // The folder browser has no owner, and the host is not asked for one.
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBrowser);
  g_folder = nullptr;
  g_browserOwner = reinterpret_cast<HWND>(1);  // a window no browser has
  Click(215);
  EXPECT_EQ(g_browserOwner, nullptr) << "the browser has no owner";
  EXPECT_EQ(StoredString(kPalmKey, "DatabasePath"), "C:\\Old") << "cancelled: unchanged";
  g_folder = u"C:\\Maps";
  Click(215);
  platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
  EXPECT_EQ(StoredString(kPalmKey, "DatabasePath"), "C:\\Maps");
  EXPECT_EQ(Text(Item(205)), "C:\\Maps");
  for (const std::string& line : F().log()) EXPECT_EQ(line.find("ModalWindow_Operate"), std::string::npos) << line;
}

// Tab runs 215, 213, 214, 244 and round; a disabled "Use Color" is
// skipped.
TEST_F(DevicePageTest, TabSkipsADisabledUseColor) {
  SetMachineNumber(kPalmKey, "Version", 110);
  ASSERT_NO_FATAL_FAILURE(Start(1));
  ASSERT_FALSE(IsWindowEnabled(Item(244)));
  EXPECT_EQ(page_->FirstControl(), Item(215));
  EXPECT_EQ(page_->LastControl(), Item(214));
  EXPECT_EQ(page_->NextControl(Item(214)), Item(215));
  EXPECT_EQ(page_->PreviousControl(Item(215)), Item(214));
  EXPECT_EQ(page_->NextControl(Item(205)), Item(205)) << "a window outside the table stays";
  EXPECT_TRUE(page_->IsTabControl(244));
  EXPECT_FALSE(page_->IsTabControl(205));
  Stop();
  SetMachineNumber(kPalmKey, "Version", 210);
  ASSERT_NO_FATAL_FAILURE(Start(1));
  EXPECT_EQ(page_->LastControl(), Item(244));
  EXPECT_EQ(page_->NextControl(Item(214)), Item(244));
  EXPECT_EQ(page_->NextControl(Item(244)), Item(215));
}

// Resting the pointer on each control shows its string, the two read-only
// fields outside the tab order too.
TEST_F(DevicePageTest, HoveringShowsEachControlsString) {
  platform::base::ManualClock clock{0};
  platform::base::SetClock(&clock);
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 170));
  SetMachineNumber(kPalmKey, "Version", 210);
  ASSERT_NO_FATAL_FAILURE(Start(1));
  const struct {
    int id;
    const char16_t* text;
  } cases[] = {
      {213, u"Syncs the GPS log from the handheld computer to the program."},
      {214, u"Syncs the Marks file from the handheld computer to the program."},
      {244, u"Saves color output files."},
      {205, u"Export directory for current device."},
      {215, u"Select the folder where cut maps will be saved."},
      {245, u"Notes on the current device's export settings."},
  };
  for (const auto& k : cases) ExpectTipOf(Item(k.id), k.id, k.text, clock, page_->Tooltip(), {810, 165});
  Stop();
  platform::ui::Screen::UseHandheld();
  platform::base::SetClock(nullptr);
}

// The page's looks, written as PNG files into the folder that
// QARN_PAGE_PICTURES names (skipped without it): the page, and the folder
// browser over it.
TEST_F(DevicePageTest, Pictures) {
  const char* dir = std::getenv("QARN_PAGE_PICTURES");
  if (!dir) GTEST_SKIP() << "QARN_PAGE_PICTURES not set";
  UseLightScheme();
  ASSERT_TRUE(platform::ui::Screen::UseDesktop(820, 420));
  SetMachineNumber(kWinCEKey, "SyncOptions", 1);
  SetMachineText(kWinCEKey, "DatabasePath", "C:\\Documents\\Pocket PC\\Maps");
  ASSERT_NO_FATAL_FAILURE(Start(4));
  PumpMessages();
  EXPECT_TRUE(platform::ui::Screen::SaveScreenshot((std::string(dir) + "/device-page.png").c_str()));
  g_folder = nullptr;
  g_browserPicture = std::string(dir) + "/device-page-folder-browser.png";
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBrowser);
  Click(215);
  platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
  EXPECT_TRUE(g_browserPicture.empty()) << "the browser was shown";
  Stop();
  platform::ui::Screen::UseHandheld();
}

}  // namespace
