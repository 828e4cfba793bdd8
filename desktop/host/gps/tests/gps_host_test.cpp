// The host's GPS component over real pseudo-terminals, and the route and
// draw-layer models as a caller finds them through the host lookup.
#include "host/gps_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "host/desktop_services.h"
#include "host/drawlayer_host.h"
#include "host/route_host.h"
#include "platform/comptr.h"
#include "platform/serial.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"

namespace {

namespace sp = platform::serial;
using testing_support::ScopedEnv;
using testing_support::SimReceiver;

// Takes over the reference that the lookup hands out, so the result releases itself. Comes back
// empty when nobody answers the interface.
template <class I>
platform::com::ComPtr<I> Find(IUnknown* host, REFIID iid) {
  platform::com::ComPtr<I> held;
  void* p = nullptr;
  if (QueryHostInterface(host, iid, &p)) held.Adopt(static_cast<I*>(p));
  return held;
}

// Plays the rival opener, with the same exclusive open that a connection uses. The caller closes
// the handle when it is not INVALID_HANDLE_VALUE.
HANDLE OpenPort(int n) {
  const std::string name = "COM" + std::to_string(n) + ":";
  return sp::CreateFileA(name.c_str(), sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0,
                         nullptr);
}

// Runs the component in a real framework beside the desktop services, with simulated receivers on
// ports 1 and 3. The tests go through the host lookup as a caller would, and use gps_ directly for
// scripting and inspection.
class GpsHostTest : public ::testing::Test {
 protected:
  GpsHostTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Points the port numbers at a missing path before the two receivers attach, so that COM7 is
    // absent whatever devices the machine has.
    for (unsigned n = 0; n <= sp::kMaxDevicePort; ++n)
      noPorts_.push_back(
          std::make_unique<ScopedEnv>("QARN_COM" + std::to_string(n), testing_support::NoRealPorts::MissingPath()));
    // The services and the GPS host both take the framework, so it is made first.
    framework_ = std::make_unique<host::HostFramework>(host_);
    services_ = std::make_unique<host::DesktopServices>(*framework_);
    gps_ = std::make_unique<host::GpsHost>(*framework_);
    com1_.AttachAs(1);
    com3_.AttachAs(3);
  }
  ~GpsHostTest() override {
    // Torn down in the reverse order, with the framework last because the other two refer to it.
    // The object count is checked only after that, so a reference leaked by any test fails here.
    gps_.reset();
    services_.reset();
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    CoUninitialize();
  }
  IUnknown* Host() const { return framework_->framework(); }

  // Creates and starts slot 1; the start's ok and the slot's last error.
  std::pair<bool, LONG> Start(LONG port, const char* settings) {
    auto connections = Find<IVantrel_GpsConnections>(Host(), IID_IVantrel_GpsConnections);
    VARIANT_BOOL made = 0, started = 0;
    BSTR name = platform::com::BstrFromNarrow("GPS 1");
    BSTR text = platform::com::BstrFromNarrow(settings);
    connections->GpsConnections_Create(1, name, 2, 1, &made);
    connections->GpsConnections_Start(1, 2, -1, 7, port, text, 47.1, 9.5, 46000.5, &started);
    SysFreeString(name);
    SysFreeString(text);
    // A value that no start reports, so a LastError that wrote nothing would show.
    LONG error = 99;
    connections->GpsConnections_LastError(1, &error);
    // Slot 1 must be free on entry, since Create refuses a number in use. A test that starts more
    // than once has to close the slot in between.
    EXPECT_TRUE(made);
    return {started != 0, error};
  }

  // Declared before host_, whose initializer takes its path; members are built in order of
  // declaration.
  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::vector<std::unique_ptr<ScopedEnv>> noPorts_;
  std::unique_ptr<host::HostFramework> framework_;
  std::unique_ptr<host::DesktopServices> services_;
  std::unique_ptr<host::GpsHost> gps_;
  SimReceiver com1_, com3_;
};

