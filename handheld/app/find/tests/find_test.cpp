// Find over the catalogue fixture's handheld root (the sample town, its
// second map, waypoint files) with one more map, "Portland", and a contacts
// file: the name lists, the choices, a search's results by match and by
// proximity, the contacts, pause, resume and clicks, Go To, pick mode and
// Item Info, and a stress of all of them while the workers run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "find/find.h"
#include "fixture.h"
#include "internal.h"
#include "lists/lists.h"
#include "map/dm.h"
#include "map/search.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/com.h"
#include "platform/files.h"
#include "platform/views.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/mainwindow.h"
#include "ui/test_app.h"
#include "waypoint/waypoint.h"

namespace {

using namespace qarnhh;
using namespace std::chrono_literals;
namespace mb = mapbuilder;

HWND g_main = nullptr;

void MakeMain() { g_main = testing_support::MakeMainWithPanel(u"FindMain"); }

// Map units are 8388608 to the degree with an offset of 256 degrees, so 0 becomes 2147483648.
// Longitudes grow eastward; latitudes are subtracted, so they grow southward.
std::uint32_t Lon(double degrees) { return static_cast<std::uint32_t>((degrees + 256.0) * 8388608.0); }
std::uint32_t Lat(double degrees) { return static_cast<std::uint32_t>((256.0 - degrees) * 8388608.0); }

// Portland, Maine: Main St with its house numbers (2-98 even on the left,
// 1-99 odd on the right, rising eastward) and the town's point; places
// spelled in two cases to try the merge.
mb::MapImage PortlandMap() {
  // The corners are the north-west and the south-east of the tile; the points below are counted
  // from its west and north edges.
  mb::Tile t = mb::Tile::Spanning({Lon(-70.27), Lat(43.67), Lon(-70.25), Lat(43.65)});
  // Runs from the west edge eastward, so low house numbers lie in the west, which the position
  // checks rely on.
  const auto main = t.AddShape({.kind = 3, .classCode = 0x11070C10, .points = {{0, 128}, {200, 128}},
                                .ranges = {{2, 98, 1, 99, 0}}});
  const auto town = t.AddSearchable({.kind = 128, .classCode = 0x22054u << 10, .point = {100, 100},
                                     .names = {"Portland"}});
  auto label = t.AddSearchable({.kind = 130, .classCode = 0x11070C10, .shapes = {main}, .names = {"Main St"}});
  // Six cafes at x 20 to 120. With the town and Main St they make the 8 map places that the count
  // test expects.
  for (int i = 1; i <= 6; ++i)
    label = t.AddSearchable({.kind = 128, .classCode = 0x08814C00, .point = {static_cast<std::uint8_t>(20 * i), 60},
                             .names = {"Cafe " + std::to_string(i)}});
  // Ties the street and the labels to place 0, the first entry of Places below, which is why Item
  // Info shows "Portland, Maine 04101".
  t.AddGroup({.place = 0, .firstShape = main, .lastShape = main, .firstLabel = town, .lastLabel = label});
  mb::MapBuilder b;
  b.Name("Portland").Center(Lon(-70.26), Lat(43.66)).Mag(13);
  b.AddTile(12, t);
  // The second entry repeats the first in lower case with another ZIP: the names must merge, the
  // ZIPs must not.
  b.Places({{"Maine", "Portland", "04101"}, {"maine", "portland", "04102"}, {"Maine", "bar Harbor", "04609"}});
  return b.Build();
}

// Three cases for locating a contact: Ann has a business and a home address in different towns,
// Bob a city and state without a street, and Carl a town that no map has.
constexpr const char* kContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Business;Ann;;;\r\n"
    "ADR;TYPE=work:;;12 Main St;Portland;ME;04101\r\nADR;TYPE=home:;;1 Elm;Salem;OR;97301\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Home;Bob;Q;;\r\nADR;HOME:;;;Portland;ME;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Nowhere;Carl;;;\r\nADR:;;1 Nowhere Rd;Atlantis;;\r\nEND:VCARD\r\n";

// A results row as the list shows it, without its record; RecordOf fetches that.
struct Row {
  std::u16string name, column;
  int image;
};

// Each test runs a real app with its own root folder. The test thread drives the dialogs through
// app, whose calls run on the dialog's thread, while the search workers run beside both.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DmSuppSetActivePath(u"\\My Documents");
    ASSERT_EQ(PortlandMap().Write("Portland.pdb"), 0);
    std::ofstream(root.Linux(u"\\contacts.vcf"), std::ios::binary) << kContacts;
    root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Home", 7, geoPoint{Lon(-122.34), Lat(47.61)}, u"by the lake");
    root.WriteWaypoint(u"\\My Documents\\Work.wpt", u"Main office", 8, geoPoint{Lon(-122.35), Lat(47.60)});
    // Lets a test hold a worker in the middle of its open step: set block, start the search, and
    // wait for blocked. The worker stays in this hook until block is cleared.
    qarnhh::waypoint_test::SetReadHook([this](const char16_t* path) {
      // The catalogue lists Home first: its row is shown before this holds.
      if (std::u16string(path).ends_with(u"Work.wpt") && block.load()) {
        blocked = true;
        while (block.load()) std::this_thread::sleep_for(1ms);
      }
    });
    // Counted before the app starts, so TearDown can tell whether every handle opened since has
    // been closed.
    handles = platform::OpenHandleCount();
    app = std::make_unique<ui::test::App>([] { MakeMain(); });
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
      // Keeps query text saved by one test from showing up in the next.
      qarnhh::FindSettingsReset();
    });
    ASSERT_FALSE(app->topModal().has_value());
  }
  void TearDown() override {
    // A held worker would keep its dialog from closing, so it is let go before anything else.
    block = false;
    // Closes whatever dialogs a failed test left open, the topmost first, with a bound in case one
    // does not close.
    for (int i = 0; i < 4 && app->topModal(); ++i) app->answer(IDOK);
    app->run([] {
      MapViewDestroy();
      CatalogsShutdown();
    });
    // The app must be gone before the handles and the COM objects are counted.
    app.reset();
    EXPECT_EQ(platform::OpenHandleCount(), handles);
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    // The hook holds a pointer to this fixture, so it must not outlast it.
    qarnhh::waypoint_test::SetReadHook(nullptr);
  }

  // Looks at the topmost modal dialog alone: while the results are up, Find() gives null although
  // the Find dialog still exists under them.
  HWND Dialog(const char16_t* caption) {
    auto top = app->topModal();
    return top && !top->messageBox && top->caption == caption ? top->hwnd : nullptr;
  }
  HWND Find() { return Dialog(u"Find"); }
  // The dialog's thread counts as idle while it waits for a worker that is
  // busy in the map library, so an action may return before the dialog it
  // opens is up.
  HWND WaitFor(const char16_t* caption) {
    for (int i = 0; i < 2000; ++i) {
      if (HWND h = Dialog(caption)) return h;
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
  HWND ResultsDlg() { return Dialog(u"Find Results"); }
  // Window calls go through app->read so that they run on the dialog's thread.
  HWND Item(HWND dialog, int id) {
    return app->read<HWND>([dialog, id] { return GetDlgItem(dialog, id); });
  }
  // Waits until no worker runs and none is about to: the step message the
  // dialog handles between two steps can start the next worker, so the
  // workers count as done only when they are still idle once the queue is.
  void WaitWorkers() {
    auto idle = [this] { return app->read<bool>([] { return find::FindWorkersIdle(); }); };
    // Gives up after about eight seconds, so a stuck worker fails the test instead of hanging it.
    for (int i = 0; i < 4000; ++i) {
      if (idle()) {
        app->waitIdle();
        if (idle()) return;
      }
      std::this_thread::sleep_for(2ms);
    }
    FAIL() << "the workers did not end";
  }
  // Waits for the workers that fill the name lists, so a test starts with complete lists.
  void OpenFind() {
    app->run([] { qarnhh::FindDialogShow(g_main); });
    ASSERT_TRUE(Find()) << "no Find dialog";
    WaitWorkers();
  }
  // Returns once the results dialog is up, not when the search is over; tests that need the rows
  // call WaitWorkers next, and the pause tests depend on not waiting.
  void Search(const std::u16string& text) {
    HWND f = Find();
    app->run([f, text] { SetDlgItemTextW(f, IDC_FIND_TEXT, text.c_str()); });
    app->command(f, IDC_FIND_SEARCH);
    ASSERT_TRUE(WaitFor(u"Find Results")) << "no results";
  }
  std::vector<Row> Rows() {
    HWND list = Item(ResultsDlg(), IDC_RESULTS_LIST);
    return app->read<std::vector<Row>>([list] {
      std::vector<Row> rows;
      const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        Row r;
        // Column 0 is the name, column 1 the score or the distance.
        for (int c = 0; c < 2; ++c) {
          char16_t text[300] = {};
          LVITEMW item{};
          item.iSubItem = c;
          item.pszText = text;
          item.cchTextMax = 300;
          SendMessageW(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
          (c == 0 ? r.name : r.column) = text;
        }
        r.image = ListViewGetItemImage(list, i);
        rows.push_back(r);
      }
      return rows;
    });
  }
  // Looks for the exact full text, with its " | " parts, and gives the first such row. A missing
  // row fails the test and returns -1.
  int RowOf(const std::u16string& name) {
    const auto rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
    return -1;
  }
  // Goes the way the dialog does: from the row to its parameter, and from that slot to the record.
  find::FindResult RecordOf(int row) {
    HWND list = Item(ResultsDlg(), IDC_RESULTS_LIST);
    return app->read<find::FindResult>([list, row] {
      find::FindResult r{};
      find::Results().Get(static_cast<int>(ListViewGetItemParam(list, row)), &r);
      return r;
    });
  }
  void TapRow(int row) {
    HWND list = Item(ResultsDlg(), IDC_RESULTS_LIST);
    RECT r = app->read<RECT>([list] {
      RECT rect{};
      GetWindowRect(list, &rect);
      return rect;
    });
    // Assumes a header of 18 pixels and rows of 16, and aims at the middle of a row: row 0 is 26
    // below the top. A row number beyond the list is held 3 pixels above the bottom edge.
    app->tap(r.left + 40, std::min<int>(r.top + 18 + 16 * row + 8, r.bottom - 3));
  }
  std::u16string Text(HWND dialog, int id) { return app->text(Item(dialog, id)); }
  // The picture goes to a temporary folder; set QARN_KEEP_PNGS to a folder to keep a copy.
  void Shot(const std::string& name) {
    const std::string path = (png.path() / name).string();
    ASSERT_TRUE(app->screenshot(path));
    if (const char* keep = std::getenv("QARN_KEEP_PNGS"))
      std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  catalog_fixture::Root root;
  testing_support::TempDir png;
  std::unique_ptr<ui::test::App> app;
  std::size_t handles = 0;
  // Written by the test thread and read in the hook on the worker's thread; blocked goes the other
  // way.
  std::atomic<bool> block{false};
  std::atomic<bool> blocked{false};
};

TEST_F(FindTest, NameListsMergeCaseAndRebuildPerChoice) {
  OpenFind();
  HWND f = Find();
  // Names in another case are skipped; the rest follow "all" in
  // case-sensitive order, so "bar Harbor" goes after every capital.
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_STATE)), (std::vector<std::u16string>{u"all", u"Maine", u"OR", u"WA"}));
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_CITY)),
            (std::vector<std::u16string>{u"all", u"Cedar Point", u"Harbor Falls", u"Portland", u"Riverton", u"Salem",
                                         u"bar Harbor"}));
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_ZIP)),
            (std::vector<std::u16string>{u"all", u"04101", u"04102", u"04609", u"97201", u"97301", u"98101", u"98102",
                                         u"98110"}));
  // Entry 0 is "all", so nothing is restricted at first.
  for (int id : {IDC_FIND_STATE, IDC_FIND_CITY, IDC_FIND_ZIP}) EXPECT_EQ(app->selection(Item(f, id)), 0);
  Shot("find.png");

  app->choose(Item(f, IDC_FIND_STATE), u"OR");
  WaitWorkers();
  // A choice narrows the lists after it but not its own: the states keep all 4 entries, while
  // towns and ZIPs shrink to those of OR.
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_STATE)).size(), 4u);
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_CITY)), (std::vector<std::u16string>{u"all", u"Riverton", u"Salem"}));
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_ZIP)), (std::vector<std::u16string>{u"all", u"97201", u"97301"}));

  app->choose(Item(f, IDC_FIND_CITY), u"Salem");
  WaitWorkers();
  // The towns still follow the state alone, so Riverton stays; the ZIPs now follow the town as
  // well.
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_CITY)), (std::vector<std::u16string>{u"all", u"Riverton", u"Salem"}));
  EXPECT_EQ(app->selection(Item(f, IDC_FIND_CITY)), 2);
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_ZIP)), (std::vector<std::u16string>{u"all", u"97301"}));

  app->choose(Item(f, IDC_FIND_ZIP), u"97301");
  WaitWorkers();
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_ZIP)), (std::vector<std::u16string>{u"all", u"97301"}));
  const auto sel = app->read<find::Selection>([] { return find::CurrentSelection(); });
  EXPECT_EQ(sel.state, u"OR");
  EXPECT_EQ(sel.town, u"Salem");
  EXPECT_EQ(sel.zip, u"97301");
}

