// The export component in the stand-in host, built into the test program:
// its classes are registered with the process, so the host makes them by
// ProgID as it would from the module, and the tests can look inside.
#include "component/component.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/app.h"
#include "component/host_service.h"
#include "export_host.h"
#include "desktop_host.h"
#include "export/control/control.h"
#include "host/data_view.h"
#include "platform/sysinfo.h"
#include "platform/resources.h"
#include "platform/variant.h"

namespace {

using platform::com::ComObject;

constexpr char kPalmOSKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr char kDocumentsFolder[] = "C:\\Documents\\KelvoExport";

// Reads an object's reference count: AddRef followed by Release leaves it as it was, and Release
// returns it. The tests compare counts from before and after a step, because how many references
// the host itself holds is not their concern.
ULONG Refs(IUnknown* u) {
  u->AddRef();
  return u->Release();
}

// Takes over the string: it is copied and then freed, so the caller must not use or free it
// afterwards.
std::string Text(BSTR s) {
  std::string out = platform::com::NarrowFromBstr(s);
  SysFreeString(s);
  return out;
}

// The identity (IUnknown) of an object.
IUnknown* Identity(IUnknown* object) {
  // COM promises one IUnknown address per object, so two interface pointers belong together if
  // this gives the same value. The reference is released at once; the result is for comparing and
  // doesn't keep the object alive. A null object or a failed query gives null.
  void* p = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, &p))) return nullptr;
  static_cast<IUnknown*>(p)->Release();
  return static_cast<IUnknown*>(p);
}

// A control that records what the component asks of it and answers GetState
// with a record of its own.
class RecordingControl final : public ComObject<IVantrel_KelvoExport_Control> {
 public:
  explicit RecordingControl(IUnknown* outer) : ComObject(outer) {}
  // Makes a control outside the host with one reference, which the test must release. The void
  // pointer is first cast to the interface that was asked for and then to the class, since a
  // direct cast would skip the base-class adjustment.
  static RecordingControl* Make() {
    void* p = nullptr;
    platform::com::CreateObject<RecordingControl>(nullptr, IID_IVantrel_KelvoExport_Control, &p);
    return static_cast<RecordingControl*>(static_cast<IVantrel_KelvoExport_Control*>(p));
  }

  // Keeps the types as well as the text: text1 is "" both for an empty string and for no string,
  // and type1 tells them apart.
  struct Message {
    LONG id;
    VARTYPE type1;
    std::string text1;
    VARTYPE type2;
  };
  std::vector<Message> messages;
  ControlState given{};   // the last SetState
  ControlState returns{}; // what GetState writes
  // How often each of the calls arrived, so a test can also show that none did.
  int sets = 0, gets = 0, connects = 0, disconnects = 0;
  IUnknown* component = nullptr;  // not held
  IUnknown* framework = nullptr;
  SHORT componentCookie = 0, windowCookie = 0;

  HRESULT KelvoExport_Control_Message(LONG message, VARIANT p1, VARIANT p2, VARIANT*) override {
    messages.push_back({message, p1.vt, p1.vt == VT_BSTR ? platform::com::NarrowFromBstr(p1.bstrVal) : "", p2.vt});
    return S_OK;
  }
  // Stores the pointers without AddRef. A test can then compare them and still find reference
  // counts that come from the component alone.
  HRESULT KelvoExport_Control_Connect(IUnknown* c, IUnknown* f, SHORT cc, SHORT wc) override {
    ++connects;
    component = c;
    framework = f;
    componentCookie = cc;
    windowCookie = wc;
    return S_OK;
  }
  // Copies the record, since the caller's pointer need not stay good after the call. A null record
  // is counted but leaves given as it was.
  HRESULT KelvoExport_Control_SetState(ControlState* s) override {
    ++sets;
    if (s) given = *s;
    return S_OK;
  }
  HRESULT KelvoExport_Control_GetState(ControlState* s) override {
    ++gets;
    if (s) *s = returns;
    return S_OK;
  }
  HRESULT KelvoExport_Control_Disconnect() override {
    ++disconnects;
    return S_OK;
  }

 protected:
  // Answers for the control interface by a table of one row.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_KelvoExport_Control, static_cast<IVantrel_KelvoExport_Control*>(this)}});
  }
};

// A record unlike the component's initial one in every field.
ControlState Modified() {
  // Starts zeroed, so that the bytes the assignments don't reach, such as the ends of the text
  // arrays, compare equal in Same.
  ControlState s{};
  // The size a new component's record carries too.
  s.StructureSize = 560;
  s.SelectedSubtab = 202;
  std::strcpy(s.component_registry_path, "Software\\Elsewhere");
  s.export_map_check = 0;
  s.export_map_curmapid = 17;
  s.export_directions_check = 1;
  s.export_select_check = 1;
  s.export_palmuser_check = 0;
  s.export_palmuser_cursel = 3;
  s.pro_status = 0;
  s.unit_system = 2;
  s.export_createmode_state = 0;
  std::strcpy(s.export_viewmode_selection, "Saved Town Map");
  s.export_zoom_level = 1;
  return s;
}

// Compares the raw bytes, text tails and padding included, so it finds a field that was left out
// of a copy. It suits records that start zeroed and are passed on as whole structures.
bool Same(const ControlState& a, const ControlState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ExportComponent : public ExportHost {
 protected:
  // The map component's object in the host, borrowed: nobody releases it here.
  IUnknown* MapSite() { return F().ComponentOf(host::kMapComponentCookie); }
  // Sinks advised at the map component's five points.
  std::size_t SinksAtMap() {
    // Adds up the sinks at the five points. A fully attached component accounts for 5, one on
    // each; a component attached twice by mistake would show as 10.
    std::size_t n = 0;
    for (const IID* iid : {&IID_IVantrel_DataServerEvents, &IID_IVantrel_Map2D_Event, &IID_IVantrel_Preferences1,
                           &IID_IVantrel_Preferences3, &IID_IVantrel_RouteLine_Events})
      n += F().MapEvents(*iid)->SinkCount();
    return n;
  }
};

TEST_F(ExportComponent, ConstructionAndTheFeatureFilter) {
  void* p = nullptr;
  // Created directly, with no host and no outer object, so the values below are those of the
  // constructor alone.
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Component, &p), S_OK);
  auto* c = static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(p));
  // A reference into the component, good until the Release below.
  const ControlState& s = c->state();
  EXPECT_EQ(s.StructureSize, 560);
  EXPECT_EQ(s.SelectedSubtab, 201);
  EXPECT_STREQ(s.component_registry_path, "");
  EXPECT_EQ(s.export_map_check, 1);
  EXPECT_EQ(s.export_map_curmapid, -1);
  EXPECT_EQ(s.export_directions_check, 0);
  EXPECT_EQ(s.export_select_check, 0);
  EXPECT_EQ(s.export_palmuser_check, 1);
  EXPECT_EQ(s.export_palmuser_cursel, 0);
  EXPECT_EQ(s.pro_status, 1);
  EXPECT_EQ(s.unit_system, 0);
  EXPECT_EQ(s.export_createmode_state, 1);
  EXPECT_STREQ(s.export_viewmode_selection, "");
  EXPECT_EQ(s.export_zoom_level, 3);
  // -1 stands for "no cookie yet"; the host's cookies seen in these tests are positive.
  EXPECT_EQ(c->componentCookie(), -1);
  EXPECT_EQ(c->windowCookie(), -1);
  EXPECT_EQ(c->framework(), nullptr);
  EXPECT_EQ(c->control(), nullptr);
  EXPECT_TRUE(c->quadrangleFlag(0));
  EXPECT_TRUE(c->quadrangleFlag(1));
  EXPECT_FALSE(c->shown());

  // The handle is copied out because it is used again after the component is gone. While the
  // component lives, the filter matches the class; afterwards the comparison answers 0 and doesn't
  // fail.
  const ztFilter filter = c->featureFilter();
  EXPECT_NE(FilterCompare(filter, kExportFilterClass), 0);
  // One living object keeps the module loaded: S_FALSE now, S_OK after the release below.
  EXPECT_EQ(CKelvoExportApp::CanUnloadNow(), S_FALSE);
  static_cast<IVantrel_Component*>(p)->Release();
  // The final release destroyed it: the handle is stale.
  EXPECT_EQ(FilterCompare(filter, kExportFilterClass), 0);
  EXPECT_EQ(CKelvoExportApp::CanUnloadNow(), S_OK);
}

