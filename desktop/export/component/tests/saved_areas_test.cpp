// The saved map areas and the export files: the lists per level read from
// the device folder when the tab is shown, their names, the preview's size
// per level, showing and listing them, deleting and renaming their files,
// and the current map's tiles read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "component/saved_areas.h"
#include "export_host.h"
#include "handheld/palmdatabase.h"
#include "host/export_services.h"
#include "recording_page.h"

namespace {

namespace fs = std::filesystem;
using platform::com::Variant;

constexpr char kPalmKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";

constexpr std::uint32_t Code(const char (&c)[5]) {
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint8_t(c[1]) << 16) | (std::uint8_t(c[2]) << 8) |
         std::uint8_t(c[3]);
}

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

constexpr geoRect kTileA{0x9A000000, 0x6A000000, 0x9A100000, 0x6A100000};
constexpr geoRect kTileB{0x9A100000, 0x6A000000, 0x9A200000, 0x6A100000};

class SavedAreas : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    fs::create_directories(Folder());
    SetMachineNumber(kPalmKey, "Version", 200);
    SetMachineText(kPalmKey, "DatabasePath", "C:\\Maps");
    SetMachineNumber(kComponentKey, "currentdevice", 1);
  }
  void TearDown() override {
    if (cookie_) F().UnloadComponent(cookie_);
    ExportHost::TearDown();
  }

  fs::path Folder() const { return dir_.path() / "C" / "Maps"; }
  fs::path File(const std::string& name) const { return Folder() / name; }

  // A map database in the device folder: record 0 with the version, the
  // level byte and one directory entry per tile, and a marker record that
  // tells files apart after a rename.
  static void WriteMap(const std::string& file, std::uint8_t level, const std::vector<geoRect>& tiles,
                       std::uint32_t marker = 0) {
    const std::string path = "C:\\Maps\\" + file;
    CPalmDatabase db(path.c_str(), "map", Code("CMap"), Code("Qarn"), 1);
    db.AddRecord();
    db.WriteWord(kMapVersion);
    for (int i = 2; i < 50; ++i) db.WriteByte(0);
    db.WriteByte(level);
    db.WriteByte(0);
    db.WriteWord(static_cast<std::uint16_t>(tiles.size()));
    for (const geoRect& r : tiles) {
      db.WriteDWord(r.xmin);
      db.WriteDWord(r.ymin);
      db.WriteDWord(r.xmax);
      db.WriteDWord(r.ymax);
      db.WriteWord(level);
      db.WriteDWord(0);
    }
    db.AddRecord();
    db.WriteDWord(marker);
    ASSERT_EQ(db.Create(), 1) << path;
  }
  std::string Contents(const std::string& file) const {
    std::ifstream in(File(file), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The component loaded in preview or grid mode, its tab shown (which
  // reads the saved areas) with a recording page.
  void Start(bool grid = false) {
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", grid ? 1 : 0);
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
    page_ = pages_.last;
    ASSERT_NE(page_, nullptr);
    page_->calls.clear();
    F().ClearLog();
  }
  SavedAreaLists& Lists() { return c_->operations().savedAreas(); }
  std::vector<std::string> Names(LONG level) {
    std::vector<std::string> names;
    const CList<DovozaDodoDedUdav>* list = Lists().List(level);
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) names.push_back(list->GetNext(p).name);
    return names;
  }
  std::vector<std::string> AreaNames() {
    std::vector<std::string> names;
    for (int i = 0; i < c_->areas().Count(); ++i) {
      std::string n;
      c_->areas().AreaAt(i).Name(&n);
      names.push_back(n);
    }
    return names;
  }
  LONG IndexOf(const std::string& name) { return c_->areas().AreaAt(c_->areas().FindByName(name.c_str())).IndexValue(); }
  bool LogHas(const std::string& part) {
    for (const std::string& l : F().log())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  RecordingPages pages_;
  RecordingPage* page_ = nullptr;
};

// Showing the tab reads the folder: each export level keeps its own areas
// in the order found, any other level none.
TEST_F(SavedAreas, ShowingTheTabSortsTheFolderIntoTheFiveLevels) {
  WriteMap("Town-Map.pdb", 12, {kTileA, kTileB});
  WriteMap("Region-Map.pdb", 10, {kTileA});
  WriteMap("Odd-Map.pdb", 9, {kTileA});
  WriteMap("State-Map.pdb", 4, {kTileB});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Names(12), std::vector<std::string>{"Town-Map"});
  EXPECT_EQ(Names(10), std::vector<std::string>{"Region-Map"});
  EXPECT_EQ(Names(4), std::vector<std::string>{"State-Map"});
  EXPECT_TRUE(Names(8).empty());
  EXPECT_EQ(Lists().Count(), 3) << "level 9 is kept nowhere";
  EXPECT_EQ(Lists().List(9), nullptr);

  // A file that went away is gone after the next showing.
  fs::remove(File("Region-Map.pdb"));
  ASSERT_EQ(F().ShowTab(cookie_, false), S_OK);
  ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
  EXPECT_TRUE(Names(10).empty());
}

TEST(SavedAreaNames, StripMapSuffix) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Town-Map", "Town"}, {"Town-MAP", "Town"}, {"Town-mAp", "Town"}, {"-Map", ""},
      {"Town-Ma", "Town-Ma"}, {"TownMap", "TownMap"}, {"Map", "Map"}, {"", ""}, {"Town-Map ", "Town-Map "},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMapSuffix(c.in), c.out) << c.in;
}

