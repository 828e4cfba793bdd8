// The folder browser over a desktop root: the folders it lists, the path
// of the one chosen, Cancel, and the item lists it hands out all freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shellfolders.h"
#include "platform/shelllink.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

// The first test passes the opening words of this title to answerFolder, so change the two
// together.
constexpr char kTitle[] = "Select the folder where cut maps will be saved.";

// Gives each test a small desktop root: C: with two folders and a plain file under Maps, and an
// empty D:. The browser is modal, so a test opens it with Browse, looks at it and steers it
// through app_, and reads chosen_ only after the dialog has been answered.
class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"C/Maps/Palm", "C/Maps/WinCE", "D"}) std::filesystem::create_directories(dir_.path() / folder);
    // A file among the folders, so the tests can show that it is not listed and can not be opened
    // as a folder.
    std::ofstream(dir_.path() / "C" / "Maps" / "readme.txt") << "not a folder";
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(1280, 800));
    app_ = std::make_unique<ui::test::App>();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the app goes while the desktop screen it was made on
    // is still in use.
    app_.reset();
    EXPECT_TRUE(platform::ui::Screen::UseHandheld());
  }
  // Opens the browser as the export page does; its answer lands in `chosen_`.
  void Browse(UINT flags = BIF_RETURNONLYFSDIRS) {
    // The tests go on while the dialog is still up, so flags is captured by value; a reference to
    // it would dangle once Browse returns.
    app_->run([this, flags] {
      BROWSEINFOA info{};
      info.lpszTitle = kTitle;
      info.ulFlags = flags;
      info.pszDisplayName = name_;
      chosen_ = SHBrowseForFolderA(&info);
    });
  }
  // Reads the rows out of the dialog's own list box, so what is compared is what the user would
  // see: drives bare, folders in brackets, and [..] for the way up.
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
    // The path is copied into the lambda, and SendMessageW returns only when the message has been
    // handled, so the pointer stays good throughout.
    app_->run([dialog, path] { SendMessageW(dialog, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(path.c_str())); });
  }

  // Declared before root_, which is built from its path; members are destroyed in the reverse
  // order, so the directory also outlives root_.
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
  // Lower case and a forward slash must still reach C:\Maps.
  Open(u"c:/maps");
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"[..]", u"[Palm]", u"[WinCE]"})) << "no files";
  app_->answerFolder(u"C:\\Maps\\Palm", IDOK, u"Select the folder where cut maps");
  ASSERT_FALSE(app_->topModal().has_value());
  ASSERT_NE(chosen_, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetPathFromIDListA(chosen_, path));
  EXPECT_EQ(std::string(path), "C:\\Maps\\Palm");
  EXPECT_EQ(std::string(name_), "Palm");
  // The one live block is the item list just answered; the browser's own must be gone by now.
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 1);
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  // The item list belongs to the caller and goes back through the shell's allocator, which is what
  // brings the count down to 0.
  malloc->Free(chosen_);
  malloc->Release();
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0) << "every item list freed";
  // A null list must fail and also empty the buffer, which still holds the path from before.
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
  EXPECT_EQ(path[0], 0);
}

TEST_F(Folders, CancelAnswersNullAndAFolderThatIsNotThereIsNotOpened) {
  Browse();
  HWND dialog = app_->topModal()->hwnd;
  const bool opened = app_->read<bool>([dialog] {
    // The answer is nonzero when the folder was opened; a path that names a file must give zero.
    return SendMessageW(dialog, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(u"C:\\Maps\\readme.txt")) != 0;
  });
  EXPECT_FALSE(opened);
  Open(u"C:\\Maps\\WinCE");
  app_->answer(IDCANCEL);
  ASSERT_FALSE(app_->topModal().has_value());
  EXPECT_EQ(chosen_, nullptr);
  // A folder was open when Cancel came, yet no item list may be left behind.
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0);
}

// With the edit box: empty, OK answers the folder open now; a name typed
// is taken inside it, a whole path as it is, whatever it names.
TEST_F(Folders, TheEditBoxAnswersWhatIsTyped) {
  struct Case {
    const char16_t* typed;
    std::string answer;
  };
  const Case cases[] = {{u"", "C:\\Maps"}, {u"readme.txt", "C:\\Maps\\readme.txt"}, {u"D:\\", "D:"},
                        {u"nothing", "C:\\Maps\\nothing"}};
  for (const Case& c : cases) {
    Browse(BIF_RETURNONLYFSDIRS | BIF_EDITBOX);
    Open(u"C:\\Maps");
    HWND dialog = app_->topModal()->hwnd;
    HWND edit = app_->read<HWND>([dialog] { return GetDlgItem(dialog, kFolderDialogEdit); });
    ASSERT_NE(edit, nullptr);
    app_->type(edit, c.typed);
    app_->answer(IDOK);
    ASSERT_FALSE(app_->topModal().has_value());
    char path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListA(chosen_, path));
    EXPECT_EQ(std::string(path), c.answer);
    IMalloc* malloc = nullptr;
    SHGetMalloc(&malloc);
    // Freed in each round, so the count after the loop shows a leak from any of the cases.
    malloc->Free(chosen_);
  }
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0);
}

// The link object: a shortcut saved and loaded again gives its target; a
// file of another form does not load.
TEST_F(Folders, ShortcutsLoadTheirTarget) {
  // Paired with the CoUninitialize that ends the last run below.
  app_->run([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); });
  Browse(BIF_RETURNONLYFSDIRS | BIF_EDITBOX);  // the shell's classes join the table
  app_->answer(IDCANCEL);
  app_->run([] {
    IShellLinkA* link = nullptr;
    // A failed ASSERT in here leaves only the lambda; the checks after the run still take place.
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    char target[MAX_PATH] = {};
    EXPECT_EQ(link->GetPath(target, MAX_PATH, nullptr, 0), S_FALSE) << "no target yet";
    EXPECT_EQ(link->SetPath("C:\\Maps\\Palm"), S_OK);
    EXPECT_EQ(file->Save(u"C:\\Maps\\Palm.lnk", TRUE), S_OK);
    // Refused for its contents, the next one because there is no such file.
    EXPECT_NE(file->Load(u"C:\\Maps\\readme.txt", 0), S_OK);
    EXPECT_NE(file->Load(u"C:\\Maps\\missing.lnk", 0), S_OK);
    // Changed on purpose: if the target were still C:\Maps\Palm, the check after Load would pass
    // even if Load did nothing.
    EXPECT_EQ(link->SetPath("C:\\Elsewhere"), S_OK);
    EXPECT_EQ(file->Load(u"C:\\Maps\\Palm.lnk", 0), S_OK);
    EXPECT_EQ(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY), S_OK);
    EXPECT_EQ(std::string(target), "C:\\Maps\\Palm");
    EXPECT_EQ(link->GetPath(target, 5, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(target), "C:\\M") << "cut to the buffer";
    file->Release();
    link->Release();
    CoUninitialize();
  });
  // Opened as binary so that the \r\n pairs are compared byte for byte, and read from the real
  // directory to show where C: lies under the root.
  std::ifstream in(dir_.path() / "C" / "Maps" / "Palm.lnk", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Shortcut]\r\nTarget=C:\\Maps\\Palm\r\n");
}

}  // namespace
