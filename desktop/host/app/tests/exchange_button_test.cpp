// The toolbar's "Exchange Data..." button: there only when the wizard is
// installed in the host's folder, and pressing it runs the wizard over the
// program, whose start page then shows above the map.
#include <gtest/gtest.h>

#include <string>

#include "hostapp/exchange_button.h"
#include "hostapp/hostapp.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using platform::ui::Screen;

const std::string kExtract = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";

class ExchangeButton : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    hostapp::SetExtracts({kExtract});
    app_ = std::make_unique<ui::test::App>();
    app_->run([] { HostWinMain(nullptr, nullptr, nullptr, SW_SHOW); });
    frame_ = app_->read<HWND>([] { return hostapp::Running() ? hostapp::Running()->Frame() : nullptr; });
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    app_.reset();
    hostapp::SetExtracts({});
    EXPECT_TRUE(Screen::UseHandheld());
  }
  HWND Button() { return app_->read<HWND>([this] { return GetDlgItem(frame_, hostapp::kExchange); }); }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;
  HWND frame_ = nullptr;
};

TEST_F(ExchangeButton, NoWizardNoButton) {
  Start();
  EXPECT_EQ(Button(), nullptr);
}

TEST_F(ExchangeButton, TheButtonRunsTheWizardOverTheProgram) {
  ASSERT_EQ(hostapp::InstallSwapkit(dir_.str()), "");
  Start();
  HWND button = Button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(app_->text(button), u"Exchange Data...");
  app_->command(frame_, hostapp::kExchange);
  auto top = app_->topModal();
  ASSERT_TRUE(top);
  // A host without GPS devices: the wizard's start-up check may ask for
  // one first.
  if (top->caption == u"GPS Device Setup") {
    app_->answer(IDCANCEL, u"GPS Device Setup");
    top = app_->topModal();
    ASSERT_TRUE(top);
  }
  EXPECT_EQ(top->caption, u"Swapkit - Exchange Data with Device");
  EXPECT_TRUE(app_->screenshot(std::string(QARN_HOSTAPP_PICTURES) + "/exchange_start_page.png"));
  app_->answer(IDCANCEL, u"Swapkit");
  EXPECT_FALSE(app_->topModal());
}

}  // namespace