TEST_F(FindTest, ReopenedDialogShowsDefaultsAndKeepsTheSavedText) {
  OpenFind();
  HWND f = Find();
  // Changes type, limit and sort away from their defaults, so that the second opening can show
  // that they were not kept.
  app->choose(Item(f, IDC_FIND_TYPE), 3);
  app->choose(Item(f, IDC_FIND_MAX), 0);
  app->choose(Item(f, IDC_FIND_SORT), 1);
  EXPECT_EQ(app->read<int>([] { return find::State().limit.load(); }), 10);
  EXPECT_EQ(app->read<int>([] { return find::State().sort.load(); }), find::kSortProximity);
  EXPECT_EQ(app->read<std::uint32_t>([] { return find::State().classFilter.load(); }), 0x40000722u);
  app->type(Item(f, IDC_FIND_TEXT), u"Harbor");
  app->command(f, IDOK);
  EXPECT_FALSE(Find());
  // OK has stored the text in the settings, from where the second opening reads it.
  EXPECT_EQ(std::u16string(app->read<const char16_t*>([] { return SettingsGetQuery(); })), u"Harbor");

  OpenFind();
  f = Find();
  EXPECT_EQ(app->selection(Item(f, IDC_FIND_TYPE)), 0);
  EXPECT_EQ(app->entries(Item(f, IDC_FIND_MAX))[static_cast<std::size_t>(app->selection(Item(f, IDC_FIND_MAX)))], u"50");
  EXPECT_EQ(app->selection(Item(f, IDC_FIND_SORT)), 0);
  // The shared state must return to the defaults too, not just the lists on the screen, because
  // the search reads the state.
  EXPECT_EQ(app->read<int>([] { return find::State().limit.load(); }), 50);
  EXPECT_EQ(app->read<int>([] { return find::State().sort.load(); }), find::kSortMatch);
  EXPECT_EQ(app->read<std::uint32_t>([] { return find::State().classFilter.load(); }), 0u);
  EXPECT_EQ(app->text(Item(f, IDC_FIND_TEXT)), u"Harbor");
  // An empty field at close keeps the saved text.
  app->command(f, IDC_FIND_CLEAR);
  EXPECT_EQ(app->text(Item(f, IDC_FIND_TEXT)), u"");
  // Closing by message must treat the empty field as the OK button does.
  app->run([f] { SendMessageW(f, WM_CLOSE, 0, 0); });
  EXPECT_FALSE(Find());
  EXPECT_EQ(std::u16string(app->read<const char16_t*>([] { return SettingsGetQuery(); })), u"Harbor");
}

