#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "component/host_service.h"
#include "export/preview/preview_area.h"
#include "hostcom/hostcom.h"
#include "platform/sysinfo.h"
#include "recording_host_tools.h"

namespace {

// A host that has the map interface or not, and counts its references.
struct FakeHost : IUnknown {
  explicit FakeHost(bool offersMap) : withMap(offersMap) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || (withMap && iid == IID_IVantrel_Map2D_Get)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  bool withMap;
  ULONG refs = 0;
};

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

constexpr std::uint32_t kIn = 0x60000000;    // on the globe in both axes
constexpr std::uint32_t kOff = 0x10000000;   // off it in both
constexpr std::uint32_t kXOnly = 0xC0000000;  // a longitude, south of the globe as a latitude

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.SetCentre(0x80000000, 0x80000000);
    preview.SetSize(0x01000000, 0x02000000);
    platform::TakeDebugOutput();
  }
  void TearDown() override {
    preview.Detach();
    EXPECT_EQ(host.refs, 0u);
  }
  FakeHost host{true};
  recording_host::Owner owner;
  CPreviewArea preview;
};

TEST_F(Preview, CentredWhenNotAnchored) {
  preview.SetSize(0x01000000, 0x01000000);
  geoRect r{};
  ASSERT_EQ(preview.Center(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7F800000, 0x7F800000, 0x80800000, 0x80800000}));
  EXPECT_EQ(platform::TakeDebugOutput(), "CPreviewArea::Center (-2147483648,-2147483648)\n");
  EXPECT_TRUE(Same(preview.computedRect(), r));
  EXPECT_EQ(preview.Center(nullptr), 0);
}

// Every mode with its anchors on the globe, and with each anchor it uses
// off its own range. Height 0x01000000, width 0x02000000, centre 0x80000000.
TEST_F(Preview, AnchorModes) {
  const geoRect centred{0x7F000000, 0x7F800000, 0x81000000, 0x80800000};
  struct Case {
    int mode;
    std::uint32_t a, b;
    geoRect expected;
  } cases[] = {
      {1, kIn, 0, {0x7F000000, kIn, 0x81000000, kIn + 0x01000000}},
      {2, kIn, 0, {0x7F000000, kIn - 0x01000000, 0x81000000, kIn}},
      {3, kIn, 0, {kIn - 0x02000000, 0x7F800000, kIn, 0x80800000}},
      {4, kIn, 0, {kIn, 0x7F800000, kIn + 0x02000000, 0x80800000}},
      {5, kIn, 0x70000000, {kIn, 0x70000000, kIn + 0x02000000, 0x71000000}},
      {6, kIn, 0x70000000, {kIn, 0x6F000000, kIn + 0x02000000, 0x70000000}},
      {7, kIn, 0x70000000, {kIn - 0x02000000, 0x70000000, kIn, 0x71000000}},
      {8, kIn, 0x70000000, {kIn - 0x02000000, 0x6F000000, kIn, 0x70000000}},
      {4, kXOnly, 0, {kXOnly, 0x7F800000, kXOnly + 0x02000000, 0x80800000}},
      // An anchor off the globe, or off its own axis's range, is not used.
      {1, kOff, 0, centred},
      {1, kXOnly, 0, centred},  // a longitude given as the y anchor
      {3, kOff, 0, centred},
      {5, kOff, 0x70000000, centred},  // x outside
      {5, kIn, kOff, centred},         // y outside
      {8, kIn, kXOnly, centred},
      {0, kIn, kIn, centred},
      {9, kIn, kIn, centred},
      {-1, kIn, kIn, centred},
  };
  for (const Case& c : cases) {
    preview.SetAnchor(c.mode, c.a, c.b);
    geoRect r{};
    ASSERT_EQ(preview.Center(&r), 1);
    EXPECT_TRUE(Same(r, c.expected)) << "mode " << c.mode << std::hex << " a " << c.a << " b " << c.b << ": "
                                     << r.xmin << " " << r.ymin << " " << r.xmax << " " << r.ymax;
    EXPECT_EQ(platform::TakeDebugOutput().empty(), !Same(c.expected, centred)) << "mode " << c.mode;
  }
}

