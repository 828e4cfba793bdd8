// The tab control's side of the protocol, with a recording page of each
// kind: the state moved in and out, the component's commands carried out on
// the page, and the page's requests carried to a component.
#include "export/control/control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "export_host.h"
#include "recording_page.h"

namespace {

using platform::com::ComObject;
using platform::com::Variant;

// Tests that loop over the kinds run the export page first and the alternate page second, so after
// such a loop the fixture still holds a control with an alternate page.
constexpr ExportPageKind kKinds[] = {ExportPageKind::Export, ExportPageKind::Alternate};

std::string KindName(ExportPageKind k) { return k == ExportPageKind::Export ? "export page" : "alternate page"; }


// A component that records the requests it gets and answers as scripted.
class FakeComponent final : public ComObject<IVantrel_KelvoExport_Component> {
 public:
  explicit FakeComponent(IUnknown* outer) : ComObject(outer) {}
  // The void pointer holds an interface pointer, so it has to be cast back to the interface first
  // and then down to FakeComponent; a direct cast to the class would skip the pointer adjustment.
  // The caller gets the reference that came with the object, and the fixture gives it back in
  // TearDown.
  static FakeComponent* Make() {
    void* p = nullptr;
    platform::com::CreateObject<FakeComponent>(nullptr, IID_IVantrel_KelvoExport_Component, &p);
    return static_cast<FakeComponent*>(static_cast<IVantrel_KelvoExport_Component*>(p));
  }
  std::vector<std::string> calls;  // "id: p1 | p2"
  HRESULT hr = S_OK;
  Variant answer;

  // Records the call before looking at hr, so a call scripted to fail still shows up in calls. The
  // result is cleared first, which leaves it empty when hr is a failure. For example, id 2 with
  // the text Town and a true BOOL is logged as 2: BSTR "Town" | BOOL -1.
  HRESULT KelvoExport_Component_Message(LONG id, VARIANT p1, VARIANT p2, VARIANT* result) override {
    calls.push_back(std::to_string(id) + ": " + Shown(p1) + " | " + Shown(p2));
    VariantClear(result);
    if (FAILED(hr)) return hr;
    return VariantCopy(result, &answer);
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_KelvoExport_Component, static_cast<IVantrel_KelvoExport_Component*>(this)}});
  }
};

// Builds a fresh control with a recording page factory for each test. Tests that loop over the
// page kinds call TearDown and SetUp by hand, so both must work repeatedly on one fixture object.
class Control : public ExportHost {
 protected:
  // Runs the base set-up before the control is created. The page records are reset as well,
  // because a second SetUp on the same fixture would otherwise keep the count and the last page of
  // the earlier round.
  void SetUp() override {
    ExportHost::SetUp();
    void* p = nullptr;
    ASSERT_EQ(CKelvoExport_Control::Create(nullptr, IID_IVantrel_KelvoExport_Control, &p), S_OK);
    control_ = static_cast<CKelvoExport_Control*>(static_cast<IVantrel_KelvoExport_Control*>(p));
    pages_ = RecordingPages{};
    control_->SetPageFactory(pages_.Factory());
  }
  // Undoes SetUp in reverse: the control goes before the host does. component_ is set back to null
  // after its release, so that a later TearDown on the same fixture does not release it twice when
  // no new component was connected.
  void TearDown() override {
    if (component_) component_->Release();
    component_ = nullptr;
    control_->Release();
    ExportHost::TearDown();
  }

