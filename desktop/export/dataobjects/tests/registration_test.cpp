// Data connections registered with the stand-in host: the holder made in
// process takes the connection, the map view shows it, unregistering undoes
// it; the host's refusals; the host draws the areas in their classes' styles.
#include "export/dataobjects/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "component/host_lookup.h"
#include "export/dataobjects/connections.h"
#include "export/dataobjects/dataconnection.h"
#include "host/data_view.h"
#include "host/framework.h"
#include "platform/gdi.h"
#include "platform/sysinfo.h"
#include "testing/tempdir.h"

namespace {

// Runs registrations against a host made inside the process and watches them from several sides:
// the host's log, the connections the view announces, the map's data sources, the count of live
// COM objects and a counter of destroyed connections. A registration makes its connection through
// a callback, hands it to a holder and attaches the holder to the view under an id; unregistering
// goes the other way. The tests refuse single steps to see what is kept or undone. The last ones
// draw into a bitmap and read pixels back. COM and the host must be up before a test and are taken
// down in reverse.
constexpr SHORT kViewId = 7;

// A connection that says when it goes.
class TrackedConnection final : public CKelvoExport_DataConnection {
 public:
  // The counter belongs to the caller and must outlive the connection, whose destructor adds to
  // it.
  TrackedConnection(const CKelvoExport_MapDrawData* areas, int* destroyed)
      : CKelvoExport_DataConnection(areas), destroyed_(destroyed) {}
  ~TrackedConnection() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Holds one host, its framework and the two interface pointers the tests need. The areas and the
// counter live here because connections refer to them by pointer.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host hands out COM interfaces, so COM is started first and closed last, after the final
    // reference is gone.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    framework_ = std::make_unique<host::HostFramework>(host_);
    void* p = nullptr;
    // The query hands over a reference, which TearDown releases.
    ASSERT_TRUE(QueryHostInterface(framework_->framework(), IID_IVantrel_Map2D_Set, &p));
    view_ = static_cast<IUnknown*>(p);
    ASSERT_EQ(framework_->framework()->QueryInterface(IID_IVantrel_FrameworkService, &p), S_OK);
    service_ = static_cast<IVantrel_FrameworkService*>(p);
    ForgetAreaClasses();
    SetAreaClassService(service_);
    // Counted after the fixture has its own references, so a test that returns to this number has
    // left no object behind.
    live_ = platform::com::LiveObjects();
  }
  void TearDown() override {
    // The records' classes come from this service, so it is withdrawn before its reference is
    // released.
    SetAreaClassService(nullptr);
    ForgetAreaClasses();
    service_->Release();
    view_->Release();
    framework_.reset();
    // Checked only after both references are released and the framework is gone; anything still
    // alive here is a leaked reference.
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    CoUninitialize();
  }

  // Each call makes a new connection over the same areas and the same counter. The unique_ptr
  // passes ownership to whoever calls it.
  DataConnectionRegistration::MakeConnection Maker() {
    return [this] { return std::make_unique<TrackedConnection>(&areas_, &destroyed_); };
  }
  host::DataView& View() { return framework_->dataView(); }
  host::HostMap& Map() { return host_.map(); }
  bool MapShows(ztDataConnection* c) {
    // Null asks for the first source and each answer asks for the one after it, until null ends
    // the walk.
    for (ztDataConnection* s = Map().NextDataSource(nullptr); s != nullptr; s = Map().NextDataSource(s))
      if (s == c) return true;
    return false;
  }
  // Counts whole lines that are equal, so a line logged twice shows as 2.
  std::size_t Logged(const std::string& line) {
    const auto& log = framework_->log();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
  }

  testing_support::TempDir dir_;
  // Declared after the directory it works in, so it is destroyed before that directory is removed.
  host::HostObject host_{(dir_.path() / "conn").string()};
  std::unique_ptr<host::HostFramework> framework_;
  IUnknown* view_ = nullptr;
  IVantrel_FrameworkService* service_ = nullptr;
  long live_ = 0;
  CKelvoExport_MapDrawData areas_;
  int destroyed_ = 0;
};