// No anchored rectangle without a positive size. An odd width's halves are
// taken exactly and truncated when anchored (x - 1.5 truncates a whole unit
// further west), as integer halves when centred.
TEST_F(Preview, SizeAndOddHalves) {
  preview.SetAnchor(1, kIn, 0);
  preview.SetSize(0, 0x02000000);
  geoRect r{};
  ASSERT_EQ(preview.Center(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7F000000, 0x80000000, 0x81000000, 0x80000000}));
  preview.SetSize(3, 3);
  ASSERT_EQ(preview.Center(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7FFFFFFE, kIn, 0x80000001, kIn + 3}));
  preview.SetAnchor(0, 0, 0);
  ASSERT_EQ(preview.Center(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001}));
}

TEST_F(Preview, ExportRectIsTheComputedOneWhileValid) {
  geoRect r{};
  // Nothing computed yet: a zero rectangle is off the globe, so Center.
  ASSERT_EQ(preview.GetExportRect(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7F000000, 0x7F800000, 0x81000000, 0x80800000}));
  // The computed rectangle stands until the next Center.
  preview.SetCentre(0x90000000, 0x90000000);
  ASSERT_EQ(preview.GetExportRect(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x7F000000, 0x7F800000, 0x81000000, 0x80800000}));
  // A computed rectangle off the globe is not used.
  preview.SetCentre(0xE0000000, 0x90000000);
  ASSERT_EQ(preview.Center(&r), 1);
  preview.SetCentre(0x90000000, 0x90000000);
  ASSERT_EQ(preview.GetExportRect(&r), 1);
  EXPECT_TRUE(Same(r, geoRect{0x8F000000, 0x8F800000, 0x91000000, 0x90800000}));
  EXPECT_EQ(preview.GetExportRect(nullptr), 0);
}

TEST(PreviewAttach, AttachedOnlyWithTheMapInterface) {
  recording_host::Owner owner;
  CPreviewArea preview;
  geoRect r{1, 1, 1, 1};
  EXPECT_EQ(preview.Center(&r), 0);
  EXPECT_EQ(preview.GetExportRect(&r), 0);
  EXPECT_TRUE(Same(r, geoRect{1, 1, 1, 1}));
  EXPECT_EQ(preview.Attach(nullptr, 3, &owner), 0);
  EXPECT_EQ(preview.host(), nullptr);
  FakeHost unused(true);
  EXPECT_EQ(preview.Attach(&unused, 3, nullptr), 0);  // no owner
  EXPECT_EQ(preview.host(), nullptr);
  EXPECT_EQ(unused.refs, 0u);

  FakeHost without(false);
  EXPECT_EQ(preview.Attach(&without, 3, &owner), 1);
  EXPECT_EQ(preview.host(), &without);
  EXPECT_EQ(preview.cookie(), 3);
  EXPECT_FALSE(preview.attached());
  EXPECT_EQ(preview.Center(&r), 0);

  FakeHost with(true);
  EXPECT_EQ(preview.Attach(&with, 4, &owner), 1);
  EXPECT_TRUE(preview.attached());
  EXPECT_EQ(without.refs, 0u);
  EXPECT_EQ(with.refs, 2u);  // the host and its map interface
  EXPECT_EQ(preview.Detach(), 1);
  EXPECT_EQ(with.refs, 0u);
  EXPECT_FALSE(preview.attached());
}

