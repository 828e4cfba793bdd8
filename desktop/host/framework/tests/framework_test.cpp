// The host's framework: a component registered in a fresh desktop root is
// loaded by ProgID, listed, attached and given its tab; the scripts take
// effect; the map component answers over the host map.
#include "host/framework.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "platform/comobject.h"
#include "platform/comserver.h"
#include "platform/connpoint.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "test_component.h"
#include "testing/tempdir.h"

namespace {

// The path as the loader and the registry see it. It has to name the same file that SetUp copies
// below the test's root, and the load counts are asked for under it.
constexpr char kLibrary[] = "C:\\Program Files\\Qarn\\TestComponent.dll";

// Each test gets its own folder tree, registry and framework. SetUp installs the component library
// as a real one would be, and TearDown proves that nothing stayed loaded or alive.
class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The root variable points at dir_, where the folder "C" stands for drive C:.
    const auto folder = dir_.path() / "C" / "Program Files" / "Qarn";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QARN_HOST_TEST_COMPONENT, folder / "TestComponent.dll");
    // The desktop registry is chosen and any loaded content dropped before the library registers
    // itself, so the classes are written where the framework will look them up.
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
    HMODULE m = LoadLibraryA(kLibrary);
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_NE(m, nullptr) << platform::LastLoadError();
    auto reg = reinterpret_cast<platform::com::DllRegisterServerFunction>(GetProcAddress(m, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    // The library was loaded only to register itself. Freeing it lets the tests count loads from
    // 0.
    FreeLibrary(m);
  }
  void TearDown() override {
    // The framework goes first, since it holds the components. Only then can the unused libraries
    // be freed and the counts below reach 0; a reference a test forgot to release shows up here.
    framework_.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    platform::RegistryUnload();
    // The choice of machine is not part of the fixture, so it has to be set back by hand.
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    CoUninitialize();
  }

  // The framework is made on first use. After a test resets it, the next call makes a fresh one,
  // whose cookies start at 1 again.
  host::HostFramework& F() {
    if (!framework_) framework_ = std::make_unique<host::HostFramework>(host_);
    return *framework_;
  }
  // Frees the text it is given, so it suits only strings the test owns and no longer needs.
  static std::string Text(BSTR s) {
    std::string out = platform::com::NarrowFromBstr(s);
    SysFreeString(s);
    return out;
  }
  // What the loaded component says the host gave it.
  struct Received {
    LONG cookie = 0, attachResult = 0, advised = 0, events = 0, windowCookie = 0;
    std::string key, documents;
  };
  // If the component is missing or withholds the probe, everything stays zero or empty, so
  // comparing with a cookie of 1 also shows that the probe was reached. The pointer from
  // ComponentOf is borrowed and not released.
  Received Probe(SHORT cookie) {
    TestComponentState s{};
    void* p = nullptr;
    if (F().ComponentOf(cookie) && SUCCEEDED(F().ComponentOf(cookie)->QueryInterface(IID_ITestComponentProbe, &p))) {
      static_cast<ITestComponentProbe*>(p)->Probe(&s);
      static_cast<ITestComponentProbe*>(p)->Release();
    }
    return {s.cookie, s.attachResult, s.advised, s.events, s.windowCookie, Text(s.key), Text(s.documents)};
  }
  // The caller gets a reference and must release it. A failure is recorded without stopping the
  // test and a null pointer comes back, so a test checks the pointer where it wants to stop
  // cleanly.
  template <class I>
  I* Map(const IID& iid) {
    void* p = nullptr;
    EXPECT_TRUE(QueryHostInterface(F().framework(), iid, &p));
    return static_cast<I*>(p);
  }

  // The order of these members matters: the folder is needed to build the two after it, and the
  // framework, which refers to host_, is declared last so that it is destroyed first.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
};