TEST_F(FindTest, ResultsByMatchWithWaypointsAndHouseNumber) {
  OpenFind();
  Search(u"12 Main St, Portland, ME");
  WaitWorkers();
  HWND r = ResultsDlg();
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search done.");
  // Done hides the button, as there is nothing left to pause.
  EXPECT_FALSE(app->visible(Item(r, IDC_RESULTS_PAUSE)));
  // The qualifiers replaced the lists' choices: only Portland's Main St.
  const auto sel = app->read<find::Selection>([] { return find::CurrentSelection(); });
  EXPECT_EQ(sel.town, u"Portland");
  EXPECT_EQ(sel.state, u"Maine");
  const auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  // The number leads the street name because the search found it within the street's range.
  EXPECT_EQ(rows[0].name, u"12 Main St");
  // The icon and class of a house number, not those of the street.
  EXPECT_EQ(rows[0].image, 6);
  const find::FindResult top = RecordOf(0);
  EXPECT_EQ(top.classCode, 0x40000724u);
  // 12 on the left range 2-98: a little way east of the west end.
  EXPECT_GT(top.position.x, Lon(-70.27));
  // The tile is 0.02 degrees wide, so this bound is its middle; number 12 of 98 must lie in the
  // western half.
  EXPECT_LT(top.position.x, Lon(-70.26));
  EXPECT_EQ(rows[0].column, find::MatchText(top.score));
  // Nothing was cut off by the limit, so found and shown are both the number of rows.
  EXPECT_EQ(Text(r, IDC_RESULTS_COUNT), find::CountLineText(static_cast<int>(rows.size()), static_cast<int>(rows.size())));
  Shot("results-match.png");
}