TEST(PreviewOutline, SetOutlineRectCentresWithoutWrap) {
  struct Case {
    geoRect rect;
    geoPoint centre;
  };
  const Case cases[] = {
      {{0x70000000, 0x70000000, 0x80000000, 0x90000000}, {0x78000000, 0x80000000}},
      {{0x70000001, 0x70000000, 0x70000001, 0x70000000}, {0x70000001, 0x70000000}},  // a point
      // Across the 180th meridian (east west of west): invalid without wrap.
      {{0xD0000000, 0x70000000, 0x30000000, 0x80000000}, {0, 0}},
      {{0x70000000, 0x90000000, 0x80000000, 0x70000000}, {0, 0}},  // south above north
      {{0x10000000, 0x70000000, 0x80000000, 0x80000000}, {0, 0}},  // off the globe
  };
  for (const Case& c : cases) {
    CPreviewArea preview;
    preview.SetCentre(5, 5);
    preview.SetOutlineRect(c.rect);
    std::uint32_t x = 1, y = 1;
    preview.GetCentre(&x, &y);
    EXPECT_EQ(x, c.centre.x) << std::hex << c.rect.xmin;
    EXPECT_EQ(y, c.centre.y) << std::hex << c.rect.xmin;
    EXPECT_TRUE(Same(preview.outlineRect(), c.rect));
  }
}

// The outline against a recording host: the data connection registers at
// Attach, the item is made once and takes its properties at every show.
TEST(PreviewOutline, ShowAndHide) {
  recording_host::FakeFramework framework;
  SetHostService(static_cast<IVantrel_FrameworkItems2*>(&framework));
  {
    recording_host::Owner owner;
    FakeHost host(true);
    CPreviewArea preview;
    preview.ShowOutline(true, true);  // not attached: nothing drawn
    EXPECT_TRUE(framework.log.empty());

    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.SetCentre(0x80000000, 0x80000000);
    preview.SetSize(0x01000000, 0x02000000);
    preview.ShowOutline(true, true);
    preview.ShowOutline(false, false);
    using recording_host::Log;
    const Log properties = {
        "items 10016 100 101 38 1",
        "items 10016 100 101 42 0",
        "items 10016 100 101 37 1",
        "items 10016 100 101 41 0",
        "items 10016 100 101 72 293934112 293934096",
        // west, north, east, south as the host's signed longs
        "items 10016 100 101 83 2130706432 2139095040 -2130706432 -2139095040",
    };
    Log want = {"register", "items 10021 14", "announce 100 101 1 -1"};
    want.insert(want.end(), properties.begin(), properties.end());
    want.insert(want.end(), {"redraw item 100 101 2", "redraw 0"});
    want.insert(want.end(), properties.begin(), properties.end());
    EXPECT_EQ(std::exchange(framework.log, {}), want);

    // Hiding removes the item; an edit tool never attached is left alone.
    preview.HideOutline();
    EXPECT_EQ(std::exchange(framework.log, {}), (Log{"remove item 100 101", "redraw 0"}));
    EXPECT_FALSE(preview.outlineItem().attached());

    preview.Refresh();
    preview.HideOutline();
    EXPECT_EQ(std::exchange(framework.log, {}),
              (Log{"create edit tool", "manager mode 10", "tool client 1 0", "tool set 16", "tool reset",
                   "manager mode 5", "redraw 0"}));
    EXPECT_EQ(preview.Detach(), 1);
    EXPECT_EQ(std::exchange(framework.log, {}), (Log{"unregister"}));

    // Detached with the outline shown, the item goes with the registration,
    // and the next attach makes a new one.
    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.ShowOutline(false, false);
    EXPECT_EQ(preview.Detach(), 1);
    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.ShowOutline(false, false);
    const Log log = std::exchange(framework.log, {});
    ASSERT_GE(log.size(), 14u);
    EXPECT_EQ(Log(log.begin() + 9, log.begin() + 14),
              (Log{"remove item 102 103", "unregister", "register", "items 10021 14", "announce 104 105 1 -1"}));
    preview.Detach();
    framework.log.clear();
  }
  ClearHostService();
  EXPECT_EQ(framework.refs, 0u);
  EXPECT_EQ(framework.items.refs, 0u);
  EXPECT_EQ(framework.tool.refs, 0u);
}

}  // namespace