TEST_F(Framework, AComponentLoadedByProgIdIsListedAttachedAndGivenItsTab) {
  HRESULT hr = S_OK;
  const SHORT cookie = F().LoadComponent(kTestComponentProgId, &hr);
  // Loaded components are numbered from 1; the host's own map component has a fixed cookie outside
  // this count.
  ASSERT_EQ(cookie, 1);
  // The order is part of the contract: the cookie and key arrive before Attach, the tab after it.
  // The folder line precedes "Attach = 0" because the component asks from inside Attach, which is
  // logged when it returns.
  const std::vector<std::string> loading = {
      "CLSIDFromProgID(\"Qarn.TestHost.Component.1\") = 0",
      "CoCreateInstance({6C2D4E10-8A1B-4F3C-9D2E-5B7A1C3E9F01}, aggregated) = 0",
      "listed with cookie 1",
      "SetCookie(1) = 0",
      "Persist_Init(\"Qarn.TestHost.Component.1\", "
      "\"Software\\Vantrel\\Host\\Components\\Qarn.TestHost.Component.1\") = 0",
      "DocumentFolders_Get(\"?Docs.KelvoExport\") = 0 \"C:\\Documents\\KelvoExport\"",
      "Attach = 0",
      "GetWindowDescription(0) = 0: string 212, kind 4, style 6, control \"Qarn.TestHost.Control.1\"",
      "LoadStringA(212) = \"Handheld Export\"",
      "CreateControl(\"Qarn.TestHost.Control.1\") = 0",
      "WindowCreated(0, 1) = 0",
  };
  EXPECT_EQ(F().log(), loading);
  EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 1);  // one library for the component and its control
  const host::HostFramework::Tab* tab = F().TabOf(cookie);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->caption, "Handheld Export");
  EXPECT_TRUE(tab->hasControl);

  // What the component received.
  const Received s = Probe(cookie);
  EXPECT_EQ(s.cookie, 1);
  EXPECT_EQ(s.attachResult, 0);
  EXPECT_EQ(s.advised, 1);  // on the map component, never on itself
  EXPECT_EQ(s.windowCookie, 1);
  EXPECT_EQ(s.key, "Software\\Vantrel\\Host\\Components\\Qarn.TestHost.Component.1");
  EXPECT_EQ(s.documents, "C:\\Documents\\KelvoExport");
  // Neither the test nor the component makes this folder, so asking the framework for it must have
  // created it.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "C" / "Documents" / "KelvoExport"));

  // The list: the host's map component first, then the component with
  // cookie 1, found by index and by cookie as one identity.
  auto* list = Map<IVantrel_ComponentList>(IID_IVantrel_ComponentList);
  SHORT count = 0, itemCookie = 0;
  list->ComponentList_GetCount(&count);
  // The map component and the loaded one.
  EXPECT_EQ(count, 2);
  IUnknown* item = nullptr;
  ASSERT_EQ(list->ComponentList_GetItem(1, &item, &itemCookie), S_OK);
  EXPECT_EQ(itemCookie, 1);
  // Comparing raw pointers is meant: both ways in have to give the same identity, not just the
  // same object.
  EXPECT_EQ(item, F().ComponentOf(1));
  IUnknown* byCookie = nullptr;
  ASSERT_EQ(list->ComponentList_GetItemByCookie(1, &byCookie), S_OK);
  EXPECT_EQ(byCookie, item);
  IUnknown* first = nullptr;
  ASSERT_EQ(list->ComponentList_GetItem(0, &first, &itemCookie), S_OK);
  EXPECT_EQ(itemCookie, host::kMapComponentCookie);
  // Every lookup added a reference, so the component is released twice here, once for each way it
  // was found.
  for (IUnknown* u : {item, byCookie, first, static_cast<IUnknown*>(list)}) u->Release();

  // The component hears the events the map component fires.
  F().MapEvents(IID_IVantrel_DataServerEvents)->ForEach<IVantrel_DataServerEvents>(
      [](IVantrel_DataServerEvents* sink) { sink->DataServerEvents_NewConnection(7, nullptr); });
  // The one connection advised in Attach carries the call; the cookie 7 is arbitrary, as the
  // component only counts.
  EXPECT_EQ(Probe(cookie).events, 1);

  // Showing and hiding the tab; the views name the window shown.
  F().ClearLog();
  auto* views = Map<IVantrel_Views>(IID_IVantrel_Views);
  // Starts at a value no window has, so a call that wrote nothing would fail the comparison.
  SHORT shown = -1;
  ASSERT_EQ(F().ShowTab(cookie, true), S_OK);
  views->Views_GetShownWindow(&shown);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(F().ShowTab(cookie, false), S_OK);
  views->Views_GetShownWindow(&shown);
  EXPECT_EQ(shown, 0);
  views->Release();
  // Each change goes out as two calls that write "shown" differently: 1 for ShowWindow, -1 for
  // WindowVisibility.
  EXPECT_EQ(F().log(), (std::vector<std::string>{"ShowWindow(1, 1) = 0", "WindowVisibility(1, -1) = 0",
                                                 "ShowWindow(1, 0) = 0", "WindowVisibility(1, 0) = 0"}));

  // Unloading: the tab goes, Detach, out of the list, and the library too.
  F().ClearLog();
  ASSERT_EQ(F().UnloadComponent(cookie), S_OK);
  // The window event comes before Detach, so the component gives up its control first, while it is
  // still attached and listed.
  EXPECT_EQ(F().log(), (std::vector<std::string>{"WindowEvent(1, 2) = 0", "Detach = 0", "unlisted cookie 1",
                                                 "CoFreeUnusedLibraries"}));
  // The framework is still alive here, so it is the unloading itself that let the library go.
  EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
  EXPECT_EQ(F().ComponentOf(cookie), nullptr);
  // Shows that Detach unadvised the sink; a connection left behind would be counted.
  EXPECT_EQ(F().MapEvents(IID_IVantrel_DataServerEvents)->SinkCount(), 0u);
  EXPECT_EQ(F().UnloadComponent(cookie), E_INVALIDARG);
  // The next load takes the next cookie.
  EXPECT_EQ(F().LoadComponent(kTestComponentProgId), 2);
  HRESULT missing = S_OK;
  // A load that fails answers cookie 0 and passes the reason through the second argument, here the
  // code for an unknown ProgID. Component 2 is left loaded for TearDown to take down with the
  // framework.
  EXPECT_EQ(F().LoadComponent("Qarn.Nothing.1", &missing), 0);
  EXPECT_EQ(missing, CO_E_CLASSSTRING);
}

