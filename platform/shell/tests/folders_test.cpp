// The folder browser over a desktop root: the folders it lists, the path
// of the one chosen, Cancel, and the item lists it hands out all freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shellfolders.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

constexpr char kTitle[] = "Select the folder where cut maps will be saved.";

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"C/Maps/Palm", "C/Maps/WinCE", "D"}) std::filesystem::create_directories(dir_.path() / folder);
    std::ofstream(dir_.path() / "C" / "Maps" / "readme.txt") << "not a folder";
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(1280, 800));
    app_ = std::make_unique<ui::test::App>();
  }
  void TearDown() override {
    app_.reset();
    EXPECT_TRUE(platform::ui::Screen::UseHandheld());
  }
  // Opens the browser as the export page does; its answer lands in `chosen_`.
  void Browse() {
    app_->run([this] {
      BROWSEINFOA info{};
      info.lpszTitle = kTitle;
      info.ulFlags = BIF_RETURNONLYFSDIRS;
      info.pszDisplayName = name_;
      chosen_ = SHBrowseForFolderA(&info);
    });
  }
  std::vector<std::u16string> Listed() {
    HWND dialog = app_->topModal()->hwnd;
    return app_->read<std::vector<std::u16string>>([dialog] {
      std::vector<std::u16string> rows;
      const int n = static_cast<int>(SendDlgItemMessageW(dialog, kFolderDialogList, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t row[MAX_PATH] = {};
        SendDlgItemMessageW(dialog, kFolderDialogList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
        rows.push_back(row);
      }
      return rows;
    });
  }
  void Open(const std::u16string& path) {
    HWND dialog = app_->topModal()->hwnd;
    app_->run([dialog, path] { SendMessageW(dialog, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(path.c_str())); });
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;
  PIDLIST_ABSOLUTE chosen_ = nullptr;
  char name_[MAX_PATH] = {};
};

TEST_F(Folders, OnlyFoldersAreListedAndTheChosenOnesPathComesBack) {
  Browse();
  ASSERT_TRUE(app_->topModal().has_value());
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"C:", u"D:"})) << "the drives at the top";
  app_->answer(IDOK);  // no folder open at the top: nothing to choose
  ASSERT_TRUE(app_->topModal().has_value());
  Open(u"c:/maps");
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"[..]", u"[Palm]", u"[WinCE]"})) << "no files";
  app_->answerFolder(u"C:\\Maps\\Palm", IDOK, u"Select the folder where cut maps");
  ASSERT_FALSE(app_->topModal().has_value());
  ASSERT_NE(chosen_, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetPathFromIDListA(chosen_, path));
  EXPECT_EQ(std::string(path), "C:\\Maps\\Palm");
  EXPECT_EQ(std::string(name_), "Palm");
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 1);
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  malloc->Free(chosen_);
  malloc->Release();
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0) << "every item list freed";
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
  EXPECT_EQ(path[0], 0);
}

TEST_F(Folders, CancelAnswersNullAndAFolderThatIsNotThereIsNotOpened) {
  Browse();
  HWND dialog = app_->topModal()->hwnd;
  const bool opened = app_->read<bool>([dialog] {
    return SendMessageW(dialog, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(u"C:\\Maps\\readme.txt")) != 0;
  });
  EXPECT_FALSE(opened);
  Open(u"C:\\Maps\\WinCE");
  app_->answer(IDCANCEL);
  ASSERT_FALSE(app_->topModal().has_value());
  EXPECT_EQ(chosen_, nullptr);
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0);
}

}  // namespace