TEST_F(ExportComponent, AnswersItsInterfacesAndNothingElse) {
  void* p = nullptr;
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IUnknown, &p), S_OK);
  auto* unknown = static_cast<IUnknown*>(p);
  auto* c = static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(unknown));
  // The cast on the line before relies on the identity being the Component base. This checks it,
  // together with the rule that IUnknown is answered with the table's first interface.
  EXPECT_EQ(unknown, static_cast<IUnknown*>(static_cast<IVantrel_Component*>(c)));  // the first row is the identity
  // The class has many bases, and each interface pointer has its own address, so the expected
  // values are cast one by one. The numbered versions share a pointer with their first version:
  // Component2 and Component3 are answered with Component's, ComponentApplication2 with
  // ComponentApplication's.
  const struct {
    const IID* iid;
    void* expected;
  } answered[] = {
      {&IID_IVantrel_Component, static_cast<IVantrel_Component*>(c)},
      {&IID_IVantrel_Component2, static_cast<IVantrel_Component*>(c)},
      {&IID_IVantrel_Component3, static_cast<IVantrel_Component*>(c)},
      {&IID_IVantrel_FixedFrameworkWindowEx, static_cast<IVantrel_FixedFrameworkWindowEx*>(c)},
      {&IID_IVantrel_ComponentApplication, static_cast<IVantrel_ComponentApplication*>(c)},
      {&IID_IVantrel_ComponentApplication2, static_cast<IVantrel_ComponentApplication*>(c)},
      {&IID_IVantrel_FixedFrameworkWindow_Focus, static_cast<IVantrel_FixedFrameworkWindow_Focus*>(c)},
      {&IID_IVantrel_Persist, static_cast<IVantrel_Persist*>(c)},
      {&IID_IVantrel_Captured_Map2DView_Event_Sink, static_cast<IVantrel_Captured_Map2DView_Event_Sink*>(c)},
      {&IID_IVantrel_DataServerEvents, static_cast<IVantrel_DataServerEvents*>(c)},
      {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(c)},
      {&IID_IVantrel_Map2D_Event, static_cast<IVantrel_Map2D_Event*>(c)},
      {&IID_IVantrel_Preferences1, static_cast<IVantrel_Preferences1*>(c)},
      {&IID_IVantrel_Preferences3, static_cast<IVantrel_Preferences3*>(c)},
      {&IID_IVantrel_RouteLine_Events, static_cast<IVantrel_RouteLine_Events*>(c)},
      {&IID_IVantrel_KelvoExport_Component, static_cast<IVantrel_KelvoExport_Component*>(c)},
      {&IID_IUnknown, unknown},
  };
  for (const auto& a : answered) {
    void* q = nullptr;
    // A wrong pointer must not be used through the wrong type, so the test stops here if a query
    // fails.
    ASSERT_EQ(unknown->QueryInterface(*a.iid, &q), S_OK);
    EXPECT_EQ(q, a.expected);
    static_cast<IUnknown*>(q)->Release();
  }
  // Interfaces that belong to other objects. IConnectionPoint is among them although the component
  // has a point: the point is a separate object, reached through FindConnectionPoint below.
  for (const IID* iid : {&IID_IVantrel_Map2D_Set, &IID_IClassFactory, &IID_IVantrel_KelvoExport_Control,
                         &IID_IVantrel_TargetMap2D_Event, &IID_IConnectionPoint, &IID_IVantrel_ComponentList}) {
    // Starts as a non-null pointer, so the check for null proves that a refused query clears it.
    void* q = reinterpret_cast<void*>(&p);
    EXPECT_EQ(unknown->QueryInterface(*iid, &q), E_NOINTERFACE);
    EXPECT_EQ(q, nullptr);
  }

  // The small answers of the tab and the application interfaces.
  LONG out = 0;
  // One out value serves both questions: the first answers 1 and the second -1, so a call that
  // wrote nothing would be noticed.
  EXPECT_EQ(c->FixedFrameworkWindowEx_QueryFirst(&out), S_OK);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(c->FixedFrameworkWindowEx_QuerySecond(&out), S_OK);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(c->FixedFrameworkWindowEx_QueryFirst(nullptr), E_POINTER);
  BSTR name = platform::com::BstrFromNarrow("Host Program");
  EXPECT_EQ(c->ComponentApplication_SetApplicationName(name), S_OK);
  // The string is freed before the name is read, so the component must have kept a copy of its
  // own.
  SysFreeString(name);
  EXPECT_STREQ(c->applicationName().c_str(), "Host Program");
  EXPECT_EQ(c->ComponentApplication_Reserved2(), S_OK);
  EXPECT_EQ(c->ComponentApplication_Reserved3(), S_OK);
  EXPECT_EQ(c->ComponentApplication_Reserved4(), S_OK);
  // 5 is neither answer, so the 0 below was written by the call: the component has nothing to
  // save.
  SHORT dirty = 5;
  EXPECT_EQ(c->Persist_IsDirty(0, &dirty), S_OK);
  EXPECT_EQ(dirty, 0);
  EXPECT_EQ(c->Persist_IsDirty(0, nullptr), E_POINTER);
  // Its point for data-server events, and no other.
  IConnectionPoint* point = nullptr;
  // The point comes with a reference of its own, released right after the check.
  EXPECT_EQ(c->FindConnectionPoint(IID_IVantrel_DataServerEvents, &point), S_OK);
  ASSERT_NE(point, nullptr);
  point->Release();
  // The component listens to map events but doesn't send them, so it answers the query for that
  // sink interface and still has no point for it.
  EXPECT_EQ(c->FindConnectionPoint(IID_IVantrel_Map2D_Event, &point), CONNECT_E_NOCONNECTION);
  unknown->Release();
}