namespace {

// The outline follows the preview: each show draws the rectangle of the
// centre and size the preview has now, not the one computed before.
TEST(PreviewOutline, EachShowDrawsTheRectangleAsItIsNow) {
  recording_host::FakeFramework framework;
  SetHostService(static_cast<IVantrel_FrameworkItems2*>(&framework));
  {
    recording_host::Owner owner;
    FakeHost host(true);
    CPreviewArea preview;
    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.SetSize(0x00100000, 0x00200000);
    auto lastRect = [&] {
      std::string rect;
      for (const std::string& line : framework.log)
        if (line.rfind("items 10016 100 101 83 ", 0) == 0) rect = line.substr(23);
      return rect;
    };
    preview.SetCentre(0x80000000, 0x70000000);
    preview.ShowOutline(false, false);
    const std::string first = lastRect();
    preview.SetCentre(0x80100000, 0x70000000);
    preview.ShowOutline(false, false);
    EXPECT_EQ(lastRect(), std::to_string(static_cast<LONG>(0x80100000u - 0x00100000u)) + " " +
                              std::to_string(0x70000000 - 0x00080000) + " " +
                              std::to_string(static_cast<LONG>(0x80100000u + 0x00100000u)) + " " +
                              std::to_string(0x70000000 + 0x00080000));
    EXPECT_NE(lastRect(), first);
    preview.SetSize(0x00200000, 0x00200000);
    preview.ShowOutline(false, false);
    EXPECT_EQ(lastRect().substr(lastRect().rfind(' ') + 1), std::to_string(0x70000000 + 0x00100000));
    preview.Detach();
    framework.log.clear();
  }
  ClearHostService();
  EXPECT_EQ(framework.refs, 0u);
}

// RefreshOutline ties the item to the host's map view (none here: the
// property goes without an object) before it shows it and attaches the
// edit tool; not attached, it does nothing.
TEST(PreviewOutline, RefreshOutline) {
  recording_host::FakeFramework framework;
  SetHostService(static_cast<IVantrel_FrameworkItems2*>(&framework));
  {
    recording_host::Owner owner;
    FakeHost host(true);
    CPreviewArea preview;
    preview.RefreshOutline();
    EXPECT_TRUE(framework.log.empty());
    ASSERT_EQ(preview.Attach(&host, 7, &owner), 1);
    preview.SetCentre(0x80000000, 0x70000000);
    preview.SetSize(0x00100000, 0x00200000);
    framework.log.clear();
    preview.RefreshOutline();
    using recording_host::Log;
    const Log log = std::exchange(framework.log, {});
    ASSERT_EQ(log.size(), 14u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 5), (Log{"items 10021 14", "announce 100 101 1 -1",
                                                       "items 10016 100 101 40", "items 10016 100 101 42 0",
                                                       "redraw item 100 101 2"}));
    // ShowOutline's six properties, without a redraw, then the edit tool.
    EXPECT_EQ(log[5], "items 10016 100 101 38 1");
    EXPECT_EQ(log[10].substr(0, 23), "items 10016 100 101 83 ");
    EXPECT_EQ(Log(log.begin() + 11, log.end()), (Log{"create edit tool", "manager mode 10", "tool client 1 0"}));
    preview.Detach();
    framework.log.clear();
  }
  ClearHostService();
  EXPECT_EQ(framework.refs, 0u);
}

}  // namespace

