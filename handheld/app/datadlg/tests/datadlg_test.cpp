// The Data dialog over the catalogue fixture's handheld root, with the map
// view made as the program makes it: the rows and images per kind, the
// buttons, the questions, rename, delete, Find File, Show and Hide, Go To,
// Details and the Manage Maps dialog behind "Directories".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "datadlg/datadlg.h"
#include "fixture.h"
#include "map/data.h"
#include "map/dm.h"
#include "mapview/mapview.h"
#include "platform/filedlg.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/views.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "testing/image.h"
#include "testing/mainwindow.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;

// Set by MakeMain inside the app's start function, anew for each test. MapViewCreate and
// ConfirmDataAction take it, so the app must exist before either is called.
HWND g_main = nullptr;

void MakeMain() { g_main = testing_support::MakeMainWithPanel(u"DataMain"); }

// What one list row shows. Whole vectors of these are compared, so the order of the rows is
// checked along with their contents.
struct Row {
  std::u16string name;
  std::u16string type;
  int image;
  bool operator==(const Row&) const = default;
};

// gtest finds this by argument-dependent lookup and prints a row as, say, Town|Road Rte|1 when a
// comparison fails. Each UTF-16 unit is narrowed to a char, which reads correctly for ASCII names
// only.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << std::string(r.name.begin(), r.name.end()) << "|" << std::string(r.type.begin(), r.type.end()) << "|"
            << r.image;
}

// The order gives the positions in the vectors from Actions(): the expected lists of six booleans
// are read by index, so reordering this array changes the meaning of them all.
constexpr int kActions[] = {IDC_DATA_GOTO, IDC_DATA_RENAME, IDC_DATA_DELETE,
                            IDC_DATA_DETAILS, IDC_DATA_SHOW, IDC_DATA_HIDE};

// Each test gets its own handheld root and running app. Calls made through app->run may still be
// waiting at a modal dialog when run returns; the test then answers what is on top, and the
// waiting call goes on.
class DataDialog : public ::testing::Test {
 protected:
  // The files and the active path are in place before CatalogsInit and MapViewCreate run, since
  // the first catalogues and the map message depend on them. Atlas, Long and Big are the rows that
  // RowsTextsAndImagesPerKind expects with image 2.
  void SetUp() override {
    // A map database over 1,000,000 bytes (it does not load: the view says
    // so once), a long road route and a long GPS log.
    root.WriteDb(u"\\My Documents", "Atlas.pdb", 0x434D6170, 1000100);
    root.WriteDb(u"\\My Documents", "Long.rte", kTypeRteS, 10100);
    root.WriteFile(u"\\My Documents\\Big.gpl", 20001);
    DmSuppSetActivePath(u"\\My Documents");
    // Counted before the app exists, so that TearDown can demand the same number once the app is
    // gone; a handle the program leaves open fails whichever test was running.
    handles = platform::OpenHandleCount();
    app = std::make_unique<ui::test::App>([] { MakeMain(); });
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
    // MapViewCreate is still waiting in its message about Atlas here; until that is answered no
    // dialog could be opened over a finished map view.
    app->answer(IDOK, u"Atlas.pdb");
    // A fatal failure in SetUp makes gtest skip the test body, while TearDown still runs.
    ASSERT_FALSE(app->topModal().has_value());
  }
  // Several tests end with the Data dialog open, so it is closed first to let DataDialogRun
  // return. The map view then goes before the catalogues, the reverse of SetUp, and the handles
  // are counted only after the app itself is destroyed.
  void TearDown() override {
    if (dialog()) app->answer(IDOK);
    app->run([] {
      MapViewDestroy();
      CatalogsShutdown();
    });
    app.reset();
    EXPECT_EQ(platform::OpenHandleCount(), handles);
  }