// The sizes against preview_sizes.py, which works the same formulas on
// its own (regenerate with the command at its top).
TEST(SavedAreaNames, PreviewSizesMatchTheScript) {
  std::ifstream in(std::string(QARN_COMPONENT_TEST_DATA) + "/preview_sizes.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    LONG level = 0;
    std::int32_t height = 0, width = 0;
    f >> level >> height >> width;
    std::int32_t h = -1, w = -1;
    EXPECT_EQ(PreviewSizeForLevel(level, &h, &w), height != 0) << level;
    EXPECT_EQ(h, height) << level;
    EXPECT_EQ(w, width) << level;
    ++rows;
  }
  EXPECT_EQ(rows, 11);
}

// Command 18 in preview mode: the level's saved areas become the selected
// areas and the page's list (less "-Map", by index value); a view zoomed in
// beyond level - 1 is zoomed out to it.
TEST_F(SavedAreas, ZoomShowsAndListsTheLevelsAreas) {
  WriteMap("Town-Map.pdb", 12, {kTileA});
  WriteMap("Village-Map.pdb", 12, {kTileB});
  WriteMap("Region-Map.pdb", 10, {kTileA});
  ASSERT_NO_FATAL_FAILURE(Start());
  const struct {
    int hostLevel;
    LONG zoom;
    const char* viewRect;  // the level the view is set to, or null
  } cases[] = {{14, std::numeric_limits<LONG>::min(), nullptr},
               {14, 12, ", 11, 1) = 0"},
               {11, 12, ", 11, 1) = 0"},
               {10, 12, nullptr},
               {3, 10, nullptr}};
  for (const auto& k : cases) {
    host_.map().SetMagnification(k.hostLevel);
    F().ClearLog();
    page_->calls.clear();
    Variant result;
    ASSERT_EQ(c_->KelvoExport_Component_Message(component_command::kZoom, Variant::I4(k.zoom), Variant(), &result),
              S_OK);
    EXPECT_EQ(LogHas("Map2D_Set_ViewRect"), k.viewRect != nullptr) << k.hostLevel;
    if (k.viewRect) {
      EXPECT_TRUE(LogHas(k.viewRect)) << k.hostLevel;
    }
  }
  // The last case: level 10; the preview takes its size and the page
  // shows it before the list.
  EXPECT_EQ(AreaNames(), std::vector<std::string>{"Region-Map"});
  ASSERT_EQ(page_->calls.size(), 3u);
  EXPECT_EQ(page_->calls[0].rfind("ShowAreaSize(", 0), 0u) << page_->calls[0];
  EXPECT_EQ(page_->calls[1], "ClearFileList");
  EXPECT_EQ(page_->calls[2], "AddFile(\"Region\", " + std::to_string(IndexOf("Region-Map")) + ")");
  EXPECT_EQ(Lists().previewLevel, 10);
  EXPECT_GT(Lists().previewHeight, 0);
}

