// What the wizard's tests share: a small desktop screen, COM on the test
// thread, the desktop's registry in a fresh root, the stand-in host's
// framework with its desktop services listed, and the headless driver whose
// thread runs the wizard.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/desktop_services.h"
#include "platform/gdi.h"
#include "host/framework.h"
#include "platform/registry.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"
#include "wizard/transfer_wizard.h"

class WizardTest : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 480;

  void SetUp() override {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(kScreenWidth, kScreenHeight)) << "a window of another test is left";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
    framework_ = std::make_unique<host::HostFramework>(host_);
    services_ = std::make_unique<host::DesktopServices>(*framework_);
    app_ = std::make_unique<ui::test::App>();
    S().SetProgramFolder(kProgramFolder);
    SetGpsComponent(true);
  }
  void TearDown() override {
    app_.reset();
    services_.reset();
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    CoUninitialize();
    EXPECT_TRUE(platform::ui::Screen::UseHandheld());
  }

  // The export's device setting (ExportDevice), which decides the device
  // types the start page offers.
  static void SetExportDevice(DWORD value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &k, nullptr),
              0);
    RegSetValueExA(k, "ExportDevice", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
  }

  // The host's program folder, and the GPS component in it (whose second
  // type library describes the device records).
  static constexpr char kProgramFolder[] = "C:\\Vantrel\\";
  void SetGpsComponent(bool present) {
    const std::filesystem::path folder = dir_.path() / "C" / "Vantrel";
    std::filesystem::create_directories(folder);
    if (present)
      std::ofstream(folder / "GPS.ztc") << "GPS";
    else
      std::filesystem::remove(folder / "GPS.ztc");
  }

  IUnknown* Host() const { return framework_->framework(); }
  host::HostFramework& F() { return *framework_; }
  host::DesktopServices& S() { return *services_; }
  ui::test::App& A() { return *app_; }

  // The log lines that start with `prefix`, in order.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : framework_->log())
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
  }

  // A picture of the window's part of the screen, as the user sees it.
  void SavePicture(HWND window, const std::string& path) {
    A().run([&] {
      RECT r{};
      GetWindowRect(window, &r);
      HBITMAP screen = platform::ui::Screen::Composite();
      HDC from = CreateCompatibleDC(nullptr);
      HGDIOBJ oldFrom = SelectObject(from, screen);
      HDC to = CreateCompatibleDC(nullptr);
      HBITMAP picture = CreateCompatibleBitmap(from, r.right - r.left, r.bottom - r.top);
      HGDIOBJ oldTo = SelectObject(to, picture);
      BitBlt(to, 0, 0, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
      SelectObject(to, oldTo);
      SelectObject(from, oldFrom);
      DeleteDC(to);
      DeleteDC(from);
      platform::gdi::SaveBitmapPng(picture, path.c_str());
      DeleteObject(picture);
      DeleteObject(screen);
    });
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
  std::unique_ptr<host::DesktopServices> services_;
  std::unique_ptr<ui::test::App> app_;
};

// What a test page saw; it outlives the page (the wizard destroys its pages
// before its run returns).
struct PageRecord {
  bool pending = false;
  int runs = 0;
  int shown = 0;
  std::vector<bool> leaving;  // the 1224 messages: accept or cancel
};

// A page that reports its action as pending until the action ran, and
// records the frame's messages.
class TestPage : public wizard::PageBase {
 public:
  TestPage(IUnknown* host, int templateId, std::string title, PageRecord* record = nullptr)
      : PageBase(host, templateId, std::move(title)), record_(record ? record : &own_) {}
  PageRecord& record() { return *record_; }

  bool IsActionPending() override { return record_->pending; }
  bool RunPendingAction() override {
    ++record_->runs;
    record_->pending = false;
    return true;
  }

 protected:
  void OnShown() override { ++record_->shown; }
  void OnLeaving(bool accept) override { record_->leaving.push_back(accept); }

 private:
  PageRecord own_;
  PageRecord* record_;
};

// The wizard with test pages (but for the templates in realPages, whose
// own pages it makes) and the GPS Device Setup dialog counted.
class TestWizard : public wizard::TransferWizard {
 public:
  using TransferWizard::TransferWizard;
  bool pendingPages = false;
  int gpsSetups = 0;
  std::set<int> realPages;
  std::vector<std::unique_ptr<PageRecord>> pageRecords;  // by page index - 1

 protected:
  std::unique_ptr<wizard::PageBase> MakePage(int templateId, std::string title) override {
    pageRecords.push_back(std::make_unique<PageRecord>());
    if (realPages.count(templateId)) return TransferWizard::MakePage(templateId, std::move(title));
    pageRecords.back()->pending = pendingPages;
    return std::make_unique<TestPage>(host(), templateId, std::move(title), pageRecords.back().get());
  }
  void RunGpsDeviceSetup() override { ++gpsSetups; }
};
