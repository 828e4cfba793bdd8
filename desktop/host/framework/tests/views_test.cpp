// The host's views, the capture of the map view, the map's events and the
// unit preference, met by a recording sink: what a component asks of the
// views is answered as the program's map view stands, and what the program
// does reaches the sinks in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "component/host_service.h"
#include "component/host_tools.h"
#include "host/framework.h"
#include "host/map_items.h"
#include "platform/comobject.h"
#include "platform/connpoint.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "testing/tempdir.h"

namespace {

using Log = std::vector<std::string>;

// Hears everything a component listens to on the map and its views.
class Recorder final
    : public platform::com::ComObject<IVantrel_Map2D_Event, IVantrel_Preferences1,
                                      IVantrel_Captured_Map2DView_Event_Sink, IVantrel_TargetMap2D_Event> {
 public:
  explicit Recorder(IUnknown* outer) : ComObject(outer) {}
  // The map methods drop their arguments and log just their own number, so a test can compare the
  // log as a whole and see both which methods were called and in what order.
  HRESULT Map2D_Event1(LONG, LONG, LONG) override { return Note("map 1"); }
  HRESULT Map2D_Event2(LONG, LONG, LONG, LONG) override { return Note("map 2"); }
  HRESULT Map2D_Event3(LONG, LONG, LONG, LONG, LONG, LONG, LONG) override { return Note("map 3"); }
  HRESULT Map2D_Event4(LONG, LONG, LONG, LONG, LONG) override { return Note("map 4"); }
  HRESULT Map2D_Event5(LONG, LONG, LONG, LONG) override { return Note("map 5"); }
  HRESULT Map2D_Event6(LONG, LONG, LONG, LONG) override { return Note("map 6"); }
  HRESULT Map2D_Event7(LONG, LONG, LONG, LONG) override { return Note("map 7"); }
  HRESULT Map2D_Event8(LONG, LONG, LONG, LONG, LONG) override { return Note("map 8"); }
  HRESULT Map2D_Event9(LONG, LONG, LONG) override { return Note("map 9"); }
  HRESULT Map2D_Event10(LONG, LONG, LONG) override { return Note("map 10"); }
  HRESULT Map2D_Event11(LONG, LONG, LONG) override { return Note("map 11"); }
  HRESULT Map2D_Event12(LONG, LONG, LONG, LONG) override { return Note("map 12"); }
  HRESULT Map2D_Event13(LONG, LONG) override { return Note("map 13"); }
  HRESULT Map2D_Event14(LONG, LONG) override { return Note("map 14"); }
  HRESULT Map2D_Event15(LONG, LONG) override { return Note("map 15"); }
  // Only the preference's number and its new value are kept: FireUnitSystem(1) is expected to
  // arrive here as "preference 10030 = 1".
  HRESULT Preferences1_Changed(LONG, LONG preference, LONG, LONG value) override {
    return Note("preference " + std::to_string(preference) + " = " + std::to_string(value));
  }
  HRESULT Preferences1_Method2(LONG, LONG, LONG) override { return E_NOTIMPL; }
  // The position packs x in the low word and y in the high word, both signed. The point (-4, 30)
  // comes as 0x001EFFFC: the cast to SHORT turns 0xFFFC back into -4, and the shift leaves 30.
  // Without the cast a point left of the window would be logged as 65532.
  HRESULT Captured_Map2DView_Mouse(LONG message, LONG keys, LONG position, SHORT* handled) override {
    *handled = handle;
    return Note("mouse " + std::to_string(message) + " keys " + std::to_string(keys) + " at " +
                std::to_string(static_cast<SHORT>(position & 0xFFFF)) + "," + std::to_string(position >> 16));
  }
  HRESULT Captured_Map2DView_Reserved2() override { return S_OK; }
  // Unlike the mouse line, the entry leaves out the third argument, so the position sent with a
  // key is not checked by the log.
  HRESULT Captured_Map2DView_Key(LONG message, LONG key, LONG, SHORT* handled) override {
    *handled = handle;
    return Note("key " + std::to_string(message) + " " + std::to_string(key));
  }
  HRESULT Captured_Map2DView_CaptureEnded() override { return Note("capture ended"); }
  // A null view is spelled out in the entry, so an event sent without its view fails the
  // comparison instead of passing unnoticed.
  HRESULT TargetMap2D_Event_Notify(LONG, IUnknown* view, LONG event, LONG) override {
    return Note("target " + std::to_string(event) + (view ? "" : " without view"));
  }
  HRESULT TargetMap2D_Event_Reserved2() override { return S_OK; }

  Log log;
  // What the mouse and key methods answer through `handled`; a test sets it before sending input,
  // and a nonzero value claims the event for the sink.
  SHORT handle = 0;

 protected:
  // Every interface is a separate base with its own pointer inside the object, so each entry casts
  // to exactly the base its IID names. A new sink interface needs a row here as well as a place in
  // the base list.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_Map2D_Event, static_cast<IVantrel_Map2D_Event*>(this)},
                        {IID_IVantrel_Preferences1, static_cast<IVantrel_Preferences1*>(this)},
                        {IID_IVantrel_Captured_Map2DView_Event_Sink,
                         static_cast<IVantrel_Captured_Map2DView_Event_Sink*>(this)},
                        {IID_IVantrel_TargetMap2D_Event, static_cast<IVantrel_TargetMap2D_Event*>(this)}});
  }

 private:
  // Returns S_OK so that a sink method can log and answer in one statement.
  HRESULT Note(std::string line) {
    log.push_back(std::move(line));
    return S_OK;
  }
};

