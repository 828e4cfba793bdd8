// The host program headless on a fixture desktop root with Liechtenstein:
// its layout, the pan by the pixels dragged, the zoom about the pointer,
// the status line, the dialog keys, the Layers tab, and its start screen,
// which the program shows the same under the presenter.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hostapp/desktop_root.h"
#include "hostapp/hostapp.h"
#include "platform/registry.h"
#include "platform/ui_screen.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

// POSIX leaves it to the program to declare this. The process test copies these variables into the
// child's environment, less the ones it sets itself.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ui::Screen;

// The file name at the end is also the text the first test expects on the layer's control in the
// Layers tab.
const std::string kExtract = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";
// Both screenshot tests compare with this one image, so the headless program and the spawned
// process are held to the same pixels.
const std::string kStartScreen = std::string(QARN_HOSTAPP_TEST_DATA) + "/start_screen.png";

// The program's windows and map belong to the thread of `app_`, so the helpers reach them through
// `read` and `run` and hand back plain values that a test can compare on its own thread.
class HostProgram : public ::testing::Test {
 protected:
  // The screen size and the extracts are process-wide and are set before HostWinMain, which builds
  // the frame and the map from them.
  void SetUp() override {
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    hostapp::SetExtracts({kExtract});
    app_ = std::make_unique<ui::test::App>();
    app_->run([] { HostWinMain(nullptr, nullptr, nullptr, SW_SHOW); });
    ASSERT_NE(app_->read<hostapp::HostApp*>([] { return hostapp::Running(); }), nullptr);
    // These handles are kept for the whole test; they hold only while `app_` lives, which is until
    // TearDown.
    frame_ = app_->read<HWND>([] { return hostapp::Running()->Frame(); });
    view_ = app_->read<HWND>([] { return hostapp::Running()->MapView(); });
  }
  void TearDown() override {
    // The program must end before the live objects are counted, or its own would still be among
    // them. After a failed SetUp `app_` may be null, and the reset then does nothing.
    app_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), 0) << "the framework went with the program";
    hostapp::SetExtracts({});
    EXPECT_TRUE(Screen::UseHandheld());
  }
  // The map's reads on the program's thread.
  POINT ToView(geoPoint g) {
    // Device points count from the map view's corner, while mouse input takes screen points; tests
    // add ViewRect's left and top to go from one to the other.
    return app_->read<POINT>([g] { return hostapp::Running()->Host().map().GeoToDevice(g); });
  }
  geoPoint ToGeo(POINT p) {
    return app_->read<geoPoint>([p] { return hostapp::Running()->Host().map().DeviceToGeo(p); });
  }
  int Level() {
    return app_->read<int>([] { return hostapp::Running()->Host().map().GetMagnification(); });
  }
  RECT ViewRect() {
    RECT r{};
    app_->run([&] { GetWindowRect(view_, &r); });
    return r;
  }
  int Focus() {
    // Focus is kept per thread, so GetFocus has to be asked on the program's thread; the test's
    // own thread would not see it.
    return app_->read<int>([] { return GetDlgCtrlID(GetFocus()); });
  }

  // `dir_` must stay declared before `root_`, whose initializer reads its path; members are built
  // in the order of declaration.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  std::unique_ptr<ui::test::App> app_;
  HWND frame_ = nullptr, view_ = nullptr;
};

