// The desktop program over Liechtenstein with the export component
// installed and loaded, running on the headless driver's thread: the root
// as the demo sets it up (hostapp::PrepareDesktopRoot), in preview mode or,
// for GridProgram, in grid mode. A test adds settings of the component key
// before the program starts by overriding MoreSettings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/framework.h"
#include "hostapp/desktop_root.h"
#include "hostapp/hostapp.h"
#include "platform/com.h"
#include "platform/registry.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace hostapp_test {

inline const std::string kLiechtenstein = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";
inline const std::string kComponentKey = std::string(hostapp::kComponentKeys) + hostapp::kExportComponent;
inline constexpr int kExportTab = 1;
// The program's map view starts under the toolbar on the 1280 x 800 screen.
inline constexpr int kViewTop = hostapp::kToolbarHeight;

// The export page's controls.
inline constexpr int kMapName = 204;
inline constexpr int kSelectTool = 214;
inline constexpr int kClearAll = 216;
inline constexpr int kLevelBox = 228;
inline constexpr int kFilesLevel = 230;
inline constexpr int kAreaSize = 231;
inline constexpr int kDelete = 234;
inline constexpr int kInfo = 243;
inline constexpr int kFiles = 250;
inline constexpr int kSave = 254;

// A value of the component key; false when it cannot be written.
inline bool SetComponentValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComponentKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
inline bool SetComponentText(const char* name, const std::string& value) {
  return SetComponentValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}
inline bool SetComponentNumber(const char* name, DWORD value) {
  return SetComponentValue(name, REG_DWORD, &value, sizeof value);
}

class DesktopProgram : public ::testing::Test {
 protected:
  explicit DesktopProgram(bool grid = false) : grid_(grid) {}

  void SetUp() override {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(1280, 800));
    ASSERT_EQ(hostapp::PrepareDesktopRoot(dir_.str(), kLiechtenstein, grid_), "");
    ASSERT_EQ(hostapp::InstallComponent(dir_.str(), QARN_KELVOEXPORT_MODULE), "");
    ASSERT_NO_FATAL_FAILURE(MoreSettings());
    hostapp::SetExtracts({kLiechtenstein});
    hostapp::SetComponents({hostapp::kExportComponent});
    app_ = std::make_unique<ui::test::App>();
    app_->run([] { HostWinMain(nullptr, nullptr, nullptr, SW_SHOW); });
    ASSERT_NE(app_->read<hostapp::HostApp*>([] { return hostapp::Running(); }), nullptr);
  }
  void TearDown() override {
    app_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), 0) << "the component and its control went with the program";
    hostapp::SetExtracts({});
    hostapp::SetComponents({});
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    EXPECT_TRUE(platform::ui::Screen::UseHandheld());
  }
  virtual void MoreSettings() {}

  bool Shown(LONG item) {
    return app_->read<bool>([item] { return hostapp::Running()->Framework().DisplayItemShown(item); });
  }
  // The export tab's page and its controls.
  HWND Page() {
    return app_->read<HWND>([] { return GetWindow(hostapp::Running()->TabWindow(kExportTab), GW_CHILD); });
  }
  HWND Item(int id) {
    HWND page = Page();
    return app_->read<HWND>([page, id] { return GetDlgItem(page, id); });
  }
  std::string Text(HWND w) { return platform::ToUtf8(app_->text(w)); }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;

 private:
  const bool grid_;
};

class GridProgram : public DesktopProgram {
 protected:
  GridProgram() : DesktopProgram(true) {}
};

}  // namespace hostapp_test