  // Opens the dialog by its menu command; it waits for the test.
  void Open(int menu) {
    // -7 is neither of the results the tests expect (1 for OK, 1030 for Go To), so it shows that
    // DataDialogRun has not returned yet.
    result = -7;
    // The call outlives Open: it writes the result only when the dialog ends. That is why the
    // target is a fixture member and the menu id is captured by value.
    app->run([this, menu] { result = qarnhh::DataDialogRun(menu); });
    ASSERT_TRUE(dialog()) << "no Data dialog";
  }
  // The Data dialog's window, but only while it is the topmost modal. It is null under a question,
  // a file dialog or a details dialog, so Item, Rows, Actions and Command work only when nothing
  // covers it.
  HWND dialog() {
    auto top = app->topModal();
    return top && !top->messageBox && top->caption == u"Data" ? top->hwnd : nullptr;
  }
  HWND Item(int id) {
    HWND d = dialog();
    return app->read<HWND>([d, id] { return GetDlgItem(d, id); });
  }
  // Reads the rows from the list control itself with window messages, column 0 as the name and
  // column 1 as the type. The 64-character buffer would cut a longer text to 63; the longest type
  // expected here has 24.
  std::vector<Row> Rows() {
    HWND list = Item(IDC_DATA_LIST);
    return app->read<std::vector<Row>>([list] {
      std::vector<Row> rows;
      const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        Row r;
        for (int c = 0; c < 2; ++c) {
          char16_t text[64] = {};
          LVITEMW item{};
          item.iSubItem = c;
          item.pszText = text;
          item.cchTextMax = 64;
          SendMessageW(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
          (c == 0 ? r.name : r.type) = text;
        }
        // The image needs a second request: LVM_GETITEM takes the row from iItem and fills only
        // what the mask names, while LVM_GETITEMTEXT took the row from its wParam.
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = i;
        SendMessageW(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&image));
        r.image = image.iImage;
        rows.push_back(r);
      }
      return rows;
    });
  }
  // Reads the list afresh on each call, so the number is right after a rename or delete has moved
  // the rows. A missing name records a failure without stopping the test and gives -1.
  int RowOf(const std::u16string& name) {
    const auto rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
    return -1;
  }
  // Taps a row of the list (or below the rows for a large number).
  void TapRow(int row) {
    HWND list = Item(IDC_DATA_LIST);
    // GetWindowRect answers in screen coordinates, which is what the tap below is computed in.
    RECT r = app->read<RECT>([list] {
      RECT rect{};
      GetWindowRect(list, &rect);
      return rect;
    });
    // Rows are taken as 16 pixels high, starting 18 below the list's top, and the tap lands 8
    // pixels into the row: row 0 at top + 26, row 2 at top + 58. Row 9 would be at top + 170; the
    // limit of bottom - 3 keeps such a tap inside the list.
    app->tap(r.left + 40, std::min<int>(r.top + 18 + 16 * row + 8, r.bottom - 3));
  }
  void Select(const std::u16string& name) { TapRow(RowOf(name)); }
  std::vector<bool> Actions() {
    std::vector<bool> out;
    for (int id : kActions) out.push_back(app->enabled(Item(id)));
    return out;
  }
  // Sends the id to the dialog instead of tapping the button, so the command arrives even while
  // its button is disabled. The beep test depends on that.
  void Command(int id) { app->command(dialog(), id); }
  // Answers the file dialog on top with a name.
  void AnswerFile(const std::u16string& title, const std::u16string& name, int id = IDOK) {
    // The title is checked before anything is typed, so a wrong dialog on top fails by name. The
    // ASSERT leaves only this helper; the calling test goes on.
    auto top = app->topModal();
    ASSERT_TRUE(top && top->caption == title) << "no file dialog " << std::string(title.begin(), title.end());
    app->answerFile(name, id, title);
  }
  // Asks the host's file system, with the handheld path translated by the root, and so does not
  // depend on what the catalogues believe.
  bool Exists(const std::u16string& path) { return std::filesystem::exists(root.Linux(path)); }
  void Shot(const std::string& name, const char* reference = nullptr) {
    const std::string path = (png.path() / name).string();
    ASSERT_TRUE(app->screenshot(path));
    // With QARN_KEEP_PNGS naming a folder, the picture is copied there before the comparison, so
    // it is kept when the comparison fails too.
    if (const char* keep = std::getenv("QARN_KEEP_PNGS")) std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                                                                      std::filesystem::copy_options::overwrite_existing);
    // Without a reference the test checks only that a screenshot could be taken.
    // CompareWithReference answers an empty text for a match, so a mismatch prints its own
    // explanation.
    if (reference) {
      EXPECT_EQ(testing_image::CompareWithReference(path, std::string(QARNHH_DATADLG_TEST_DATA "/") + reference), "");
    }
  }

  // Declared before the app, so it is built earlier and destroyed later: the files outlast the
  // program that uses them.
  catalog_fixture::Root root;
  testing_support::TempDir png;
  std::unique_ptr<ui::test::App> app;
  std::size_t handles = 0;
  INT_PTR result = 0;
};