// Queries `object` for an interface and gives null when the object is null or refuses. A pointer
// that is not null carries its own reference, which the caller has to release.
template <class I>
I* As(IUnknown* object, const IID& iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The baseline is read before the framework and the recorder are made, so TearDown's
    // comparison covers both of them and whatever a test creates.
    live_ = platform::com::LiveObjects();
    framework_ = std::make_unique<host::HostFramework>(host_);
    void* p = nullptr;
    ASSERT_EQ(platform::com::CreateObject<Recorder>(nullptr, IID_IUnknown, &p), S_OK);
    unknown_ = static_cast<IUnknown*>(p);
    // The way to the Recorder goes through one of its interfaces, because static_cast can step
    // from a known base to the class and adjust the pointer.
    recorder_ = static_cast<Recorder*>(As<IVantrel_Map2D_Event>(unknown_, IID_IVantrel_Map2D_Event));
    // Gives back the reference from the query. From here recorder_ is a borrowed pointer, valid as
    // long as unknown_ holds the object.
    recorder_->Release();
  }
  void TearDown() override {
    // The order matters: the test's own reference goes first, then the host service, then the
    // framework. Only after that can the count of live objects be back at its baseline, and COM is
    // closed last, when no object needs it.
    unknown_->Release();
    ClearHostService();
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), live_);
    CoUninitialize();
  }
  // The view of `name` in entry `index` of the framework's view list, as a
  // component finds it: one reference, null when there is none.
  IUnknown* Named(LONG index, const char* name, bool create) {
    // Walks from the framework to its view list, to the entry and to the entry's named views,
    // releasing each step on the way, so that only the view's reference is left for the caller.
    auto* list = As<IVantrel_ViewList>(framework_->framework(), IID_IVantrel_ViewList);
    IUnknown* entry = nullptr;
    CLSID cls{};
    IUnknown* view = nullptr;
    if (list && SUCCEEDED(list->ViewList_Item(index, &entry, &cls))) {
      auto* named = As<IVantrel_NamedView>(entry, IID_IVantrel_NamedView);
      BSTR n = platform::com::BstrFromNarrow(name);
      // Anything but S_OK counts as no view, including success codes such as S_FALSE, so callers
      // have just null to test for.
      if (named && (create ? named->NamedView_Create(n, &view) : named->NamedView_Find(n, &view)) != S_OK) view = nullptr;
      SysFreeString(n);
      if (named) named->Release();
      entry->Release();
    }
    if (list) list->Release();
    return view;
  }
  // The frame comes with a reference of its own, apart from the view's; both have to be released.
  IVantrel_ViewFrame* Frame(IUnknown* view) { return As<IVantrel_ViewFrame>(view, IID_IVantrel_ViewFrame); }
  template <class I>
  I* Map(const IID& iid) {
    void* p = nullptr;
    // An EXPECT does not stop the test, so a refused interface leads to a null return that the
    // caller may still want to assert on.
    EXPECT_TRUE(QueryHostInterface(framework_->framework(), iid, &p));
    return static_cast<I*>(p);
  }

  testing_support::TempDir dir_;
  // Members are built in this order and destroyed in reverse: the host needs the directory's path,
  // and the framework is made on the host, so neither may move below its user.
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
  long live_ = 0;
  IUnknown* unknown_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(Views, TheListHasTheMapViewAsPrimaryAndMakesTheSecondaryOnRequest) {
  auto* list = As<IVantrel_ViewList>(framework_->framework(), IID_IVantrel_ViewList);
  ASSERT_NE(list, nullptr);
  LONG count = 0;
  ASSERT_EQ(list->ViewList_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  const CLSID classes[] = {CLSID_VantrelMapView, CLSID_VantrelSecondaryView};
  for (LONG i = 0; i < 2; ++i) {
    IUnknown* entry = nullptr;
    CLSID cls{};
    ASSERT_EQ(list->ViewList_Item(i, &entry, &cls), S_OK);
    EXPECT_EQ(cls, classes[i]);
    entry->Release();
  }
  IUnknown* entry = nullptr;
  CLSID past{};
  // Two entries make 2 the first index past the end; it has to be refused with no entry handed
  // out.
  EXPECT_EQ(list->ViewList_Item(2, &entry, &past), E_INVALIDARG);
  EXPECT_EQ(entry, nullptr);
  list->Release();

  IUnknown* primary = Named(0, "Primary", false);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary, framework_->ViewOf(0, "Primary"));
  IUnknown* again = Named(0, "Primary", true);  // taken: the one there
  EXPECT_EQ(again, primary);
  // Looking up does not create: the secondary view is missing until the next line asks for it with
  // create set, and after that a plain lookup finds the same object.
  EXPECT_EQ(Named(1, "Secondary", false), nullptr);
  IUnknown* secondary = Named(1, "Secondary", true);
  ASSERT_NE(secondary, nullptr);
  IUnknown* found = Named(1, "Secondary", false);
  EXPECT_EQ(found, secondary);
  EXPECT_NE(secondary, primary);
  // The secondary view is not the program's: it is never busy.
  framework_->SetViewBusy(true);
  LONG answer = -1;
  auto* frame = Frame(secondary);
  ASSERT_EQ(frame->ViewFrame_Request(kViewRequestBusy, POINT{1, 1}, 0, nullptr, &answer), S_OK);
  EXPECT_EQ(answer, 0);
  frame->Release();
  // Four calls to Named gave four references, though only two views are behind them, so each
  // pointer is released, including the repeated ones.
  for (IUnknown* v : {primary, again, secondary, found}) v->Release();
}

