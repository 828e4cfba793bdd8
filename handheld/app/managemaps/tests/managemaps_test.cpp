// Manage Maps over the catalogue fixture's root: the folder tree as it
// expands and collapses, its check boxes and the map folder list behind
// them, and the rescan that only a change brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "fixture.h"
#include "managemaps/managemaps.h"
#include "mapview/mapview.h"
#include "platform/files.h"
#include "platform/views.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"
#include "testing/image.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;

// Drives the Manage Maps dialog with taps and tree messages, then compares the rows on show, the
// folder list and the map catalogue with what is expected. Start prepares folders on disk, brings
// up the window, message panel, catalogues and map view in that order, and leaves the dialog open
// for the test to work on. TearDown closes a dialog still open, takes things down in reverse and
// compares the count of open handles. Windows are reached inside the app through run and read;
// g_main carries the main window from the setup step to the later ones.
HWND g_main = nullptr;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One tree row as Shown reads it. Comparing whole rows checks text, nesting, box and picture
// together.
struct Item {
  std::u16string text;
  int depth;
  UINT box;  // state image: 0 none, 1 unchecked, 2 checked
  // 0 is an open folder, 1 a closed one, 2 a file: Storage Card goes from 1 to 0 when expanded,
  // and Setup.EXE has 2.
  int image;
  bool operator==(const Item&) const = default;
};

// Lets GoogleTest print a row when a comparison fails, as in Maps/2/2/1. Each UTF-16 unit is
// narrowed to one char, which suits the ASCII names used here.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << std::string(i.text.begin(), i.text.end()) << "/" << i.depth << "/" << i.box << "/" << i.image;
}

// Handed to read as a function pointer, so it runs inside the app. The loop ends when
// MapFolderListGet answers null; the count fetched above plays no part in it.
std::vector<std::u16string> Folders() {
  int count = 0, length = 0;
  const char16_t* list = MapFolderListData(&count, &length);
  if (!list) return {};
  std::vector<std::u16string> out;
  for (int i = 0; const char16_t* f = MapFolderListGet(list, i, length); ++i) out.push_back(f);
  return out;
}

