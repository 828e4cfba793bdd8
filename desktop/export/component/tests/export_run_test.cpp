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
  const geoPoint centre = host_.map().GetCenter();
  const int level = host_.map().GetMagnification();
  const Variant result = ExportMap("West Oakland");
  ASSERT_EQ(result.vt, VT_I4) << Shown(result);
  const Bytes file = FileBytes(Device("West Oakland.PDB"));
  ASSERT_GT(file.size(), 1000u);
  EXPECT_GT(result.lVal, 0);
  EXPECT_LE(static_cast<std::size_t>(result.lVal), file.size());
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

  // The progress dialog and the page.
  const auto& progress = services_->progress();
  EXPECT_EQ(progress.title, "Export");
  EXPECT_EQ(progress.caption, "Exporting Data");
  EXPECT_EQ(progress.animation, kProgressAnimation);
  EXPECT_EQ(progress.animationFile, "\\data.avi") << "no program folder in this host";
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
  EXPECT_TRUE(PageGot("SetInformationText(\"" + std::string(kExportingMapText) + "\")"));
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

}  // namespace