// Return in the text presses the default button, Search, and leaves the
// Find dialog under its results rather than closing it as OK.
TEST_F(FindTest, ReturnSearches) {
  OpenFind();
  HWND f = Find();
  app->type(Item(f, IDC_FIND_TEXT), u"Main St");
  app->key(VK_RETURN);
  ASSERT_TRUE(WaitFor(u"Find Results")) << "Return did not search";
  WaitWorkers();
  // Find() would give null here anyway, because the results are on top; IsWindow tells whether the
  // dialog below still lives.
  EXPECT_TRUE(app->read<BOOL>([f] { return IsWindow(f); }));
  EXPECT_FALSE(Rows().empty());
}

TEST_F(FindTest, ResultsByProximityAndContacts) {
  OpenFind();
  HWND f = Find();
  app->choose(Item(f, IDC_FIND_SORT), 1);
  // An empty text matches every name, so waypoints, contacts and map places are all listed
  // together.
  Search(u"");
  WaitWorkers();
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 5u);
  // Sorted by distance; the contact without a place last, with "?".
  double last = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const find::FindResult rec = RecordOf(static_cast<int>(i));
    // Starting from -1, each distance must be at least the one before; equal distances are
    // allowed.
    EXPECT_GE(rec.distance, last) << i;
    last = rec.distance;
  }
  EXPECT_EQ(rows.back().column, u"?");
  EXPECT_EQ(rows.back().name, u"Carl Nowhere | 1 Nowhere Rd | Atlantis");
  EXPECT_EQ(rows.back().image, 4);
  const find::FindResult carl = RecordOf(static_cast<int>(rows.size()) - 1);
  EXPECT_EQ(carl.distance, find::kUnknownDistance);
  // Contacts share this id, as they have no place key.
  EXPECT_EQ(carl.id, 0xFFFFFFFFu);
  // Ann is placed by her business address (the house on Main St), Bob by
  // his home town.
  const int ann = RowOf(u"Ann Business | 12 Main St | Portland, ME 04101");
  const int bob = RowOf(u"Bob Q Home | Portland, ME");
  ASSERT_GE(ann, 0);
  ASSERT_GE(bob, 0);
  EXPECT_TRUE(find::PositionKnown(RecordOf(ann).position));
  // The western half of Main St, where number 12 lies; her home address in Salem would be far to
  // the west, so the row's text above settles which address was used.
  EXPECT_LT(RecordOf(ann).position.x, Lon(-70.26));
  EXPECT_TRUE(find::PositionKnown(RecordOf(bob).position));
  // Without a street he is placed at the town's own point, the same one as the row "Portland".
  EXPECT_EQ(RecordOf(bob).position.x, RecordOf(RowOf(u"Portland")).position.x);
  EXPECT_TRUE(rows[0].column.ends_with(u" N") || rows[0].column.find(u" ft ") != std::u16string::npos ||
              rows[0].column.find(u" mi ") != std::u16string::npos)
      << std::string(rows[0].column.begin(), rows[0].column.end());
  // The waypoint's note is joined to its name in the row.
  const int home = RowOf(u"Home | by the lake");
  EXPECT_EQ(rows[static_cast<std::size_t>(home)].image, 2);
  EXPECT_EQ(RecordOf(home).classCode, 0x40000721u);
  // The id that SetUp wrote into the waypoint file.
  EXPECT_EQ(RecordOf(home).id, 7u);
  Shot("results-proximity.png");
}