TEST_F(ExportComponent, AttachWithAFullHost) {
  // The host makes the component, attaches it and shows it a tab. The first one loaded gets cookie
  // 1.
  const SHORT cookie = Load();
  ASSERT_EQ(cookie, 1);
  EXPECT_TRUE(Logged("CoCreateInstance({86DD7E3C-82DD-44CE-B467-DC360C066FFC}, aggregated) = 0"));
  EXPECT_TRUE(Logged("Attach = 0"));
  CKelvoExport_Component* c = C(cookie);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->componentCookie(), cookie);
  EXPECT_EQ(c->framework(), F().framework());
  EXPECT_TRUE(c->settingsProFlag());
  // The five interfaces come from the host's map component: map view write side, read side,
  // window, view setting and mouse capture, in the order of the next test's table.
  for (int i = 0; i < 5; ++i) EXPECT_NE(c->hostInterface(i), nullptr) << i;
  EXPECT_NE(c->mapGetter(), nullptr);
  EXPECT_EQ(c->progressService(), nullptr);  // the stand-in host has none
  // One sink of each kind, on the map component; none on the component itself.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c->sink(i).Count(), 1u) << i;
    EXPECT_TRUE(c->sink(i).AdvisedOn(host::kMapComponentCookie));
    // The component has a data-server point itself and would hear its own announcements if it
    // advised there.
    EXPECT_FALSE(c->sink(i).AdvisedOn(cookie));
  }
  EXPECT_EQ(SinksAtMap(), 5u);
  EXPECT_EQ(c->dataServerPoint().SinkCount(), 0u);
  EXPECT_EQ(c->targetBuddy()->framework(), F().framework());
  EXPECT_EQ(c->targetBuddy()->callback(), static_cast<TargetBuddyCallback*>(c));
  // The component also hands the framework to the process-wide host service, which must be given
  // back on detach.
  EXPECT_EQ(HostServiceFramework(), F().framework());
  EXPECT_NE(HostService(), nullptr);
}

TEST_F(ExportComponent, AttachFailsWithoutAHostInterfaceAndKeepsTheFramework) {
  const struct {
    const char* name;
    const IID* withheld;  // null: Attach is given no framework
    // Attach asks for the interfaces in the order of the rows and stops at the first one missing.
    // Withholding the third, for instance, leaves the two before it found and kept.
    int found;            // host interfaces found before the missing one
  } cases[] = {
      {"no framework", nullptr, 0},
      {"map view, write side", &IID_IVantrel_Map2D_Set, 0},
      {"map view, read side", &IID_IVantrel_Map2D_Get, 1},
      {"map view window", &IID_IVantrel_Map2DView_Window, 2},
      {"view setting", &IID_IVantrel_ViewSetting, 3},
      {"mouse capture", &IID_IVantrel_Map2DView_Capture, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Counted before the component is loaded, to compare with after Detach.
    const ULONG base = Refs(F().framework());
    // Must come before Load, which is when Attach asks for the interfaces.
    if (k.withheld) F().Withhold(host::kMapComponentCookie, *k.withheld);
    const SHORT cookie = Load();
    CKelvoExport_Component* c = C(cookie);
    ASSERT_NE(c, nullptr);
    // The host can't pass a null framework by itself, so this case loads normally and then
    // attaches again with null. That undoes the first attachment and reports the failure.
    if (!k.withheld) {
      EXPECT_TRUE(Logged("Attach = 0"));
      EXPECT_EQ(c->Component_Attach(nullptr), kExportHostFailure);
      EXPECT_EQ(c->framework(), nullptr);
    } else {
      EXPECT_TRUE(Logged("Attach = -10010"));
      // A failed Attach does not let the framework go, so Detach still has something to release,
      // as the count below confirms.
      EXPECT_EQ(c->framework(), F().framework());  // still held
    }
    int found = 0;
    for (int i = 0; i < 5; ++i) found += c->hostInterface(i) != nullptr;
    EXPECT_EQ(found, k.found);
    // Nothing else set up.
    EXPECT_EQ(c->mapGetter(), nullptr);
    // The sinks, the map getter, the target link and the host service are set up after the five
    // interfaces, so a missing one leaves them untouched.
    EXPECT_EQ(SinksAtMap(), 0u);
    EXPECT_EQ(c->targetBuddy()->framework(), nullptr);
    EXPECT_EQ(HostServiceFramework(), nullptr);
    // Detach gives back what it held, found interfaces too.
    EXPECT_EQ(c->Component_Detach(), S_OK);
    EXPECT_EQ(Refs(F().framework()), base);
    // Destroys this host, so the next case begins with nothing withheld. The live object count
    // then shows that neither the component nor anything it had found stayed behind.
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), baseline_);
  }
}

TEST_F(ExportComponent, SinksGoOnEveryOtherComponentAndFollowComponentsAddedAndRemoved) {
  // The order matters: B finds A already there when it attaches, while A learns of B later through
  // ComponentAdded.
  const SHORT a = Load();
  const SHORT b = Load();  // a second export component: it has a data-server point
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  CKelvoExport_Component* ca = C(a);
  CKelvoExport_Component* cb = C(b);
  // B advised its data-server sink on the map and on A; its other four only
  // on the map (A has no point for them). A heard of B through
  // ComponentAdded and advised on it too.
  EXPECT_TRUE(Logged("ComponentAdded(2) on 1 = 0"));
  // Two are the map and A. The other sinks, from index 1 on, stay at one because A has no point
  // for their events.
  EXPECT_EQ(cb->dataServerSink().Count(), 2u);
  EXPECT_TRUE(cb->dataServerSink().AdvisedOn(a));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(cb->sink(i).Count(), 1u);
  EXPECT_EQ(ca->dataServerSink().Count(), 2u);
  EXPECT_TRUE(ca->dataServerSink().AdvisedOn(b));
  EXPECT_EQ(ca->dataServerPoint().SinkCount(), 1u);
  EXPECT_EQ(cb->dataServerPoint().SinkCount(), 1u);

  // Removed and added again, on one cookie; a second add does not advise twice,
  // and the component's own cookie is never advised on.
  EXPECT_EQ(ca->Component_ComponentRemoved(b), S_OK);
  // Both ends are checked: A no longer lists the cookie, and B's point has lost the sink.
  EXPECT_FALSE(ca->dataServerSink().AdvisedOn(b));
  EXPECT_EQ(cb->dataServerPoint().SinkCount(), 0u);
  EXPECT_EQ(ca->Component_ComponentAdded(b), S_OK);
  // The second add must find the cookie already advised. Otherwise B's point would hold two sinks
  // from A and announce each connection to it twice.
  EXPECT_EQ(ca->Component_ComponentAdded(b), S_OK);
  EXPECT_EQ(cb->dataServerPoint().SinkCount(), 1u);
  // The component is told of its own cookie and must pass over it.
  EXPECT_EQ(ca->Component_ComponentAdded(a), S_OK);
  EXPECT_EQ(ca->dataServerPoint().SinkCount(), 1u);  // B's only
  EXPECT_EQ(ca->Component_ComponentRemoved(77), S_OK);  // never advised: nothing

  // Unloading B tells A, which lets B go.
  ASSERT_EQ(F().UnloadComponent(b), S_OK);
  // From here cb points to a component that is gone, so just A is looked at.
  EXPECT_TRUE(Logged("ComponentRemoved(2) on 1 = 0"));
  EXPECT_EQ(ca->dataServerSink().Count(), 1u);
  EXPECT_EQ(ca->dataServerPoint().SinkCount(), 0u);
}