TEST_F(DataDialog, RowsTextsAndImagesPerKind) {
  // Far.wpt stays a file that cannot be read.
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home sweet home, where the heart is", 1, geoPoint{1, 2});
  // Work stands one unit away from the tracking target set below (0x50000000 against 0x50000001)
  // and is still expected with image 3, as is Walk, the tracked route. The match therefore has to
  // allow a small difference.
  root.WriteWaypoint(u"\\My Documents\\Work.wpt", u"", 2, geoPoint{0x40000000, 0x50000000});
  auto& t = routes::Tracking();
  t.location = 1;
  t.target = geoPoint{0x40000000, 0x50000001};
  t.route = 1;
  TrackingSetFile(u"\\My Documents\\Walk.rte");
  // Makes Town the active route and Trip the active log; both rows are expected with image 1.
  app->run([] {
    SettingsSetActiveItin(u"\\My Documents\\Town.rte");
    SettingsSetActiveTrack(u"\\My Documents\\Trip.gpl");
  });
  struct Case {
    int menu;
    std::vector<Row> rows;
  };
  // Rows are listed in the order expected on screen, which is not purely alphabetical: Loop, from
  // the storage card, follows Big and Trip from My Documents. Home's long description is expected
  // cut to 24 characters, and an empty one shows as blanks.
  const Case cases[] = {
      {IDM_DATA_MAPS,
       {{u"Atlas", u"Type n/a", 2}, {u"HarborFalls", u"Rudaza map", 1}, {u"Second", u"Rudaza map", 0}}},
      {IDM_DATA_ROUTES, {{u"Long", u"Road Rte", 2}, {u"Town", u"Road Rte", 1}, {u"Walk", u"Direct Rte", 3}}},
      {IDM_DATA_WPTS,
       {{u"Home", u"Home sweet home, where t", 0}, {u"Work", u"         ", 3}, {u"Far", u"         ", 0}}},
      {IDM_DATA_LOGS, {{u"Big", u"GPS route", 2}, {u"Trip", u"GPS route", 1}, {u"Loop", u"GPS route", 0}}},
  };
  for (const Case& c : cases) {
    Open(c.menu);
    EXPECT_EQ(Rows(), c.rows) << "menu " << c.menu;
    // Reads the same texts a second way, through the app's own row reader, so a slip in Rows()
    // cannot pass unnoticed.
    const auto texts = app->rows(Item(IDC_DATA_LIST));
    ASSERT_EQ(texts.size(), c.rows.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i], (std::vector<std::u16string>{c.rows[i].name, c.rows[i].type}));
    }
    EXPECT_EQ(app->text(Item(IDC_DATA_FINDFILE)), c.menu == IDM_DATA_MAPS ? u"Directories" : u"Find File");
    // Holds only while the four menu ids are consecutive and in the order of the source box, Maps
    // being entry 0.
    EXPECT_EQ(app->selection(Item(IDC_DATA_SOURCE)), c.menu - IDM_DATA_MAPS);
    EXPECT_FALSE(app->visible(Item(IDC_DATA_LOADING)));
    Shot("data_" + std::to_string(c.menu) + ".png", c.menu == IDM_DATA_ROUTES ? "data_routes.png" : nullptr);
    app->answer(IDOK);
    EXPECT_EQ(result, 1);
  }
}