// The count line counts the waypoints and contacts shown before the map
// query opened: 2 waypoints, 3 contacts and 8 map places, 10 shown.
TEST_F(FindTest, CountLineKeepsTheMatchesFoundBeforeTheMapQuery) {
  OpenFind();
  // Below the number of matches, so that the found count and the shown count differ.
  app->choose(Item(Find(), IDC_FIND_MAX), u"10");
  Search(u"");
  WaitWorkers();
  EXPECT_EQ(Rows().size(), 10u);
  EXPECT_EQ(Text(ResultsDlg(), IDC_RESULTS_COUNT), u"13 matches found, top 10 shown.");
}

TEST_F(FindTest, ContactsTypeSearchesOnlyTheContacts) {
  OpenFind();
  app->choose(Item(Find(), IDC_FIND_TYPE), u"Contacts");
  Search(u"Ann");
  WaitWorkers();
  const auto rows = Rows();
  // Neither the waypoints nor the map may add a row under this type.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, u"Ann Business | 12 Main St | Portland, ME 04101");
  EXPECT_EQ(Text(ResultsDlg(), IDC_RESULTS_COUNT), u"1 match found.");
}

TEST_F(FindTest, PauseInTheOpenStepThenResume) {
  OpenFind();
  // Set before the search starts, so the worker is sure to meet the hook in its open step.
  block = true;
  Search(u"Main");
  while (!blocked.load()) std::this_thread::sleep_for(1ms);
  HWND r = ResultsDlg();
  // Pause waits for the worker, which is held inside its step: release it
  // from another thread once the dialog's thread waits.
  std::thread release([this] {
    std::this_thread::sleep_for(20ms);
    block = false;
  });
  app->command(r, IDC_RESULTS_PAUSE);
  release.join();
  WaitWorkers();
  EXPECT_EQ(Text(r, IDC_RESULTS_PAUSE), u"Resume");
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search paused.");
  // The pause button stops the worker altogether, so the state is kSearchEnded and not
  // kSearchPaused; the label alone says "Resume".
  EXPECT_EQ(app->read<int>([] { return find::State().searchState.load(); }), find::kSearchEnded);
  EXPECT_TRUE(app->read<bool>([] { return find::SearchQueryOpen(); }));  // opened by the step it finished
  // The rows so far come from the open step; the map places follow when the search resumes.
  const std::size_t before = Rows().size();
  app->command(r, IDC_RESULTS_PAUSE);
  EXPECT_EQ(Text(r, IDC_RESULTS_PAUSE), u"Pause");
  WaitWorkers();
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search done.");
  // More rows can appear only if Resume went on to the tiles of the query that was already open.
  EXPECT_GT(Rows().size(), before);
}

