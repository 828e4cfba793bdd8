// The whole export from the component: command 2 (and 3) in the stand-in
// host over a small extract, with the host's data server, feature tables,
// route line, progress dialog and state value. The device folder is the
// handheld's own "\My Documents\" (the desktop's "C:\My Documents" leads
// there), so the handheld's map library and route class read back
// what the component wrote.
//
// The map is made from OpenStreetMap data: (c) OpenStreetMap contributors,
// ODbL 1.0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "component/export_run.h"
#include "export/harness.h"
#include "export/route_run.h"
#include "export/run.h"
#include "export_host.h"
#include "host/desktop_services.h"
#include "host/export_services.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/gfx.h"
#include "map/search.h"
#include "map/storage.h"
#include "map/mem.h"
#include "map/primitive.h"
#include "map/view.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "recording_page.h"
#include "route/routemgr.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "export/preview/geometry.h"

namespace {

namespace fs = std::filesystem;
using platform::com::Variant;
using Bytes = std::vector<std::uint8_t>;

constexpr char kPalmKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr char kAideFolder[] = "C:\\Palm";

// The preview a map export cuts in preview mode, until the preview's own
// commands place it.
class PreviewOperations final : public ExportOperations {
 public:
  geoRect rect{};
  LONG level = 12;
  bool placed = true;
  bool PreviewArea(Component&, geoRect* r, LONG* l) override {
    *r = rect;
    *l = level;
    return placed;
  }
};

std::string Text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Bytes FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class ExportRun : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    fs::create_directories(dir_.path() / "C");
    fs::create_directory_symlink(handheld_.linuxFolder(), dir_.path() / "C" / "My Documents");
    SetMachineNumber(kPalmKey, "Version", 200);
    SetMachineText(kPalmKey, "DatabasePath", "C:\\My Documents");
    SetMachineNumber(kComponentKey, "currentdevice", 1);
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
    bounds_ = host_.map().NextSource(nullptr)->store().bounds;
    services_ = std::make_unique<host::ExportServices>(F(), host_);
    services_->ListHostSources();
    host::ExportServices::DataSet relief;
    relief.name = "Shaded Relief (USGS)";
    services_->AddDataSet(relief);
    services_->SetDrawState(3, 7);
    services_->SetStateValue(5);
    F().SetScales(1.0, 1.25);
    host_.map().SetDisplayValue(9);
    InstallAide();
  }
  void TearDown() override {
    // The aide and the component go before the services they use.
    if (cookie_) F().UnloadComponent(cookie_);
    services_.reset();
    ExportHost::TearDown();
  }

  // The install aide stand-in in C:\Palm, with one user.
  void InstallAide() {
    const fs::path folder = dir_.path() / "C" / "Palm";
    fs::create_directories(folder);
    fs::copy_file(QARN_INSTAIDE, folder / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "Users.txt") << "Alice\n";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallAideKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kAideFolder), sizeof kAideFolder);
    RegCloseKey(k);
  }
  std::string AideLog() const { return Text(dir_.path() / "C" / "Palm" / "Instaide.log"); }

  // The component loaded in grid or preview mode, its tab shown with a
  // recording page, the preview over the extract at `level`.
  void Start(bool grid = false, LONG level = 12) {
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", grid ? 1 : 0);
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    auto ops = std::make_unique<PreviewOperations>();
    ops_ = ops.get();
    ops_->rect = bounds_;
    ops_->level = level;
    c_->SetOperations(std::move(ops));
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
    page_ = pages_.last;
    ASSERT_NE(page_, nullptr);
    page_->calls.clear();
    F().ClearLog();
  }
  Variant Send(LONG id, const Variant& p1, const Variant& p2) {
    void* p = nullptr;
    EXPECT_EQ(F().ComponentOf(cookie_)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p), S_OK);
    auto* component = static_cast<IVantrel_KelvoExport_Component*>(p);
    Variant result;
    EXPECT_EQ(component->KelvoExport_Component_Message(id, p1, p2, &result), S_OK);
    component->Release();
    return result;
  }
  Variant ExportMap(const char* name, bool queue = true) {
    return Send(component_command::kExportMap, Variant::NarrowText(name), Variant::Bool(queue));
  }
  fs::path Device(const std::string& file) const { return fs::path(handheld_.linuxFolder()) / file; }
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& l : framework_->log())
      if (l.rfind(prefix, 0) == 0) lines.push_back(l);
    return lines;
  }
  // The host as the run must leave it.
  void ExpectHostRestored(const geoPoint& centre, int level) {
    EXPECT_EQ(host_.map().GetCenter().x, centre.x);
    EXPECT_EQ(host_.map().GetCenter().y, centre.y);
    EXPECT_EQ(host_.map().GetMagnification(), level);
    EXPECT_EQ(host_.map().GetDisplayValue(), 9) << "the view setting";
    EXPECT_EQ(services_->drawState(), (std::pair<LONG, LONG>{3, 7}));
    EXPECT_EQ(services_->stateValue(), 5);
    for (const auto& set : services_->dataSets()) EXPECT_TRUE(set.enabled) << set.name;
    EXPECT_FALSE(services_->progress().open);
  }
  // The host as the run must leave it, with the cursor put back as often
  // as the run changed it and no map left in the device folder.
  void ExpectHostAsBefore(const geoPoint& centre, int level) {
    ExpectHostRestored(centre, level);
    EXPECT_EQ(Logged("SetCursor").size() % 2, 0u) << "the wait cursor stays";
  }
  // Places the progress dialog's positions between the views the run
  // centred: one list per area and level cut.
  std::vector<std::vector<LONG>> PositionsPerCut() const {
    std::vector<std::vector<LONG>> cuts;
    bool descriptor = true;  // the first view is the descriptor's
    for (const std::string& l : framework_->log()) {
      if (l.rfind("Map2D_Set_ViewRect", 0) == 0) {
        if (descriptor) {
          descriptor = false;
          continue;
        }
        cuts.emplace_back();
      } else if (l.rfind("ProgressDialog_SetPosition(", 0) == 0 && !cuts.empty()) {
        cuts.back().push_back(std::stol(l.substr(std::strlen("ProgressDialog_SetPosition("))));
      }
    }
    // The last view is the restore's.
    if (!cuts.empty() && cuts.back().empty()) cuts.pop_back();
    return cuts;
  }
  bool PageGot(const std::string& call) const {
    return std::find(page_->calls.begin(), page_->calls.end(), call) != page_->calls.end();
  }

  mapbuilder::MapFolder handheld_;
  geoRect bounds_{};
  std::unique_ptr<host::ExportServices> services_;
  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  PreviewOperations* ops_ = nullptr;
  RecordingPages pages_;
  RecordingPage* page_ = nullptr;
};