TEST_F(DataDialog, ButtonsFollowTheSelectionAndANeedlessTapOnlyBeeps) {
  app->run([] { SettingsSetActiveItin(u"\\My Documents\\Town.rte"); });
  Open(IDM_DATA_ROUTES);
  // Town is the active route, yet no row is selected on opening: being active and being selected
  // are separate states.
  EXPECT_EQ(Actions(), std::vector<bool>(6, false));
  // Emptied so that the single entry expected below can come only from the refused Delete.
  platform::sound::ClearLog();
  Command(IDC_DATA_DELETE);
  ASSERT_FALSE(app->topModal()->messageBox);  // no question: only the beep
  const auto log = platform::sound::Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, platform::sound::Played::Kind::Beep);
  EXPECT_EQ(log[0].id, 48);
  // The refused command also leaves the focus in the list, where a row can be picked.
  EXPECT_EQ(app->read<HWND>([] { return GetFocus(); }), Item(IDC_DATA_LIST));

  // Go To, Rename, Delete, Details, Show, Hide.
  Select(u"Town");  // the active route: Hide
  EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, false, true}));
  Select(u"Walk");
  EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, true, false}));
  TapRow(9);  // below the rows
  EXPECT_EQ(Actions(), std::vector<bool>(6, false));
  // Another source keeps each kind's own selection.
  app->choose(Item(IDC_DATA_SOURCE), u"Maps");
  EXPECT_EQ(app->text(Item(IDC_DATA_FINDFILE)), u"Directories");
  EXPECT_EQ(Actions(), std::vector<bool>(6, false));
  Select(u"Second");
  // For this map only Go To, Rename and Delete are on; Details, Show and Hide stay off even with a
  // row selected.
  EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, false, false, false}));
  app->choose(Item(IDC_DATA_SOURCE), u"Routes");
  // Walk was selected before the switch to Maps. Its buttons come back without a new tap, so the
  // selection is remembered for each kind.
  EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, true, false}));
  app->answer(IDOK);
  // Reopened, the dialog shows the last kind with its row selected.
  Open(IDM_DATA_ROUTES);
  const int walk = RowOf(u"Walk");
  HWND list = Item(IDC_DATA_LIST);
  // A start of -1 makes the search begin before the first row; the answer is the selected row, or
  // -1 when there is none.
  EXPECT_EQ(app->read<int>([list] {
              return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
            }),
            walk);
}

// Calls ConfirmDataAction directly, without a Data dialog. Each pair that has a question is asked
// twice, once for Yes and once for No; the pairs without one must answer true by themselves.
TEST_F(DataDialog, ConfirmTextsAndAnswers) {
  struct Case {
    int action, kind;
    std::u16string text;  // empty: no question, true
  };
  const Case cases[] = {
      {kConfirmOpen, kKindRoutes, u"Opening a new route file will end tracking session.  Continue?"},
      {kConfirmDelete, kKindMaps, u"Delete map file \n\\x\\y.pdb"},
      {kConfirmDelete, kKindRoutes, u"Delete route file \n\\x\\y.pdb"},
      {kConfirmDelete, kKindWaypoints, u"Delete wpt file \n\\x\\y.pdb"},
      {kConfirmDelete, kKindLogs, u"Delete GPS Log file\n\\x\\y.pdb"},
      {kConfirmRemove, kKindRoutes, u"Removing route \n \\x\\y.pdb \n will end tracking session.  Continue?"},
      {kConfirmOpen, kKindMaps, u""},
      {kConfirmRemove, kKindLogs, u""},
      {2, kKindRoutes, u""},
  };
  for (const Case& c : cases) {
    for (int answer : {IDYES, IDNO}) {
      bool said = false;
      // The call is still waiting at the question when run returns and writes its answer once the
      // box is closed, so the variable must live until after app->answer.
      app->run([&] { said = ConfirmDataAction(g_main, c.action, c.kind, u"\\x\\y.pdb"); });
      // No question means the call has already returned true. The loop stops here because there is
      // no box to give the second answer to.
      if (c.text.empty()) {
        EXPECT_FALSE(app->topModal().has_value());
        EXPECT_TRUE(said);
        break;
      }
      auto top = app->topModal();
      ASSERT_TRUE(top && top->messageBox);
      EXPECT_EQ(top->text, c.text);
      EXPECT_EQ(top->caption, u"Confirm Continue");
      app->answer(answer);
      EXPECT_EQ(said, answer == IDYES);
    }
  }
}