TEST_F(FindTest, ClickPausesAndEnablesGoToOnlyForAKnownPosition) {
  OpenFind();
  Search(u"Carl");
  WaitWorkers();
  HWND r = ResultsDlg();
  // Both buttons stay off until a row is clicked, even after the search has ended.
  EXPECT_FALSE(app->enabled(Item(r, IDC_RESULTS_GOTO)));
  EXPECT_FALSE(app->enabled(Item(r, IDC_RESULTS_INFO)));
  TapRow(RowOf(u"Carl Nowhere | 1 Nowhere Rd | Atlantis"));
  // His address could not be located, so there is nowhere to go, but Item Info still has his text
  // to show.
  EXPECT_FALSE(app->enabled(Item(r, IDC_RESULTS_GOTO)));
  EXPECT_TRUE(app->enabled(Item(r, IDC_RESULTS_INFO)));
  // The search was over before the click; the label and the status change all the same.
  EXPECT_EQ(Text(r, IDC_RESULTS_PAUSE), u"Resume");
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search paused.");
  TapRow(30);  // below the rows
  EXPECT_FALSE(app->enabled(Item(r, IDC_RESULTS_INFO)));
}

TEST_F(FindTest, ClickWhileTheWorkerRunsHoldsItUntilResume) {
  OpenFind();
  block = true;
  Search(u"");
  while (!blocked.load()) std::this_thread::sleep_for(1ms);
  HWND r = ResultsDlg();
  // The row is Home, added before the worker was held at the second waypoint file.
  ASSERT_EQ(Rows().size(), 1u);
  // Unlike the pause button, a click does not wait for the worker, so it can be made here while
  // the worker is still held.
  TapRow(0);
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search paused.");
  block = false;
  // The worker finishes its step and then waits: still paused, no new rows.
  std::this_thread::sleep_for(50ms);
  app->waitIdle();
  EXPECT_EQ(app->read<int>([] { return find::State().searchState.load(); }), find::kSearchPaused);
  // The worker is alive, asleep on its event, so it does not count as idle.
  EXPECT_FALSE(app->read<bool>([] { return find::FindWorkersIdle(); }));
  app->command(r, IDC_RESULTS_PAUSE);
  WaitWorkers();
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search done.");
}