// Showing a level's saved areas makes them the preview connection's items
// anew while its client is quiet (inactive), and wakes the client again
// only when it was awake; the preview's border, an item of the same
// connection, stays on the map.
TEST_F(SavedAreas, ShowingTheAreasQuietsTheConnectionsClient) {
  WriteMap("Town-Map.pdb", 12, {kTileA});
  WriteMap("Village-Map.pdb", 12, {kTileB});
  ASSERT_NO_FATAL_FAILURE(Start());
  ComponentDataConnection& client = c_->preview().connection();
  ASSERT_TRUE(client.registered());
  c_->preview().ShowOutline(false, false);
  ASSERT_TRUE(c_->preview().outlineItem().attached()) << "the preview's border on the map";
  for (const bool awake : {true, false}) {
    client.Activate(awake);
    F().ClearLog();
    ShowSavedAreas(*c_, Lists(), 12);
    // The border was cleared with the items and made again.
    EXPECT_TRUE(c_->preview().outlineItem().attached());
    EXPECT_TRUE(LogHas("HostRequests_Send(10021, 14) = 0")) << "the outline item made again";
    std::vector<std::string> requests;
    for (const std::string& l : F().log())
      if (l.rfind("HostRequests_Send(", 0) == 0) requests.push_back(l);
    ASSERT_GE(requests.size(), 3u) << awake;
    EXPECT_EQ(requests.front(), "HostRequests_Send(16, 0) = 0") << "quiet first";
    EXPECT_EQ(requests[1], "HostRequests_Send(10040) = 0") << "the items cleared";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& l) { return l.rfind("HostRequests_Send(10021, 7)", 0) == 0; }),
              2)
        << "one item per area";
    EXPECT_EQ(requests.back() == "HostRequests_Send(16, 1) = 0", awake) << "woken only when it was awake";
    EXPECT_EQ(client.IsActive(), awake);
    EXPECT_EQ(AreaNames(), (std::vector<std::string>{"Town-Map", "Village-Map"}));
  }
}

// Preview mode: deleting forgets the area and its saved entry; no file is
// touched.
TEST_F(SavedAreas, PreviewDeleteTouchesNoFile) {
  WriteMap("Town-Map.pdb", 12, {kTileA});
  WriteMap("Village-Map.pdb", 12, {kTileB});
  ASSERT_NO_FATAL_FAILURE(Start());
  SetPreviewSizeForLevel(Lists(), 12);
  ShowSavedAreas(*c_, Lists(), 12);
  const LONG town = IndexOf("Town-Map");
  page_->calls.clear();
  EXPECT_EQ(DeleteExportFile(*c_, Lists(), "Town-Map", true), S_OK);
  EXPECT_TRUE(fs::exists(File("Town-Map.pdb")));
  EXPECT_EQ(Names(12), std::vector<std::string>{"Village-Map"});
  EXPECT_EQ(AreaNames(), std::vector<std::string>{"Village-Map"});
  EXPECT_EQ(page_->calls.front(), "RemoveFile(" + std::to_string(town) + ")");
  EXPECT_FALSE(LogHas("MessageBox"));

  // By index value with the file: the file goes too.
  DeleteAreaByIndex(*c_, Lists(), IndexOf("Village-Map"), true);
  EXPECT_FALSE(fs::exists(File("Village-Map.pdb")));
  EXPECT_TRUE(AreaNames().empty());
}