TEST_F(Registration, TheHolderCarriesTheConnectionIntoTheMapViewUntilUnregistered) {
  DataConnectionRegistration registration;
  ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));
  ASSERT_TRUE(registration.Registered());
  ztDataConnection* connection = registration.Connection();
  // The connection goes into the holder first, and the holder then goes to the view under id 7.
  EXPECT_EQ(Logged("DataConnectionAttach_Attach = 0"), 1u);
  EXPECT_EQ(Logged("DataConnectionView_Attach(7) = 0"), 1u);

  // The holder has the connection, which has the export's usage.
  void* p = nullptr;
  ASSERT_EQ(registration.Holder()->QueryInterface(IID_IVantrel_DataConnectionAttach, &p), S_OK);
  auto* attach = static_cast<IVantrel_DataConnectionAttach*>(p);
  ztDataConnection* held = nullptr;
  EXPECT_EQ(attach->DataConnectionAttach_GetConnection(&held), S_OK);
  // The query added a reference to the holder; without this release the live count at the end
  // would be too high.
  attach->Release();
  EXPECT_EQ(held, connection);
  ztDataParameter usage{"ZTS.DataDriver.DataUsage.Value", 0};
  ASSERT_EQ(held->GetParameter(&usage), 0);
  EXPECT_EQ(usage.value, 0x10000409u);

  // The view saw it, under the view id; the map lists it among its sources.
  ASSERT_EQ(View().Announced().size(), 1u);
  EXPECT_EQ(View().Announced()[0].viewId, kViewId);
  EXPECT_EQ(View().Announced()[0].connection, connection);
  EXPECT_TRUE(MapShows(connection));

  // A second registration does nothing.
  const std::size_t logged = framework_->log().size();
  // Refused before anything happens: the log does not grow, the connection is the same one, and
  // none was made and dropped, as the counter stays 0.
  EXPECT_FALSE(registration.Register(Maker(), view_, kViewId));
  EXPECT_EQ(framework_->log().size(), logged);
  EXPECT_EQ(registration.Connection(), connection);
  EXPECT_EQ(View().Announced().size(), 1u);
  EXPECT_EQ(destroyed_, 0);

  ASSERT_TRUE(registration.Unregister());
  EXPECT_EQ(Logged("DataConnectionView_Detach(7) = 0"), 1u);
  EXPECT_FALSE(registration.Registered());
  EXPECT_TRUE(View().Announced().empty());
  // The connection no longer exists here; its old address is only compared and never followed.
  EXPECT_FALSE(MapShows(connection));
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(platform::com::LiveObjects(), live_);  // the holder is gone
  EXPECT_FALSE(registration.Unregister());
}

TEST_F(Registration, RefusalsUndoWhatWasDone) {
  struct Case {
    const char* name;
    bool refuseAttach;
    bool otherView;
    const char* logged;
  };
  // The codes are E_FAIL and E_INVALIDARG. The first case fails at the holder, the second a step
  // later at the view, so more has to be undone there.
  const Case cases[] = {
      {"the holder refuses the connection", true, false, "DataConnectionAttach_Attach = 0x80004005"},
      {"not the host's map view", false, true, "DataConnectionView_Attach(7) = 0x80070057"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter belongs to the fixture, so it starts again for each case.
    destroyed_ = 0;
    View().RefuseAttach(c.refuseAttach);
    DataConnectionRegistration registration;
    // For the second case the framework itself is passed where the map view belongs.
    EXPECT_FALSE(registration.Register(Maker(), c.otherView ? framework_->framework() : view_, kViewId));
    EXPECT_EQ(Logged(c.logged), 1u);
    EXPECT_FALSE(registration.Registered());
    // The connection had already been made when the step failed, and it must not survive the
    // failure.
    EXPECT_EQ(destroyed_, 1);
    EXPECT_TRUE(View().Announced().empty());
    EXPECT_EQ(Map().NextDataSource(nullptr), nullptr);
    EXPECT_EQ(platform::com::LiveObjects(), live_);
    // The view is shared by both cases, so the refusal is lifted before the next one.
    View().RefuseAttach(false);
  }
}

TEST_F(Registration, ARefusedDetachKeepsTheConnectionForTheNextTry) {
  DataConnectionRegistration registration;
  ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));
  ztDataConnection* connection = registration.Connection();
  View().RefuseDetach(true);
  EXPECT_FALSE(registration.Unregister());
  EXPECT_EQ(Logged("DataConnectionView_Detach(7) = 0x80004005"), 1u);
  // A refused detach changes nothing: the registration keeps the holder and the connection, since
  // the map still uses it, and the same call can be repeated.
  EXPECT_TRUE(registration.Registered());
  EXPECT_EQ(destroyed_, 0);
  EXPECT_TRUE(MapShows(connection));
  View().RefuseDetach(false);
  EXPECT_TRUE(registration.Unregister());
  EXPECT_EQ(destroyed_, 1);
  EXPECT_FALSE(MapShows(connection));
}

