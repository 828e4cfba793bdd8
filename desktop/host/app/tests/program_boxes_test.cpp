// The program's own message boxes met by the export component in the
// program: with ShowMag12RouteOnlyMsg set, Save on the export page asks the
// routing note in the program's box with a check box, which the driver
// ticks and answers; the component then clears the setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostapp/desktop_root.h"
#include "hostapp/hostapp.h"
#include "hostapp/message_boxes.h"
#include "platform/registry.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using platform::ui::Screen;

const std::string kExtract = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";
const std::string kComponentKey = std::string(hostapp::kComponentKeys) + hostapp::kExportComponent;

DWORD ReadNumber(const char* name) {
  HKEY key = nullptr;
  DWORD value = 99, size = sizeof value, type = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kComponentKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 98;
  RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

class ProgramBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    ASSERT_EQ(hostapp::PrepareDesktopRoot(dir_.str(), kExtract, false), "");
    ASSERT_EQ(hostapp::InstallComponent(dir_.str(), QARN_KELVOEXPORT_MODULE), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComponentKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExA(key, "ShowMag12RouteOnlyMsg", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    hostapp::SetExtracts({kExtract});
    hostapp::SetComponents({hostapp::kExportComponent});
    app_ = std::make_unique<ui::test::App>();
    app_->run([] { HostWinMain(nullptr, nullptr, nullptr, SW_SHOW); });
    ASSERT_NE(app_->read<hostapp::HostApp*>([] { return hostapp::Running(); }), nullptr);
  }
  void TearDown() override {
    app_.reset();
    hostapp::SetExtracts({});
    hostapp::SetComponents({});
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    EXPECT_TRUE(Screen::UseHandheld());
  }
  bool LogHas(const std::string& line) {
    const auto log = app_->read<std::vector<std::string>>([] { return hostapp::Running()->Framework().log(); });
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;
};

TEST_F(ProgramBoxes, TheRoutingNoteIsAProgramBoxWithItsCheck) {
  app_->run([] { hostapp::Running()->ChooseTab(1); });
  HWND control = app_->read<HWND>([] { return hostapp::Running()->TabWindow(1); });
  HWND page = app_->read<HWND>([control] { return GetWindow(control, GW_CHILD); });
  ASSERT_NE(page, nullptr);
  app_->command(page, 254);  // Save
  const auto box = app_->topModal();
  ASSERT_TRUE(box.has_value()) << "the note is shown";
  EXPECT_FALSE(box->messageBox) << "the program's own box, for its check box";
  EXPECT_EQ(box->caption, u"Handheld Export");
  HWND frame = app_->read<HWND>([] { return hostapp::Running()->Frame(); });
  EXPECT_EQ(app_->read<HWND>([hwnd = box->hwnd] { return GetParent(hwnd); }), frame) << "over the frame";
  if (const char* dir = std::getenv("QARN_HOSTAPP_SHOTS")) {
    EXPECT_TRUE(app_->screenshot(std::string(dir) + "/program-check-box.png"));
  }
  app_->run([hwnd = box->hwnd] { SendDlgItemMessageW(hwnd, hostapp::kBoxCheck, BM_SETCHECK, BST_CHECKED, 0); });
  app_->answer(IDOK, u"Handheld Export");
  EXPECT_FALSE(app_->topModal().has_value());
  EXPECT_TRUE(LogHas("MessageBoxWithCheck(\"Continuous map coverage at zoom level 12-0 is required for street routing "
                     "on the handheld device.\", \"Handheld Export\", \"Do not show this message again.\", 64, 0) = 1 "
                     "checked -1"));
  EXPECT_EQ(ReadNumber("ShowMag12RouteOnlyMsg"), 0u) << "a ticked box clears the note";
}

}  // namespace
