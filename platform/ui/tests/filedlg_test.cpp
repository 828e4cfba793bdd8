// The open and save file dialogs over a handheld root: the path handed
// back, the buffer that must hold it, and the rename mode that moves the
// file itself and never over another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/filedlg.h"
#include "platform/ui.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary root with three files in My Documents, and a dialog that runs
// on the application's interface thread. Start returns while the dialog is up, so buffer, ofn,
// result, error and done are members: the waiting call still uses them afterwards. A test checks
// done before it trusts the other results.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root.path() / "My Documents" / "Trips");
    Touch("My Documents/home.rte");
    Touch("My Documents/work.rte");
    Touch("My Documents/notes.txt");
  }
  void Touch(const std::string& rel) { std::ofstream(root.path() / rel) << "x"; }
  bool Exists(const std::string& rel) { return fs::exists(root.path() / rel); }

  // Runs the dialog on the interface thread; it returns while it waits.
  void Start(bool save, DWORD flags, const char16_t* initialFile, DWORD size = 260) {
    // Filling the buffer with '#' first lets a test see which units were written. It has 300 units
    // and nMaxFile is at most 260 here, so some marked units lie beyond the size the dialog is
    // told.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    std::u16string initial = initialFile;
    std::copy(initial.begin(), initial.end(), buffer);
    buffer[initial.size()] = 0;
    ofn = OPENFILENAMEW{};
    ofn.lStructSize = sizeof(ofn);
    // Pairs of label and pattern, ended by an empty string: the written last \0 plus the literal's
    // own terminator. Filter numbers start at 1, so Routes is 1 and All Files is 2.
    ofn.lpstrFilter = u"Routes(*.rte)\0*.rte\0All Files\0*.*\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = u"\\My Documents";
    ofn.lpstrTitle = save ? u"Rename Route" : u"Open";
    ofn.lpstrDefExt = u"rte";
    ofn.Flags = flags;
    done = false;
    // The flag save is captured by value because Start has returned long before the dialog ends.
    // The error is fetched on the same thread straight after the call, and done is set last.
    app.run([this, save] {
      result = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
      error = CommDlgExtendedError();
      done = true;
    });
  }
  HWND Dialog() {
    auto top = app.topModal();
    return top ? top->hwnd : nullptr;
  }
  void Name(const std::u16string& name) {
    HWND d = Dialog();
    app.run([d, name] { SetDlgItemTextW(d, kFileDialogName, name.c_str()); });
  }
  // What the driver does in one step.
  void Answer(const std::u16string& name, int id = IDOK) { app.answerFile(name, id); }
  std::vector<std::u16string> Listed() {
    HWND d = Dialog();
    // The list is read on the interface thread in its display order. LB_GETTEXT is given no buffer
    // size, so t must be long enough for the longest entry.
    return app.read<std::vector<std::u16string>>([d] {
      std::vector<std::u16string> out;
      const int n = static_cast<int>(SendDlgItemMessageW(d, kFileDialogList, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t t[MAX_PATH_CHARS] = {};
        SendDlgItemMessageW(d, kFileDialogList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
        out.push_back(t);
      }
      return out;
    });
  }
  static constexpr int MAX_PATH_CHARS = 260;

  // Declaration order matters: the folder exists before the variable names it, and the variable is
  // set before the application starts. Destruction runs the other way, so the application is gone
  // before its root is.
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  ui::test::App app;
  char16_t buffer[300];
  OPENFILENAMEW ofn{};
  BOOL result = FALSE;
  DWORD error = 0;
  bool done = false;
};

TEST_F(FileDialogs, OpenListsTheFolderByTypeAndHandsBackThePath) {
  Start(false, OFN_EXPLORER, u"");
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"[..]", u"[Trips]", u"home.rte", u"work.rte"}));
  HWND d = Dialog();
  app.choose(app.read<HWND>([d] { return GetDlgItem(d, kFileDialogType); }), 1);  // All Files
  // The two entries in brackets, the two routes, and now notes.txt.
  EXPECT_EQ(Listed().size(), 5u);
  Name(u"work");  // the default extension is added
  app.answer(IDOK, u"Open");
  ASSERT_TRUE(done);
  EXPECT_TRUE(result);
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\work.rte");
  // In \My Documents\work.rte the folder and its two backslashes fill units 0 to 13, so the name
  // starts at 14. The dot is at 18 and the extension at 19.
  EXPECT_EQ(ofn.nFileOffset, 14);
  EXPECT_EQ(ofn.nFileExtension, 19);
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogs, APathThatDoesNotFitTheBufferIsNeverWritten) {
  // The full path needs 22 units and a terminator, against the 10 allowed.
  Start(false, OFN_EXPLORER, u"", 10);
  Name(u"home.rte");
  app.answer(IDOK);
  ASSERT_TRUE(done);
  EXPECT_FALSE(result);
  EXPECT_EQ(error, FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(buffer[0], 0);        // as the caller left it
  EXPECT_EQ(buffer[10], u'#');    // nothing past the buffer
}

TEST_F(FileDialogs, CancelAnswersFalseWithNoError) {
  Start(false, OFN_EXPLORER, u"");
  app.answer(IDCANCEL);
  ASSERT_TRUE(done);
  EXPECT_FALSE(result);
  // A zero error tells a cancel from a failure, since both return FALSE.
  EXPECT_EQ(error, 0u);
}

TEST_F(FileDialogs, RenameMovesTheFileAndNeverOverAnother) {
  Start(true, 0x800102, u"\\My Documents\\home.rte");
  // The field shows the bare file name although the buffer came in with a full path.
  EXPECT_EQ(app.text(app.read<HWND>([this] { return GetDlgItem(Dialog(), kFileDialogName); })), u"home.rte");
  // An existing target is refused; the dialog stays.
  Name(u"work.rte");
  HWND dialog = Dialog();
  // The first answer accepts the name and brings up the refusal; the second dismisses that
  // message, which leaves the same dialog on top.
  app.answer(IDOK, u"Rename Route");
  ASSERT_FALSE(done);
  app.answer(IDOK, u"already exists");
  EXPECT_EQ(Dialog(), dialog);
  EXPECT_TRUE(Exists("My Documents/home.rte"));
  Answer(u"cottage");
  ASSERT_TRUE(done);
  EXPECT_TRUE(result);
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\cottage.rte");
  EXPECT_FALSE(Exists("My Documents/home.rte"));
  EXPECT_TRUE(Exists("My Documents/cottage.rte"));
  EXPECT_TRUE(Exists("My Documents/work.rte"));
}

TEST_F(FileDialogs, RenameCancelledOrUnchangedMovesNothing) {
  // The loop covers two ways out: no name to type takes the Cancel branch, and home.rte renames
  // the file to itself. Start refills the buffer and clears done for the second round.
  for (const char16_t* name : {u"", u"home.rte"}) {
    Start(true, 0x800102, u"\\My Documents\\home.rte");
    if (*name) {
      Name(name);
      app.answer(IDOK);
    } else {
      app.answer(IDCANCEL);
    }
    ASSERT_TRUE(done);
    EXPECT_FALSE(result);
    EXPECT_TRUE(Exists("My Documents/home.rte"));
  }
}

TEST_F(FileDialogs, RenameOfAMissingFileFailsAndStaysOpen) {
  // No such file was created in SetUp, yet the dialog opens; the failure shows only when OK tries
  // the move.
  Start(true, 0x800102, u"\\My Documents\\gone.rte");
  Name(u"new.rte");
  app.answer(IDOK);
  ASSERT_FALSE(done);
  app.answer(IDOK, u"Unable to rename");
  app.answer(IDCANCEL);
  ASSERT_TRUE(done);
  EXPECT_FALSE(result);
  EXPECT_FALSE(Exists("My Documents/new.rte"));
}

TEST_F(FileDialogs, FoldersOpenByTapAndTheListFollows) {
  Start(false, OFN_EXPLORER, u"");
  HWND d = Dialog();
  HWND list = app.read<HWND>([d] { return GetDlgItem(d, kFileDialogList); });
  app.run([list, d] {
    // LB_SETCURSEL sends no notification, so the LBN_SELCHANGE a tap would cause is sent by hand.
    // Row 0 is [..] and row 1 is [Trips].
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(kFileDialogList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  });
  EXPECT_EQ(app.text(app.read<HWND>([d] { return GetDlgItem(d, kFileDialogFolder); })), u"\\My Documents\\Trips");
  EXPECT_EQ(Listed(), std::vector<std::u16string>{u"[..]"});
  // Selecting without a notification keeps the dialog in Trips and fixes which row the picture
  // shows as selected.
  app.run([list] { SendMessageW(list, LB_SETCURSEL, 0, 0); });
  const std::string actual = (root.path() / "open.png").string();
  ASSERT_TRUE(app.screenshot(actual));
  EXPECT_EQ(testing_image::CompareWithReference(actual, QARN_UI_TEST_DATA "/filedlg.png"), "");
  // Ends the waiting call, which still uses the fixture's ofn and buffer.
  app.answer(IDCANCEL);
}

}  // namespace