class ManageMaps : public ::testing::Test {
 protected:
  // Each test calls this itself, so that it can choose the folder list. Without arguments the
  // fixture root keeps its own, which holds \My Documents and \Storage Card\Maps.
  void Start(const std::u16string& folders = {}, int count = 0) {
    if (!folders.empty()) root.SetFolders(folders, count);
    std::filesystem::create_directories(root.Linux(u"\\Storage Card\\Music"));
    std::filesystem::create_directories(root.Linux(u"\\Empty"));
    root.WriteFile(u"\\Storage Card\\Setup.EXE", 10);
    // Counted before the app exists, so that TearDown's comparison covers the handles opened by
    // the app, the catalogues and the view.
    handles = platform::OpenHandleCount();
    app = std::make_unique<ui::test::App>([] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &MainProc;
      wc.lpszClassName = u"MapsMain";
      RegisterClassW(&wc);
      g_main = CreateWindowExW(0, u"MapsMain", u"QarnHH", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                               nullptr);
      RECT client;
      GetClientRect(g_main, &client);
      MsgPanelCreate(g_main, &client);
    });
    // The catalogues must be ready first, because MapViewCreate loads the maps they list.
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
    // The lambda stores result only when the dialog ends; until a test has answered the dialog it
    // stays 0.
    app->run([this] { result = ManageMapsDialogRun(g_main); });
    ASSERT_TRUE(Dialog());
    tree = app->read<HWND>([this] { return GetDlgItem(Dialog(), IDC_MANAGEMAPS_TREE); });
  }
  void TearDown() override {
    // Without a call to Start there is no app, and nothing to take down or compare.
    if (!app) return;
    if (Dialog()) app->answer(IDOK);
    app->run([] {
      MapViewDestroy();
      CatalogsShutdown();
    });
    app.reset();
    EXPECT_EQ(platform::OpenHandleCount(), handles);
  }
  // Null as well while a message box lies on top of the dialog, since only the topmost modal
  // window is looked at.
  HWND Dialog() {
    auto top = app->topModal();
    return top && top->caption == u"Manage Maps" ? top->hwnd : nullptr;
  }
  // The rows on show, top to bottom.
  std::vector<Item> Shown() {
    HWND t = tree;
    return app->read<std::vector<Item>>([t] {
      std::vector<Item> out;
      // The walk follows expanded folders only, so the children of a collapsed folder are left
      // out.
      for (auto h = reinterpret_cast<HTREEITEM>(SendMessageW(t, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
           h = reinterpret_cast<HTREEITEM>(SendMessageW(t, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(h)))) {
        char16_t text[80] = {};
        TVITEMW get{};
        get.mask = TVIF_TEXT | TVIF_STATE | TVIF_IMAGE;
        get.hItem = h;
        get.pszText = text;
        get.cchTextMax = 80;
        get.stateMask = TVIS_STATEIMAGEMASK;
        SendMessageW(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
        // Depth is the number of parents: 0 for the root, 1 for Storage Card, 2 for Maps inside
        // it.
        int depth = 0;
        for (auto p = h; (p = reinterpret_cast<HTREEITEM>(
                              SendMessageW(t, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p))));)
          ++depth;
        // The state image index sits in bits 12 to 15 of the state, so 0x2000 becomes 2, a checked
        // box.
        out.push_back({text, depth, (get.state & TVIS_STATEIMAGEMASK) >> 12, get.iImage});
      }
      return out;
    });
  }
  // Finds the first row on show with this text, or null. A folder's children can be found only
  // after it has been expanded, and of two equal names the upper one wins.
  HTREEITEM Find(const std::u16string& text) {
    HWND t = tree;
    return app->read<HTREEITEM>([t, text] {
      for (auto h = reinterpret_cast<HTREEITEM>(SendMessageW(t, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
           h = reinterpret_cast<HTREEITEM>(SendMessageW(t, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(h)))) {
        char16_t buffer[80] = {};
        TVITEMW get{};
        get.mask = TVIF_TEXT;
        get.hItem = h;
        get.pszText = buffer;
        get.cchTextMax = 80;
        SendMessageW(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
        if (text == buffer) return h;
      }
      return static_cast<HTREEITEM>(nullptr);
    });
  }
  void Expand(const std::u16string& text, UINT action = TVE_EXPAND) {
    HTREEITEM h = Find(text);
    ASSERT_TRUE(h);
    HWND t = tree;
    app->run([t, h, action] { SendMessageW(t, TVM_EXPAND, action, reinterpret_cast<LPARAM>(h)); });
  }
  // Taps an item's check box (depth 1 or 2: the box is at 2 + (depth + 1) * 16).
  void TapBox(const std::u16string& text, int depth) {
    HTREEITEM h = Find(text);
    ASSERT_TRUE(h);
    HWND t = tree;
    const RECT r = app->read<RECT>([t, h] {
      RECT item{};
      // TVM_GETITEMRECT takes the item's handle from the start of the very RECT it fills, so the
      // handle must be copied in before the message is sent.
      std::memcpy(&item, &h, sizeof h);
      // FALSE asks for the whole row instead of its text alone, so left does not include the
      // indentation and the tap below has to add it.
      SendMessageW(t, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&item));
      RECT window{};
      GetWindowRect(t, &window);
      item.left += window.left;
      item.top += window.top;
      return item;
    });
    // The last 8 reaches the middle of a 16-pixel box: at depth 1 the tap lands 2 + 32 + 8 = 42
    // pixels from the row's left, at depth 2 it lands at 58.
    app->tap(r.left + 2 + (depth + 1) * 16 + 8, r.top + 8);
  }
  UINT BoxOf(const std::u16string& text) {
    for (const Item& i : Shown())
      if (i.text == text) return i.box;
    ADD_FAILURE() << "no item";
    // No box state has this value, so a comparison with the result fails too.
    return 99;
  }
  std::vector<std::u16string> Maps() {
    return app->read<std::vector<std::u16string>>([] {
      std::vector<std::u16string> names;
      for (int i = 0; i < CatalogCount(kKindMaps); ++i) names.push_back(CatalogItemName(kKindMaps, i));
      // Sorted, so that the expectations do not depend on the order in which the folders were
      // scanned.
      std::sort(names.begin(), names.end());
      return names;
    });
  }

  catalog_fixture::Root root;
  std::unique_ptr<ui::test::App> app;
  HWND tree = nullptr;
  INT_PTR result = 0;
  std::size_t handles = 0;
};

TEST_F(ManageMaps, ExpandCollapseAndExpandAgainListsTheFolderOnce) {
  Start();
  auto shown = Shown();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], (Item{u"\\", 0, 0, 0}));  // the root: open, no box
  auto has = [&](const Item& item) { return std::find(shown.begin(), shown.end(), item) != shown.end(); };
  EXPECT_TRUE(has(Item{u"My Documents", 1, 2, 1}));  // in the list: checked
  // Unchecked although its Maps subfolder is in the list: a box speaks for its own path only.
  EXPECT_TRUE(has(Item{u"Storage Card", 1, 1, 1}));
  EXPECT_TRUE(has(Item{u"Empty", 1, 1, 1}));
  Expand(u"Storage Card");
  shown = Shown();
  const auto card = std::find(shown.begin(), shown.end(), Item{u"Storage Card", 1, 1, 0});
  ASSERT_NE(card, shown.end());
  EXPECT_EQ(std::vector<Item>(card + 1, card + 4),
            (std::vector<Item>{{u"Maps", 2, 2, 1}, {u"Music", 2, 1, 1}, {u"Setup.EXE", 2, 0, 2}}));
  Expand(u"Storage Card", TVE_COLLAPSE);
  EXPECT_FALSE(Find(u"Maps"));
  EXPECT_TRUE(Find(u"Storage Card"));
  Expand(u"Storage Card");
  shown = Shown();
  // Expanding a second time must not add the children again beside those of the first time.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const Item& i) { return i.text == u"Maps"; }), 1);
  // An empty folder loses its button.
  Expand(u"Empty");
  HTREEITEM empty = Find(u"Empty");
  HWND t = tree;
  EXPECT_EQ(app->read<int>([t, empty] {
              TVITEMW get{};
              get.mask = TVIF_CHILDREN;
              get.hItem = empty;
              SendMessageW(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
              return get.cChildren;
            }),
            0);
}

TEST_F(ManageMaps, ABoxTappedEditsTheListAndOkRescansTheMaps) {
  Start();
  Expand(u"Storage Card");
  TapBox(u"Maps", 2);
  // Maps was in the list and so started checked; the tap takes its path out. Music starts
  // unchecked, and its tap appends the path at the end.
  EXPECT_EQ(BoxOf(u"Maps"), 1u);
  EXPECT_EQ(app->read<std::vector<std::u16string>>(&Folders), std::vector<std::u16string>{u"\\My Documents"});
  TapBox(u"Music", 2);
  EXPECT_EQ(app->read<std::vector<std::u16string>>(&Folders),
            (std::vector<std::u16string>{u"\\My Documents", u"\\Storage Card\\Music"}));
  // The picture is taken while the dialog is still open, with both boxes already changed.
  const std::string png = (std::filesystem::temp_directory_path() / "managemaps.png").string();
  ASSERT_TRUE(app->screenshot(png));
  if (const char* keep = std::getenv("QARN_KEEP_PNGS"))
    std::filesystem::copy_file(png, std::string(keep) + "/managemaps.png",
                               std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(testing_image::CompareWithReference(png, QARNHH_MANAGEMAPS_TEST_DATA "/managemaps.png"), "");
  std::filesystem::remove(png);
  app->answer(IDOK);
  EXPECT_EQ(result, 1);
  // Second.pdb is gone because its folder left the list, and Music holds no map to replace it.
  EXPECT_EQ(Maps(), std::vector<std::u16string>{u"HarborFalls.pdb"});
  // Saved in the settings' Data section.
  app->run([] { SettingsLoad(); });
  char16_t list[260] = {};
  std::int32_t count = 0, length = 0;
  app->run([&] { SettingsGetMapDirs(list, 260, &count, &length); });
  EXPECT_EQ(count, 2);
  // The explicit length is needed because the text contains terminators: 13 + 1 for \My Documents
  // and 19 + 1 for \Storage Card\Music make 34.
  EXPECT_EQ(std::u16string(list, static_cast<std::size_t>(length)),
            std::u16string(u"\\My Documents\0\\Storage Card\\Music\0", 34));
}

TEST_F(ManageMaps, WithoutAChangeNothingIsScannedAgain) {
  Start();
  // Written after Start, when the catalogue was already filled, so only another scan could bring
  // this name in.
  root.WriteDb(u"\\Storage Card\\Maps", "Later.pdb", 0x434D6170, 100);
  Expand(u"Storage Card");
  app->answer(IDOK);
  // OK answers 1 even when nothing was changed.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Maps(), (std::vector<std::u16string>{u"HarborFalls.pdb", u"Second.pdb"}));
}

TEST_F(ManageMaps, AFailedEditFlipsTheBoxBackAndKeepsAnEarlierChange) {
  // A list of 238 characters: one more folder does not fit its 250.
  std::u16string list(u"\\My Documents\0\\Storage Card\\Maps\0", 33);
  // Each name takes 1 + 39 + 1 = 41 characters, so five add 205 to the first 33.
  for (int i = 0; i < 5; ++i) list += u"\\" + std::u16string(39, static_cast<char16_t>(u'a' + i)) + u'\0';
  ASSERT_EQ(list.size(), 238u);
  Start(list, 7);
  root.WriteDb(u"\\Storage Card\\Maps", "Later.pdb", 0x434D6170, 100);
  TapBox(u"Empty", 1);  // added: a change, 245 characters now
  Expand(u"Storage Card");
  // \Storage Card\Music needs 20 characters with its terminator; 245 + 20 = 265 is over the limit.
  TapBox(u"Music", 2);
  app->answer(IDOK, u"Reached maximum number of directories to load.");
  // This tap asks for an addition again only because the first refusal put the box back to
  // unchecked.
  TapBox(u"Music", 2);  // the second refusal
  app->answer(IDOK, u"Reached maximum number of directories to load.");
  EXPECT_EQ(BoxOf(u"Music"), 1u);
  app->answer(IDOK);
  // The earlier change still counts: the maps were scanned again, and the
  // view, loading them afresh, meets the new (damaged) one.
  app->answer(IDOK, u"Later.pdb");
  EXPECT_EQ(Maps(), (std::vector<std::u16string>{u"HarborFalls.pdb", u"Later.pdb", u"Second.pdb"}));
}

TEST_F(ManageMaps, FolderPathsAndPatterns) {
  Start();
  Expand(u"Storage Card");
  HWND t = tree;
  HTREEITEM maps = Find(u"Maps");
  HTREEITEM top = Find(u"\\");
  // read hands back a single value, so the texts and the flag travel together.
  struct Texts {
    std::u16string path, pattern, rootPattern;
    bool small;
  };
  const Texts got = app->read<Texts>([t, maps, top] {
    Texts out;
    char16_t buffer[260];
    FolderTreePath(t, maps, buffer, 260);
    out.path = buffer;
    FolderTreePattern(t, maps, buffer, 260);
    out.pattern = buffer;
    FolderTreePattern(t, top, buffer, 260);
    out.rootPattern = buffer;
    // The path has 18 characters and cannot fit 10, so the call must answer false.
    out.small = FolderTreePath(t, maps, buffer, 10);
    return out;
  });
  EXPECT_EQ(got.path, u"\\Storage Card\\Maps");
  EXPECT_EQ(got.pattern, u"\\Storage Card\\Maps\\*.*");
  // The root's path already ends in a backslash, and the pattern must not double it.
  EXPECT_EQ(got.rootPattern, u"\\*.*");
  EXPECT_FALSE(got.small);
  // A folder whose pattern would pass 260 characters is not listed (nor
  // searched): expanding it adds nothing.
  const std::u16string a(79, u'a'), b(79, u'b'), c(79, u'c');
  // Names of 79 letters just fit Find's 80-character buffer with the terminator. The innermost d
  // gives the last folder a child that a search would find.
  std::filesystem::create_directories(root.Linux(u"\\Storage Card\\Maps\\" + a + u"\\" + b + u"\\" + c + u"\\d"));
  Expand(u"Maps");
  Expand(a);
  Expand(b);
  HTREEITEM deepest = Find(c);  // "\Storage Card\Maps\a...\b...\c...": 258 characters
  ASSERT_TRUE(deepest);
  // The pattern would add 4 characters to 258, making 262. One level up it has 182, which is why
  // this folder itself is listed.
  Expand(c);
  const bool listed = app->read<bool>([t, deepest] {
    char16_t pattern[260];
    return FolderTreePattern(t, deepest, pattern, 260) ||
           SendMessageW(t, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(deepest)) != 0;
  });
  EXPECT_FALSE(listed);
  // "." and ".." are no items.
  bool dot = false;
  // Starts as a non-null value, so that the null expected below shows the call cleared it.
  HTREEITEM item = reinterpret_cast<HTREEITEM>(1);
  app->run([&] { dot = FolderTreeInsert(t, u"..", top, true, &item); });
  EXPECT_TRUE(dot);
  EXPECT_EQ(item, nullptr);
}

}  // namespace