// Walks the start errors in one table. A nonzero scripted value is armed before the start, and
// holdCom3 lets another opener take COM3 first.
TEST_F(GpsHostTest, StartOpensThePortAndHoldsItUntilClosed) {
  struct Case {
    const char* what;
    LONG port;
    const char* settings;
    bool holdCom3;
    LONG scripted;
    LONG error;
  } cases[] = {
      {"a free port", 1, "9600,8,N,1", false, 0, host::kGpsErrorNone},
      {"4800 with two stop bits, odd parity", 3, "4800,7,o,2", false, 0, host::kGpsErrorNone},
      {"no such port", 7, "9600,8,N,1", false, 0, host::kGpsErrorNoPort},
      {"port 0", 0, "9600,8,N,1", false, 0, host::kGpsErrorNoPort},
      {"held by another opener", 3, "9600,8,N,1", true, 0, host::kGpsErrorPortHeld},
      {"nine data bits, parity Q", 1, "9600,9,Q,1", false, 0, host::kGpsErrorSettings},
      {"nine data bits", 1, "9600,9,N,1", false, 0, host::kGpsErrorSettings},
      {"three fields", 1, "9600,8,N", false, 0, host::kGpsErrorSettings},
      {"no baud", 1, ",8,N,1", false, 0, host::kGpsErrorSettings},
      {"time-outs refused", 1, "9600,8,N,1", false, host::kGpsErrorTimeouts, host::kGpsErrorTimeouts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must be open before Start for the port to count as held, and is closed again below, so that
    // the final check finds the port free.
    HANDLE other = c.holdCom3 ? OpenPort(3) : INVALID_HANDLE_VALUE;
    // The script is used up by the start it fails, so it does not leak into a later case.
    if (c.scripted) gps_->ScriptStartError(c.scripted);
    const auto [ok, error] = Start(c.port, c.settings);
    EXPECT_EQ(ok, c.error == host::kGpsErrorNone);
    EXPECT_EQ(error, c.error);
    if (other != INVALID_HANDLE_VALUE) sp::CloseHandle(other);
    if (ok) {
      // Access denied, and not merely a failed open, proves that the port exists and is held by
      // the connection.
      HANDLE again = OpenPort(c.port);
      EXPECT_EQ(again, INVALID_HANDLE_VALUE) << "the connection holds its port";
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    auto connections = Find<IVantrel_GpsConnections>(Host(), IID_IVantrel_GpsConnections);
    // Needed after a failed start too: the created slot remains, and the next case's Create would
    // be refused.
    connections->GpsConnections_Close(1);
    EXPECT_EQ(gps_->connection(1), nullptr);
    // Ports 0 and 7 have no receiver attached, so there is nothing to reopen for them.
    if (c.port == 1 || c.port == 3) {
      HANDLE free = OpenPort(c.port);
      EXPECT_NE(free, INVALID_HANDLE_VALUE) << "closed or failed, the port is free again";
      sp::CloseHandle(free);
    }
  }
}

TEST_F(GpsHostTest, ConnectionsAnswerInPlaceOfTheDesktopServices) {
  // Slot 5 exists only in the services and slot 2 only in the GPS host, so the answers tell which
  // of the two was reached.
  services_->SetSlot(5, {});
  ASSERT_EQ(gps_->OpenConnection(2, 11, 3, "4800,8,N,1"), host::kGpsErrorNone);
  auto present = Find<IVantrel_GpsConnections>(Host(), IID_IVantrel_GpsConnections);
  auto info = Find<IVantrel_GpsConnectionInfo>(Host(), IID_IVantrel_GpsConnectionInfo);
  auto use = Find<IVantrel_GpsConnectionUse>(Host(), IID_IVantrel_GpsConnectionUse);
  // p5 starts as true (-1), so the expected false has to be written by the call.
  VARIANT_BOOL p5 = -1, p2 = 0, used = 0;
  present->GpsConnections_IsPresent(5, &p5);
  present->GpsConnections_IsPresent(2, &p2);
  use->GpsConnectionUse_InUse(2, &used);
  LONG id = 0, port = 0;
  info->GpsConnectionInfo_DeviceId(2, &id);
  info->GpsConnectionInfo_Port(2, &port);
  EXPECT_EQ(p5, 0) << "the services' slot is not seen";
  EXPECT_TRUE(p2 && used);
  EXPECT_EQ(id, 11);
  EXPECT_EQ(port, 3);
  // Interfaces already held would still lead to the GPS component, so they are let go and the
  // lookup is done afresh once it is gone.
  present.Reset();
  info.Reset();
  use.Reset();
  gps_.reset();
  auto services = Find<IVantrel_GpsConnections>(Host(), IID_IVantrel_GpsConnections);
  services->GpsConnections_IsPresent(5, &p5);
  EXPECT_TRUE(p5) << "the services answer again once the GPS component is gone";
  EXPECT_EQ(OpenPort(3) != INVALID_HANDLE_VALUE, true) << "its connections' ports closed with it";
}

// Covers a route by name and by number, a track by number, names and numbers that match nothing,
// and a kind the receiver does not have, which answers 1.
TEST_F(GpsHostTest, DownloadsCountAndReadAfterTheSecondConnectionCall) {
  host::GpsHost::Receiver& r = gps_->receiver();
  r.waypoints = {{47.0, 9.5, "A"}, {47.1, 9.6, "B"}};
  r.routes = {{"HOME", 3, {{1, 2, "R1"}}}, {"WORK", 4, {{3, 4, "W1"}, {5, 6, "W2"}}}};
  r.tracks[2] = {{7, 8, ""}};
  ASSERT_TRUE(Start(1, "9600,8,N,1").first);
  auto t = Find<IVantrel_GpsTransfer>(Host(), IID_IVantrel_GpsTransfer);
  ASSERT_TRUE(t);
  struct Case {
    LONG kind;
    const char* name;
    LONG number;
    LONG result;
    LONG count;
  } cases[] = {
      {kGpsDownloadWaypoints, "", 0, kGpsDownloadDone, 2}, {kGpsDownloadRoute, "WORK", 0, kGpsDownloadDone, 2},
      {kGpsDownloadRoute, "", 3, kGpsDownloadDone, 1},     {kGpsDownloadRoute, "NONE", 0, kGpsDownloadDone, 0},
      {kGpsDownloadTrack, "", 2, kGpsDownloadDone, 1},     {kGpsDownloadTrack, "", 9, kGpsDownloadDone, 0},
      {4, "", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + c.name + std::to_string(c.number));
    // The previous case may have ended with reading begun. Select and Download both end it, which
    // is what lets the "not yet begun" check hold in each round.
    t->GpsTransfer_Select(1);
    BSTR name = platform::com::BstrFromNarrow(c.name);
    // Neither a result nor a count in the table, so an unwritten answer cannot pass.
    LONG result = -9, count = -9;
    t->GpsTransfer_Download(1, c.kind, name, c.number, 0, &result);
    SysFreeString(name);
    t->GpsTransfer_Count(1, &count);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(count, c.count);
    double lat = 0, lon = 0;
    BSTR n = nullptr, a = nullptr, b = nullptr;
    LONG flags = 0;
    // With zero points there is no index to read, so only the result and the count are checked.
    if (c.count > 0) {
      EXPECT_EQ(t->GpsTransfer_ReadPoint(1, 0, &lat, &lon, &n, &a, &b, &flags), E_INVALIDARG) << "not yet begun";
      t->GpsTransfer_Begin(1);
      // Tries both sides of the end: for "WORK" with two points, index 1 is read and index 2 is
      // refused.
      EXPECT_EQ(t->GpsTransfer_ReadPoint(1, c.count - 1, &lat, &lon, &n, &a, &b, &flags), S_OK);
      SysFreeString(n);
      SysFreeString(a);
      SysFreeString(b);
      EXPECT_EQ(t->GpsTransfer_ReadPoint(1, c.count, &lat, &lon, &n, &a, &b, &flags), E_INVALIDARG);
    }
  }
  // A negative count is passed on as scripted, although the last download left no points.
  gps_->ScriptCount(-3);
  LONG count = 0;
  t->GpsTransfer_Count(1, &count);
  EXPECT_EQ(count, -3);
}

TEST_F(GpsHostTest, SendsKeepTheirPointsAndRefuseWhatIsScripted) {
  auto t = Find<IVantrel_GpsTransfer>(Host(), IID_IVantrel_GpsTransfer);
  BSTR a = platform::com::BstrFromNarrow("001"), b = platform::com::BstrFromNarrow("BAD");
  VARIANT_BOOL ok = -1;
  // No slot has been created yet, so the send fails, but it is still recorded and counts among the
  // three below.
  t->GpsTransfer_SendPoint(1, 1, 2, a, a, 0, &ok);
  EXPECT_EQ(ok, 0) << "no connection started";
  ASSERT_TRUE(Start(1, "9600,8,N,1").first);
  gps_->RefusePoint("BAD");
  // The same point that failed before the start now goes through, which shows that the connection
  // made the difference.
  t->GpsTransfer_SendPoint(1, 1, 2, a, a, 0, &ok);
  EXPECT_TRUE(ok);
  t->GpsTransfer_SendPoint(1, 1, 2, b, b, 0, &ok);
  EXPECT_EQ(ok, 0);
  t->GpsTransfer_Commit(1, kGpsCommitRoute, a, 4, 1, &ok);
  EXPECT_TRUE(ok);
  gps_->ScriptCommit(false);
  // A null name is passed here, and the scripted refusal keeps this commit out of the list.
  t->GpsTransfer_Commit(1, kGpsCommitWaypoints, nullptr, 0, 1, &ok);
  EXPECT_EQ(ok, 0);
  SysFreeString(a);
  SysFreeString(b);
  // Two of the three sends failed; index 1 is the accepted one. Only the first commit succeeded,
  // so the list holds just that.
  ASSERT_EQ(gps_->sent().size(), 3u);
  EXPECT_EQ(gps_->sent()[1].name, "001");
  ASSERT_EQ(gps_->commits().size(), 1u);
  EXPECT_EQ(gps_->commits()[0].kind, kGpsCommitRoute);
  EXPECT_EQ(gps_->commits()[0].number, 4);
}

// Here the route model joins the same framework, and its routes are edited through the interfaces
// found there.
TEST_F(GpsHostTest, RoutesCalculateStraightLegsThroughTheirStops) {
  host::RouteHost routes(*framework_);
  host::RouteHost::Route r;
  r.name = "Trip";
  r.start = {true, {10, 20}, "Home"};
  r.stops = {{0, 1, {30, 40}, "Shop"}, {0, 2, {50, 60}, "Via"}};
  r.end = {true, {70, 80}, "Work"};
  const LONG id = routes.AddRoute(r);
  auto editing = Find<IVantrel_RouteEditing>(Host(), IID_IVantrel_RouteEditing);
  ASSERT_TRUE(editing);
  editing->RouteEditing_Calculate(id);
  const host::RouteHost::Route& done = *routes.route(id);
  // Two stops and an end make three legs: Home to Shop, Shop to Via, Via to Work. The middle one
  // runs from {30, 40} to {50, 60}.
  ASSERT_EQ(done.directions.size(), 3u);
  EXPECT_EQ(done.directions[0].text, "To Shop");
  EXPECT_EQ(done.directions[2].text, "To Work");
  EXPECT_EQ(done.directions[1].leg, (std::vector<geoPoint>{{30, 40}, {50, 60}}));
  EXPECT_TRUE(done.calculated);
  LONG stopId = 0;
  editing->RouteEditing_StopId(id, 1, &stopId);
  EXPECT_EQ(stopId, 2) << "stops numbered from 1";
  LONG fresh = 0;
  // A route just created counts as empty, and calculating it must produce no directions.
  editing->RouteEditing_Create(&fresh);
  VARIANT_BOOL empty = 0;
  auto all = Find<IVantrel_Routes>(Host(), IID_IVantrel_Routes);
  all->Routes_IsEmpty(fresh, &empty);
  EXPECT_TRUE(empty);
  editing->RouteEditing_Calculate(fresh);
  EXPECT_TRUE(routes.route(fresh)->directions.empty());
}

TEST_F(GpsHostTest, DrawLayersReadTheCurrentLayersObjects) {
  host::DrawLayerHost layers(*framework_);
  const LONG a = layers.AddLayer("Points", 3);
  layers.AddObject(a, {1, {{5, 6}}, "P"});
  layers.AddObject(a, {host::kDrawLineKind, {{1, 1}, {2, 2}}, "L"});
  auto reader = Find<IVantrel_DrawObjectReader>(Host(), IID_IVantrel_DrawObjectReader);
  auto count = Find<IVantrel_DrawObjectEnum>(Host(), IID_IVantrel_DrawObjectEnum);
  auto open = Find<IVantrel_DrawLayers>(Host(), IID_IVantrel_DrawLayers);
  // Starts at -1 so that the expected 0 has to come from the call. Objects are counted only for
  // the current layer, and none has been set yet.
  LONG n = -1;
  count->DrawObjectEnum_Count(&n);
  EXPECT_EQ(n, 0) << "no current layer";
  open->DrawLayers_SetCurrent(a);
  count->DrawObjectEnum_Count(&n);
  EXPECT_EQ(n, 2);
  geoPoint p{};
  // Index 1 is the second object added, so objects count from 0. A line's position is its first
  // point, {1, 1}.
  reader->DrawObjectReader_Position(1, &p);
  EXPECT_EQ(p, (geoPoint{1, 1}));
  // Two ways for an open to fail: a layer that exists but is marked not openable, and number 7,
  // which was not added.
  layers.SetOpenable(a, false);
  VARIANT_BOOL opened = -1;
  open->DrawLayers_Open(a, &opened);
  EXPECT_EQ(opened, 0);
  open->DrawLayers_Open(7, &opened);
  EXPECT_EQ(opened, 0);
}

}  // namespace