  // The record the component pushes: its registry key, the export page.
  static ControlState Pushed() {
    // Fields not set here stay zero. Each call returns a new copy, so a test can change one field
    // without touching what others compare against.
    ControlState s{};
    s.StructureSize = kControlStateSize;
    s.SelectedSubtab = kExportPageId;
    std::strcpy(s.component_registry_path, kComponentKey);
    s.pro_status = 1;
    return s;
  }
  // The page of a kind, made by SetState (the alternate page in grid mode).
  RecordingPage& MakePage(ExportPageKind kind) {
    // The mode must be in the settings before SetState, since that call picks the kind of page
    // from it: 1 gives the alternate page, 0 the export page. A control that has its page does not
    // make another for the same id, so loops over the kinds build a new control before they come
    // here.
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", kind == ExportPageKind::Alternate ? 1 : 0);
    ControlState s = Pushed();
    control_->KelvoExport_Control_SetState(&s);
    return *pages_.last;
  }
  HRESULT Send(LONG id, const VARIANT& p1, const VARIANT& p2, Variant* result) {
    return control_->KelvoExport_Control_Message(id, p1, p2, result);
  }
  // Leaves the fixture holding its own reference in component_, which TearDown releases. Call it
  // once per SetUp: a second call would overwrite that pointer and the first reference would never
  // be given back.
  FakeComponent& Connect() {
    component_ = FakeComponent::Make();
    control_->KelvoExport_Control_Connect(component_, F().framework(), 1, 1);
    return *component_;
  }

  CKelvoExport_Control* control_ = nullptr;
  RecordingPages pages_;
  FakeComponent* component_ = nullptr;
};

TEST_F(Control, SetStateSelectsThePageOfTheSettingsModeAndAppliesTheRecord) {
  for (ExportPageKind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    // The test framework has already run SetUp once, so each round starts by taking that state
    // down, and the last round's state is left for the framework's own TearDown.
    TearDown();
    SetUp();
    // The page is made from the settings the record names: they must be
    // there before it is made, and are given again after (here the page
    // points them elsewhere while it is made).
    control_->SetPageFactory([this](ExportPageKind k, CKelvoExport_Control& owner) {
      owner.settings().SetComponentKey("Software\\Elsewhere");
      return pages_.Factory()(k, owner);
    });
    // A null component with a real framework is enough here: the page must be handed the
    // framework, and no request is sent in this test.
    control_->KelvoExport_Control_Connect(nullptr, F().framework(), 1, 1);
    RecordingPage& page = MakePage(kind);
    EXPECT_EQ(page.Kind(), kind);
    EXPECT_EQ(control_->Page(), &page);
    EXPECT_EQ(control_->selectedPage(), kExportPageId);
    // Holds only if the control sets the key again after the factory has run, because the factory
    // above moved it to another path.
    EXPECT_EQ(control_->settings().ComponentKeyPath().str(), kComponentKey);
    EXPECT_TRUE(control_->settingsProFlag());
    EXPECT_EQ(page.framework, F().framework());
    // The order matters as much as the calls: the framework is there before the window is created,
    // and the record is applied once the window exists.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"SetFramework", "CreatePageWindow", "ApplyState"}));
    // Compares the whole record byte by byte, so a field lost or altered on its way to the page is
    // caught without naming it.
    const ControlState pushed = Pushed();
    EXPECT_EQ(std::memcmp(&page.applied, &pushed, sizeof pushed), 0);

    // The same page again: applied, no second page or window.
    ControlState again = Pushed();
    // Differs from the first record in this one field, so the cleared flag below proves that the
    // second record was read too.
    again.pro_status = 0;
    EXPECT_EQ(control_->KelvoExport_Control_SetState(&again), S_OK);
    EXPECT_EQ(pages_.made, 1);
    EXPECT_EQ(page.calls.back(), "ApplyState");
    // Three calls from the first SetState and one ApplyState from the second.
    EXPECT_EQ(page.calls.size(), 4u);
    EXPECT_FALSE(control_->settingsProFlag());

    // Another id: the window goes, the page object stays and applies the
    // record; 201 again makes a new window for the same page.
    again.SelectedSubtab = 202;
    control_->KelvoExport_Control_SetState(&again);
    again.SelectedSubtab = kExportPageId;
    control_->KelvoExport_Control_SetState(&again);
    EXPECT_EQ(pages_.made, 1);
    // Skips the four calls checked above. Id 202 accounts for DestroyPageWindow and ApplyState,
    // the return to the export id for the last three, which makes nine calls in all.
    EXPECT_EQ(std::vector<std::string>(page.calls.begin() + 4, page.calls.end()),
              (std::vector<std::string>{"DestroyPageWindow", "ApplyState", "SetFramework", "CreatePageWindow",
                                        "ApplyState"}));

    // A null record is accepted with S_OK and reaches the page with nothing: the count stays at
    // nine.
    EXPECT_EQ(control_->KelvoExport_Control_SetState(nullptr), S_OK);
    EXPECT_EQ(page.calls.size(), 9u);
  }
}