// Grid mode: no file, no question; No keeps it; Yes deletes it, tells the
// page and forgets the first area of the name.
TEST_F(SavedAreas, GridDeleteAsksFirst) {
  WriteMap("Town-Map.pdb", 12, {kTileA});
  ASSERT_NO_FATAL_FAILURE(Start(true));
  EXPECT_EQ(DeleteExportFile(*c_, Lists(), "Nowhere-Map", true), kExportNotDone);
  EXPECT_FALSE(LogHas("MessageBox"));

  F().AnswerMessageBox(kAnswerNo);
  EXPECT_EQ(DeleteExportFile(*c_, Lists(), "Town-Map", true), 1);
  EXPECT_TRUE(fs::exists(File("Town-Map.pdb")));
  EXPECT_TRUE(LogHas("Are you sure you want to delete the file 'C:\\\\Maps\\\\Town-Map.PDB' ?") ||
              LogHas("Are you sure you want to delete the file 'C:\\Maps\\Town-Map.PDB' ?"));
  EXPECT_TRUE(LogHas("Confirm Delete"));
  EXPECT_TRUE(LogHas(", 36) = 7"));

  F().AnswerMessageBox(kAnswerYes);
  page_->calls.clear();
  EXPECT_EQ(DeleteExportFile(*c_, Lists(), "Town-Map", true), S_OK);
  EXPECT_FALSE(fs::exists(File("Town-Map.pdb")));
  EXPECT_TRUE(Names(12).empty());
  // The page lists the file as "Town": it is told that name.
  EXPECT_EQ(page_->calls, std::vector<std::string>{"RemoveFileNamed(\"Town\")"});
}