TEST_F(HostProgram, TheFrameFillsTheScreenWithRoomForTheTabs) {
  RECT f{}, area{};
  app_->run([&] {
    GetWindowRect(frame_, &f);
    GetWindowRect(hostapp::Running()->TabArea(), &area);
  });
  EXPECT_EQ(f.right - f.left, 1280);
  EXPECT_EQ(f.bottom - f.top, 800);
  EXPECT_GE(area.bottom - area.top, 140);
  const RECT v = ViewRect();
  // Window rectangles are in screen coordinates, so this equality also needs the frame to start at
  // the top of the screen.
  EXPECT_EQ(v.top, hostapp::kToolbarHeight);
  EXPECT_LT(v.bottom, area.top);
  EXPECT_EQ(app_->text(GetDlgItem(frame_, hostapp::kLevel)), u"Level 14");
  // The Layers page is the tab area's first child, and the control of the first extract has the id
  // kLayersFirst within that page.
  HWND layer = app_->read<HWND>([] {
    return GetDlgItem(GetWindow(hostapp::Running()->TabArea(), GW_CHILD), hostapp::kLayersFirst);
  });
  EXPECT_EQ(app_->text(layer), u"liechtenstein-2013-08-03.osm.pbf");
  EXPECT_TRUE(app_->visible(layer));
  // Unchecked, the source leaves the map; checked, it comes back.
  const RECT lr = app_->read<RECT>([layer] {
    RECT r{};
    GetWindowRect(layer, &r);
    return r;
  });
  // Counts the map's sources by walking from null, which gives the first, until NextSource gives
  // null again.
  auto sources = [this] {
    return app_->read<int>([] {
      int n = 0;
      auto& map = hostapp::Running()->Host().map();
      for (auto* s = map.NextSource(nullptr); s; s = map.NextSource(s)) ++n;
      return n;
    });
  };
  // Six pixels in from the left edge and halfway down; the same point is clicked twice, so the
  // second click undoes the first.
  app_->click(lr.left + 6, (lr.top + lr.bottom) / 2);
  EXPECT_EQ(sources(), 0);
  app_->click(lr.left + 6, (lr.top + lr.bottom) / 2);
  EXPECT_EQ(sources(), 1);
}

// Its host object is the framework over the imported host: the map
// component is listed, and a component that is not there fails to load
// without harm.
TEST_F(HostProgram, ItsHostObjectIsTheFrameworkOverTheImportedMap) {
  EXPECT_NE(app_->read<IUnknown*>([] { return hostapp::Running()->Framework().ComponentOf(host::kMapComponentCookie); }),
            nullptr);
  // `hr` starts as S_OK, so a failure seen below can only have been written by LoadComponent.
  const HRESULT failed = app_->read<HRESULT>([] {
    HRESULT hr = S_OK;
    hostapp::Running()->Framework().LoadComponent("Qarn.Nothing.1", &hr);
    return hr;
  });
  EXPECT_TRUE(FAILED(failed));
  EXPECT_TRUE(app_->visible(frame_));
}

TEST_F(HostProgram, ADragPansByExactlyThePixelsDragged) {
  const RECT v = ViewRect();
  const POINT at{400, 300};
  // The ground point is taken once, before both drags, so an error in the first would still show
  // after the second: 400,300 goes to 460,270 and then to 453,315.
  const geoPoint g = ToGeo(at);
  struct Drag {
    int dx, dy;
  } drags[] = {{60, -30}, {-7, 45}};
  POINT expect = at;
  for (const Drag& d : drags) {
    app_->mouseDrag(v.left + 200, v.top + 200, v.left + 200 + d.dx, v.top + 200 + d.dy, 5);
    expect = {expect.x + d.dx, expect.y + d.dy};
    const POINT now = ToView(g);
    EXPECT_EQ(now.x, expect.x) << d.dx << "," << d.dy;
    EXPECT_EQ(now.y, expect.y) << d.dx << "," << d.dy;
  }
  EXPECT_EQ(Level(), 14) << "a drag does not zoom";
}

TEST_F(HostProgram, TheWheelAndThePlusAndMinusKeysZoomAboutThePointer) {
  const RECT v = ViewRect();
  // Each step starts from the level the one before left: 14 and one notch give 15, three back give
  // 12, the keys give 13 and 12. The last two run past the ends: 12 + 20 is held at 20, and 20 -
  // 40 at 4.
  struct Step {
    POINT at;
    int notches;  // 0: the "+" key, -100: the "-" key
    int level;
  } steps[] = {{{200, 150}, 1, 15},  {{900, 420}, -3, 12}, {{640, 100}, 0, 13},
               {{50, 500}, -100, 12}, {{300, 300}, 20, 20}, {{300, 300}, -40, 4}};
  for (const Step& s : steps) {
    const geoPoint g = ToGeo(s.at);
    const int x = v.left + s.at.x, y = v.top + s.at.y;
    if (s.notches == 0 || s.notches == -100) {
      // A key message carries no position, so the pointer is put in place first; the zoom then has
      // a point to hold still.
      app_->hover(x, y);
      app_->run([c = s.notches == 0 ? u'+' : u'-'] { PostMessageW(GetFocus(), WM_CHAR, c, 1); });
    } else {
      app_->wheel(x, y, s.notches * WHEEL_DELTA);
    }
    EXPECT_EQ(Level(), s.level);
    const POINT now = ToView(g);
    // The ground point is read at the old level and placed again at the new one. Device points are
    // whole pixels, so one pixel of rounding is allowed each way.
    EXPECT_LE(std::abs(now.x - s.at.x), 1) << s.level;
    EXPECT_LE(std::abs(now.y - s.at.y), 1) << s.level;
    const std::string label = "Level " + std::to_string(s.level);
    EXPECT_EQ(app_->text(GetDlgItem(frame_, hostapp::kLevel)), std::u16string(label.begin(), label.end()));
  }
}