TEST_F(Control, SetStateTakesARegistryPathWithoutItsZeroWhole) {
  ControlState s = Pushed();
  // Fills the field to its last byte, leaving no terminator inside it. Reading it as a plain C
  // string would run on into the next field, whose bytes are non-zero and differ from K, so an
  // overrun would show in the path. The expected path is the 256 bytes of the field and no more.
  std::memset(s.component_registry_path, 'K', sizeof s.component_registry_path);
  s.export_map_check = 0x4D4D4D4D;  // the bytes that follow the field
  control_->KelvoExport_Control_SetState(&s);
  EXPECT_EQ(control_->settings().ComponentKeyPath().str(), std::string(256, 'K'));
}

TEST_F(Control, WithoutAPageSetStateSelectsAndNothingElse) {
  // With no factory there is no page to make, yet the call succeeds and the selected id still
  // changes.
  control_->SetPageFactory(nullptr);
  ControlState s = Pushed();
  EXPECT_EQ(control_->KelvoExport_Control_SetState(&s), S_OK);
  EXPECT_EQ(control_->Page(), nullptr);
  EXPECT_EQ(control_->selectedPage(), kExportPageId);
}

// GetState over a record filled with a pattern: what each page kind
// writes, and nothing else.
TEST_F(Control, GetStateWritesOnlyTheFieldsOfThePage) {
  constexpr unsigned char kPattern = 0x5A;
  const std::string longText(300, 'x');
  for (ExportPageKind kind : kKinds) {
    // One text fits the field and one is longer than it, to show both the plain copy and the cut.
    for (const std::string& text : {std::string("Town Map"), longText}) {
      SCOPED_TRACE(KindName(kind) + ", text of " + std::to_string(text.size()));
      TearDown();
      SetUp();
      RecordingPage& page = MakePage(kind);
      // The numbers are all different, so a value written to the wrong field shows: 3 is the user
      // selection, 17 the map id, 2 the create mode and 4 the zoom level.
      page.state = {true, true, true, true, 3, 17, 2, 4, text};
      ControlState s;
      std::memset(&s, kPattern, sizeof s);
      // Starts from the same pattern, and the lines below change just the fields GetState should
      // write. Whatever else it touches then differs from the pattern and fails the comparison.
      ControlState expected = s;
      EXPECT_EQ(control_->KelvoExport_Control_GetState(&s), S_OK);

      expected.SelectedSubtab = kExportPageId;
      expected.export_select_check = 1;
      expected.export_map_curmapid = 17;
      // The kinds write different sets of fields. The export page leaves the zoom level alone; the
      // alternate page leaves the user selection and the create mode alone.
      if (kind == ExportPageKind::Export) {
        expected.export_directions_check = 1;
        expected.export_map_check = 1;
        expected.export_palmuser_check = 1;
        expected.export_palmuser_cursel = 3;
        expected.export_createmode_state = 2;
      } else {
        // The alternate page reports these checks as fixed values: directions and user come out as
        // 0 although the page state holds true for both.
        expected.export_directions_check = 0;
        expected.export_map_check = 1;
        expected.export_palmuser_check = 0;
        expected.export_zoom_level = 4;
      }
      // At most 255 characters are copied. The text of 300 is cut to 255 and ended at index 255.
      // For the 8 characters of Town Map, zeros go to index 8 and index 255, while bytes 9 to 254
      // keep the pattern: the rest of the field is not padded.
      const std::size_t n = std::min<std::size_t>(text.size(), 255);
      std::memcpy(expected.export_viewmode_selection, text.data(), n);
      expected.export_viewmode_selection[n] = 0;
      expected.export_viewmode_selection[255] = 0;
      EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0);
      EXPECT_EQ(std::strlen(s.export_viewmode_selection), n);
    }
  }
  // Checks read as 0 or 1, whatever the page holds.
  RecordingPage& page = *pages_.last;
  page.state.directionsCheck = false;
  ControlState s{};
  control_->KelvoExport_Control_GetState(&s);
  EXPECT_EQ(s.export_directions_check, 0);
  EXPECT_EQ(control_->KelvoExport_Control_GetState(nullptr), S_OK);
}