TEST_F(ExportComponent, AComponentThatRefusesIsSkipped) {
  // Set before loading, so that both components meet the refusal while attaching.
  F().RefuseAdvise(true);  // the map component refuses every sink
  const SHORT a = Load();
  const SHORT b = Load();
  EXPECT_EQ(SinksAtMap(), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(C(b)->sink(i).AdvisedOn(host::kMapComponentCookie));
  // One component's refusal doesn't end the search: B goes on from the map to A and is advised
  // there.
  EXPECT_EQ(C(b)->dataServerSink().Count(), 1u);  // on A
  EXPECT_TRUE(C(b)->dataServerSink().AdvisedOn(a));
  EXPECT_TRUE(Logged("Attach = 0"));
}

TEST_F(ExportComponent, DetachGivesEverythingBackAndASecondAttachReleasesTheFirstFramework) {
  // Both counts are taken before the component exists, so that they can be compared exactly after
  // Detach.
  const ULONG frameworkBase = Refs(F().framework());
  const ULONG mapBase = Refs(MapSite());
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  // The host holds the control as well, so it can still be looked at after the component has
  // dropped it.
  CKelvoExport_Control* control = HostControl(cookie);
  ASSERT_NE(control, nullptr);
  // Without this the later comparison with the base would prove nothing.
  EXPECT_GT(Refs(F().framework()), frameworkBase);
  EXPECT_GT(Refs(MapSite()), mapBase);

  F().ClearLog();
  EXPECT_EQ(c->Component_Detach(), S_OK);
  EXPECT_EQ(SinksAtMap(), 0u);
  EXPECT_EQ(Refs(F().framework()), frameworkBase);
  EXPECT_EQ(Refs(MapSite()), mapBase);
  // The control had been given the component and the framework; both must be cleared before they
  // go away.
  EXPECT_EQ(control->component(), nullptr);  // disconnected
  EXPECT_EQ(control->framework(), nullptr);
  EXPECT_EQ(c->control(), nullptr);
  EXPECT_EQ(c->framework(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c->hostInterface(i), nullptr);
  EXPECT_EQ(c->mapGetter(), nullptr);
  EXPECT_EQ(HostServiceFramework(), nullptr);
  EXPECT_EQ(c->targetBuddy()->framework(), nullptr);
  // The answer is 1 because nothing was captured; the release after a real capture in grid mode
  // answers 0.
  EXPECT_TRUE(Logged("ReleaseCapture = 1"));  // the capture was told first

  // Attached again, then to a second host: the first host gets back all it
  // gave, and the second holds the component's links once.
  EXPECT_EQ(c->Component_Attach(F().framework()), S_OK);
  // Attaching again to the same host first takes the old attachment down, so the sinks count 5 and
  // not 10.
  EXPECT_EQ(c->Component_Attach(F().framework()), S_OK);
  EXPECT_EQ(SinksAtMap(), 5u);
  host::HostFramework other(host_);
  const ULONG otherBase = Refs(other.framework());
  // No Detach comes before this: changing hosts is enough for the component to give the first one
  // its references back.
  EXPECT_EQ(c->Component_Attach(other.framework()), S_OK);
  EXPECT_EQ(Refs(F().framework()), frameworkBase);
  EXPECT_EQ(Refs(MapSite()), mapBase);
  EXPECT_GT(Refs(other.framework()), otherBase);
  std::size_t atOther = 0;
  for (const IID* iid : {&IID_IVantrel_DataServerEvents, &IID_IVantrel_Map2D_Event, &IID_IVantrel_Preferences1,
                         &IID_IVantrel_Preferences3, &IID_IVantrel_RouteLine_Events})
    atOther += other.MapEvents(*iid)->SinkCount();
  EXPECT_EQ(atOther, 5u);
  // Must happen before this function ends: the component stays loaded in the first host, while the
  // second one is destroyed here.
  EXPECT_EQ(c->Component_Detach(), S_OK);
  EXPECT_EQ(Refs(other.framework()), otherBase);
}

TEST_F(ExportComponent, TheSavedFileLocation) {
  // What is set up before loading, the location expected in the registry afterwards, and whether
  // the host is asked for its folder. No value and an empty value are different outcomes: without
  // the folder service "" is written, and without a registry key for the component nothing is.
  const struct {
    const char* name;
    std::function<void(host::HostFramework&)> before;
    std::optional<std::string> expected;  // the Palm OS DatabasePath; none: not written
    // False where a location is already set, as with "D:\\Handheld Maps", and where there is no
    // service to ask.
    bool asksHost;
  } cases[] = {
      {"an empty location becomes the host's folder",
       [](host::HostFramework&) { SetMachineNumber(kComponentKey, "currentdevice", 1); }, kDocumentsFolder, true},
      {"without the folder service it stays empty",
       [](host::HostFramework& f) {
         SetMachineNumber(kComponentKey, "currentdevice", 1);
         f.Withhold(0, IID_IVantrel_DocumentFolders);
       },
       "", false},
      {"without a key nothing is written",
       [](host::HostFramework& f) {
         SetMachineNumber(kComponentKey, "currentdevice", 1);
         // Cookie 1 is the one the component is about to get. Without its Persist interface the
         // host can't give it a key, so the folder is asked for and found but not stored.
         f.Withhold(1, IID_IVantrel_Persist);
       },
       std::nullopt, true},
      {"a location already set stays",
       [](host::HostFramework&) {
         SetMachineNumber(kComponentKey, "currentdevice", 1);
         SetMachineText(kPalmOSKey, "DatabasePath", "D:\\Handheld Maps");
       },
       "D:\\Handheld Maps", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Has to run before Load, because the location is settled while the component attaches.
    k.before(F());
    ASSERT_EQ(Load(), 1);
    EXPECT_TRUE(Logged("Attach = 0"));
    EXPECT_EQ(Logged("DocumentFolders_Get(\"?Docs.KelvoExport\") = 0 \"C:\\Documents\\KelvoExport\""), k.asksHost);
    // The host goes first, so the value read next is what remains after the component has been
    // unloaded.
    framework_.reset();
    EXPECT_EQ(StoredText(HKEY_LOCAL_MACHINE, kPalmOSKey, "DatabasePath"), k.expected);
    // The next case starts from a fresh desktop registry.
    std::filesystem::remove(platform::RegistryHivePath(HKEY_LOCAL_MACHINE));
    // Drops the copy held in memory as well; with the file alone removed, the values of this case
    // would still be read in the next.
    platform::RegistryUnload();
    // The class registration was in the removed registry, and the next Load needs it to make the
    // component by its ProgID.
    ASSERT_EQ(CKelvoExportApp::RegisterServer(reinterpret_cast<const void*>(&Refs)), S_OK);
  }
}

TEST_F(ExportComponent, TheRegistryKeyGoesToTheSettingsWholeAndIntoTheStateCut) {
  void* p = nullptr;
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Persist, &p), S_OK);
  auto* persist = static_cast<IVantrel_Persist*>(p);
  auto* c = static_cast<CKelvoExport_Component*>(persist);
  const std::string root = "Software\\Vantrel\\Host\\Components\\";
  // A short key, one that just fits, one that is a character too long and one far too long. The
  // state's field holds 255 characters and a terminator.
  for (std::size_t length : {root.size() + 6, std::size_t{255}, std::size_t{256}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    // Pads the root with 'k' up to the wanted length, so path.size() equals length.
    const std::string path = root + std::string(length - root.size(), 'k');
    BSTR name = platform::com::BstrFromNarrow("Export");
    BSTR key = platform::com::BstrFromNarrow(path);
    EXPECT_EQ(persist->Persist_Init(name, 0, 0, key), S_OK);
    // Freed before the checks, so the component must work from its own copies.
    SysFreeString(name);
    SysFreeString(key);
    EXPECT_STREQ(c->persistName().c_str(), "Export");
    EXPECT_EQ(c->settings().ComponentKeyPath().str(), path);
    // At 256 characters the settings have the whole path and the state has it without its last
    // 'k'. At 255 the two are the same.
    EXPECT_EQ(std::string(c->state().component_registry_path), path.substr(0, 255));
  }
  persist->Release();
}

TEST_F(ExportComponent, TheTabsDescription) {
  // Loading is enough: the host asks for the tab's description and builds the caption and the
  // control from it.
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  // What the host made of it: the caption from the handle given, and the
  // control from the ProgID given.
  const host::HostFramework::Tab* tab = F().TabOf(cookie);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->caption, "Handheld Export");
  EXPECT_EQ(tab->controlProgId, "Vantrel.QarnHHSA.KelvoExport_Control.1");
  EXPECT_TRUE(tab->hasControl);
  EXPECT_TRUE(Logged("GetWindowDescription(0) = 0: string 212, kind 4, style 6, control "
                     "\"Vantrel.QarnHHSA.KelvoExport_Control.1\""));

  // Every out value, and nothing written through the fifth.
  int marker = 0;
  // An address used as a mark. It is compared and not followed; if an out value still equals it,
  // nothing was written there.
  const auto untouched = reinterpret_cast<HINSTANCE>(&marker);
  const auto untouchedText = reinterpret_cast<BSTR>(&marker);
  HINSTANCE module = untouched;
  // -5 serves as the mark for the numbers, since none of the real values is -5.
  LONG stringId = -5, required = -5, kind = -5, style = -5;
  BSTR progId = untouchedText;
  ASSERT_EQ(c->FixedFrameworkWindowEx_GetWindowDescription(0, &module, &stringId, 0, &required, &kind, 0, &progId,
                                                           &style),
            S_OK);
  EXPECT_EQ(module, CKelvoExportApp::Instance());
  char caption[64];
  // LoadStringA returns the length without the terminator, and "Handheld Export" has 15
  // characters. This proves that the module handle and the string number fit together.
  EXPECT_EQ(LoadStringA(module, static_cast<UINT>(stringId), caption, sizeof caption), 15);
  EXPECT_STREQ(caption, "Handheld Export");
  EXPECT_EQ(stringId, 212);
  // This value is left alone, although a null pointer for it is refused below.
  EXPECT_EQ(required, -5);
  EXPECT_EQ(kind, 4);
  // The ProgID is a new string that the caller has to free, which Text does.
  EXPECT_EQ(Text(progId), "Vantrel.QarnHHSA.KelvoExport_Control.1");
  EXPECT_EQ(style, 6);

  // A null out pointer, each in turn (the style's too), gives E_POINTER and
  // writes nothing; another tab number gives 0 and writes nothing.
  for (int missing = -1; missing < 6; ++missing) {
    SCOPED_TRACE(missing);
    // The marks are set again in each round, so one round can't hide a write made by another.
    module = untouched;
    stringId = required = kind = style = -5;
    progId = untouchedText;
    const HRESULT hr = c->FixedFrameworkWindowEx_GetWindowDescription(
        missing < 0 ? 1 : 0, missing == 0 ? nullptr : &module, missing == 1 ? nullptr : &stringId, 0,
        missing == 2 ? nullptr : &required, missing == 3 ? nullptr : &kind, 0, missing == 4 ? nullptr : &progId,
        missing == 5 ? nullptr : &style);
    EXPECT_EQ(hr, missing < 0 ? S_OK : E_POINTER);
    // The module is the first out value, and it stays untouched even when the last pointer is the
    // null one. So the pointers are all checked before anything is written.
    EXPECT_EQ(module, untouched);
    EXPECT_EQ(stringId, -5);
    EXPECT_EQ(required, -5);
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(progId, untouchedText);
    EXPECT_EQ(style, -5);
  }

  // The control the host made was connected with the component's own
  // IUnknown, the framework and both cookies.
  CKelvoExport_Control* control = HostControl(cookie);
  ASSERT_NE(control, nullptr);
  // This is the component's own base pointer and not the address the host knows, because the host
  // made the component aggregated. Asking it for its identity leads to the outer object, which the
  // next line compares.
  EXPECT_EQ(control->component(), static_cast<IUnknown*>(static_cast<IVantrel_Component*>(c)));
  EXPECT_EQ(Identity(control->component()), F().ComponentOf(cookie));
  EXPECT_EQ(control->framework(), F().framework());
  EXPECT_EQ(control->componentCookie(), cookie);
  EXPECT_EQ(control->windowCookie(), 1);
  EXPECT_EQ(c->windowCookie(), 1);
}

TEST_F(ExportComponent, TheTabsWindowCreatedAndItsEvents) {
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  RecordingControl* rec = RecordingControl::Make();
  // The same object as rec, as the interface pointer the component receives; the test's reference
  // is released through it.
  IUnknown* recUnknown = static_cast<IVantrel_KelvoExport_Control*>(rec);

  // Another tab number: refused, nothing changes.
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowCreated(1, 9, recUnknown), E_FAIL);
  // The host's own window keeps its cookie 1 and the refused control was not connected.
  EXPECT_EQ(c->windowCookie(), 1);
  EXPECT_EQ(rec->connects, 0);

  // Takes the place of the control the host made, under window cookie 3. Later events must carry
  // this cookie.
  ASSERT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 3, recUnknown), S_OK);
  EXPECT_EQ(c->control(), recUnknown);
  EXPECT_EQ(rec->connects, 1);
  EXPECT_EQ(Identity(rec->component), F().ComponentOf(cookie));
  EXPECT_EQ(rec->framework, F().framework());
  EXPECT_EQ(rec->componentCookie, cookie);
  EXPECT_EQ(rec->windowCookie, 3);

  // Saving pulls the record from the control once. The component's state then equals what the
  // control returned byte for byte.
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowEvent(3, kWindowEventSaveState), S_OK);
  EXPECT_EQ(rec->gets, 1);
  EXPECT_TRUE(Same(c->state(), rec->returns));
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowEvent(3, 7), S_OK);  // ignored
  // The one call is the pull from before: an unknown event number is answered with S_OK and passes
  // nothing on to the control.
  EXPECT_EQ(rec->gets + rec->sets + rec->disconnects + static_cast<int>(rec->messages.size()), 1);
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowEvent(3, FF_WINDOW_DESTROY_ON_HIDE), S_OK);
  // The control is told to disconnect first and is then released, which leaves it with the
  // reference from Make.
  EXPECT_EQ(rec->disconnects, 1);
  EXPECT_EQ(c->control(), nullptr);
  EXPECT_EQ(Refs(recUnknown), 1u);  // only the test's own reference

  // A null control releases the one held and connects nothing.
  ASSERT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 4, recUnknown), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 5, nullptr), S_OK);
  EXPECT_EQ(c->control(), nullptr);
  // The cookie is taken over even though there is no control to go with it.
  EXPECT_EQ(c->windowCookie(), 5);
  // One for each of the two times the control was passed in; the call with null added none.
  EXPECT_EQ(rec->connects, 2);
  EXPECT_EQ(Refs(recUnknown), 1u);
  recUnknown->Release();
}

