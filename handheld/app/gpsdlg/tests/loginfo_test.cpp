// GPS Log Info over the catalogue fixture's handheld root with the map view
// made as the program makes it: the branches of a log with and without
// duplicates, the child lines, Go To from the Data dialog and on its own,
// Find File and a log that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "coords/units.h"
#include "datadlg/datadlg.h"
#include "fixture.h"
#include "gpsdlg/logging.h"
#include "gpsdlg/source.h"
#include "map/dm.h"
#include "map/view.h"
#include "mapview/mapview.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/views.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "shell/help.h"
#include "testing/mainwindow.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

// Set while the app starts up and then used as the parent of the map view, so MakeMain has to run
// before MapViewCreate.
HWND g_main = nullptr;

void MakeMain() { g_main = testing_support::MakeMainWithPanel(u"LogInfoMain"); }

struct Fix {
  double latitude, longitude, elevation, heading, speed;
};

// Builds a log's bytes as the program's own encoder writes them: fixed-size records back to back,
// with no header, every status 3 and the sequence counting from 0. Fields not set here stay zero.
std::string Log(const std::vector<Fix>& fixes) {
  std::string bytes;
  std::uint32_t sequence = 0;
  for (const Fix& f : fixes) {
    GpsLogRecord r{};
    r.status = 3;
    r.latitude = f.latitude;
    r.longitude = f.longitude;
    r.elevation = f.elevation;
    r.heading = f.heading;
    r.speed = f.speed;
    r.sequence = sequence++;
    std::uint8_t b[kGpsLogRecordSize];
    GpsLogRecordEncode(r, b);
    bytes.append(reinterpret_cast<const char*>(b), sizeof b);
  }
  return bytes;
}

// The expected text of a branch. The degrees go through geoPoint first, so any rounding in that
// conversion is in the expected text too.
std::u16string Position(double latitude, double longitude) {
  geoPoint p{};
  DegreesToGeoPoint(latitude, longitude, &p);
  std::u16string text;
  FormatPosition(p, &text, 12, PrefGetFormat());
  return text;
}

// Speed and elevation are cut, not rounded: 37.9 shows as 37 and 99.6 as 99. The number in
// brackets is the index plus one.
TEST(LogInfoTexts, ChildLineOfARecord) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int32_t index;
    GpsLogRecord record;
    const char16_t* text;
  } cases[] = {
      {0, {3, 0, 40, -75, 99.6, 350, 37.9, 0, 0}, u"(1), 37 mph, 99 ft, N"},
      {4, {3, 0, 40, -75, -12.5, 90, 0, 0, 0}, u"(5), 0 mph, 0 ft, E"},
      // Numbers a damaged file may hold: counted as 0 or held within int.
      {1, {3, 0, 40, -75, kNaN, kNaN, kNaN, 0, 0}, u"(2), 0 mph, 0 ft,  "},
      {2, {3, 0, 40, -75, 1e300, 1e300, -1e300, 0, 0}, u"(3), -2147483648 mph, 2147483647 ft,  "},
      {3, {3, 0, 40, -75, 10, 710, 5, 0, 0}, u"(4), 5 mph, 10 ft, N"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogInfoChildText(c.index, c.record), c.text) << c.index;
  }
}