TEST_F(Views, ThePrimaryViewAnswersItsRequestsAsTheMapStands) {
  // This is the one test here that uses the component's own data connection and tools, so it sets
  // the host service itself; TearDown clears it.
  SetHostService(framework_->framework());
  // The preview's outline at (-100, -60) - (100, 60) pixels from the middle
  // of the 640 x 480 view, with the edit tool on it.
  struct Owner : FrameworkToolClient, ComponentDataConnectionClient {
    void ToolSelectionChanged(LONG) override {}
    void ToolKey(LONG) override {}
    HRESULT HitPreviewHandle(IUnknown* hit, LONG* result) override {
      // -1 is not a part in the table below, so a request that fails to write its answer shows up
      // when the parts are compared.
      LONG part = -1;
      // Relies on the geometry IsOwnItem has just read: the edit tool asks whose item it is before
      // it reports the hit, so geometry.pointer is already the point of this press.
      frame->ViewFrame_Request(kViewRequestPartAt, geometry.pointer, kPartTolerance, hit, &part);
      parts.push_back(part);
      *result = part != 0;
      return S_OK;
    }
    HRESULT IsOwnItem(IUnknown* item, LONG* result) override {
      // Cleared first, so that values left from the previous press cannot pass for fresh ones.
      geometry = {};
      frame->ViewFrame_ItemGeometry(item, &geometry);
      *result = 1;
      return S_OK;
    }
    HRESULT MovePreview(IUnknown* item) override {
      // Read again at the release, when the geometry carries the finished drag's move and keys,
      // which the loop below checks.
      frame->ViewFrame_ItemGeometry(item, &geometry);
      return S_OK;
    }
    IVantrel_ViewFrame* frame = nullptr;
    VantrelItemGeometry geometry{};
    std::vector<LONG> parts;
  } owner;
  IUnknown* primary = Named(0, "Primary", false);
  owner.frame = Frame(primary);
  ComponentDataConnection connection;
  connection.SetOwner(&owner);
  ASSERT_EQ(connection.Register(), S_OK);
  MultiplePrintRect outline;
  ASSERT_EQ(outline.Attach(&connection), S_OK);
  // Asking the map for its scale keeps the outline at 100 by 60 pixels either side of the middle.
  // On screen that is left 220, top 180, right 420 and bottom 300, the numbers the points below
  // are chosen around.
  const std::uint32_t u = host_.map().UnitsPerPixel();
  connection.SetItemProperty(outline.id1(), outline.id2(), 72, {host::kOutlineClassBorder, host::kOutlineClassFill});
  // The sums are done unsigned and cast to LONG only to be sent. At 1024 units a pixel the left
  // edge is 0x7FFE7000 and the right 0x80019000, which is negative as a LONG, so these values must
  // not be compared as signed numbers.
  connection.SetItemProperty(outline.id1(), outline.id2(), 83,
                             {static_cast<LONG>(0x80000000u - 100 * u), static_cast<LONG>(0x80000000u - 60 * u),
                              static_cast<LONG>(0x80000000u + 100 * u), static_cast<LONG>(0x80000000u + 60 * u)});
  EditTool tool(&owner);
  ASSERT_EQ(tool.Attach(&connection), S_OK);
  // Attaching only queues the tool's notice; running the pending work delivers it before any mouse
  // input is sent.
  framework_->items().RunPending();

  std::vector<POINT> shown;
  framework_->SetShowPointHandler([&](POINT p) { shown.push_back(p); });
  struct Case {
    const char* what;
    LONG code;
    POINT at;
    bool busy;
    HRESULT hr;
    LONG answer;
  } cases[] = {
      {"idle", kViewRequestBusy, {0, 0}, false, S_OK, 0},
      {"panning", kViewRequestBusy, {0, 0}, true, S_OK, 1},
      {"over the outline", kViewRequestTakesPoint, {320, 240}, false, S_OK, 1},
      {"near its edge", kViewRequestTakesPoint, {215, 240}, false, S_OK, 1},
      {"away from it", kViewRequestTakesPoint, {100, 240}, false, S_OK, 0},
      {"show a point", kViewRequestShowPoint, {12, 34}, false, S_OK, 0},
      {"a request the view does not know", 4711, {0, 0}, false, E_INVALIDARG, 0},
      {"a part of no item", kViewRequestPartAt, {0, 0}, false, E_INVALIDARG, 0},
  };
  // The point (215, 240) lies 5 pixels left of the outline's edge at 220 and is still taken, while
  // (100, 240) is 120 away and is not. Answers are compared for successful requests only.
  for (const Case& c : cases) {
    framework_->SetViewBusy(c.busy);
    LONG answer = -1;
    EXPECT_EQ(owner.frame->ViewFrame_Request(c.code, c.at, kPartTolerance, nullptr, &answer), c.hr) << c.what;
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(answer, c.answer) << c.what;
    }
  }
  // With the flag off, a busy answer during the presses below can come only from the drag itself.
  framework_->SetViewBusy(false);
  // One row of the table asks to show a point, so exactly one call must have reached the handler.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].x, 12);
  EXPECT_EQ(shown[0].y, 34);

  // Pressing on each part: the geometry the component reads and the part
  // the view answers for it.
  struct Press {
    // Near a corner the corner wins over its two edges: (222, 182) is 2 pixels from both the left
    // and the top edge and gives 5, not 1 or 2. The centre gives 0, the inside, and still starts a
    // drag.
    POINT at;
    LONG part;
  } presses[] = {{{220, 240}, 1}, {{320, 180}, 2}, {{420, 240}, 3}, {{320, 300}, 4}, {{222, 182}, 5},
                 {{418, 178}, 6}, {{421, 301}, 7}, {{219, 299}, 8}, {{320, 240}, 0}};
  for (const Press& p : presses) {
    ASSERT_TRUE(framework_->items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p.at));
    EXPECT_EQ(owner.geometry.connection, connection.hostConnection());
    EXPECT_EQ(owner.geometry.id1, outline.id1());
    // The same rectangle is expected for every press although each one ends 7 right and 5 down, so
    // a drag reports its move but leaves the item's stored place alone.
    EXPECT_EQ(owner.geometry.screen.left, 220);
    EXPECT_EQ(owner.geometry.screen.bottom, 300);
    EXPECT_EQ(owner.geometry.pointer.x, p.at.x);
    // Busy while the drag lasts.
    LONG busy = 0;
    owner.frame->ViewFrame_Request(kViewRequestBusy, p.at, 0, nullptr, &busy);
    EXPECT_EQ(busy, 1);
    // Released 7 right and 5 down, with Ctrl: the move back to the start.
    ASSERT_TRUE(framework_->items().Mouse(WM_LBUTTONUP, MK_CONTROL, POINT{p.at.x + 7, p.at.y + 5}));
    // The move is start minus end: pressed at x 220 and released at 227 gives -7.
    EXPECT_EQ(owner.geometry.move.x, -7);
    EXPECT_EQ(owner.geometry.move.y, -5);
    EXPECT_EQ(owner.geometry.keys, MK_CONTROL);
  }
  std::vector<LONG> want;
  for (const Press& p : presses) want.push_back(p.part);
  // Comparing the whole list also proves that each press asked for its part exactly once.
  EXPECT_EQ(owner.parts, want);

  VantrelItemGeometry g{};
  // The view is an object, but not one of the map's items, so it has no geometry to give.
  EXPECT_EQ(owner.frame->ViewFrame_ItemGeometry(primary, &g), E_INVALIDARG);
  // Taken down in reverse of the setup: the tool and the outline let go of the connection before
  // it unregisters.
  tool.Detach();
  outline.Detach();
  connection.Unregister();
  owner.frame->Release();
  primary->Release();
}