// Command 17: the refusals, a rename, a failing rename.
TEST_F(SavedAreas, RenameArea) {
  WriteMap("Town-Map.pdb", 12, {kTileA}, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowSavedAreas(*c_, Lists(), 12);
  const LONG town = IndexOf("Town-Map");
  auto rename = [&](LONG item, const char* name) {
    Variant result;
    EXPECT_EQ(c_->KelvoExport_Component_Message(component_command::kRenameArea, Variant::I4(item),
                                                Variant::NarrowText(name), &result),
              S_OK);
    return Shown(result);
  };
  EXPECT_EQ(rename(town, ""), "I4 0");
  EXPECT_EQ(rename(town + 100, "Other-Map"), "I4 0");
  EXPECT_EQ(rename(town, "Town-Map"), "I4 0") << "its own name";
  EXPECT_TRUE(fs::exists(File("Town-Map.pdb")));

  EXPECT_EQ(rename(town, "City-Map"), "I4 1");
  EXPECT_FALSE(fs::exists(File("Town-Map.pdb")));
  EXPECT_TRUE(fs::exists(File("City-Map.PDB")) || fs::exists(File("City-Map.pdb")));
  EXPECT_EQ(AreaNames(), std::vector<std::string>{"City-Map"});
  EXPECT_EQ(Names(12), std::vector<std::string>{"City-Map"});

  // The file went away behind the page's back: the rename fails aloud.
  for (const auto& e : fs::directory_iterator(Folder())) fs::remove(e.path());
  EXPECT_EQ(rename(town, "Hamlet-Map"), "I4 0");
  EXPECT_TRUE(LogHas("\"Unable to rename file.\", \"Error\", 48)"));
  EXPECT_EQ(AreaNames(), std::vector<std::string>{"City-Map"});
}

// Renaming onto the name of another saved file: No keeps both; Yes
// replaces the other file with the renamed map, which must survive.
TEST_F(SavedAreas, RenameOntoAnExistingFileKeepsTheRenamedMap) {
  WriteMap("Town-Map.pdb", 12, {kTileA}, 1);
  WriteMap("City-Map.pdb", 12, {kTileB}, 2);
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowSavedAreas(*c_, Lists(), 12);
  const std::string town = Contents("Town-Map.pdb");
  const LONG item = IndexOf("Town-Map");

  F().AnswerMessageBox(kAnswerNo);
  EXPECT_FALSE(RenameArea(*c_, Lists(), item, "City-Map"));
  EXPECT_EQ(Contents("Town-Map.pdb"), town);

  F().AnswerMessageBox(kAnswerYes);
  EXPECT_TRUE(RenameArea(*c_, Lists(), item, "City-Map"));
  EXPECT_FALSE(fs::exists(File("Town-Map.pdb")));
  std::string city;
  for (const auto& e : fs::directory_iterator(Folder())) city = Contents(e.path().filename().string());
  EXPECT_EQ(city, town) << "the renamed map took the other file's place";
  EXPECT_EQ(AreaNames(), std::vector<std::string>{"City-Map"});
  EXPECT_EQ(Names(12), std::vector<std::string>{"City-Map"});
}

// Command 19 in preview mode: the current map's tiles become the areas and
// the view moves onto the whole map.
TEST_F(SavedAreas, CurrentMapAreasFromItsFile) {
  host::ExportServices services(F(), host_);
  WriteMap("Town-Map.pdb", 12, {kTileA, kTileB});
  ASSERT_NO_FATAL_FAILURE(Start());
  page_->state.fileBoxText = "Town";
  Variant result;
  ASSERT_EQ(c_->KelvoExport_Component_Message(component_command::kShowCurrentMapAreas, Variant(), Variant(), &result),
            S_OK);
  ASSERT_EQ(c_->areas().Count(), 2);
  EXPECT_TRUE(Same(c_->areas().AreaAt(0).GetRect(), kTileA));
  EXPECT_TRUE(Same(c_->areas().AreaAt(1).GetRect(), kTileB));
  // The view on the whole map: bounds top, left, bottom, right, levels 0 to 31.
  EXPECT_TRUE(LogHas("Map2D_ShowBounds(6A000000 9A000000 6A100000 9A200000, 0, 31) = 0")) << F().log().back();

  // No such file: no areas, the view stays.
  page_->state.fileBoxText = "Nowhere";
  F().ClearLog();
  ASSERT_EQ(c_->KelvoExport_Component_Message(component_command::kShowCurrentMapAreas, Variant(), Variant(), &result),
            S_OK);
  EXPECT_EQ(c_->areas().Count(), 0);
  EXPECT_FALSE(LogHas("Map2D_ShowBounds"));
}

// The view brought onto a rectangle: centred on it at the highest level at
// which it fits the host's view (640 x 480 pixels before any draw; a level
// L shows 2^(24 - L) units a pixel). Without the host's call, or off the
// globe, nothing moves.
TEST_F(SavedAreas, ZoomToRectFitsTheRectangle) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ZoomToRect(*c_, kTileA), static_cast<HRESULT>(0x80004005)) << "no bounds call";
  host::ExportServices services(F(), host_);
  const struct {
    geoRect rect;
    HRESULT result;
    int level;  // -1: the view stays
  } cases[] = {
      // 2^21 x 2^20 units: 2^21 / 640 fits 2^(24-12) a pixel, not 2^(24-13).
      {{0x9A000000, 0x6A000000, 0x9A200000, 0x6A100000}, S_OK, 12},
      // 640 x 480 pixels at level 14 exactly; one unit more needs level 13.
      {{0x9A000000, 0x6A000000, 0x9A000000 + 640 * 1024, 0x6A000000 + 480 * 1024}, S_OK, 14},
      {{0x9A000000, 0x6A000000, 0x9A000000 + 640 * 1024 + 1, 0x6A000000}, S_OK, 13},
      // A point fits at the host's highest level, 20; a country at its lowest, 4.
      {{0x9A000000, 0x6A000000, 0x9A000000, 0x6A000000}, S_OK, 20},
      {{0x30000000, 0x58000000, 0xD0000000, 0xA8000000}, S_OK, 4},
      // Off the globe, or upside down.
      {{0x10000000, 0x6A000000, 0x9A000000, 0x6B000000}, static_cast<HRESULT>(0x80004005), -1},
      {{0x9A000000, 0x6B000000, 0x9A100000, 0x6A000000}, static_cast<HRESULT>(0x80004005), -1},
  };
  for (const auto& k : cases) {
    host_.map().SetMagnification(9);
    host_.map().SetCenter(geoPoint{0x80000000, 0x80000000});
    EXPECT_EQ(ZoomToRect(*c_, k.rect), k.result) << std::hex << k.rect.xmax;
    if (k.level < 0) {
      EXPECT_EQ(host_.map().GetMagnification(), 9);
      continue;
    }
    EXPECT_EQ(host_.map().GetMagnification(), k.level) << std::hex << k.rect.xmax;
    EXPECT_EQ(host_.map().GetCenter().x, k.rect.xmin + (k.rect.xmax - k.rect.xmin) / 2);
    EXPECT_EQ(host_.map().GetCenter().y, k.rect.ymin + (k.rect.ymax - k.rect.ymin) / 2);
  }
}

}  // namespace