// Works the dialog over a handheld root made for the test, with the catalogues and the map view
// up, since Go To moves the map and Find File looks in the catalogue. The active path, the log
// reader and the remembered record are state that outlives a dialog, so SetUp puts them back
// before each test.
class LogInfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    DmSuppSetActivePath(u"\\My Documents");
    GpsLogReaderClear();
    g_gpsSettings = &settings;
    // The remembered record carries over from one log to the next, and so from one test to the
    // next unless it is reset.
    LogInfoSetRememberedRecord(0);
    // Made here and not as a plain member, so that the path, reader and settings are in place
    // before the app starts.
    app = std::make_unique<ui::test::App>([] { MakeMain(); });
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
  }
  void TearDown() override {
    // A test may end, or fail, with a message box or dialogs still up; each is answered before the
    // map and the catalogues go. The limit of four keeps a window that does not close from holding
    // the run for ever.
    for (int i = 0; i < 4 && app->topModal(); ++i) app->answer(IDOK);
    // The reverse of the order in SetUp: the map view goes first, then the catalogues.
    app->run([] {
      MapViewDestroy();
      CatalogsShutdown();
    });
    // The app ends before g_gpsSettings is cleared, so nothing it runs meets a null pointer there.
    app.reset();
    GpsLogReaderClear();
    g_gpsSettings = nullptr;
  }

  void Put(const std::u16string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a dialog opened next reads all of it. Binary mode keeps the record bytes as they are.
    std::ofstream(root.Linux(path), std::ios::binary) << bytes;
  }
  // Opens Log Info on a path, owned by `owner`; it waits for the test.
  void Open(const std::u16string& path, HWND owner = nullptr) {
    // A value no test expects as a result: the real one is written only when the dialog ends, so
    // -7 left over shows that it has not.
    result = -7;
    // The path is captured by copy because the call is still waiting in the dialog after Open has
    // returned and its argument may be gone.
    app->run([this, path, owner] { result = GpsLogInfoDialogRun(owner, path.c_str()); });
    dialog = LogInfoDialogWindow();
    ASSERT_NE(dialog, nullptr);
  }
  HWND Item(int id) {
    return app->read<HWND>([this, id] { return GetDlgItem(dialog, id); });
  }
  // The top-level items' texts, and the children's.
  std::vector<std::u16string> Texts(bool children) {
    // Walks the tree by the control's own messages. With children set, the lines of all branches
    // come as one flat list in tree order, without their branches' texts.
    HWND tree = Item(IDC_LOGINFO_TREE);
    return app->read<std::vector<std::u16string>>([tree, children] {
      std::vector<std::u16string> out;
      auto next = [tree](UINT how, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
      };
      auto text = [tree](HTREEITEM item) {
        char16_t buf[96] = {};
        // The control copies the text into the caller's buffer, so both the buffer and its length
        // must be set before the message is sent.
        TVITEMW get{};
        get.mask = TVIF_HANDLE | TVIF_TEXT;
        get.hItem = item;
        get.pszText = buf;
        get.cchTextMax = 96;
        SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
        return std::u16string(buf);
      };
      for (HTREEITEM top = next(TVGN_ROOT, nullptr); top; top = next(TVGN_NEXT, top)) {
        if (!children) {
          out.push_back(text(top));
          continue;
        }
        for (HTREEITEM c = next(TVGN_CHILD, top); c; c = next(TVGN_NEXT, c)) out.push_back(text(c));
      }
      return out;
    });
  }
  // Selects the n-th top-level item as the user's tap would.
  void Select(int n) {
    HWND tree = Item(IDC_LOGINFO_TREE);
    app->run([tree, n] {
      auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
      // Stops at the end of the list: an n past the last item leaves null, and selecting null
      // clears the selection.
      for (int i = 0; i < n && item; ++i) {
        item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
      }
      // Moving the caret makes the control notify its dialog of the new selection, as a tap does;
      // that is how the remembered record follows.
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    });
  }
  // The check box is tapped, so its own state changes along with the setting and the refill of the
  // tree.
  void ToggleHide() { app->tap(Centre(IDC_LOGINFO_HIDEDUP).x, Centre(IDC_LOGINFO_HIDEDUP).y); }
  POINT Centre(int id) {
    HWND item = Item(id);
    return app->read<POINT>([item] {
      RECT r;
      GetWindowRect(item, &r);
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    });
  }
  geoPoint MapCentre() {
    return app->read<geoPoint>([] {
      geoPoint c{};
      mapGetCenter(MapGetHandle(), &c);
      return c;
    });
  }
  // Counts the beeps of one type since the sound log was last cleared; a test clears it just
  // before the step it checks.
  int Beeps(UINT type) {
    int n = 0;
    for (const auto& p : platform::sound::Log()) n += p.kind == platform::sound::Played::Kind::Beep && p.id == static_cast<int>(type);
    return n;
  }

  // Takes a picture into a temporary directory and copies it out only when the variable names a
  // place to keep it. A failed ASSERT here leaves this helper, not the test that called it.
  void Shot(const char* name) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / name).string();
    ASSERT_TRUE(app->screenshot(path));
    if (const char* keep = std::getenv("GPSDLG_KEEP_PNG")) {
      std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // Declared before the app, so the files are there when it starts and are removed only after it
  // has gone.
  catalog_fixture::Root root;
  GpsSettings settings;
  std::unique_ptr<ui::test::App> app;
  HWND dialog = nullptr;
  INT_PTR result = 0;
};