TEST_F(ExportComponent, HidingAndShowingKeepTheControlsStateWhole) {
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  RecordingControl* rec = RecordingControl::Make();
  IUnknown* recUnknown = static_cast<IVantrel_KelvoExport_Control*>(rec);
  // Set before the tab is hidden, as that is when the component fetches the record.
  rec->returns = Modified();
  ASSERT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 3, recUnknown), S_OK);

  // Hidden: the control's record is stored, the capture released, the
  // host's display items put back as they were before the tab.
  F().ClearLog();
  EXPECT_EQ(c->Component_ShowWindow(3, 0), S_OK);
  EXPECT_FALSE(c->shown());
  // Fetched once, while the control still exists: the window may be destroyed on hiding, and the
  // component's copy is what survives.
  EXPECT_EQ(rec->gets, 1);
  EXPECT_TRUE(Same(c->state(), Modified()));
  // The whole log in order: the map view is released before the display items change, and one
  // refresh follows both changes. The log prints the item numbers in hexadecimal without 0x.
  EXPECT_EQ(F().log(), (std::vector<std::string>{"ReleaseCapture = 1", "DisplaySettings_ShowItem(11850410, off) = 0",
                                                 "DisplaySettings_ShowItem(18840000, on) = 0",
                                                 "DisplaySettings_Refresh = 0"}));
  EXPECT_FALSE(c->quadrangleFlag(0));
  EXPECT_FALSE(c->quadrangleFlag(1));

  // Shown: pushed back whole, the view-mode text included, then an empty
  // information text; the quadrangle flags cleared.
  rec->returns = ControlState{};
  // The control now returns an empty record. If showing fetched the state and didn't push the
  // stored one, the comparison with Modified below would fail.
  EXPECT_EQ(c->Component_ShowWindow(3, 1), S_OK);
  EXPECT_TRUE(c->shown());
  EXPECT_EQ(rec->sets, 1);
  EXPECT_TRUE(Same(rec->given, Modified()));
  EXPECT_STREQ(rec->given.export_viewmode_selection, "Saved Town Map");
  ASSERT_EQ(rec->messages.size(), 1u);
  EXPECT_EQ(rec->messages[0].id, control_command::kInformationText);
  // An empty text is still a text, VT_BSTR, and thereby differs from the parameter that is left
  // out, VT_EMPTY.
  EXPECT_EQ(rec->messages[0].type1, VT_BSTR);
  EXPECT_EQ(rec->messages[0].text1, "");
  EXPECT_EQ(rec->messages[0].type2, VT_EMPTY);
  // Switched afresh on the host, and remembered for the next hiding.
  EXPECT_TRUE(c->quadrangleFlag(0));
  EXPECT_TRUE(c->quadrangleFlag(1));
  // The reverse of what hiding did: the first item on and the second off.
  EXPECT_TRUE(F().DisplayItemShown(0x11850410));
  EXPECT_FALSE(F().DisplayItemShown(0x18840000));

  // Focus on the tab: commands 1 and 2 with empty parameters.
  EXPECT_EQ(c->FixedFrameworkWindow_Focus_FocusFirst(3), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindow_Focus_FocusLast(3), S_OK);
  ASSERT_EQ(rec->messages.size(), 3u);
  EXPECT_EQ(rec->messages[1].id, control_command::kFocusFirst);
  EXPECT_EQ(rec->messages[2].id, control_command::kFocusLast);
  // Message 0 is the information text from showing; 1 and 2 are the two focus commands.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(rec->messages[i].type1, VT_EMPTY);
    EXPECT_EQ(rec->messages[i].type2, VT_EMPTY);
  }

  // Another window's cookie: nothing is sent or taken.
  const int calls = rec->gets + rec->sets + static_cast<int>(rec->messages.size());
  // Cookie 8 belongs to no window of this component. The calls still answer S_OK, since the host
  // may send them to several components.
  EXPECT_EQ(c->Component_ShowWindow(8, 0), S_OK);
  EXPECT_EQ(c->Component_ShowWindow(8, 1), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindow_Focus_FocusFirst(8), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindow_Focus_FocusLast(8), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowVisibility(8, FF_WINDOW_SHOWN), S_OK);
  EXPECT_EQ(rec->gets + rec->sets + static_cast<int>(rec->messages.size()), calls);
  // Hiding window 8 must not mark this component's own tab as hidden.
  EXPECT_TRUE(c->shown());

  // Preview mode's visibility: shown clears the select check before the
  // push; hidden pulls.
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowVisibility(3, FF_WINDOW_SHOWN), S_OK);
  ControlState expected = Modified();
  // Modified has this field at 1, so the comparison shows that it was cleared and that the rest of
  // the record went through unchanged.
  expected.export_select_check = 0;
  EXPECT_TRUE(Same(rec->given, expected));
  rec->returns = Modified();
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowVisibility(3, 0), S_OK);
  EXPECT_TRUE(Same(c->state(), Modified()));

  // Makes the component drop the control before the test gives up its own reference, so that the
  // Release below is the last one.
  c->FixedFrameworkWindowEx_WindowEvent(3, FF_WINDOW_DESTROY_ON_HIDE);
  recUnknown->Release();
}