TEST_F(Views, OneSinkHoldsTheCaptureAndHearsTheMapViewsInputFirst) {
  auto* capture = Map<IVantrel_Map2DView_Capture>(IID_IVantrel_Map2DView_Capture);
  // With no capture set, input is reported as not handled.
  EXPECT_FALSE(framework_->CapturedMouse(WM_MOUSEMOVE, 0, POINT{1, 1}));
  ASSERT_EQ(capture->Map2DView_Capture_Capture(1, unknown_), S_OK);
  EXPECT_TRUE(framework_->Captured());
  struct Case {
    bool mouse;
    LONG message, value;
    POINT at;
    SHORT handle;
    const char* heard;
  } cases[] = {
      {true, WM_LBUTTONDOWN, MK_LBUTTON, {15, 30}, 1, "mouse 513 keys 1 at 15,30"},
      {true, WM_MOUSEMOVE, MK_LBUTTON, {-4, 30}, 1, "mouse 512 keys 1 at -4,30"},  // dragged out of the window
      {true, WM_LBUTTONDBLCLK, 0, {15, 30}, 0, "mouse 515 keys 0 at 15,30"},
      {false, WM_KEYDOWN, 27, {0, 0}, 1, "key 256 27"},
      {false, WM_KEYDOWN, 46, {0, 0}, 0, "key 256 46"},
  };
  for (const Case& c : cases) {
    recorder_->handle = c.handle;
    recorder_->log.clear();
    const bool handled = c.mouse ? framework_->CapturedMouse(c.message, c.value, c.at)
                                 : framework_->CapturedKey(c.message, c.value, c.at);
    // The sink's answer comes back as the result, but the log is checked either way: an event the
    // sink declines has still been heard by it first.
    EXPECT_EQ(handled, c.handle != 0) << c.heard;
    EXPECT_EQ(recorder_->log, Log{c.heard});
  }
  // The pan tool ends it.
  recorder_->log.clear();
  // Choosing the pan tool tells the sink once that its capture is over; later mouse input is then
  // unhandled again.
  framework_->ChoosePanTool();
  EXPECT_EQ(recorder_->log, Log{"capture ended"});
  EXPECT_FALSE(framework_->Captured());
  EXPECT_FALSE(framework_->CapturedMouse(WM_MOUSEMOVE, 0, POINT{1, 1}));
  capture->Release();
}