TEST_F(Framework, ScriptsTakeEffect) {
  // Each row scripts the framework before the load, because the component attaches during
  // LoadComponent. The remaining columns are what the component should then report: Attach's
  // answer, the sinks advised, whether it has a tab, and the folder. In the two rows with -10010
  // Attach stopped at a view interface, hence no sink and no folder, yet the tab is still given.
  const struct {
    const char* name;
    std::function<void(host::HostFramework&)> script;
    LONG attach;
    LONG advised;
    bool tab;
    const char* documents;
  } cases[] = {
      {"nothing withheld", [](host::HostFramework&) {}, 0, 1, true, "C:\\Documents\\KelvoExport"},
      {"the map component withholds its capture",
       [](host::HostFramework& f) { f.Withhold(host::kMapComponentCookie, IID_IVantrel_Map2DView_Capture); },
       -10010, 0, true, ""},
      {"the map component's fetch fails", [](host::HostFramework& f) { f.FailFetch(0, E_FAIL); }, -10010, 0, true,
       ""},
      {"the map component refuses advise", [](host::HostFramework& f) { f.RefuseAdvise(true); }, 0, 0, true,
       "C:\\Documents\\KelvoExport"},
      {"the component withholds its tab",
       [](host::HostFramework& f) { f.Withhold(1, IID_IVantrel_FixedFrameworkWindowEx); }, 0, 1, false,
       "C:\\Documents\\KelvoExport"},
      {"the framework withholds its folders",
       [](host::HostFramework& f) { f.Withhold(0, IID_IVantrel_DocumentFolders); }, 0, 1, true, ""},
  };
  for (const auto& c : cases) {
    // Names the row in any failure below.
    SCOPED_TRACE(c.name);
    c.script(F());
    // Always 1, since every row runs on a new framework; the row that withholds from cookie 1
    // relies on that.
    ASSERT_EQ(F().LoadComponent(kTestComponentProgId), 1);
    const Received s = Probe(1);
    EXPECT_EQ(s.attachResult, c.attach);
    EXPECT_EQ(s.advised, c.advised);
    // The same in every row: the key is handed over before Attach, so no script here touches it.
    EXPECT_EQ(s.key, "Software\\Vantrel\\Host\\Components\\Qarn.TestHost.Component.1");
    EXPECT_EQ(s.documents, c.documents);
    EXPECT_EQ(F().TabOf(1) != nullptr, c.tab);
    framework_.reset();  // unloads it; each case starts afresh
    // Checked inside the loop so that a leak is blamed on the row that caused it.
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    CoFreeUnusedLibraries();
  }
}