TEST_F(ExportComponent, GridModeVisibilityIsShowWindow) {
  // Must be set before loading, so that the host already makes the window for grid mode.
  SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  ASSERT_TRUE(c->GridMode());
  RecordingControl* rec = RecordingControl::Make();
  IUnknown* recUnknown = static_cast<IVantrel_KelvoExport_Control*>(rec);
  rec->returns = Modified();
  ASSERT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 3, recUnknown), S_OK);
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowVisibility(3, 0), S_OK);
  EXPECT_FALSE(c->shown());
  // Hiding by the visibility event stores the record, as Component_ShowWindow does, and also marks
  // the tab as hidden.
  EXPECT_TRUE(Same(c->state(), Modified()));
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowVisibility(3, FF_WINDOW_SHOWN), S_OK);
  EXPECT_TRUE(c->shown());
  EXPECT_TRUE(Same(rec->given, Modified()));  // the select check kept
  // The information text follows the push here too.
  ASSERT_EQ(rec->messages.size(), 1u);
  EXPECT_EQ(rec->messages[0].id, control_command::kInformationText);
  c->FixedFrameworkWindowEx_WindowEvent(3, FF_WINDOW_DESTROY_ON_HIDE);
  recUnknown->Release();
}

TEST_F(ExportComponent, TheTargetLinkHoldsTheFrameworkAndReportsViewChanges) {
  // Collects the flag of each report, so the list's length gives the number of reports. It lives
  // on the stack and must outlast the link that points to it.
  struct Heard final : TargetBuddyCallback {
    std::vector<bool> secondary;
    void TargetBuddy_ViewChanged(bool s) override { secondary.push_back(s); }
  } heard;
  TargetBuddy* link = TargetBuddy::Create();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->TargetMap2D_Event_Notify(0, nullptr, 8, 0), S_OK);  // no callback yet
  link->SetCallback(&heard);
  // Notification 7 is not passed on and 8 is. Together with the call made before there was a
  // callback, three notifications leave one entry.
  EXPECT_EQ(link->TargetMap2D_Event_Notify(0, MapSite(), 7, 0), S_OK);
  EXPECT_EQ(link->TargetMap2D_Event_Notify(0, MapSite(), 8, 0), S_OK);
  EXPECT_EQ(link->TargetMap2D_Event_Reserved2(), S_OK);
  EXPECT_EQ(heard.secondary, std::vector<bool>{false});  // the only view that reports is not the Secondary
  const ULONG base = Refs(F().framework());
  link->SetFramework(F().framework());
  // One reference exactly, which Unlink has to give back.
  EXPECT_EQ(Refs(F().framework()), base + 1);
  // Holding the framework is not yet a link to a target view.
  EXPECT_FALSE(link->linked());
  link->Unlink();
  EXPECT_EQ(link->framework(), nullptr);
  EXPECT_EQ(Refs(F().framework()), base);
  link->Release();
}