// A pause (by a click) while the open step runs, resumed before that step
// ends: the search goes on from the state the step reached, and does not
// stay paused because no query was open yet when Resume was pressed.
TEST_F(FindTest, ResumeWhileThePausedStepStillRuns) {
  OpenFind();
  block = true;
  Search(u"");
  while (!blocked.load()) std::this_thread::sleep_for(1ms);
  HWND r = ResultsDlg();
  ASSERT_EQ(Rows().size(), 1u);
  TapRow(0);
  // The command below waits for the held worker, so the release has to come from another thread.
  std::thread release([this] {
    std::this_thread::sleep_for(20ms);
    block = false;
  });
  app->command(r, IDC_RESULTS_PAUSE);
  release.join();
  WaitWorkers();
  EXPECT_EQ(Text(r, IDC_RESULTS_STATUS), u"Search done.");
  // The two waypoints alone would make 2 rows; more show that the contacts and the map were
  // searched as well.
  EXPECT_GT(Rows().size(), 2u);
}

TEST_F(FindTest, GoToCentresTheMapAndClosesFind) {
  OpenFind();
  Search(u"12 Main St, Portland, ME");
  WaitWorkers();
  const find::FindResult top = RecordOf(0);
  // Below the level that Go To raises to, so the change to 12 at the end of the test can be seen.
  app->run([] { mapSetMag(MapGetHandle(), 9); });
  TapRow(0);
  ASSERT_TRUE(app->enabled(Item(ResultsDlg(), IDC_RESULTS_GOTO)));
  EXPECT_EQ(Text(ResultsDlg(), IDC_RESULTS_GOTO), u"Go To");
  app->command(ResultsDlg(), IDC_RESULTS_GOTO);
  // Go To closes the results and the Find dialog beneath them.
  EXPECT_FALSE(app->topModal().has_value());
  const geoPoint centre = app->read<geoPoint>([] {
    geoPoint c{};
    mapGetCenter(MapGetHandle(), &c);
    return c;
  });
  // Two units are far less than a millionth of a degree; they allow for rounding in the centre.
  EXPECT_NEAR(static_cast<double>(centre.x), static_cast<double>(top.position.x), 2);
  EXPECT_NEAR(static_cast<double>(centre.y), static_cast<double>(top.position.y), 2);
  EXPECT_EQ(app->read<int>([] {
    Int8 m = 0;
    mapGetMag(MapGetHandle(), &m);
    return static_cast<int>(m);
  }),
            12);
}

TEST_F(FindTest, PickModeHandsTheResultBack) {
  int picked = -1;
  // The name and position start with values that are neither a result nor the cleared state, so
  // the checks show that both were written.
  char16_t name[32] = {u'x'};
  geoPoint at{1, 1};
  // picked is set when the dialog closes, not when run returns, so the variables captured by
  // reference must live until then.
  app->run([&] { picked = qarnhh::FindDialogRun(g_main, name, &at); });
  ASSERT_TRUE(Find());
  WaitWorkers();
  Search(u"Home");
  WaitWorkers();
  // Pick mode changes the label, and the button then hands the record back instead of moving the
  // map.
  EXPECT_EQ(Text(ResultsDlg(), IDC_RESULTS_GOTO), u"Select");
  TapRow(RowOf(u"Home | by the lake"));
  app->command(ResultsDlg(), IDC_RESULTS_GOTO);
  EXPECT_FALSE(app->topModal().has_value());
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(std::u16string(name), u"Home | by the lake");
  EXPECT_EQ(at.x, Lon(-122.34));

  // Closed without a choice: empty name, position 0.
  app->run([&] { picked = qarnhh::FindDialogRun(g_main, name, &at); });
  WaitWorkers();
  app->command(Find(), IDOK);
  // The results of the first pick must not come back: a close without a choice returns 0 and
  // clears both outputs.
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(at.x, 0u);
}