TEST_F(Framework, TheMapComponentAnswersOverTheHostMap) {
  // Two different values, so that the reference scale (2.0) and the current scale (3.0) cannot be
  // mistaken for each other below.
  F().SetScales(2.0, 3.0);
  auto* set = Map<IVantrel_Map2D_Set>(IID_IVantrel_Map2D_Set);
  auto* get = Map<IVantrel_Map2D_Get>(IID_IVantrel_Map2D_Get);
  auto* setting = Map<IVantrel_ViewSetting>(IID_IVantrel_ViewSetting);
  auto* window = Map<IVantrel_Map2DView_Window>(IID_IVantrel_Map2DView_Window);
  // The pointers are used directly from here on, so a missing one has to stop the test.
  ASSERT_TRUE(set && get && setting && window);

  LONG level = 0;
  double s0 = 0, s1 = 0;
  ASSERT_EQ(get->Map2D_Get_Zoom(&level, &s1), S_OK);
  get->Map2D_Get_ReferenceScale(&s0);
  // Compared with the host's map itself, to show that the component works on that map and not on a
  // copy.
  EXPECT_EQ(level, host_.map().GetMagnification());
  EXPECT_EQ(s0, 2.0);
  EXPECT_EQ(s1, 3.0);
  const geoRect rect{0x80000000u, 0x60000000u, 0x80100000u, 0x60200000u};
  // Sets the centre, level and scale in one call. The centre is the middle of the rectangle: x
  // from 0x80000000 to 0x80100000 gives 0x80080000, y from 0x60000000 to 0x60200000 gives
  // 0x60100000. Adding the two x edges in 32 bits would overflow, so these values also catch a
  // midpoint taken that way.
  ASSERT_EQ(set->Map2D_Set_ViewRect(1, &rect, 12, 1.5), S_OK);
  geoPoint centre{};
  get->Map2D_Get_Center(&centre);
  EXPECT_EQ(centre, (geoPoint{0x80080000u, 0x60100000u}));
  get->Map2D_Get_Zoom(&level, &s1);
  EXPECT_EQ(level, 12);
  // The scale given with the rectangle has replaced the 3.0 set at the start.
  EXPECT_EQ(s1, 1.5);
  EXPECT_EQ(set->Map2D_Set_ViewRect(1, nullptr, 12, 1.5), E_POINTER);

  setting->ViewSetting_Set(5);
  LONG value = 0;
  setting->ViewSetting_Get(&value);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(host_.map().GetDisplayValue(), 5);

  // Screen and map points, both ways; the centre lies mid-view.
  POINT screen{};
  ASSERT_EQ(window->Map2DView_Window_MapToScreen(centre, &screen), S_OK);
  // Half of a view 640 by 480 pixels.
  EXPECT_EQ(screen.x, 320);
  EXPECT_EQ(screen.y, 240);
  geoPoint back{};
  // The map point in between is not checked, only that the trip from screen to map and back ends
  // on the same pixel.
  ASSERT_EQ(window->Map2DView_Window_ScreenToMap(POINT{100, 50}, &back), S_OK);
  ASSERT_EQ(window->Map2DView_Window_MapToScreen(back, &screen), S_OK);
  EXPECT_EQ(screen.x, 100);
  EXPECT_EQ(screen.y, 50);

  // A component's cursor shows at once and the program can read it back;
  // taking it away (null) leaves what shows to the program's window.
  const HCURSOR was = GetCursor();
  const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
  EXPECT_EQ(F().ViewCursor(), nullptr);
  ASSERT_EQ(window->Map2DView_Window_SetCursor(cross), S_OK);
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_EQ(F().ViewCursor(), cross);
  ASSERT_EQ(window->Map2DView_Window_SetCursor(nullptr), S_OK);
  EXPECT_EQ(F().ViewCursor(), nullptr);
  EXPECT_EQ(GetCursor(), cross);
  SetCursor(was);

  // Folders: the connectivity folder through the host object; unknown names.
  auto* folders = Map<IVantrel_DocumentFolders>(IID_IVantrel_DocumentFolders);
  BSTR name = platform::com::BstrFromNarrow("?ProductData.RoutingConnectivity");
  BSTR folder = nullptr;
  EXPECT_EQ(folders->DocumentFolders_Get(name, &folder), S_OK);
  // The path is the one host_ was built with.
  EXPECT_EQ(Text(folder), (dir_.path() / "connectivity").string());
  SysFreeString(name);
  name = platform::com::BstrFromNarrow("?Other.Thing");
  EXPECT_EQ(folders->DocumentFolders_Get(name, &folder), kNoFolder);
  // `folder` still held the pointer freed by Text above, so null here proves that the call cleared
  // its output on failure.
  EXPECT_EQ(folder, nullptr);
  SysFreeString(name);

  for (IUnknown* u : {static_cast<IUnknown*>(set), static_cast<IUnknown*>(get), static_cast<IUnknown*>(setting),
                      static_cast<IUnknown*>(window), static_cast<IUnknown*>(folders)})
    u->Release();
}

}  // namespace