TEST_F(ExportComponent, BothClassesCanBeAggregated) {
  // Goes through the module's own table, so a class added there is tested without a change here.
  for (const auto& k : CKelvoExportApp::ObjectMap()) {
    SCOPED_TRACE(k.progId);
    EXPECT_TRUE(k.aggregatable);
    EXPECT_STREQ(k.threadingModel, "Apartment");
    // Serves as an outer object because its references can be counted from the test.
    RecordingControl* outer = RecordingControl::Make();
    IUnknown* outerUnknown = static_cast<IVantrel_KelvoExport_Control*>(outer);
    void* inner = nullptr;
    // With an outer object COM allows only IUnknown to be asked for at creation. The result is the
    // inner object's own IUnknown, the one pointer that controls its lifetime.
    ASSERT_EQ(k.create(outerUnknown, IID_IUnknown, &inner), S_OK);
    // Its interfaces count on the outer object.
    const ULONG before = Refs(outerUnknown);
    void* p = nullptr;
    ASSERT_EQ(static_cast<IUnknown*>(inner)->QueryInterface(
                  k.clsid == CLSID_KelvoExport_Component ? IID_IVantrel_Component : IID_IVantrel_KelvoExport_Control, &p),
              S_OK);
    // A caller who holds an inner interface holds the outer object; without this the outer one
    // could vanish while still in use.
    EXPECT_EQ(Refs(outerUnknown), before + 1);
    static_cast<IUnknown*>(p)->Release();
    // The inner object goes before the outer one it points to.
    static_cast<IUnknown*>(inner)->Release();
    outerUnknown->Release();
  }
}

// A sink of the component's data-server events that records each call and
// answers what it is told to.
class ConnectionSink final : public ComObject<IVantrel_DataServerEvents> {
 public:
  // The answer is fixed per sink, so a test can tell from the combined result which sink spoke
  // last.
  ConnectionSink(IUnknown* outer, HRESULT answer) : ComObject(outer), answer_(answer) {}
  static ConnectionSink* Make(HRESULT answer) {
    void* p = nullptr;
    platform::com::CreateObject<ConnectionSink>(nullptr, IID_IVantrel_DataServerEvents, &p, answer);
    return static_cast<ConnectionSink*>(static_cast<IVantrel_DataServerEvents*>(p));
  }
  // The connections are kept as bare addresses for comparing and hold no reference.
  std::vector<std::pair<SHORT, IUnknown*>> heard;

  HRESULT DataServerEvents_NewConnection(SHORT cookie, IUnknown* connection) override {
    heard.emplace_back(cookie, connection);
    return answer_;
  }
  // Not recorded and answered with an error, so a deferred announcement in place of the plain one
  // would show in the checks.
  HRESULT DataServerEvents_NewConnectionDeferred(SHORT, IUnknown*) override { return E_UNEXPECTED; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_DataServerEvents, static_cast<IVantrel_DataServerEvents*>(this)}});
  }

 private:
  HRESULT answer_;
};

// Reads the connection's usage parameter. No connection, or one that refuses the question, gives
// 0, which differs from the value the test expects.
std::uintptr_t UsageOf(ztDataConnection* connection) {
  ztDataParameter usage{"ZTS.DataDriver.DataUsage.Value", 0};
  return connection && connection->GetParameter(&usage) == 0 ? usage.value : 0;
}