TEST_F(DataDialog, DeleteAsksFirstAndTheTrackedActiveRouteTwice) {
  routes::Tracking().route = 1;
  // Tracking gets the bare file name while the active route is set with its full path; the second
  // question is expected all the same.
  TrackingSetFile(u"Town.rte");
  app->run([] { SettingsSetActiveItin(u"\\My Documents\\Town.rte"); });
  Open(IDM_DATA_ROUTES);
  Select(u"Walk");
  Command(IDC_DATA_DELETE);
  app->answer(IDNO, u"Delete route file");
  EXPECT_TRUE(Exists(u"\\My Documents\\Walk.rte"));
  // Walk is not selected again: answering No must keep the selection, or this command would only
  // beep.
  Command(IDC_DATA_DELETE);
  app->answer(IDYES, u"Delete route file");
  EXPECT_FALSE(Exists(u"\\My Documents\\Walk.rte"));
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Actions(), std::vector<bool>(6, false));  // the selection went with it

  Select(u"Town");
  Command(IDC_DATA_DELETE);
  app->answer(IDYES, u"Delete route file");
  // No to the second question undoes the Yes to the first: the file stays and so does the tracking
  // session. Only two Yes answers, as below, delete the file and end tracking.
  app->answer(IDNO, u"will end tracking session");
  EXPECT_TRUE(Exists(u"\\My Documents\\Town.rte"));
  EXPECT_TRUE(TrackingGetState());
  Command(IDC_DATA_DELETE);
  app->answer(IDYES, u"Delete route file");
  app->answer(IDYES, u"will end tracking session");
  EXPECT_FALSE(Exists(u"\\My Documents\\Town.rte"));
  EXPECT_FALSE(TrackingGetState());
  EXPECT_EQ(app->read<std::u16string>([] { return std::u16string(SettingsGetActiveItin()); }), u"");
}

TEST_F(DataDialog, DeleteOfEachKindOfFile) {
  // Home.wpt's id reads, Work.wpt's does not: both go, one mark with them.
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home", 77);
  struct Case {
    int menu;
    std::u16string row, path;
  };
  for (const Case& c : {Case{IDM_DATA_WPTS, u"Home", u"\\My Documents\\Home.wpt"},
                        Case{IDM_DATA_WPTS, u"Work", u"\\My Documents\\Work.wpt"},
                        Case{IDM_DATA_LOGS, u"Loop", u"\\Storage Card\\Maps\\Loop.gpl"},
                        Case{IDM_DATA_MAPS, u"Second", u"\\Storage Card\\Maps\\Second.pdb"}}) {
    Open(c.menu);
    // Counted after opening, since opening the waypoint list can itself drop files; the delete
    // must then take away exactly one row.
    const std::size_t before = Rows().size();
    Select(c.row);
    Command(IDC_DATA_DELETE);
    app->answer(IDYES, u"Delete");
    EXPECT_FALSE(Exists(c.path)) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(Rows().size(), before - 1);
    app->answer(IDOK);
  }
}