// Command 2 in preview mode at level 12: the map lands in the device
// folder and the handheld's map library opens and draws it; the host is as
// it was; the dialog and the page saw the progress; the aide queued it.
TEST_F(ExportRun, PreviewMapIntoTheDeviceFolderReadByTheHandheld) {
  ASSERT_NO_FATAL_FAILURE(Start());
  host::DesktopServices desktop(F());
  desktop.SetProgramFolder("C:\\Program Files\\Host");
  // The magnification the host map is drawn at while each level is cut:
  // the level, or the cut's option where it has one.
  std::vector<int> drawnAt;
  services_->OnPosition([&](LONG) { drawnAt.push_back(host_.map().GetMagnification()); });
  const geoPoint centre = host_.map().GetCenter();
  const int level = host_.map().GetMagnification();
  const Variant result = ExportMap("West Oakland");
  ASSERT_EQ(result.vt, VT_I4) << Shown(result);
  const Bytes file = FileBytes(Device("West Oakland.PDB"));
  ASSERT_GT(file.size(), 1000u);
  EXPECT_EQ(static_cast<std::size_t>(result.lVal), file.size()) << "the size is the file's";
  ExpectHostRestored(centre, level);

  // Record 0: the name and the descriptor's centre and level.
  const std::uint8_t* r0 = file.data() + platform::GetBE32(file.data() + 78);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0 + 10)), "QarnHH Rareves");
  EXPECT_EQ(platform::GetBE32(r0 + 42), Midpoint(bounds_.ymin, bounds_.ymax));
  EXPECT_EQ(platform::GetBE32(r0 + 46), Midpoint(bounds_.xmin, bounds_.xmax));
  EXPECT_EQ(r0[50], 12);

  // The cut went over level 10, then 12, each with the view centred there.
  std::vector<std::string> views = Logged("Map2D_Set_ViewRect");
  ASSERT_GE(views.size(), 4u);
  char rect[40];
  std::snprintf(rect, sizeof rect, "%08X %08X %08X %08X", bounds_.xmin, bounds_.ymin, bounds_.xmax, bounds_.ymax);
  const std::string cookie = "Map2D_Set_ViewRect(" + std::to_string(cookie_) + ", ";
  EXPECT_EQ(views[0], cookie + rect + ", 12, 1.25) = 0") << "the descriptor's view";
  EXPECT_EQ(views[1], cookie + rect + ", 10, 1.25) = 0");
  EXPECT_EQ(views[2], cookie + rect + ", 12, 1.25) = 0");
  // Level 10 with the option 0, level 12 with 14.
  ASSERT_FALSE(drawnAt.empty());
  EXPECT_EQ(drawnAt.front(), 10);
  EXPECT_EQ(drawnAt.back(), 14);
  EXPECT_TRUE(std::is_sorted(drawnAt.begin(), drawnAt.end()));
  EXPECT_EQ(std::count(drawnAt.begin(), drawnAt.end(), 10) + std::count(drawnAt.begin(), drawnAt.end(), 14),
            static_cast<std::ptrdiff_t>(drawnAt.size()));

  // The progress dialog and the page.
  const auto& progress = services_->progress();
  EXPECT_EQ(progress.title, "Export");
  EXPECT_EQ(progress.caption, "Exporting Data");
  EXPECT_EQ(progress.animation, kProgressAnimation);
  EXPECT_EQ(progress.animationFile, "C:\\Program Files\\Host\\data.avi") << "in the host's program folder";
  EXPECT_EQ(progress.parts, (std::vector<LONG>{1, 2, 3}));
  EXPECT_EQ(progress.lines[0], "Exporting Map...");
  EXPECT_EQ(progress.opened, 1);
  EXPECT_EQ(progress.closed, 1);
  ASSERT_FALSE(progress.positions.empty());
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
  EXPECT_EQ(progress.positions.back(), 100);
  EXPECT_NE(std::find(services_->stateValues().begin(), services_->stateValues().end(), kStateValueExporting),
            services_->stateValues().end());
  EXPECT_TRUE(PageGot("SetProgressRange(0, 100)"));
  EXPECT_TRUE(PageGot("SetInformationText(\"Exporting map. This may take several minutes...\")"));
  EXPECT_TRUE(PageGot("SetProgress(100)"));
  EXPECT_EQ(page_->calls.back(), "SelectFile(0)");
  EXPECT_TRUE(PageGot("AddFile(\"West Oakland\", 0)"));
  EXPECT_FALSE(PageGot("StopWaiting")) << "not cancelled";
  EXPECT_EQ(c_->areas().Count(), 1) << "the preview kept as an area";
  EXPECT_NE(AideLog().find("PltInstallFile(\"Alice\", \"C:\\My Documents\\West Oakland.PDB\") = 0"),
            std::string::npos)
      << AideLog();

  // The handheld's map library: the map opens, every tile reads, a street
  // is found, and it draws.
  const LocalID id = DmFindDatabase(0, "West Oakland.PDB");
  ASSERT_NE(id, 0u);
  const DataSourceDBRef ref = DataSourceMakeSourceRef(0, id);
  mapDataSourceProperties info{};
  ASSERT_EQ(dataInfo(ref, &info), 0);
  EXPECT_EQ(std::string(info.name, strnlen(info.name, 32)), "QarnHH Rareves");
  gfxInit();
  MapHandle map = nullptr;
  ASSERT_EQ(mapCreate(&map, devRect{0, 0, 320, 320}), 0);
  ASSERT_EQ(dataLoad(map, ref, nullptr), 0);
  DataQueryHandle q = nullptr;
  int streets = 0;
  ASSERT_EQ(dataOpenQuery(map, &q, u"7th Street", nullptr, nullptr, nullptr, 1u << 12, 0, 0), 0);
  for (int steps = 0; steps < 1000 && dataQuerySearchNextTile(q) == 0; ++steps)
    while (dataQueryGetNext(q)) ++streets;
  dataCloseQuery(q);
  EXPECT_GT(streets, 0) << "7th Street";
  mapSetCenter(map, geoPoint{Midpoint(bounds_.xmin, bounds_.xmax), Midpoint(bounds_.ymin, bounds_.ymax)});
  mapSetMag(map, 12);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(320, 320, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int drawn : {12, 14}) {
    mapSetMag(map, drawn);
    EXPECT_EQ(dataQuery(map, dc, nullptr, nullptr, static_cast<Int16>(0x03BF), nullptr, nullptr), 0) << drawn;
    ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0) << drawn;
    // The picture is kept: it carries the data's attribution.
    static constexpr char kAttribution[] = "(c) OpenStreetMap contributors";
    RECT corner{0, 300, 316, 320};
    DrawTextA(dc, kAttribution, -1, &corner, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
    const char* keep = std::getenv("QARN_KEEP_PNGS");
    const fs::path png = fs::path(keep ? keep : dir_.str()) / ("export-run-west-oakland-" + std::to_string(drawn) + ".png");
    EXPECT_TRUE(platform::gdi::SaveBitmapPng(bitmap, png.string().c_str()));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  dataUnload(map);
  mapDestroy(map);
  gfxDeInit();
}