TEST_F(LogInfoDialog, DuplicatesAreHiddenFromTheFirstBranchOnInEveryFill) {
  const Fix a{40.0, -75.0, 100, 90, 20}, b{40.5, -75.5, 120, 180, 30};
  // Three equal fixes make one branch while duplicates are hidden, which is how the settings start
  // out.
  Put(u"\\My Documents\\Same.gpl", Log({a, a, a}));
  Open(u"\\My Documents\\Same.gpl");
  EXPECT_EQ(app->text(Item(IDC_LOGINFO_NAME)), u"Same");
  platform::shell::ClearProcessRequests();
  app->key(VK_F1);
  const auto help = platform::shell::ProcessRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_NE(help[0].commandLine.find(HelpTopicPage(8)), std::u16string::npos);
  EXPECT_FALSE(app->visible(Item(IDC_LOGINFO_CLOSING)));
  EXPECT_EQ(Texts(false), std::vector<std::u16string>{Position(40.0, -75.0)});
  EXPECT_EQ(Texts(true), std::vector<std::u16string>{u"(1), 20 mph, 100 ft, E"});
  ToggleHide();
  EXPECT_EQ(settings.hideDuplicates, 0);
  // Each line is numbered by its record in the log: once shown, the duplicates are (2) and (3).
  EXPECT_EQ(Texts(true), (std::vector<std::u16string>{u"(1), 20 mph, 100 ft, E", u"(2), 20 mph, 100 ft, E",
                                                       u"(3), 20 mph, 100 ft, E"}));
  // Checked once more, and reopened: the first fix is listed again.
  ToggleHide();
  EXPECT_EQ(settings.hideDuplicates, 1);
  EXPECT_EQ(Texts(false).size(), 1u);
  app->command(dialog, IDOK);
  EXPECT_EQ(result, 1);
  // The last fix of the previous fill equals the first of this one. Comparing across fills would
  // hide it and leave the tree empty.
  Open(u"\\My Documents\\Same.gpl");
  EXPECT_EQ(Texts(false).size(), 1u);
  app->command(dialog, IDOK);
  // A log that ends where it begins keeps its first branch on reopening.
  Put(u"\\My Documents\\Round.gpl", Log({a, b, a}));
  Open(u"\\My Documents\\Round.gpl");
  EXPECT_EQ(Texts(false).size(), 3u);
  app->command(dialog, IDOK);
  Open(u"\\My Documents\\Round.gpl");
  EXPECT_EQ(Texts(false), (std::vector<std::u16string>{Position(40.0, -75.0), Position(40.5, -75.5),
                                                        Position(40.0, -75.0)}));
}

TEST_F(LogInfoDialog, GoToFromTheDataDialogEndsBothAndCentresTheMap) {
  Put(u"\\My Documents\\Trip.gpl", Log({{41.0, -74.0, -12.5, 0, 3}, {41.25, -74.5, 50, 270, 12}}));
  INT_PTR data = -7;
  app->run([&data] { data = DataDialogRun(IDM_DATA_LOGS); });
  auto top = app->topModal();
  ASSERT_TRUE(top && top->caption == u"Data");
  HWND dataDialog = top->hwnd;
  HWND list = app->read<HWND>([dataDialog] { return GetDlgItem(dataDialog, IDC_DATA_LIST); });
  // The row is looked up by its text, as the fixture's root may list other logs too; -1 means that
  // Trip is not there.
  const int row = app->read<int>([list] {
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t text[64] = {};
      LVITEMW item{};
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      if (std::u16string(text) == u"Trip") return i;
    }
    return -1;
  });
  ASSERT_GE(row, 0);
  const RECT r = app->read<RECT>([list] {
    RECT rect{};
    GetWindowRect(list, &rect);
    return rect;
  });
  // Rows are 16 pixels high below an offset of 18, and 8 more reaches a row's middle: row 2 is
  // tapped 18 + 32 + 8 = 58 pixels below the list's top.
  app->tap(r.left + 40, r.top + 18 + 16 * row + 8);
  // Tapped, so that the Data dialog's own loop carries the click and sees
  // the end Go To gives it.
  HWND details = app->read<HWND>([dataDialog] { return GetDlgItem(dataDialog, IDC_DATA_DETAILS); });
  const RECT d = app->read<RECT>([details] {
    RECT rect{};
    GetWindowRect(details, &rect);
    return rect;
  });
  app->tap((d.left + d.right) / 2, (d.top + d.bottom) / 2);
  top = app->topModal();
  ASSERT_TRUE(top && top->caption == u"GPS Log Info");
  dialog = top->hwnd;
  // The first record's -12.5 ft shows as 0 ft, and its heading of exactly 0 leaves the direction
  // blank instead of showing N.
  EXPECT_EQ(Texts(true), (std::vector<std::u16string>{u"(1), 3 mph, 0 ft,  ", u"(2), 12 mph, 50 ft, W"}));
  Select(1);
  EXPECT_EQ(LogInfoRememberedRecord(), 1);
  app->tap(Centre(IDC_LOGINFO_GOTO).x, Centre(IDC_LOGINFO_GOTO).y);
  // One tap has ended both dialogs: Log Info closes itself and the Data dialog under it returns
  // IDC_DATA_GOTO.
  EXPECT_FALSE(app->topModal().has_value());
  EXPECT_EQ(LogInfoDialogWindow(), nullptr);
  EXPECT_EQ(data, IDC_DATA_GOTO);
  // Converted from degrees as the log's fix is, so the centre can be compared exactly.
  geoPoint expected{};
  DegreesToGeoPoint(41.25, -74.5, &expected);
  const geoPoint centre = MapCentre();
  EXPECT_EQ(centre.x, expected.x);
  EXPECT_EQ(centre.y, expected.y);
  EXPECT_EQ(panel::LastDrawn().first, Position(41.25, -74.5));
}