TEST_F(Control, GetStateWithoutAPageWritesTheSelectedPageOnly) {
  ControlState s;
  std::memset(&s, 0x5A, sizeof s);
  ControlState expected = s;
  // No SetState has run on this control, so the selected page still has its starting value of -1.
  expected.SelectedSubtab = -1;
  control_->KelvoExport_Control_GetState(&s);
  EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0);
}

// The component's commands on each kind of page: well-typed parameters,
// parameters that convert, parameters that do not (E_FAIL, nothing done),
// and commands for the other kind of page (nothing). The result is always
// empty.
TEST_F(Control, CommandsReachThePageWithTheirParameters) {
  enum Pages { kBoth, kExportOnly, kAlternateOnly };
  struct Case {
    LONG id;
    Variant p1, p2;        // well-typed
    Variant c1, c2;        // convertible
    // Works as the number of parameters the command takes: the loop at the end of the test spoils
    // each one from 1 up to this number in turn, so 2 leads to two refused calls.
    int refused;           // which parameter to make unconvertible (0: none taken)
    Pages pages;
    std::string call, converted;             // on the export page (alternate page: altCall)
    // Left empty when both kinds of page get the same call; the loop then falls back to call and
    // converted.
    std::string altCall = "", altConverted = "";
  };
  const Variant none;
  // The converted column follows the usual VARIANT rules. A true BOOL is -1, so it becomes the
  // text "-1" in command 6 and the number -1 in command 16; the double -10013.4 rounds to -10013;
  // the text " 42 " reads as 42 despite its spaces.
  const Case cases[] = {
      {1, none, none, none, none, 0, kBoth, "FocusFirstTabStop", "FocusFirstTabStop"},
      {2, none, none, none, none, 0, kBoth, "FocusLastTabStop", "FocusLastTabStop"},
      {3, Variant::I4(42), none, Variant::NarrowText(" 42 "), none, 1, kBoth, "Refresh(42)", "Refresh(42)"},
      {4, Variant::NarrowText("Done"), none, Variant::I4(7), none, 1, kBoth, "SetInformationText(\"Done\")",
       "SetInformationText(\"7\")"},
      {5, Variant::I4(-10013), none, Variant::R8(-10013.4), none, 1, kBoth, "ShowExportError(-10013)",
       "ShowExportError(-10013)"},
      {6, Variant::NarrowText("more"), none, Variant::Bool(true), none, 1, kBoth, "AppendInformationText(\"more\")",
       "AppendInformationText(\"-1\")"},
      {7, Variant::I4(50), none, Variant::UI1(50), none, 1, kBoth, "SetProgress(50)", "SetProgress(50)"},
      {8, Variant::I4(0), Variant::I4(100), Variant::NarrowText("0"), Variant::R8(100), 2, kBoth,
       "SetProgressRange(0, 100)", "SetProgressRange(0, 100)"},
      {9, none, none, none, none, 0, kBoth, "StopWaiting", "StopWaiting"},
      {10, none, none, none, none, 0, kExportOnly, "ShowSyncButton", "ShowSyncButton"},
      {11, none, none, none, none, 0, kExportOnly, "ShowSaveButton", "ShowSaveButton"},
      {12, Variant::I4(2), none, Variant::Bool(false), none, 1, kBoth, "SetUnitSystem(2)", "SetUnitSystem(0)"},
      {13, Variant::I4(5), none, Variant::NarrowText("5"), none, 1, kBoth, "SelectFile(5)", "SelectFile(5)"},
      {14, none, none, none, none, 0, kBoth, "ClearFileList", "ClearFileList"},
      {15, Variant::NarrowText("Town"), Variant::I4(3), Variant::I4(12), Variant::NarrowText("3"), 2, kBoth,
       "AddFile(\"Town\", 3)", "AddFile(\"12\", 3)"},
      {16, Variant::I4(1), none, Variant::Bool(true), none, 1, kBoth, "SetSelectCheck(1)", "SetSelectCheck(-1)"},
      {17, Variant::I4(4), none, Variant::NarrowText("4"), none, 1, kBoth, "RemoveFile(4)", "RemoveFile(4)",
       "RemoveFileNamed(\"4\")", "RemoveFileNamed(\"4\")"},
      {18, Variant::R8(0.125), Variant::R8(2.5), Variant::I4(1), Variant::NarrowText("2.5"), 2, kBoth,
       "ShowAreaSize(0.125, 2.5)", "ShowAreaSize(1, 2.5)"},
      {19, none, none, none, none, 0, kExportOnly, "RefillRoutes", "RefillRoutes"},
      {20, none, none, none, none, 0, kAlternateOnly, "ShowSelectUnchecked", "ShowSelectUnchecked"},
      {21, none, none, none, none, 0, kAlternateOnly, "ShowSelectChecked", "ShowSelectChecked"},
  };
  for (ExportPageKind kind : kKinds) {
    TearDown();
    SetUp();
    RecordingPage& page = MakePage(kind);
    const bool exportPage = kind == ExportPageKind::Export;
    for (const Case& c : cases) {
      SCOPED_TRACE(KindName(kind) + ", command " + std::to_string(c.id));
      // For a command of one kind the two sides must agree. An alternate-only command on the
      // alternate page compares false with false and applies; an export-only one there compares
      // true with false and does not.
      const bool applies = c.pages == kBoth || (c.pages == kExportOnly) == exportPage;
      const std::string call = !exportPage && !c.altCall.empty() ? c.altCall : c.call;
      const std::string converted = !exportPage && !c.altConverted.empty() ? c.altConverted : c.converted;
      // The alternate page's command 17 takes a name: the text is then the
      // well-typed form and the number the convertible one.
      const bool byName = !exportPage && c.id == 17;
      const Variant& p1 = byName ? c.c1 : c.p1;
      const Variant& c1 = byName ? c.p1 : c.c1;
      // Sends the command twice, first with the well-typed pair and then with the convertible one,
      // each with the call the page should record.
      for (const auto& [a, b, expected] : {std::tuple{&p1, &c.p2, call}, std::tuple{&c1, &c.c2, converted}}) {
        page.calls.clear();
        // Filled beforehand so that the empty type checked below proves the control cleared the
        // result.
        Variant result = Variant::NarrowText("left over");
        EXPECT_EQ(Send(c.id, *a, *b, &result), S_OK);
        EXPECT_EQ(result.vt, VT_EMPTY);
        // A command meant for the other kind of page still answers S_OK; the difference is that
        // the page records nothing.
        EXPECT_EQ(page.calls, applies ? std::vector<std::string>{expected} : std::vector<std::string>{});
      }
      // Commands without parameters have nothing to spoil, and those for the other page do nothing
      // whatever they are given.
      if (c.refused == 0 || !applies) continue;
      for (int which = 1; which <= c.refused; ++which) {
        page.calls.clear();
        Variant result;
        // An error-typed variant converts neither to a number nor to text, so it serves for
        // parameters of both sorts.
        const Variant bad = Variant::Error(5);
        // The other parameter stays well-typed, so the bad one alone causes the refusal. With two
        // parameters, a bad second one must also keep the page from being called, so both are
        // converted before the page is touched.
        EXPECT_EQ(Send(c.id, which == 1 ? bad : p1, which == 2 ? bad : c.p2, &result), E_FAIL) << which;
        EXPECT_EQ(result.vt, VT_EMPTY);
        EXPECT_TRUE(page.calls.empty());
      }
    }
  }
}