TEST_F(DataDialog, RenameOfEachKind) {
  // The taken name carries its extension and belongs to another file of the same kind; the new
  // name has none, so the rename has to add it.
  struct Case {
    int menu;
    std::u16string row, title, from, taken, to;
  };
  const Case cases[] = {
      {IDM_DATA_ROUTES, u"Walk", u"Rename Route", u"\\My Documents\\Walk.rte", u"Long.rte", u"Stroll"},
      {IDM_DATA_WPTS, u"Work", u"Rename Wpt", u"\\My Documents\\Work.wpt", u"Home.wpt", u"Office"},
      {IDM_DATA_LOGS, u"Trip", u"Rename GPS Log", u"\\My Documents\\Trip.gpl", u"Big.gpl", u"Journey"},
      {IDM_DATA_MAPS, u"HarborFalls", u"Rename Map", u"\\My Documents\\HarborFalls.pdb", u"Atlas.pdb", u"Aaa"},
  };
  for (const Case& c : cases) {
    const std::u16string ext = c.from.substr(c.from.size() - 4);
    Open(c.menu);
    // Cancelled: nothing moves.
    Select(c.row);
    Command(IDC_DATA_RENAME);
    AnswerFile(c.title, u"", IDCANCEL);
    EXPECT_TRUE(Exists(c.from));
    // A taken name is refused and the dialog stays until a free one.
    Command(IDC_DATA_RENAME);
    AnswerFile(c.title, c.taken);
    app->answer(IDOK, u"already exists");
    EXPECT_TRUE(Exists(c.from));
    AnswerFile(c.title, c.to);
    EXPECT_FALSE(Exists(c.from));
    // Rebuilds the folder from the old path. For \My Documents\Walk.rte the last backslash is at
    // 13, so substr(1, 13) gives "My Documents\", and the whole becomes \My Documents\Stroll.rte.
    EXPECT_TRUE(Exists(u"\\" + c.from.substr(1, c.from.rfind(u'\\')) + c.to + ext));
    EXPECT_GE(RowOf(c.to), 0);
    // The renamed row is in the list but no longer selected, so every action is off until a row is
    // tapped.
    EXPECT_EQ(Actions(), std::vector<bool>(6, false));
    if (c.menu == IDM_DATA_MAPS || c.menu == IDM_DATA_ROUTES) {
      // The database table let go of the old name: a database can be made
      // under it at once (a route saved as "Walk", say).
      const std::u16string leaf = c.from.substr(c.from.rfind(u'\\') + 1);
      const std::string old(leaf.begin(), leaf.end());
      // The name includes the extension, as in Walk.rte. The map's old name is tried with the
      // route type too, since only the name is being checked.
      EXPECT_EQ(DmCreateDatabase(0, old.c_str(), kCreatorQarn, kTypeRteS, 0), 0);
      const LocalID made = DmFindDatabase(0, old.c_str());
      DmCloseDatabase(DmOpenDatabase(0, made, dmModeReadWrite));
      // Removes the trial database again so that it does not turn up in the lists opened for the
      // next kinds.
      EXPECT_EQ(DmDeleteDatabase(0, made), 0);
    }
    app->answer(IDOK);
  }
}

// Opening the map by its old position would bring up the message about Atlas. That box would be
// the topmost modal and dialog() null, which is how the mistake would show.
TEST_F(DataDialog, ARenamedMapIsOpenedByItsNewName) {
  Open(IDM_DATA_MAPS);
  Select(u"HarborFalls");  // position 1, after Atlas
  Command(IDC_DATA_RENAME);
  AnswerFile(u"Rename Map", u"Aaa");
  // "Aaa" sorts first: the map now at the old position is Atlas, which
  // does not load and would say so. The renamed map loaded: its flags are
  // back.
  ASSERT_TRUE(dialog());
  EXPECT_EQ(Rows(), (std::vector<Row>{{u"Aaa", u"Rudaza map", 0}, {u"Atlas", u"Type n/a", 2},
                                      {u"Second", u"Rudaza map", 0}}));
  EXPECT_EQ(app->read<std::u16string>([] { return std::u16string(SettingsGetActiveMap()); }),
            u"\\My Documents\\Aaa.pdb");
}