TEST_F(Registration, ARegistrationThatGoesUnregisters) {
  {
    DataConnectionRegistration registration;
    ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));
  }
  // Leaving the block was enough; nobody called Unregister.
  EXPECT_EQ(destroyed_, 1);
  EXPECT_TRUE(View().Announced().empty());
  EXPECT_EQ(Map().NextDataSource(nullptr), nullptr);
  // Even when the host will not let go: the holder goes, and with it the
  // connection from the map.
  {
    DataConnectionRegistration registration;
    ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));
    // Set inside the block, so that the refusal meets the destructor. It is lifted only after the
    // block has ended.
    View().RefuseDetach(true);
  }
  View().RefuseDetach(false);
  // Two in total, as the counter runs on from the first block.
  EXPECT_EQ(destroyed_, 2);
  EXPECT_TRUE(View().Announced().empty());
  EXPECT_EQ(Map().NextDataSource(nullptr), nullptr);
}

TEST_F(Registration, TheHostAnswersStyleRequestsWithNewClassesAndLogsThem) {
  // Building the first record is what sends the two style requests; the second adds none.
  CKelvoExport_DatData first(0), second(1);
  const AreaClasses classes = CurrentAreaClasses();
  EXPECT_GE(classes.normal, host::kFirstStyleClass);
  // The host numbers its classes in the order asked, normal first, so the highlighted one is the
  // next number.
  EXPECT_EQ(classes.highlighted, classes.normal + 1);
  EXPECT_EQ(first.FeatureClass(), classes.normal);
  char line[120];
  // The expected log line holds the whole style record in decimal and the class the host gave it;
  // finding it once shows it was not requested again.
  std::snprintf(line, sizeof line, "FrameworkService_Request(3, {329125, 3, 0, 3, 13158600, 1}) = 0: class 0x%08X",
                classes.normal);
  EXPECT_EQ(Logged(line), 1u);
  std::snprintf(line, sizeof line, "FrameworkService_Request(3, {4408315, 3, 0, 3, 14803425, 1}) = 0: class 0x%08X",
                classes.highlighted);
  EXPECT_EQ(Logged(line), 1u);
  ASSERT_NE(host::FindStyleClass(classes.highlighted), nullptr);
  EXPECT_EQ(host::FindStyleClass(classes.highlighted)->record[0], 0x4343FB);
  EXPECT_EQ(host::FindStyleClass(0x12345678), nullptr);

  LONG record[6] = {};
  LONG answer = 0;
  // Only this request has a kind the host does not know. The two after it use the known kind 3
  // with a null record and a null answer.
  EXPECT_EQ(service_->FrameworkService_Request(4, record, &answer), E_INVALIDARG);
  EXPECT_EQ(service_->FrameworkService_Request(3, nullptr, &answer), E_POINTER);
  EXPECT_EQ(service_->FrameworkService_Request(3, record, nullptr), E_POINTER);
}