// --- Errors: each code from its cause, the host as it was -------------------

enum class Cause {
  kNoName,
  kDeviceRefused,
  kOverwriteNo,
  kGridWithoutAreas,
  kNoMapView,
  kNoDataServer,
  kViewNotSaved,
  kUnknownFeatureTable,
  kNoFeatureTables,
  kNoPreview,
  kFolderMissing,
  kSerializerNotOpened,
};
struct ErrorCase {
  const char* name;
  Cause cause;
  LONG code;
  bool changesHost;  // the run got as far as the view setting
};

class ExportRunError : public ExportRun, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ExportRunError, EachCodeFromItsCauseLeavesTheHostAsItWas) {
  const ErrorCase& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.cause == Cause::kGridWithoutAreas));
  std::string name = "West Oakland";
  const Bytes old = {'o', 'l', 'd'};
  switch (e.cause) {
    case Cause::kNoName:
      name.clear();
      break;
    case Cause::kDeviceRefused:
      SetMachineNumber(kPalmKey, "Version", 110);
      break;
    case Cause::kOverwriteNo:
      std::ofstream(Device("West Oakland.PDB"), std::ios::binary).write("old", 3);
      F().AnswerMessageBox(IDNO);
      break;
    case Cause::kGridWithoutAreas:
      break;
    case Cause::kNoMapView:
      F().Withhold(host::kMapComponentCookie, IID_IVantrel_Map2D_Get);
      break;
    case Cause::kNoDataServer:
      F().Withhold(host::kExportServicesCookie, IID_IVantrel_DataServer);
      break;
    case Cause::kViewNotSaved:
      F().Withhold(host::kMapComponentCookie, IID_IVantrel_Map2D_Set);
      break;
    case Cause::kUnknownFeatureTable:
      services_->ClearFeatureTables();
      break;
    case Cause::kNoFeatureTables:
      F().Withhold(host::kExportServicesCookie, IID_IVantrel_FeatureTables);
      break;
    case Cause::kNoPreview:
      ops_->placed = false;
      break;
    case Cause::kFolderMissing:
      SetMachineText(kPalmKey, "DatabasePath", "C:\\No Such Folder");
      break;
    case Cause::kSerializerNotOpened:
      // The map database's scratch file cannot be made where a folder
      // holds its name.
      fs::create_directory(Device("ZTS_PDB.tmp"));
      break;
  }
  const geoPoint centre = host_.map().GetCenter();
  const int level = host_.map().GetMagnification();
  const Variant result = ExportMap(name.c_str());
  EXPECT_EQ(Shown(result), "ERROR " + std::to_string(e.code));
  ExpectHostAsBefore(centre, level);
  EXPECT_EQ(!Logged("ViewSetting_Set(0)").empty(), e.changesHost);
  if (e.cause == Cause::kOverwriteNo || e.cause == Cause::kSerializerNotOpened) {
    if (e.cause == Cause::kOverwriteNo) {
      EXPECT_EQ(FileBytes(Device("West Oakland.PDB")), old);
    }
    EXPECT_TRUE(PageGot("StopWaiting")) << "the page learns of the cancel";
    EXPECT_TRUE(c_->cancelled());
  }
  if (e.cause != Cause::kOverwriteNo) {
    EXPECT_FALSE(fs::exists(Device("West Oakland.PDB")));
  }
  if (e.cause == Cause::kFolderMissing) {
    EXPECT_EQ(Logged("MessageBox(\"The file name \"C:\\No Such Folder\\West Oakland.PDB\" is invalid.  Please change "
                     "the file name and press \"Save\" to continue.\", \"Warning\", 48)")
                  .size(),
              1u);
  }
  EXPECT_TRUE(Logged("MessageBox(\"Error writing file.").empty()) << "a failed run reports its own code";
  EXPECT_EQ(AideLog().find("PltInstallFile"), std::string::npos);
  EXPECT_EQ(c_->areas().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExportRunError,
    ::testing::Values(ErrorCase{"NoName", Cause::kNoName, kRunNoName, false},
                      ErrorCase{"DeviceRefused", Cause::kDeviceRefused, kRunDeviceRefused, false},
                      ErrorCase{"OverwriteNo", Cause::kOverwriteNo, kRunOverwriteRefused, false},
                      ErrorCase{"GridWithoutAreas", Cause::kGridWithoutAreas, kRunNoArea, false},
                      ErrorCase{"NoMapView", Cause::kNoMapView, kRunHostInterface, true},
                      ErrorCase{"NoDataServer", Cause::kNoDataServer, kRunHostInterface, true},
                      ErrorCase{"ViewNotSaved", Cause::kViewNotSaved, kRunHostInterface, true},
                      ErrorCase{"UnknownFeatureTable", Cause::kUnknownFeatureTable, kRunFeatureTable, true},
                      ErrorCase{"NoFeatureTables", Cause::kNoFeatureTables, kRunNoHost, true},
                      ErrorCase{"NoPreview", Cause::kNoPreview, kRunNoArea, true},
                      ErrorCase{"FolderMissing", Cause::kFolderMissing, kRunFileNotCreated, true},
                      ErrorCase{"SerializerNotOpened", Cause::kSerializerNotOpened, kRunBadSerializer, true}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// --- Cancel ---------------------------------------------------------------------

// The user cancels by the progress dialog, or the page sends command 11
// while it shows the bar (command 7): the cut stops at the next step, the
// file goes, the page learns of it (command 9), the size the serializer
// reported comes back as I4 with no disk-space note, and nothing is queued.
TEST_F(ExportRun, CancelStopsAtTheNextStepAndLeavesNoFile) {
  for (const bool byPage : {false, true}) {
    SCOPED_TRACE(byPage ? "command 11 from the page" : "the progress dialog");
    ASSERT_NO_FATAL_FAILURE(Start());
    LONG cancelledAt = -1;
    if (byPage) {
      page_->onCall = [&](RecordingPage& page, const std::string& call) {
        if (cancelledAt >= 0 || call.rfind("SetProgress(", 0) != 0) return;
        const LONG percent = std::stol(call.substr(std::strlen("SetProgress(")));
        if (percent < 20) return;
        cancelledAt = percent;
        EXPECT_EQ(page.owner().RequestCancel(), 0);
      };
    } else {
      services_->CancelAtPosition(20);
      services_->OnPosition([&](LONG position) {
        if (cancelledAt < 0 && position >= 20) cancelledAt = position;
      });
    }
    const geoPoint centre = host_.map().GetCenter();
    const int level = host_.map().GetMagnification();
    const Variant result = ExportMap("West Oakland");
    ASSERT_EQ(result.vt, VT_I4) << Shown(result);
    EXPECT_GE(result.lVal, 0);
    ASSERT_GE(cancelledAt, 20);
    // No step after the one that cancelled: the next callback stopped the cut.
    EXPECT_EQ(services_->progress().positions.back(), cancelledAt);
    EXPECT_LT(cancelledAt, 100);
    EXPECT_FALSE(fs::exists(Device("West Oakland.PDB")));
    EXPECT_TRUE(PageGot("StopWaiting"));
    EXPECT_TRUE(c_->cancelled());
    EXPECT_TRUE(Logged("MessageBox(").empty()) << "no disk-space note after a cancel";
    EXPECT_EQ(c_->areas().Count(), 0) << "nothing kept";
    EXPECT_EQ(AideLog().find("PltInstallFile"), std::string::npos) << "a deleted file is not queued";
    ExpectHostAsBefore(centre, level);
    F().UnloadComponent(cookie_);
    cookie_ = 0;
    services_->CancelAtPosition(-1);
    services_->OnPosition(nullptr);
  }
}

// --- Overwrite ------------------------------------------------------------------

// Yes replaces the file and the area of that name: one area, one new map.
TEST_F(ExportRun, OverwriteYesReplacesTheFileAndItsArea) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(ExportMap("West Oakland").vt, VT_I4);
  const Bytes first = FileBytes(Device("West Oakland.PDB"));
  ASSERT_EQ(c_->areas().Count(), 1);
  std::ofstream(Device("West Oakland.PDB"), std::ios::binary | std::ios::trunc).write("old", 3);
  F().ClearLog();
  F().AnswerMessageBox(IDYES);
  const Variant result = ExportMap("West Oakland");
  ASSERT_EQ(result.vt, VT_I4) << Shown(result);
  const std::string question =
      "MessageBox(\"The file C:\\My Documents\\West Oakland.PDB already exists. Would you like to replace it?\", "
      "\"Warning\", 52) = 6";
  EXPECT_EQ(Logged("MessageBox("), std::vector<std::string>{question}) << "Yes and No, exclamation";
  const Bytes second = FileBytes(Device("West Oakland.PDB"));
  EXPECT_EQ(second.size(), first.size());
  EXPECT_EQ(c_->areas().Count(), 1) << "the old area of that name dropped";
  EXPECT_EQ(F().UnansweredScripts(), 0u);
}

// --- Grid mode: the bar over the merged areas -----------------------------------

// Three cells apart are three areas (a total of 300): the bar runs 0-34,
// 34-67, 67-100, one stretch per area. Three in a row merge into one area
// cut once (a total of 100). The selection grid is closed while the map is
// cut and open again after.
TEST_F(ExportRun, GridCellsApartShareTheBarAndCellsInARowAreCutAsOne) {
  const std::uint32_t w = (bounds_.xmax - bounds_.xmin) / 8;
  const std::uint32_t h = (bounds_.ymax - bounds_.ymin) / 8;
  auto cell = [&](int i, int j) {
    return geoRect{bounds_.xmin + i * w, bounds_.ymin + j * h, bounds_.xmin + (i + 1) * w, bounds_.ymin + (j + 1) * h};
  };
  const struct {
    const char* name;
    std::vector<geoRect> cells;
    std::size_t areas;
  } cases[] = {
      {"apart", {cell(1, 1), cell(4, 3), cell(6, 6)}, 3},
      {"in a row", {cell(2, 4), cell(3, 4), cell(4, 4)}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(Start(true));
    Send(component_command::kZoom, Variant::I4(12), Variant());
    for (const geoRect& r : k.cells) c_->areas().AddArea(r, "cell", nullptr);
    ztDataConnection* grid = c_->dataConnections().Grid().Connection();
    ASSERT_NE(grid, nullptr);
    std::vector<int> gridOpen, drawnAt;
    services_->OnPosition([&](LONG) {
      std::uint8_t open = 9;
      grid->GetEnabled(&open);
      gridOpen.push_back(open);
      drawnAt.push_back(host_.map().GetMagnification());
    });
    F().ClearLog();
    const std::size_t before = services_->progress().positions.size();
    const Variant result = ExportMap("Cells", false);
    ASSERT_EQ(result.vt, VT_I4) << Shown(result);
    EXPECT_EQ(static_cast<std::uintmax_t>(result.lVal), fs::file_size(Device("Cells.PDB")));
    EXPECT_TRUE(PageGot("AddFile(\"Cells\", -1)"));

    const auto cuts = PositionsPerCut();
    ASSERT_EQ(cuts.size(), 2 * k.areas) << "levels 10 and 12 of each area";
    const std::vector<LONG> all(services_->progress().positions.begin() + static_cast<std::ptrdiff_t>(before),
                                services_->progress().positions.end());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << ::testing::PrintToString(all);
    EXPECT_EQ(all.back(), 100);
    for (std::size_t a = 0; a < k.areas; ++a) {
      // Each area's two levels stay in its share of the bar and fill it.
      const LONG low = static_cast<LONG>(100 * a / k.areas);
      const LONG high = static_cast<LONG>((100 * (a + 1) + k.areas - 1) / k.areas);
      for (std::size_t l = 0; l < 2; ++l)
        for (LONG p : cuts[2 * a + l]) {
          EXPECT_GE(p, low) << "area " << a;
          EXPECT_LE(p, high) << "area " << a;
        }
      EXPECT_GE(cuts[2 * a + 1].back(), high - 1) << "area " << a << " fills its share";
    }
    ASSERT_FALSE(gridOpen.empty());
    EXPECT_EQ(std::count(gridOpen.begin(), gridOpen.end(), 1), 0) << "the grid closed during the cut";
    // Grid mode cuts with the option 0: each level at its own magnification.
    EXPECT_EQ(std::count(drawnAt.begin(), drawnAt.end(), 10) + std::count(drawnAt.begin(), drawnAt.end(), 12),
              static_cast<std::ptrdiff_t>(drawnAt.size()));
    EXPECT_NE(std::count(drawnAt.begin(), drawnAt.end(), 12), 0);
    std::uint8_t open = 0;
    grid->GetEnabled(&open);
    EXPECT_EQ(open, 1) << "and open again";
    services_->OnPosition(nullptr);
    F().UnloadComponent(cookie_);
    cookie_ = 0;
    fs::remove(Device("Cells.PDB"));
  }
}

// --- Command 14: queue a map written before -----------------------------------

TEST_F(ExportRun, QueueAMapWrittenBefore) {
  ASSERT_NO_FATAL_FAILURE(Start());
  auto queue = [&](const char* name, bool q) {
    return Shown(Send(component_command::kQueueMapFile, Variant::NarrowText(name), Variant::Bool(q)));
  };
  EXPECT_EQ(queue("", true), "ERROR " + std::to_string(kRunNoName));
  EXPECT_EQ(queue("West Oakland", true), "ERROR " + std::to_string(kRunNoArea)) << "no area";
  EXPECT_EQ(AideLog().find("PltInstallFile"), std::string::npos);
  c_->areas().AddArea(bounds_, "West Oakland", nullptr);
  EXPECT_EQ(queue("West Oakland", false), "I4 0");
  EXPECT_EQ(AideLog().find("PltInstallFile"), std::string::npos) << "not asked to queue";
  if (c_->areas().Count() == 0) c_->areas().AddArea(bounds_, "West Oakland", nullptr);
  EXPECT_EQ(queue("West Oakland", true), "I4 0");
  EXPECT_NE(AideLog().find("PltInstallFile(\"Alice\", \"C:\\My Documents\\West Oakland.PDB\") = 0"), std::string::npos)
      << AideLog();
}

}  // namespace