TEST_F(Views, TheMapsEventsAndTheUnitPreferenceReachTheSinks) {
  DWORD mapCookie = 0, prefCookie = 0, targetCookie = 0;
  ASSERT_EQ(framework_->MapEvents(IID_IVantrel_Map2D_Event)->Advise(unknown_, &mapCookie), S_OK);
  ASSERT_EQ(framework_->MapEvents(IID_IVantrel_Preferences1)->Advise(unknown_, &prefCookie), S_OK);
  IUnknown* primary = Named(0, "Primary", false);
  auto* container = As<IConnectionPointContainer>(primary, IID_IConnectionPointContainer);
  IConnectionPoint* target = nullptr;
  // The view's own events are reached through its connection points, not through MapEvents, so
  // this sink is advised separately.
  ASSERT_EQ(container->FindConnectionPoint(IID_IVantrel_TargetMap2D_Event, &target), S_OK);
  ASSERT_EQ(target->Advise(unknown_, &targetCookie), S_OK);

  for (int method : {kMap2DEventPanned, kMap2DEventZoomed, kMap2DEventResized, kMap2DEventRedrawn})
    framework_->FireMapEvent(method);
  framework_->FireUnitSystem(1);
  // Panning and zooming reach the map's sink first and then the view's, as "map 3", "target 8" and
  // "map 4", "target 8". Resizing and redrawing reach the map's sink alone.
  EXPECT_EQ(recorder_->log, (Log{"map 3", "target 8", "map 4", "target 8", "map 7", "map 11", "preference 10030 = 1"}));
  EXPECT_EQ(framework_->MapEventsFired(kMap2DEventRedrawn), 1);

  // An advised connection keeps a reference on the recorder, so all three are ended here.
  // MapEvents lends its pointer, while `target` came with a reference and needs its Release.
  target->Unadvise(targetCookie);
  target->Release();
  container->Release();
  primary->Release();
  framework_->MapEvents(IID_IVantrel_Map2D_Event)->Unadvise(mapCookie);
  framework_->MapEvents(IID_IVantrel_Preferences1)->Unadvise(prefCookie);
}

TEST_F(Views, TheMapDrawsIntoAComponentsBitmapAndTheTabsRequestIsNoted) {
  auto* drawing = Map<IVantrel_MapDrawing>(IID_IVantrel_MapDrawing);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->MapDrawing_Draw(nullptr, nullptr), E_POINTER);
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC starts with a bitmap of one pixel, so a real one has to be selected before the
  // map can draw on it.
  HBITMAP bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT clip{0, 0, 64, 48};
  EXPECT_EQ(drawing->MapDrawing_Draw(dc, &clip), S_OK);
  // The old bitmap goes back first, because a bitmap should not be deleted while a DC still has it
  // selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  drawing->Release();

  auto* tabs = Map<IVantrel_TabRequests>(IID_IVantrel_TabRequests);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->TabRequests_Send(kTabRequestShowMap, 3), S_OK);
  EXPECT_EQ(tabs->TabRequests_Send(1, 3), E_INVALIDARG);
  tabs->Release();
  // A refused request is logged too, with its result in hex: 0x80070057 is E_INVALIDARG. The check
  // reads the last line, so no other logged call may come in between.
  EXPECT_EQ(framework_->log().back(), "TabRequests_Send(1, 3) = 0x80070057");
}

}  // namespace
