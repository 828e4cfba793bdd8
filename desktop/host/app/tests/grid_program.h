// The desktop program in grid mode over Liechtenstein, as the demo's --grid
// root sets it up (hostapp::PrepareDesktopRoot with `grid`), with the export
// component installed and loaded, running on the headless driver's thread.
// A test adds settings of the component key before the program starts by
// overriding MoreSettings.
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
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace hostapp_test {

inline const std::string kLiechtenstein = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";
inline const std::string kComponentKey = std::string(hostapp::kComponentKeys) + hostapp::kExportComponent;
inline constexpr int kExportTab = 1;

// A text value of the component key; false when it cannot be written.
inline bool SetComponentText(const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComponentKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

class GridProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(1280, 800));
    ASSERT_EQ(hostapp::PrepareDesktopRoot(dir_.str(), kLiechtenstein, true), "");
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
    EXPECT_EQ(platform::com::LiveObjects(), 0);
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

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;
};

}  // namespace hostapp_test