TEST_F(HostProgram, TheStatusLineReadsThePointer) {
  const RECT v = ViewRect();
  for (POINT at : {POINT{10, 10}, POINT{640, 288}, POINT{1279, 560}}) {
    app_->hover(v.left + at.x, v.top + at.y);
    double lon = 0, lat = 0;
    host::GeoToDegrees(ToGeo(at), &lon, &lat);
    // The expected text comes from the program's own PointerText, so this checks the position
    // only; the literal after the loop pins the format, with the sign turned into N, S, E or W.
    EXPECT_EQ(app_->text(GetDlgItem(frame_, hostapp::kStatus)), hostapp::PointerText(lon, lat));
  }
  EXPECT_EQ(hostapp::PointerText(-122.27, 37.8), u"Latitude 37.80000 N   Longitude 122.27000 W");
}

TEST_F(HostProgram, TabWalksTheToolbarTheTabStripAndTheTabsControls) {
  ASSERT_EQ(Focus(), hostapp::kZoomIn);
  std::vector<int> forward, backward;
  // The ring has six stops with one extract loaded, so six presses end on the button they started
  // from, and the walk back can begin there.
  for (int i = 0; i < 6; ++i) {
    app_->key(VK_TAB);
    forward.push_back(Focus());
  }
  EXPECT_EQ(forward, (std::vector<int>{hostapp::kZoomOut, hostapp::kPanTool, hostapp::kUnits, hostapp::kTabStrip,
                                       hostapp::kLayersFirst, hostapp::kZoomIn}));
  for (int i = 0; i < 6; ++i) {
    app_->key(VK_TAB, ui::test::App::kShift);
    backward.push_back(Focus());
  }
  EXPECT_EQ(backward, (std::vector<int>{hostapp::kLayersFirst, hostapp::kTabStrip, hostapp::kUnits, hostapp::kPanTool,
                                        hostapp::kZoomOut, hostapp::kZoomIn}));
  // Return on a toolbar button does nothing to the frame; space presses it.
  app_->key(VK_SPACE);
  // The walk ended on the zoom-in button, so space takes the starting level 14 to 15.
  EXPECT_EQ(Level(), 15);
  // A second tab: the arrows switch tabs while the strip has the focus.
  app_->run([] {
    auto* app = hostapp::Running();
    // The page is made on the program's thread because a window belongs to the thread that creates
    // it. WS_EX_CONTROLPARENT lets Tab go into a page's controls.
    HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, app->TabArea(), nullptr,
                                nullptr, nullptr);
    app->AddTab(u"Handheld Export", page);
  });
  app_->run([this] { SetFocus(GetDlgItem(frame_, hostapp::kTabStrip)); });
  app_->key(VK_RIGHT);
  EXPECT_EQ(app_->read<int>([] { return hostapp::Running()->ChosenTab(); }), 1);
  app_->key(VK_LEFT);
  EXPECT_EQ(app_->read<int>([] { return hostapp::Running()->ChosenTab(); }), 0);
}

TEST_F(HostProgram, ItsStartScreenIsTheReference) {
  const std::string shot = (dir_.path() / "start.png").string();
  ASSERT_TRUE(app_->screenshot(shot));
  // An empty string means the images match; any other text is printed by the failed expectation.
  EXPECT_EQ(testing_image::CompareWithReference(shot, kStartScreen), "");
}