// The host queries the holder's connection at each draw and on a redraw
// request, and outlines each area in its class's style.
TEST_F(Registration, TheHostOutlinesTheAreasAtEachDrawAndRedraw) {
  Map().SetMagnification(16);
  Map().SetCenter(geoPoint{0x80000000u, 0x80000000u});
  // Working in units per pixel puts the edges on whole pixels, so the tests can name exact
  // positions.
  const std::uint32_t u = Map().UnitsPerPixel();
  // The map's centre falls on pixel (320, 240), so this area covers x 220 to 300 and y 190 to 270.
  const geoRect a{0x80000000u - 100 * u, 0x80000000u - 50 * u, 0x80000000u - 20 * u, 0x80000000u + 30 * u};
  // On the screen x 360 to 460 and y 250 to 330; larger y values lie further down.
  const geoRect b{0x80000000u + 40 * u, 0x80000000u + 10 * u, 0x80000000u + 140 * u, 0x80000000u + 90 * u};
  areas_.AddArea(a, "west", nullptr);
  areas_.AddArea(b, "east", nullptr);
  areas_.Highlight(1);
  DataConnectionRegistration registration;
  ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));
  const AreaClasses classes = CurrentAreaClasses();

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // A new memory DC holds only a single monochrome pixel, so a 32-bit bitmap is needed for colours
  // to be read back.
  HBITMAP bitmap = CreateBitmap(640, 480, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ASSERT_TRUE(View().Draw(dc, RECT{0, 0, 640, 480}));
  const auto& outlines = View().LastOutlines();
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0].classCode, classes.normal);
  EXPECT_EQ(outlines[1].classCode, classes.highlighted);
  EXPECT_EQ(outlines[0].box.left, 320 - 100);
  EXPECT_EQ(outlines[0].box.right, 320 - 20);
  EXPECT_EQ(outlines[1].box.top, 240 + 10);
  // The outline is the first colour, its casing the second.
  EXPECT_EQ(GetPixel(dc, 220, 240), static_cast<COLORREF>(0x0505A5));
  // On the left edge of the second area, 20 pixels below its top; the point above lies on the
  // first area's left edge in the same way.
  EXPECT_EQ(GetPixel(dc, 360, 270), static_cast<COLORREF>(0x4343FB));
  // Two pixels outside the line is the casing.
  EXPECT_EQ(GetPixel(dc, 360 - 2, 270), static_cast<COLORREF>(0xE1E1E1));

  // A redraw request draws again into the view's surface.
  PatBlt(dc, 0, 0, 640, 480, WHITENESS);
  View().SetSurface(dc, RECT{0, 0, 640, 480});
  // Moved after the registration and without telling the host; the redraw must pick it up, since
  // it queries the areas again.
  areas_.Highlight(0);
  ASSERT_TRUE(registration.Redraw());
  EXPECT_EQ(Logged("DataConnectionView_Redraw(7) = 0"), 1u);
  EXPECT_EQ(View().Redraws(), 1);
  ASSERT_EQ(View().LastOutlines().size(), 2u);
  EXPECT_EQ(View().LastOutlines()[0].classCode, classes.highlighted);
  // The pixel that showed the normal colour before, now in the highlighted one, on a surface that
  // was wiped white.
  EXPECT_EQ(GetPixel(dc, 220, 240), static_cast<COLORREF>(0x4343FB));
  // The view must let go of the DC before it is deleted below.
  View().SetSurface(nullptr, RECT{});

  // A bitmap cannot be deleted while a DC holds it, so the old one goes back in first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// Grid mode: the window made registers both connections and announces
// each; the host refusing them, or their detach, shows in the debugger
// output, one line each.
TEST_F(Registration, GridModeConnectionsWithTheWindowAndTheirFailures) {
  // The grid's connection gets an empty list of its own; it has to stay alive as long as the
  // connection points to it.
  const CKelvoExport_MapDrawData noCells;
  // The first connection is built over the areas given here, the second by the callback, which
  // also names it so the two can be told apart.
  ExportDataConnections connections(&areas_, [&noCells] {
    auto grid = std::make_unique<CKelvoExport_DataConnection>(&noCells);
    grid->SetName("SelectionGridDataConnection");
    return grid;
  });
  std::vector<IUnknown*> announced;
  // Answers 1 for the first holder and 2 for the second, so LastAnnounced shows that the latest
  // answer was kept.
  auto announce = [&](IUnknown* holder) {
    announced.push_back(holder);
    return static_cast<HRESULT>(announced.size());
  };
  // Empties the output collected so far, so the comparisons below see only what the next calls
  // write.
  platform::TakeDebugOutput();

  View().RefuseAttach(true);
  connections.WindowCreated(view_, kViewId, announce);
  // Both are tried although the first one failed, hence two lines.
  EXPECT_EQ(platform::TakeDebugOutput(),
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create data connection\n"
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create selection grid "
            "data connection\n");
  EXPECT_TRUE(announced.empty());
  connections.WindowDestroyed();  // nothing to destroy
  EXPECT_EQ(platform::TakeDebugOutput(), "");

  View().RefuseAttach(false);
  connections.WindowCreated(view_, kViewId, announce);
  EXPECT_EQ(platform::TakeDebugOutput(), "");
  ASSERT_TRUE(connections.Own().Registered());
  ASSERT_TRUE(connections.Grid().Registered());
  // The holders are announced in the order own, then grid.
  EXPECT_EQ(announced, (std::vector<IUnknown*>{connections.Own().Holder(), connections.Grid().Holder()}));
  EXPECT_EQ(connections.LastAnnounced(), 2);
  ASSERT_EQ(View().Announced().size(), 2u);
  char name[64];
  connections.Grid().Connection()->GetName(name, sizeof name);
  EXPECT_STREQ(name, "SelectionGridDataConnection");
  // Made once: a second window finds them.
  connections.WindowCreated(view_, kViewId, announce);
  // No third or fourth holder was announced for the second window.
  EXPECT_EQ(announced.size(), 2u);

  View().RefuseDetach(true);
  connections.WindowDestroyed();
  // A refused detach of the first does not stop the second from being tried. Both stay registered,
  // so the next WindowDestroyed can finish the job.
  EXPECT_EQ(platform::TakeDebugOutput(),
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
            "destroy data connection.\n"
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
            "destroy selection grid data connection.\n");
  View().RefuseDetach(false);
  connections.WindowDestroyed();
  EXPECT_EQ(platform::TakeDebugOutput(), "");
  EXPECT_FALSE(connections.Own().Registered());
  EXPECT_FALSE(connections.Grid().Registered());
  EXPECT_TRUE(View().Announced().empty());
}