TEST_F(Control, UnknownCommandsAndNoPageDoNothing) {
  Variant result = Variant::NarrowText("left over");
  // No page yet: every command does nothing, unconvertible parameters too.
  for (LONG id : {1, 4, 17, 21}) EXPECT_EQ(Send(id, Variant::Error(1), Variant(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  RecordingPage& page = MakePage(ExportPageKind::Export);
  page.calls.clear();
  // The commands run from 1 to 21, so 0 and 22 test the values just outside; -1 and 1000 lie
  // further off.
  for (LONG id : {0, -1, 22, 1000}) {
    result = Variant::I4(9);
    EXPECT_EQ(Send(id, Variant::I4(1), Variant::I4(2), &result), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
  }
  EXPECT_TRUE(page.calls.empty());
  // The result pointer is required even for a command without parameters that the page could carry
  // out, and the page must not be called before that check.
  EXPECT_EQ(control_->KelvoExport_Control_Message(1, Variant(), Variant(), nullptr), E_POINTER);
  EXPECT_TRUE(page.calls.empty());
}

// --- Requests -----------------------------------------------------------------------

// Every request: the command and parameters it sends, and what it makes of
// the answer.
TEST_F(Control, RequestsSendTheirCommandAndHandBackTheValue) {
  // The map, route and queue requests are refused without a current device, so one is set. The
  // component key is given directly because no SetState runs here to supply it.
  SetMachineNumber(kComponentKey, "currentdevice", 1);
  control_->settings().SetComponentKey(kComponentKey);
  FakeComponent& component = Connect();
  LONG number = -1;
  bool flag = false;
  std::string text;
  // The request functions write into the locals above and the value functions read them back, both
  // by reference. That lets one loop check numbers, flags and texts alike.
  struct Case {
    std::function<LONG()> request;
    Variant answer;
    std::string sent;
    std::function<std::string()> value;  // the out value afterwards
  };
  CKelvoExport_Control& c = *control_;
  auto num = [&] { return std::to_string(number); };
  auto yes = [&] { return std::string(flag ? "true" : "false"); };
  auto txt = [&] { return text; };
  auto nothing = [] { return std::string(); };
  // Two command ids serve two requests each, told apart by the parameter type alone: 5 carries a
  // number for the tool mode or a BOOL for capture, and 16 a number for an area or a text for a
  // file. The recorded type names are therefore part of what is checked.
  const Case cases[] = {
      {[&] { return c.RequestExportMap("Town", true, &number); }, Variant::I4(51200), "2: BSTR \"Town\" | BOOL -1", num},
      {[&] { return c.RequestExportRoute("Home", &number); }, Variant::I4(876), "3: BSTR \"Home\" | EMPTY", num},
      {[&] { return c.RequestClearAreas(); }, Variant(), "4: EMPTY | EMPTY", nothing},
      {[&] { return c.RequestToolMode(2); }, Variant(), "5: I4 2 | EMPTY", nothing},
      {[&] { return c.RequestCapture(true); }, Variant(), "5: BOOL -1 | EMPTY", nothing},
      {[&] { return c.RequestEstimateSize(&number); }, Variant::I4(4096), "6: EMPTY | EMPTY", num},
      {[&] { return c.RequestHotSyncUsers(&text); }, Variant::NarrowText("Alice,Bob"), "7: EMPTY | EMPTY", txt},
      {[&] { return c.RequestHasAreas(&flag); }, Variant::Bool(true), "8: EMPTY | EMPTY", yes},
      {[&] { return c.RequestSetHotSyncUser("Bob", &flag); }, Variant::Bool(true), "9: BSTR \"Bob\" | EMPTY", yes},
      {[&] { return c.RequestAskYesNo("Delete?", "Confirm", &flag); }, Variant::Bool(false),
       "10: BSTR \"Delete?\" | BSTR \"Confirm\"", yes},
      {[&] { return c.RequestCancel(); }, Variant(), "11: EMPTY | EMPTY", nothing},
      {[&] { return c.RequestPreviewSize(1, 10); }, Variant(), "12: I4 1 | I4 10", nothing},
      {[&] { return c.RequestCenterPreview(); }, Variant(), "13: EMPTY | EMPTY", nothing},
      {[&] { return c.RequestQueueMapFile("Town", false, &number); }, Variant::I4(0), "14: BSTR \"Town\" | BOOL 0",
       num},
      {[&] { return c.RequestShowSavedArea(3); }, Variant(), "15: I4 3 | EMPTY", nothing},
      {[&] { return c.RequestDeleteArea(3); }, Variant(), "16: I4 3 | EMPTY", nothing},
      {[&] { return c.RequestDeleteFile("Town"); }, Variant(), "16: BSTR \"Town\" | EMPTY", nothing},
      {[&] { return c.RequestRenameArea(3, "City", &number); }, Variant::I4(1), "17: I4 3 | BSTR \"City\"", num},
      {[&] { return c.RequestZoom(12); }, Variant(), "18: I4 12 | EMPTY", nothing},
      {[&] { return c.RequestShowCurrentMapAreas(); }, Variant(), "19: EMPTY | EMPTY", nothing},
      {[&] { return c.RequestAreaCount(&number); }, Variant::I4(5), "20: EMPTY | EMPTY", num},
  };
  // Matched to cases by position, so a new case needs its value at the same place here. Requests
  // without an out value have an empty string.
  const char* expectedValues[] = {"51200", "876", "", "", "", "4096", "Alice,Bob", "true", "true", "false", "",
                                  "", "", "0", "", "", "", "1", "", "", "5"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.sent);
    component.calls.clear();
    component.answer = k.answer;
    // None of the cases expects -1, so a request that fails to write its number is noticed.
    number = -1;
    flag = std::string(expectedValues[i]) == "false";  // so that an unwritten flag shows
    text.clear();
    EXPECT_EQ(k.request(), 0);
    EXPECT_EQ(component.calls, std::vector<std::string>{k.sent});
    EXPECT_EQ(k.value(), expectedValues[i]);
  }
  // A BOOL answer other than VARIANT_TRUE still reads as true; an answer
  // that does not convert to the expected type is a failed call.
  component.answer = Variant::I4(2);
  flag = false;
  EXPECT_EQ(c.RequestHasAreas(&flag), 0);
  EXPECT_TRUE(flag);
  component.answer = Variant::NarrowText("many");
  number = -1;
  // The component itself answered S_OK here. The text does not convert to a number, which counts
  // as a host failure and leaves the out value as it was.
  EXPECT_EQ(c.RequestAreaCount(&number), kExportHostFailure);
  EXPECT_EQ(number, -1);
}

TEST_F(Control, RequestsWithoutAComponentSendNothingAndAnswerZero) {
  // With a device set, the map request gets past its device check, so the 0 below comes from the
  // missing component.
  SetMachineNumber(kComponentKey, "currentdevice", 1);
  control_->settings().SetComponentKey(kComponentKey);
  LONG number = -1;
  std::string text = "kept";
  EXPECT_EQ(control_->RequestExportMap("Town", true, &number), 0);
  EXPECT_EQ(control_->RequestHotSyncUsers(&text), 0);
  EXPECT_EQ(control_->RequestCancel(), 0);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(text, "kept");
  // Disconnected: the same.
  FakeComponent& component = Connect();
  control_->KelvoExport_Control_Disconnect();
  EXPECT_EQ(control_->RequestAreaCount(&number), 0);
  // The fixture's own reference keeps the component alive after the disconnect, so its list of
  // calls can still be read.
  EXPECT_TRUE(component.calls.empty());
}

TEST_F(Control, AFailedCallIsAHostFailureAndErrorResultsPassTheirCode) {
  SetMachineNumber(kComponentKey, "currentdevice", 4);
  control_->settings().SetComponentKey(kComponentKey);
  FakeComponent& component = Connect();
  LONG size = 7;
  // A failing HRESULT of the call is reported as kExportHostFailure whatever the request. An error
  // variant in a successful call, tried below, comes back as its own code instead.
  component.hr = E_FAIL;
  EXPECT_EQ(control_->RequestExportMap("Town", false, &size), kExportHostFailure);
  EXPECT_EQ(control_->RequestCancel(), kExportHostFailure);
  component.hr = S_OK;
  // Negative, HRESULT-style and positive codes must all come back unchanged. The value 0x80004005
  // is E_FAIL: as an error answer it passes through, while the same code returned by the call
  // became kExportHostFailure above.
  for (LONG code : {LONG{-10013}, LONG{-10016}, static_cast<LONG>(0x80004005u), static_cast<LONG>(0x8007000Eu), LONG{1007}}) {
    component.answer = Variant::Error(code);
    EXPECT_EQ(control_->RequestExportMap("Town", false, &size), code);
    // A null text pointer does no harm here, since an error answer gives no text to write.
    EXPECT_EQ(control_->RequestHotSyncUsers(nullptr), code);
  }
  // Still the starting value after every failed call and error answer: the out value is written on
  // success alone.
  EXPECT_EQ(size, 7);
  // A component without the interface: a failed call too.
  control_->KelvoExport_Control_Connect(F().framework(), nullptr, 1, 1);
  // The framework object was connected in the component's place, so asking it for the component
  // interface fails.
  EXPECT_EQ(control_->RequestCancel(), kExportHostFailure);
}

TEST_F(Control, ExportRequestsNeedACurrentDevice) {
  FakeComponent& component = Connect();
  LONG value = 7;
  // The order matters: -1 stands for no value in the settings and must come first, because the
  // next round writes one that stays. Both a missing value and 0 count as no device.
  for (int device : {-1, 0, 1}) {
    SCOPED_TRACE(device);
    if (device >= 0) SetMachineNumber(kComponentKey, "currentdevice", static_cast<DWORD>(device));
    control_->settings().SetComponentKey(kComponentKey);  // (-1: no value at all)
    if (device == 1) {
      component.answer = Variant::I4(3);
      EXPECT_EQ(control_->RequestExportMap("Town", true, &value), 0);
      EXPECT_EQ(component.calls.size(), 1u);
      // The last round has written 3 to value, so the check for an untouched 7 below is left to
      // the rounds without a device.
      continue;
    }
    EXPECT_EQ(control_->RequestExportMap("Town", true, &value), kExportNoDevice);
    EXPECT_EQ(control_->RequestExportRoute("Route", &value), kExportNoDevice);
    EXPECT_EQ(control_->RequestQueueMapFile("Town", true, &value), kExportNoDevice);
    // The other requests do not ask for a device.
    EXPECT_EQ(control_->RequestCancel(), 0);
    // The cancel is the one call recorded, which shows that the three refused requests never
    // reached the component.
    EXPECT_EQ(component.calls, std::vector<std::string>{"11: EMPTY | EMPTY"});
    // Emptied so that the round with a device can expect exactly one call.
    component.calls.clear();
    EXPECT_EQ(value, 7);
  }
}

}  // namespace