// Grid mode: the window made registers the component's data connection and
// the selection grid's with the host, each announced to the map view under
// the component's cookie; registering again through the component tells the
// sinks of its data-server point; the window's end takes both back out.
TEST_F(ExportComponent, GridModeRegistersTheDataConnectionsWithTheHost) {
  SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
  // The style classes are remembered outside the component. They are dropped here so that this
  // host is asked for them, and again at the end so that no later test uses classes from a host
  // that is gone.
  ForgetAreaClasses();
  const SHORT cookie = Load();
  CKelvoExport_Component* c = C(cookie);
  ASSERT_TRUE(c->GridMode());
  host::DataView& view = F().dataView();
  const ExportDataConnections& connections = c->dataConnections();
  // Making the window during Load has registered both connections already.
  ASSERT_TRUE(connections.Own().Registered());
  ASSERT_TRUE(connections.Grid().Registered());
  ASSERT_EQ(view.Announced().size(), 2u);
  // The component's own connection is announced first and the selection grid's second.
  EXPECT_EQ(view.Announced()[0].viewId, cookie);
  EXPECT_EQ(view.Announced()[0].connection, connections.Own().Connection());
  EXPECT_EQ(view.Announced()[1].connection, connections.Grid().Connection());
  EXPECT_EQ(UsageOf(connections.Own().Connection()), 0x10000409u);
  EXPECT_EQ(UsageOf(connections.Grid().Connection()), 0x10000409u);
  EXPECT_TRUE(Logged("DataConnectionView_Attach(" + std::to_string(cookie) + ") = 0"));

  // The sinks of the component's point hear of a new connection.
  void* p = nullptr;
  ASSERT_EQ(F().ComponentOf(cookie)->QueryInterface(IID_IConnectionPointContainer, &p), S_OK);
  platform::com::ComPtr<IConnectionPointContainer> container;
  // Adopt takes over the reference from QueryInterface without adding one, so the pointer releases
  // it once.
  container.Adopt(static_cast<IConnectionPointContainer*>(p));
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(IID_IVantrel_DataServerEvents, &point), S_OK);
  // Different answers, 5 and 7, so the result below shows whose was kept.
  ConnectionSink* first = ConnectionSink::Make(5);
  ConnectionSink* second = ConnectionSink::Make(7);
  DWORD firstCookie = 0, secondCookie = 0;
  ASSERT_EQ(point->Advise(static_cast<IVantrel_DataServerEvents*>(first), &firstCookie), S_OK);
  ASSERT_EQ(point->Advise(static_cast<IVantrel_DataServerEvents*>(second), &secondCookie), S_OK);
  // Refused because the connection from Load is still registered; the sinks hear nothing of it. It
  // has to be taken out before it can be registered again.
  EXPECT_FALSE(c->RegisterDataConnection());  // one exists
  EXPECT_TRUE(first->heard.empty());
  ASSERT_TRUE(c->UnregisterDataConnection());
  EXPECT_TRUE(Logged("DataConnectionView_Detach(" + std::to_string(cookie) + ") = 0"));
  // The one left is the selection grid's: the two are registered and removed separately.
  EXPECT_EQ(view.Announced().size(), 1u);
  ASSERT_TRUE(c->RegisterDataConnection());
  IUnknown* holder = connections.Own().Holder();
  ASSERT_EQ(first->heard.size(), 1u);
  // Both sinks get the component's cookie and the object that holds the connection, not the
  // connection itself.
  EXPECT_EQ(first->heard[0], (std::pair<SHORT, IUnknown*>{cookie, holder}));
  EXPECT_EQ(second->heard, first->heard);
  // The sinks are asked in the order they were advised and the last answer stands, here 7 and not
  // 5.
  EXPECT_EQ(connections.LastAnnounced(), 7);  // the last sink's answer
  EXPECT_EQ(c->FireNewConnection(holder), 7);
  // The point releases its reference on each sink, so the two releases below are the last ones.
  ASSERT_EQ(point->Unadvise(firstCookie), S_OK);
  ASSERT_EQ(point->Unadvise(secondCookie), S_OK);
  point->Release();
  static_cast<IVantrel_DataServerEvents*>(first)->Release();
  static_cast<IVantrel_DataServerEvents*>(second)->Release();

  // The areas take the two classes the host gave, asked once.
  c->areas().AddArea(geoRect{0x80000000u, 0x80000000u, 0x80010000u, 0x80010000u}, "a", nullptr);
  // This area begins at 0x80020000, beyond the first one's right edge of 0x80010000, so the two
  // don't overlap.
  c->areas().AddArea(geoRect{0x80020000u, 0x80000000u, 0x80030000u, 0x80010000u}, "b", nullptr);
  // Indexes start at 0: this highlights the second area, "b".
  c->areas().Highlight(1);
  std::size_t requests = 0;
  for (const std::string& line : F().log()) requests += line.rfind("FrameworkService_Request(3, ", 0) == 0;
  // One request for the normal class and one for the highlighted one. Two areas and a highlight
  // add no more, since the answers are remembered.
  EXPECT_EQ(requests, 2u);
  const AreaClasses classes = CurrentAreaClasses();
  EXPECT_NE(host::FindStyleClass(classes.normal), nullptr);
  EXPECT_EQ(c->areas().AreaAt(1).FeatureClass(), classes.highlighted);

  // Unloading destroys the window: both connections leave the map.
  ASSERT_EQ(F().UnloadComponent(cookie), S_OK);
  // The component and its connections are gone now, so the check goes through the host's view and
  // map, which outlive them.
  EXPECT_TRUE(view.Announced().empty());
  EXPECT_EQ(host_.map().NextDataSource(nullptr), nullptr);
  ForgetAreaClasses();
}

// Grid mode with a host whose holder refuses the connections, then their
// detach: the debugger hears of each, and the calls still answer 0.
TEST_F(ExportComponent, GridModeDataConnectionFailuresGoToTheDebugger) {
  SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
  // Set before loading, because the window is made and the connections are registered during Load.
  F().dataView().RefuseAttach(true);
  // Reading the debug output also empties it, so what other code wrote earlier doesn't mix with
  // the messages expected here.
  platform::TakeDebugOutput();
  const SHORT cookie = Load();
  EXPECT_TRUE(Logged("WindowCreated(0, 1) = 0"));
  // Two messages, so the grid's connection is tried even though the component's own has just
  // failed.
  EXPECT_EQ(platform::TakeDebugOutput(),
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create data connection\n"
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create selection grid "
            "data connection\n");
  CKelvoExport_Component* c = C(cookie);
  EXPECT_FALSE(c->dataConnections().Own().Registered());
  EXPECT_FALSE(c->dataConnections().Grid().Registered());

  F().dataView().RefuseAttach(false);
  // Creating the window again with the control already held is enough to try both registrations
  // once more; this time nothing is reported.
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowCreated(0, 1, c->control()), S_OK);
  EXPECT_EQ(platform::TakeDebugOutput(), "");
  ASSERT_TRUE(c->dataConnections().Own().Registered());

  F().dataView().RefuseDetach(true);
  // The event answers S_OK in spite of the refusals, and again both connections are tried.
  EXPECT_EQ(c->FixedFrameworkWindowEx_WindowEvent(1, FF_WINDOW_DESTROY_ON_HIDE), S_OK);
  EXPECT_EQ(platform::TakeDebugOutput(),
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
            "destroy data connection.\n"
            "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
            "destroy selection grid data connection.\n");
  // A refused detach leaves the connection marked as registered, so that it can still be taken out
  // later.
  EXPECT_TRUE(c->dataConnections().Own().Registered());
  F().dataView().RefuseDetach(false);
  // With the refusal lifted, unloading takes both connections out without a message.
  ASSERT_EQ(F().UnloadComponent(cookie), S_OK);
  EXPECT_EQ(platform::TakeDebugOutput(), "");
  EXPECT_TRUE(F().dataView().Announced().empty());
}

}  // namespace