// West Oakland as the host draws it at magnification 16, with two selected
// areas of the export, the second highlighted; saved with the data's
// attribution (looked at: docs/export-data.md).
TEST_F(Registration, WestOaklandWithTwoAreasOneHighlighted) {
  std::string error;
  // The streets come from a real map extract; if it cannot be loaded, the host's error text is
  // shown with the failure.
  ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
  constexpr int kW = 800, kH = 600;
  Map().SetMagnification(16);
  Map().SetCenter(host::GeoFromDegrees(-122.2975, 37.8065));
  // Two areas a quarter of a minute high, side by side, a little apart.
  const geoPoint c = Map().GetCenter();
  // In the merge tests 7.5 minutes are 1048575 units; a thirtieth of that is 34952.5, cut to a
  // whole number.
  const std::uint32_t cell = 34952;  // 0.25 minute
  // Ends an eighth of a cell, 4369 units, left of the centre. The other area starts as far to the
  // right, so the outlines are 8738 units apart.
  const geoRect west{c.x - 2 * cell, c.y - cell, c.x - cell / 8, c.y + cell / 4};
  const geoRect east{c.x + cell / 8, c.y - cell / 2, c.x + 2 * cell, c.y + cell};
  areas_.AddArea(west, "West Oakland", nullptr);
  areas_.AddArea(east, "Prescott", nullptr);
  areas_.Highlight(1);
  DataConnectionRegistration registration;
  ASSERT_TRUE(registration.Register(Maker(), view_, kViewId));

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateBitmap(kW, kH, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH ground = CreateSolidBrush(0xE8F0F2);
  RECT all{0, 0, kW, kH};
  // The bitmap's start contents are not dependable, so the ground is painted before the host draws
  // over it.
  FillRect(dc, &all, ground);
  DeleteObject(ground);
  ASSERT_TRUE(View().Draw(dc, all));
  ASSERT_EQ(View().LastOutlines().size(), 2u);
  EXPECT_GT(Map().LastDraw().size(), 100u);  // the streets are there
  // The data's licence asks for this line wherever a map made from it is shown.
  const std::u16string credit = u"\u00A9 OpenStreetMap contributors, ODbL";
  LOGFONTW lf{};
  // A negative height asks for the size of the characters themselves, without the leading above
  // them.
  lf.lfHeight = -10;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE size{};
  // Measured with the font already selected, since the width and height place the line in the
  // lower right corner, 4 and 2 pixels from the edges.
  GetTextExtentPoint32W(dc, credit.c_str(), static_cast<int>(credit.size()), &size);
  SetBkColor(dc, 0xFFFFFF);
  SetTextColor(dc, 0x404040);
  ExtTextOutW(dc, kW - size.cx - 4, kH - size.cy - 2, ETO_OPAQUE, nullptr, credit.c_str(),
              static_cast<UINT>(credit.size()), nullptr);
  // The font has to leave the DC before it can be deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);

  // Each outline shows in its class's colour along its edges.
  auto count = [&](const RECT& box, COLORREF colour) {
    int n = 0;
    // Looks at the left and right edge in each row, both ends included, so a box 40 pixels high
    // gives at most 2 * 41 = 82 hits.
    for (int y = box.top; y <= box.bottom; ++y)
      for (int x : {box.left, box.right}) n += GetPixel(dc, x, y) == colour;
    return n;
  };
  const RECT westBox = View().LastOutlines()[0].box, eastBox = View().LastOutlines()[1].box;
  // At a height of 40 more than 60 hits are needed, about three quarters of both edges; the rest
  // leaves room for pixels drawn over by something else.
  EXPECT_GT(count(westBox, 0x0505A5), (westBox.bottom - westBox.top) * 3 / 2);
  // Not one pixel in the other class's colour, so the highlight has not spilled over to this area.
  EXPECT_EQ(count(westBox, 0x4343FB), 0);
  EXPECT_GT(count(eastBox, 0x4343FB), (eastBox.bottom - eastBox.top) * 3 / 2);
  EXPECT_TRUE(platform::gdi::SaveBitmapPng(bitmap, (::testing::TempDir() + "export-areas-west-oakland.png").c_str()));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