namespace {

// A host that draws its map: blue, with the clip's top left pixel red. Map
// points become view pixels at 0x1000 units per pixel, (100, 80) being
// (0x80000000, 0x70000000).
struct DrawingHost final : IVantrel_Map2D_Get, IVantrel_Map2D_Set, IVantrel_Map2DView_Window, IVantrel_MapDrawing {
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IVantrel_Map2D_Get) *out = static_cast<IVantrel_Map2D_Get*>(this);
    else if (iid == IID_IVantrel_Map2D_Set) *out = static_cast<IVantrel_Map2D_Set*>(this);
    else if (iid == IID_IVantrel_Map2DView_Window) *out = static_cast<IVantrel_Map2DView_Window*>(this);
    else if (iid == IID_IVantrel_MapDrawing && withDrawing) *out = static_cast<IVantrel_MapDrawing*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Map2D_Get_Zoom(LONG* level, double* scale) override {
    *level = 11;
    *scale = 1.5;
    return S_OK;
  }
  HRESULT Map2D_Get_ReferenceScale(double* scale) override {
    *scale = 1.0;
    return S_OK;
  }
  HRESULT Map2D_Get_Center(geoPoint* c) override {
    *c = geoPoint{0x81000000, 0x71000000};
    return S_OK;
  }
  HRESULT Map2D_Set_ViewRect(SHORT cookie, const geoRect* r, LONG level, double scale) override {
    char line[96];
    std::snprintf(line, sizeof line, "view %d %08X %08X %08X %08X %d %.4f", cookie, r->xmin, r->ymin, r->xmax, r->ymax,
                  static_cast<int>(level), scale);
    log.push_back(line);
    return S_OK;
  }
  HRESULT Map2DView_Window_SetCursor(HGDIOBJ) override { return S_OK; }
  HRESULT Map2DView_Window_MapToScreen(geoPoint m, POINT* s) override {
    s->x = static_cast<LONG>((static_cast<std::int64_t>(m.x) - 0x80000000LL) / 0x1000 + 100);
    s->y = static_cast<LONG>((static_cast<std::int64_t>(m.y) - 0x70000000LL) / 0x1000 + 80);
    return S_OK;
  }
  HRESULT Map2DView_Window_ScreenToMap(POINT, geoPoint*) override { return E_NOTIMPL; }
  HRESULT MapDrawing_Draw(HDC dc, const RECT* clip) override {
    log.push_back("draw " + std::to_string(clip->left) + "," + std::to_string(clip->top) + "," +
                  std::to_string(clip->right) + "," + std::to_string(clip->bottom));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, clip, blue);
    DeleteObject(blue);
    SetPixel(dc, clip->left, clip->top, RGB(255, 0, 0));
    return S_OK;
  }
  recording_host::Log log;
  ULONG refs = 0;
  bool withDrawing = true;
};

TEST(PreviewRender, TheExportRectangleAsAPackedBitmap) {
  recording_host::Owner owner;
  DrawingHost host;
  {
    CPreviewArea preview;
    std::int32_t w = -1, h = -1;
    EXPECT_EQ(preview.RenderPreview(&w, &h), nullptr) << "not attached";
    ASSERT_EQ(preview.Attach(static_cast<IVantrel_Map2D_Get*>(&host), 7, &owner), 1);
    preview.SetCentre(0x80000000, 0x70000000);
    preview.SetSize(40 * 0x1000, 60 * 0x1000);
    preview.SetMagnification(4);
    HGLOBAL block = preview.RenderPreview(&w, &h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 40);
    // Centred on the rectangle at the view's level and the preview's
    // magnification (16 / 12), drawn, and the view put back.
    EXPECT_EQ(host.log, (recording_host::Log{"view 7 7FFE2000 6FFEC000 8001E000 70014000 11 1.3333",
                                             "draw 70,60,130,100",
                                             "view 7 81000000 71000000 81000000 71000000 11 1.5000"}));
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biWidth, 60);
    EXPECT_EQ(header.biHeight, 40);
    EXPECT_EQ(header.biBitCount, 24);
    const unsigned char* pixels = bytes + 44;
    const std::size_t stride = 180;
    // Bottom row first: the top left (red) is the last row's first pixel.
    auto at = [&](int x, int rowFromBottom) {
      const unsigned char* p = pixels + stride * rowFromBottom + 3 * x;
      return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(at(0, 39), RGB(255, 0, 0));
    EXPECT_EQ(at(1, 39), RGB(0, 0, 255));
    EXPECT_EQ(at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(at(59, 0), RGB(0, 0, 255));
    GlobalUnlock(block);
    GlobalFree(block);

    // Beyond the view's left edge: nothing, and the view is put back.
    host.log.clear();
    preview.SetCentre(0x7FF00000, 0x70000000);
    EXPECT_EQ(preview.RenderPreview(&w, &h), nullptr);
    EXPECT_EQ(host.log.size(), 2u);
    // Without the host's drawing nothing is moved.
    host.log.clear();
    host.withDrawing = false;
    EXPECT_EQ(preview.RenderPreview(&w, &h), nullptr);
    EXPECT_TRUE(host.log.empty());
    preview.Detach();
  }
  EXPECT_EQ(host.refs, 0u);
}

}  // namespace