TEST_F(DataDialog, FindFileTakesOnlyTheKindsExtensions) {
  struct Case {
    int kind;
    std::u16string name;
    std::u16string refusal;  // empty: accepted
  };
  // The letter case of the extension counts differently by kind: maps, waypoints and logs are
  // tested with lower case accepted, and .PDB and .WPT refused, while routes take .rte, .RTE and
  // .PDB but not .pdb. The test creates none of these files, so the name alone decides.
  const Case cases[] = {
      {kKindMaps, u"a.pdb", u""},
      {kKindMaps, u"a.PDB", u"Selected file is not a valid map."},
      {kKindRoutes, u"a.rte", u""},
      {kKindRoutes, u"a.RTE", u""},
      {kKindRoutes, u"a.PDB", u""},
      {kKindRoutes, u"a.pdb", u"Selected file is not a valid route file."},
      {kKindRoutes, u"Town-Map.rte", u"Selected file is not a valid route file."},
      {kKindWaypoints, u"a.wpt", u""},
      {kKindWaypoints, u"a.WPT", u"Selected file is not a valid waypoint file."},
      {kKindLogs, u"a.gpl", u""},
      {kKindLogs, u"a.txt", u"Selected file is not a valid GPS log file."},
  };
  for (const Case& c : cases) {
    // -1 is neither accepted (1) nor refused (0), so it shows a picker that never returned. Both
    // this and the path buffer are written after run returns and must outlive the answers.
    int said = -1;
    char16_t path[260] = {};
    app->run([&] { said = DataOpenFilePicker(c.kind, path, u"\\My Documents"); });
    AnswerFile(u"Open", c.name);
    if (!c.refusal.empty()) {
      auto top = app->topModal();
      ASSERT_TRUE(top && top->messageBox);
      EXPECT_EQ(top->caption, u"I/O Error");
      app->answer(IDOK, c.refusal);
    }
    EXPECT_EQ(said, c.refusal.empty() ? 1 : 0) << std::string(c.name.begin(), c.name.end());
    if (c.refusal.empty()) {
      // A bare name comes back joined to the folder the picker was started in: a.rte gives \My
      // Documents\a.rte.
      EXPECT_EQ(std::u16string(path), u"\\My Documents\\" + c.name);
    }
  }
  // Through the button: a waypoint file from the second folder is added.
  root.WriteFile(u"\\Storage Card\\Maps\\Cabin.wpt", 40);
  Open(IDM_DATA_WPTS);
  Command(IDC_DATA_FINDFILE);
  AnswerFile(u"Open", u"\\Storage Card\\Maps\\Cabin.wpt");
  EXPECT_GE(RowOf(u"Cabin"), 0);
}

TEST_F(DataDialog, ShowAndHideTheActiveRouteAndLog) {
  // The fixture's own Walk.rte does not read as a route, so a readable one replaces it here;
  // Loop.gpl likewise gets a log with a position.
  root.WriteDirectRoute(u"\\My Documents\\Walk.rte", geoPoint{0x43000000, 0x68000000});
  root.WriteLog(u"\\Storage Card\\Maps\\Loop.gpl", geoPoint{0x43000000, 0x68000000});
  for (int menu : {IDM_DATA_ROUTES, IDM_DATA_LOGS}) {
    Open(menu);
    const std::u16string row = menu == IDM_DATA_ROUTES ? u"Walk" : u"Loop";
    Select(row);
    Command(IDC_DATA_SHOW);
    const std::u16string active = app->read<std::u16string>([menu] {
      return std::u16string(menu == IDM_DATA_ROUTES ? SettingsGetActiveItin() : SettingsGetActiveTrack());
    });
    EXPECT_TRUE(active.ends_with(menu == IDM_DATA_ROUTES ? u"Walk.rte" : u"Loop.gpl"));
    // The row is looked up again after Show, and image 1 is the one expected for an active file.
    // Show and Hide then trade places while the selection stays.
    EXPECT_EQ(Rows()[static_cast<std::size_t>(RowOf(row))].image, 1);
    EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, false, true}));
    Command(IDC_DATA_HIDE);
    EXPECT_EQ(app->read<std::u16string>([menu] {
                return std::u16string(menu == IDM_DATA_ROUTES ? SettingsGetActiveItin() : SettingsGetActiveTrack());
              }),
              u"");
    EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, true, false}));
    app->answer(IDOK);
  }
}

// Home has a position, whereas Walk is not a readable route; both must end the dialog with 1030
// and not the 1 of OK, and so must a log and a map.
TEST_F(DataDialog, GoToClosesWithItsOwnResultWhateverHappens) {
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home", 1, geoPoint{0x40000000, 0x50000000});
  struct Case {
    int menu;
    std::u16string row;
  };
  for (const Case& c : {Case{IDM_DATA_WPTS, u"Home"}, Case{IDM_DATA_ROUTES, u"Walk"}, Case{IDM_DATA_LOGS, u"Trip"},
                        Case{IDM_DATA_MAPS, u"Second"}}) {
    Open(c.menu);
    Select(c.row);
    Command(IDC_DATA_GOTO);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(result, 1030);
  }
}