namespace {

// The message box: answers taken in the order scripted (IDOK without one),
// the check box's state in and out, a value without a text form refused,
// every box in the log.
TEST_F(Framework, TheMessageBoxAnswersAsScriptedAndLogsEveryBox) {
  auto* box = Map<IVantrel_MessageBox>(IID_IVantrel_MessageBox);
  ASSERT_NE(box, nullptr);
  using platform::com::Variant;
  F().ClearLog();
  // Two answers are queued, the second with the check box ticked; each box takes the one at the
  // front.
  F().AnswerMessageBox(kAnswerYes);
  F().AnswerMessageBox(kAnswerNo, VARIANT_TRUE);
  LONG answer = 0;
  EXPECT_EQ(box->MessageBox_Show(Variant::NarrowText("Replace it?"), Variant::NarrowText("Warning"), 52, &answer), S_OK);
  EXPECT_EQ(answer, kAnswerYes);
  BSTR text = platform::com::BstrFromNarrow("Note");
  BSTR caption = platform::com::BstrFromNarrow("Export");
  BSTR check = platform::com::BstrFromNarrow("Do not show");
  VARIANT_BOOL checked = VARIANT_FALSE;
  EXPECT_EQ(box->MessageBox_ShowWithCheck(text, caption, check, 64, &answer, &checked), S_OK);
  EXPECT_EQ(answer, kAnswerNo);
  // The box went in unchecked and came back ticked by the script; the log line shows both states,
  // 0 before and -1 after.
  EXPECT_EQ(checked, VARIANT_TRUE);
  // Unscripted: IDOK, the check box as it was.
  EXPECT_EQ(F().UnansweredScripts(), 0u);
  EXPECT_EQ(box->MessageBox_ShowWithCheck(text, caption, check, 64, &answer, &checked), S_OK);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(checked, VARIANT_TRUE);
  // Numbers are accepted as text and appear in the log as 17 and 0.5.
  EXPECT_EQ(box->MessageBox_Show(Variant::I4(17), Variant::R8(0.5), 0, &answer), S_OK);
  // An error value is VARIANT type 10 and has no text form. The box is refused but still logged,
  // with its type in place of the text.
  EXPECT_EQ(box->MessageBox_Show(Variant::Error(1), Variant::NarrowText("x"), 0, &answer), DISP_E_TYPEMISMATCH);
  // A null output is refused before anything is logged: seven calls are made, yet the log below
  // has five lines.
  EXPECT_EQ(box->MessageBox_Show(Variant(), Variant(), 0, nullptr), E_POINTER);
  EXPECT_EQ(box->MessageBox_ShowWithCheck(text, caption, check, 0, &answer, nullptr), E_POINTER);
  EXPECT_EQ(F().log(), (std::vector<std::string>{
                           "MessageBox(\"Replace it?\", \"Warning\", 52) = 6",
                           "MessageBoxWithCheck(\"Note\", \"Export\", \"Do not show\", 64, 0) = 7 checked -1",
                           "MessageBoxWithCheck(\"Note\", \"Export\", \"Do not show\", 64, -1) = 1 checked -1",
                           "MessageBox(17, 0.5, 0) = 1",
                           "MessageBox(<type 10>, \"x\", 0) = 0x80020005",
                       }));
  // The calls only read these strings, which is why they could be passed twice; the test frees
  // them.
  SysFreeString(text);
  SysFreeString(caption);
  SysFreeString(check);
  box->Release();
}

}  // namespace