// The program as a process: under SDL's offscreen driver its screenshot
// equals the headless start screen pixel for pixel.
TEST(HostProgramProcess, ItsScreenshotIsTheHeadlessStartScreen) {
  testing_support::TempDir dir;
  const fs::path png = dir.path() / "start.png";
  std::vector<std::string> env = {"QARN_DESKTOP_ROOT=" + (dir.path() / "desktop").string(),
                                  "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    // Variables set above are not copied again, since with two entries of one name it is not
    // settled which the child would read.
    if (var.rfind("QARN_DESKTOP_ROOT=", 0) == 0 || var.rfind("SDL_", 0) == 0) continue;
    env.push_back(var);
  }
  std::vector<std::string> argv = {QARN_DESKTOP_EXE, kExtract, "--screenshot", png.string()};
  std::vector<char*> cargv, cenv;
  // The pointers lead into the strings of `argv` and `env`, so neither vector may change from here
  // until the spawn. Both lists end in a null pointer, as posix_spawn requires.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, QARN_DESKTOP_EXE, nullptr, nullptr, cargv.data(), cenv.data()), 0);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // With WNOHANG, waitpid gives 0 while the child still runs, which leaves room to check the time
  // limit between polls.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // The killed child is collected with a blocking wait before FAIL, which returns from the
      // test at once.
      waitpid(pid, &status, 0);
      FAIL() << "qarn_desktop did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The exit code has a meaning only after a normal exit, so a child ended by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing_image::CompareWithReference(png.string(), kStartScreen), "");
}

}  // namespace

namespace {

// The demo's root: the hives hold what the export will read.
TEST(DesktopRoot, HoldsThePalmDeviceAndWithGridTheGridAroundTheExtract) {
  testing_support::TempDir dir;
  const std::string root = (dir.path() / "desktop").string();
  testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root);
  ASSERT_EQ(hostapp::PrepareDesktopRoot(root, kExtract, true), "");
  EXPECT_TRUE(fs::is_directory(dir.path() / "desktop" / "C" / "Palm" / "Maps"));
  // Gives -1 for a missing key, a missing value or one that is not a REG_DWORD, so no failure
  // passes for an expected number.
  auto number = [](const std::string& key, const char* name) {
    HKEY k = nullptr;
    DWORD v = 0, size = sizeof v, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1L;
    const LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(v) : -1L;
  };
  // Gives "?" without the key and an empty string without the value, as the buffer starts zeroed;
  // neither yields the four numbers scanned below.
  auto text = [](const std::string& key, const char* name) {
    HKEY k = nullptr;
    char v[512] = {};
    DWORD size = sizeof v, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string("?");
    RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(v), &size);
    RegCloseKey(k);
    return std::string(v);
  };
  const std::string component = std::string(hostapp::kComponentKeys) + hostapp::kExportComponent;
  EXPECT_EQ(number("Software\\Vantrel\\QarnHH", "ExportDevice"), 1);
  EXPECT_EQ(number("Software\\Vantrel\\QarnHH\\PalmOS", "Version"), 200);
  EXPECT_EQ(text("Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath"), "C:\\Palm\\Maps");
  EXPECT_EQ(number(component, "currentdevice"), 1);
  EXPECT_EQ(number(component, "SinglePackageSelectionMode"), 1);
  double north = 0, west = 0, south = 0, east = 0;
  // The rectangle is stored as north, west, south, east. Four numbers must be read before the
  // bounds are compared.
  ASSERT_EQ(std::sscanf(text(component, "Grid12BoundingRect0").c_str(), "%lf,%lf,%lf,%lf", &north, &west, &south,
                        &east),
            4);
  // Liechtenstein lies within it.
  EXPECT_GT(north, 47.27);
  EXPECT_LT(south, 47.05);
  EXPECT_LT(west, 9.48);
  EXPECT_GT(east, 9.64);
  EXPECT_EQ(text(component, "Grid4BoundingRect0"), text(component, "Grid12BoundingRect0"));
  // This test has no fixture to clean up after it, so the process-wide registry is put back here,
  // while the directory still exists.
  platform::RegistryUnload();
  platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
}

}  // namespace