TEST_F(DataDialog, DetailsOfALogShowsLoadingWhileItsDialogRuns) {
  Open(IDM_DATA_LOGS);
  // Kept now because dialog() is null while GPS Log Info lies on top. The label and buttons
  // underneath are then read through this handle with GetDlgItem, not through Item().
  HWND data = dialog();
  Select(u"Trip");
  Command(IDC_DATA_DETAILS);
  auto logInfo = app->topModal();
  ASSERT_TRUE(logInfo && logInfo->caption == u"GPS Log Info");
  const bool loading = app->read<bool>([data] { return IsWindowVisible(GetDlgItem(data, IDC_DATA_LOADING)) != FALSE; });
  std::vector<bool> during;
  for (int id : kActions) during.push_back(app->read<bool>([data, id] { return IsWindowEnabled(GetDlgItem(data, id)) != FALSE; }));
  EXPECT_TRUE(loading);
  EXPECT_EQ(during, std::vector<bool>(6, false));
  app->answer(IDOK, u"GPS Log Info");
  EXPECT_FALSE(app->visible(Item(IDC_DATA_LOADING)));
  // The buttons return to what the selection calls for: Trip is selected but not active, so Show
  // is on and Hide is off.
  EXPECT_EQ(Actions(), (std::vector<bool>{true, true, true, true, true, false}));
  app->answer(IDOK);
  // Rewritten with an id and a description so that Wpt Info has a waypoint it can read.
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home", 1);
  Open(IDM_DATA_WPTS);
  Select(u"Home");
  Command(IDC_DATA_DETAILS);
  app->answer(IDCANCEL, u"Wpt Info");
  app->answer(IDOK);
  Open(IDM_DATA_ROUTES);
  Select(u"Walk");
  Command(IDC_DATA_DETAILS);
  // Walk.rte is no readable route: the Directions dialog says so and stays.
  app->answer(IDOK, u"Error reading Route package");
  app->answer(IDOK, u"Directions");
  ASSERT_TRUE(dialog());
}

TEST_F(DataDialog, DirectoriesRunsManageMapsAndRefillsTheMaps) {
  Open(IDM_DATA_MAPS);
  // The same button id serves Find File for the other kinds; for maps it runs Manage Maps.
  Command(IDC_DATA_FINDFILE);
  auto top = app->topModal();
  ASSERT_TRUE(top && top->caption == u"Manage Maps");
  app->answer(IDOK);
  ASSERT_TRUE(dialog());
  // Still three after the list is filled again: the refill must replace the rows, not add to them.
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(DataDialog, TheWaypointListDropsFinishPointsUnlessTrackingToALocation) {
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home", 5);
  root.WriteWaypoint(u"\\My Documents\\Work.wpt", u"Finish ", 5);
  // The order matters. Opening the list with location 0 deletes Work.wpt from the disk, so the
  // pass that expects the file to survive has to come first.
  for (bool toLocation : {true, false}) {
    // Set before Open, because the finish points are dropped while the list is being opened. Home,
    // Work and Far give three rows, or two once Work is gone.
    routes::Tracking().location = toLocation ? 1 : 0;
    Open(IDM_DATA_WPTS);
    EXPECT_EQ(Exists(u"\\My Documents\\Work.wpt"), toLocation);
    EXPECT_EQ(Rows().size(), toLocation ? 3u : 2u);
    app->answer(IDOK);
  }
}

TEST_F(DataDialog, HelpKeyOpensTopicOne) {
  Open(IDM_DATA_MAPS);
  HWND d = dialog();
  platform::shell::ClearProcessRequests();
  // WM_HELP is sent with a null lParam, so the topic has to come from the dialog itself and not
  // from a HELPINFO.
  app->run([d] { SendMessageW(d, WM_HELP, 0, 0); });
  const auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].commandLine, u"file:qn_data_dialog.htm#Main_Contents");
}

}  // namespace