TEST_F(FindTest, ItemInfoPerResultKind) {
  OpenFind();
  Search(u"");
  WaitWorkers();
  // A row to click and the texts that Item Info must show for it; known tells whether it has a
  // position.
  struct Case {
    std::u16string row;
    std::u16string name1, name2, name3, place;
    bool known;
  };
  // The split drops the '|' and the one character after it, so the space before the '|' stays:
  // "Home | by the lake" gives "Home " and "by the lake". Only the map place gets a place line.
  const Case cases[] = {
      {u"Home | by the lake", u"Home ", u"by the lake", u"", u"", true},
      {u"Carl Nowhere | 1 Nowhere Rd | Atlantis", u"Carl Nowhere ", u"1 Nowhere Rd ", u"Atlantis", u"", false},
      {u"Portland", u"Portland", u"", u"", u"Portland, Maine 04101", true},
  };
  for (const Case& c : cases) {
    const int row = RowOf(c.row);
    ASSERT_GE(row, 0);
    TapRow(row);
    app->command(ResultsDlg(), IDC_RESULTS_INFO);
    HWND info = Dialog(u"Item Info");
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(info, IDC_INFO_NAME1), c.name1);
    EXPECT_EQ(Text(info, IDC_INFO_NAME2), c.name2);
    EXPECT_EQ(Text(info, IDC_INFO_NAME3), c.name3);
    EXPECT_EQ(Text(info, IDC_INFO_PLACE), c.place);
    if (c.known)
      EXPECT_NE(Text(info, IDC_INFO_POSITION), u"Unknown");
    else
      EXPECT_EQ(Text(info, IDC_INFO_POSITION), u"Unknown");
    if (c.row == u"Portland") Shot("iteminfo.png");
    app->command(info, IDOK);
  }
  // Without a record, and a name that ends in '|' (the split stops at its
  // end instead of taking the terminator as the character after it).
  app->run([] { find::RunItemInfo(g_main, nullptr); });
  EXPECT_EQ(Text(Dialog(u"Item Info"), IDC_INFO_NAME1), u"No Info");
  app->command(Dialog(u"Item Info"), IDOK);
  // Static, because run returns while the dialog is still open and the record must outlast it.
  static find::FindResult ends{};
  find::SetResultName(ends, u"Solo|");
  // The waypoint class, so Item Info does not look the id up as a place key.
  ends.classCode = 0x40000721;
  app->run([] { find::RunItemInfo(g_main, &ends); });
  EXPECT_EQ(Text(Dialog(u"Item Info"), IDC_INFO_NAME1), u"Solo");
  EXPECT_EQ(Text(Dialog(u"Item Info"), IDC_INFO_NAME2), u"");
  app->command(Dialog(u"Item Info"), IDOK);
}

// Checks few results on purpose: it passes if no action hangs or crashes, every round ends without
// a dialog, and TearDown finds no handle or object left.
TEST_F(FindTest, StressOfEveryActionWhileWorkersRun) {
  for (int round = 0; round < 6; ++round) {
    app->run([] { qarnhh::FindDialogShow(g_main); });
    HWND f = Find();
    ASSERT_TRUE(f);
    // Entries 1, 2 and 3 in turn, passing over "all", so each round makes the lists reload.
    app->choose(Item(f, IDC_FIND_STATE), 1 + round % 3);
    app->choose(Item(f, IDC_FIND_CITY), 1);
    app->choose(Item(f, IDC_FIND_SORT), round % 2);
    app->run([f] { SetDlgItemTextW(f, IDC_FIND_TEXT, u"a"); });
    // No wait for the list workers here: the search starts while they may still be running.
    app->command(f, IDC_FIND_SEARCH);
    HWND r = WaitFor(u"Find Results");
    ASSERT_TRUE(r);
    // Pause, resume, click and resume follow one another without waiting, so they meet the worker
    // at different points in each round.
    app->command(r, IDC_RESULTS_PAUSE);
    app->command(r, IDC_RESULTS_PAUSE);
    TapRow(0);
    app->command(r, IDC_RESULTS_PAUSE);
    if (round % 2)
      app->command(r, IDOK);
    else
      app->run([r] { SendMessageW(r, WM_CLOSE, 0, 0); });
    // Closes the results if they are still up after the first close.
    if (ResultsDlg()) app->command(ResultsDlg(), IDOK);
    ASSERT_TRUE(WaitFor(u"Find"));
    // Rounds 0 and 3 close the Find dialog by message, the others by its button.
    if (round % 3 == 0)
      app->run([f] { SendMessageW(f, WM_CLOSE, 0, 0); });
    else
      app->command(f, IDOK);
    EXPECT_FALSE(app->topModal().has_value());
  }
  // Closing the dialogs must have ended their workers, with no extra wait.
  EXPECT_TRUE(app->read<bool>([] { return find::FindWorkersIdle(); }));
}

}  // namespace