namespace {

// Notification 19 goes out once the views exist: to the components loaded
// by then, and to a later one right after its Attach; hiding a tab ends its
// component's capture of the map view, not another's.
TEST_F(Framework, NotificationNineteenOnceTheViewsExistAndAHiddenTabLetsGoOfTheMap) {
  const SHORT first = F().LoadComponent(kTestComponentProgId);
  ASSERT_EQ(first, 1);
  // Keeps only the Attach and notification 19 lines, in log order, so that the comparisons show
  // which came first.
  auto notified = [&] {
    std::vector<std::string> out;
    for (const std::string& l : F().log())
      if (l.rfind("Notify(19", 0) == 0 || l == "Attach = 0") out.push_back(l);
    return out;
  };
  // The views do not exist yet, so loading alone sends no notification.
  EXPECT_EQ(notified(), std::vector<std::string>{"Attach = 0"});
  F().ViewsReady();
  F().ViewsReady();  // once only
  const SHORT second = F().LoadComponent(kTestComponentProgId);
  // The first component is told when the views become ready, logged with "on 1". The second is
  // told as part of its own load, after Attach, and its line names no cookie.
  EXPECT_EQ(notified(), (std::vector<std::string>{"Attach = 0", "Notify(19, 0) on 1 = 0", "Attach = 0",
                                                  "Notify(19, 0) = 0"}));

  // The second component's sink captures the map view.
  struct Sink final : platform::com::ComObject<IVantrel_Captured_Map2DView_Event_Sink> {
    explicit Sink(IUnknown* outer) : ComObject(outer) {}
    HRESULT Captured_Map2DView_Mouse(LONG, LONG, LONG, SHORT* handled) override {
      *handled = 1;
      return S_OK;
    }
    HRESULT Captured_Map2DView_Reserved2() override { return S_OK; }
    HRESULT Captured_Map2DView_Key(LONG, LONG, LONG, SHORT*) override { return S_OK; }
    HRESULT Captured_Map2DView_CaptureEnded() override {
      // Counts the calls, so that a capture ended twice would show.
      ++ended;
      return S_OK;
    }
    IUnknown* Find(REFIID iid) override {
      return Lookup(iid, {{IID_IVantrel_Captured_Map2DView_Event_Sink, this}});
    }
    int ended = 0;
  };
  void* p = nullptr;
  ASSERT_EQ(platform::com::CreateObject<Sink>(nullptr, IID_IVantrel_Captured_Map2DView_Event_Sink, &p), S_OK);
  // The void pointer is the sink interface that was asked for, so it returns to that type before
  // the step down to Sink.
  auto* sink = static_cast<Sink*>(static_cast<IVantrel_Captured_Map2DView_Event_Sink*>(p));
  auto* capture = Map<IVantrel_Map2DView_Capture>(IID_IVantrel_Map2DView_Capture);
  // The capture is recorded under the second component's cookie, and that cookie decides whose tab
  // can end it.
  ASSERT_EQ(capture->Map2DView_Capture_Capture(second, sink), S_OK);
  ASSERT_EQ(F().ShowTab(first, true), S_OK);
  ASSERT_EQ(F().ShowTab(first, false), S_OK);
  // Hiding the first component's tab has left the second one's capture alone.
  EXPECT_TRUE(F().Captured());
  ASSERT_EQ(F().ShowTab(second, true), S_OK);
  ASSERT_EQ(F().ShowTab(second, false), S_OK);
  EXPECT_FALSE(F().Captured());
  // The test's own reference keeps the sink alive after the capture has ended, so the count can
  // still be read.
  EXPECT_EQ(sink->ended, 1);
  capture->Release();
  sink->Release();
}

}  // namespace