// The remembered record is an index that is not tied to a log, so it can point past the end of the
// next one opened. Go To must then refuse and keep the dialog open.
TEST_F(LogInfoDialog, GoToWithoutAParentOrWithARecordTheLogLacks) {
  Put(u"\\My Documents\\Two.gpl", Log({{41.0, -74.0, 10, 0, 3}, {41.25, -74.5, 50, 270, 12}}));
  Put(u"\\My Documents\\One.gpl", Log({{42.0, -73.0, 10, 0, 3}}));
  Open(u"\\My Documents\\Two.gpl");
  Select(1);
  app->command(dialog, IDOK);
  // The second record is remembered; the next log has only one.
  Open(u"\\My Documents\\One.gpl");
  // Cleared so that only the beep of this Go To is counted.
  platform::sound::ClearLog();
  app->command(dialog, IDC_LOGINFO_GOTO);
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(LogInfoDialogWindow(), dialog);
  // The first record, chosen: Go To ends this dialog alone.
  Select(0);
  app->command(dialog, IDC_LOGINFO_GOTO);
  EXPECT_EQ(LogInfoDialogWindow(), nullptr);
  // With no Data dialog to end, the caller learns of Go To from the dialog's own result; OK gives
  // 1 instead.
  EXPECT_EQ(result, IDC_LOGINFO_GOTO);
  geoPoint expected{};
  DegreesToGeoPoint(42.0, -73.0, &expected);
  EXPECT_EQ(MapCentre().y, expected.y);
}

TEST_F(LogInfoDialog, AnUnreadableLogIsReportedOncePerOpening) {
  Put(u"\\My Documents\\Empty.gpl", "");
  // The second round checks that the failure is not remembered: the same path opened again must be
  // read, and reported, again.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    result = -7;
    // Open is not used here, because the message box comes up during the call and has to be
    // answered before the dialog can be looked at.
    app->run([this] { result = GpsLogInfoDialogRun(nullptr, u"\\My Documents\\Empty.gpl"); });
    app->answer(IDOK, u"Error reading track \\My Documents\\Empty.gpl");
    // The dialog is up over the log's name, with nothing more to say.
    auto top = app->topModal();
    ASSERT_TRUE(top.has_value());
    // A second message box on top would mean that the error was reported twice in one opening.
    EXPECT_FALSE(top->messageBox);
    dialog = LogInfoDialogWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app->text(Item(IDC_LOGINFO_NAME)), u"Empty");
    EXPECT_TRUE(Texts(false).empty());
    app->command(dialog, IDOK);
    EXPECT_EQ(result, 1);
  }
}

TEST_F(LogInfoDialog, FindFileShowsALogAlreadyListedAndAnUnreadableOneIsReported) {
  Put(u"\\My Documents\\Trip.gpl", Log({{41.0, -74.0, 10, 0, 3}, {41.25, -74.5, 50, 270, 12}}));
  Put(u"\\My Documents\\Other.gpl", Log({{42.0, -73.0, 10, 0, 3}}));
  Open(u"\\My Documents\\Other.gpl");
  EXPECT_EQ(Texts(false).size(), 1u);
  // Trip.gpl is in the catalogue already.
  ASSERT_GE(app->read<int>([] { return CatalogFindName(kKindLogs, u"\\My Documents\\Trip.gpl"); }), 0);
  // The command opens the file dialog and answerFile picks the path in it; the name and the
  // branches must change from Other's to Trip's.
  app->command(dialog, IDC_LOGINFO_FINDFILE);
  app->answerFile(u"\\My Documents\\Trip.gpl", IDOK);
  EXPECT_EQ(app->text(Item(IDC_LOGINFO_NAME)), u"Trip");
  EXPECT_EQ(Texts(false), (std::vector<std::u16string>{Position(41.0, -74.0), Position(41.25, -74.5)}));
  Select(1);
  Shot("loginfo.png");
  // A log that cannot be opened: the tree stays as it was.
  app->run([this] { LogInfoShowFile(dialog, u"\\My Documents\\Gone.gpl"); });
  app->answer(IDOK, u"Error reading track \\My Documents\\Gone.gpl");
  // Still Trip's two branches: the failed read is reported before anything in the tree is
  // replaced.
  EXPECT_EQ(Texts(false).size(), 2u);
}

}  // namespace
}  // namespace qarnhh
