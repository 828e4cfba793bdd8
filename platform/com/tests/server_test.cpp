// In-process servers: a test library registers itself in a fresh desktop
// root, is found by class and ProgID, loaded once, kept while anything of it
// lives and freed after; aggregation of its classes; the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "com_fixture.h"
#include "platform/comobject.h"
#include "platform/comserver.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/wtext.h"
#include "server/test_server.h"
#include "testing/tempdir.h"

namespace {

using comtest::Query;
using comtest::Take;
using platform::com::ComObject;

// A Windows path that resolves below the desktop root: drive C is the folder C inside the
// temporary directory, where SetUp puts the file.
constexpr char kServer[] = "C:\\Program Files\\Qarn\\TestServer.dll";
constexpr char kNoEntry[] = "C:\\Program Files\\Qarn\\NoEntry.dll";

class Servers : public comtest::ComTest {
 protected:
  // Each test gets its own root with fresh copies of both libraries. The registry is switched to
  // the desktop machine and then unloaded, so that no hive of an earlier test is still in use.
  void SetUp() override {
    ComTest::SetUp();
    const auto folder = dir_.path() / "C" / "Program Files" / "Qarn";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QARN_COM_TEST_SERVER, folder / "TestServer.dll");
    std::filesystem::copy_file(QARN_COM_TEST_NOENTRY, folder / "NoEntry.dll");
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
  }
  // Unused libraries are freed before the counts are checked, so a test that leaks an object or a
  // server lock fails here. The registry is unloaded before the switch back to the handheld
  // machine.
  void TearDown() override {
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::com::LoadedServerCount(), 0);
    EXPECT_EQ(platform::ModuleLoadCount(kServer), 0);
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    ComTest::TearDown();
  }

  // Calls one of the library's own entry points, as an installer would.
  static HRESULT CallServer(const char* entry) {
    // This load is balanced by the FreeLibrary below, so the call leaves no load behind to upset
    // the counts in the tests. A missing library or a missing export both give E_FAIL.
    HMODULE m = LoadLibraryA(kServer);
    if (!m) return E_FAIL;
    // DllRegisterServer and DllUnregisterServer have the same signature, so one function type
    // serves for either name.
    auto f = reinterpret_cast<platform::com::DllRegisterServerFunction>(GetProcAddress(m, entry));
    const HRESULT hr = f ? f() : E_FAIL;
    FreeLibrary(m);
    return hr;
  }
  // Returns the hive file as raw text, so the tests check what was written to disk and not what
  // the registry calls answer. A file that cannot be opened gives an empty string.
  static std::string MachineHive() {
    std::ifstream in(platform::RegistryHivePath(HKEY_LOCAL_MACHINE), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static CLSID ClassOf(const char* progId) {
    CLSID c = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(platform::Widen(progId).c_str(), &c), S_OK) << progId;
    return c;
  }
  // The caller owns the returned reference. On failure the expectation is recorded and null comes
  // back.
  static ITestCounter* NewCounter(DWORD context = CLSCTX_INPROC_SERVER) {
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, context, IID_ITestCounter, &p), S_OK);
    return static_cast<ITestCounter*>(p);
  }

  // Must stay before root_, whose initializer reads its path. Members are destroyed in reverse, so
  // the directory outlasts the environment setting that points to it.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
};

TEST_F(Servers, RegisteredLibraryLoadsOnceAndGoesWhenUnused) {
  ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
  const std::string hive = MachineHive();
  for (const char* line : {
           R"(key "Software\\Classes\\CLSID\\{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}")",
           R"(value "" 1 text:"Test Counter\u0000")",
           R"(key "Software\\Classes\\CLSID\\{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}\\InprocServer32")",
           R"(value "" 1 text:"C:\\Program Files\\Qarn\\TestServer.dll\u0000")",
           R"(value "ThreadingModel" 1 text:"Apartment\u0000")",
           R"(key "Software\\Classes\\CLSID\\{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}\\ProgID")",
           R"(value "" 1 text:"Qarn.TestServer.Counter.1\u0000")",
           R"(key "Software\\Classes\\CLSID\\{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}\\VersionIndependentProgID")",
           R"(key "Software\\Classes\\Qarn.TestServer.Counter.1\\CLSID")",
           R"(value "" 1 text:"{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}\u0000")",
           R"(key "Software\\Classes\\Qarn.TestServer.Counter\\CurVer")",
           R"(key "Software\\Classes\\CLSID\\{3F1C2A11-5B7E-4C21-9A0D-6E2B8C4F7A01}\\InprocServer32")",
       })
    EXPECT_NE(hive.find(line), std::string::npos) << line;
  EXPECT_EQ(ClassOf(kTestCounterProgId), CLSID_TestCounter);
  EXPECT_EQ(ClassOf(kTestCounterIndependent), CLSID_TestCounter);
  EXPECT_EQ(ClassOf(kTestNamerProgId), CLSID_TestNamer);
  EXPECT_EQ(ClassOf(kTestNamerIndependent), CLSID_TestNamer);

  // Two objects, one load; the second context mask is the export's 23.
  ITestCounter* a = NewCounter();
  // 23 is 1 + 2 + 4 + 16, so the in-process bit is among those set and the library is used just as
  // for the first counter.
  ITestCounter* b = NewCounter(23);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 1);
  EXPECT_EQ(platform::com::LoadedServerCount(), 1);
  LONG total = 0;
  a->Add(2, &total);
  b->Add(5, &total);
  // Each call overwrites total with its own object's sum. A shared counter would give 2 + 5 = 7
  // here.
  EXPECT_EQ(total, 5);  // separate objects
  ITestNamer* namer = Query<ITestNamer>(a, IID_ITestNamer);
  ASSERT_NE(namer, nullptr);
  BSTR path = nullptr;
  ASSERT_EQ(namer->ModulePath(&path), S_OK);  // the library finds its own file
  EXPECT_EQ(Take(path), u"C:\\Program Files\\Qarn\\TestServer.dll");
  namer->Release();

  // Kept while an object lives.
  a->Release();
  // Asking to free is not enough: b still counts on the library's module lock, so the load stays.
  // The same call after b's release drops it.
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 1);
  b->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 0);
  EXPECT_EQ(platform::com::LoadedServerCount(), 0);

  // Kept while a server lock lives, though its factory is gone.
  void* f = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &f), S_OK);
  // The lock is counted in the library's module and not in this factory, so it survives the
  // Release on the next line. Another factory can undo it later.
  static_cast<IClassFactory*>(f)->LockServer(TRUE);
  static_cast<IClassFactory*>(f)->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 1);
  // A new factory from the library that is still loaded; the load count stays at 1. It is fetched
  // only to take back the lock.
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &f), S_OK);
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 1);
  static_cast<IClassFactory*>(f)->LockServer(FALSE);
  static_cast<IClassFactory*>(f)->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 0);

  // Only in-process masks find the class.
  void* p = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestCounter, &p),
            REGDB_E_CLASSNOTREG);

  ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &p),
            REGDB_E_CLASSNOTREG);
  CLSID c{};
  EXPECT_EQ(CLSIDFromProgID(u"Qarn.TestServer.Counter", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(MachineHive().find("Qarn.TestServer"), std::string::npos);
  // The beginning shared by both class identifiers, which end their first group in 2A10 and 2A11,
  // so one search covers the two.
  EXPECT_EQ(MachineHive().find("3F1C2A1"), std::string::npos);
}

TEST_F(Servers, FailuresLeaveNothingLoaded) {
  const CLSID missingFile = platform::com::Guid("{3F1C2A30-5B7E-4C21-9A0D-6E2B8C4F7A01}");
  const CLSID noEntry = platform::com::Guid("{3F1C2A31-5B7E-4C21-9A0D-6E2B8C4F7A01}");
  const CLSID notServed = platform::com::Guid("{3F1C2A32-5B7E-4C21-9A0D-6E2B8C4F7A01}");
  const CLSID unknown = platform::com::Guid("{3F1C2A33-5B7E-4C21-9A0D-6E2B8C4F7A01}");
  // Each row breaks at a later or earlier step: the file is absent, the file has no
  // DllGetClassObject, the library does not know the class, or nothing is registered.
  const struct {
    CLSID clsid;
    const char* path;  // null: not registered
    HRESULT expected;
  } cases[] = {
      {missingFile, "C:\\Program Files\\Qarn\\Missing.dll", CO_E_DLLNOTFOUND},
      {noEntry, kNoEntry, CLASS_E_CLASSNOTAVAILABLE},
      {notServed, kServer, CLASS_E_CLASSNOTAVAILABLE},  // the library has no such class
      {unknown, nullptr, REGDB_E_CLASSNOTREG},
  };
  for (const auto& c : cases) {
    if (c.path) {
      // The row is used only for registration, so it needs no create function. All cases share one
      // ProgID, which does no harm because they are created by class identifier.
      const platform::com::ServerClass reg{c.clsid, "Test", "Qarn.Test.Case.1", "Qarn.Test.Case", "Apartment",
                                           nullptr, false};
      ASSERT_EQ(platform::com::RegisterServerClass(reg, c.path), S_OK);
    }
    // Starts non-null so that the check below shows a failed creation clears it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), c.expected) << c.path;
    EXPECT_EQ(p, nullptr);
    // Checked without calling CoFreeUnusedLibraries first: a library that was loaded and then
    // failed must already be gone.
    EXPECT_EQ(platform::com::LoadedServerCount(), 0) << c.path;
    EXPECT_EQ(platform::ModuleLoadCount(kNoEntry), 0);
    EXPECT_EQ(platform::ModuleLoadCount(kServer), 0);
  }
  CLSID c{};
  EXPECT_EQ(CLSIDFromProgID(u"Qarn.Nothing", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"", &c), CO_E_CLASSSTRING);
}

// An outer object that aggregates the server's counter: it answers the
// namer itself and hands out the inner counter.
class Outer final : public ComObject<ITestNamer> {
 public:
  explicit Outer(IUnknown* outer) : ComObject(outer) {}
  // inner_ is the inner object's own IUnknown, so this Release drops the inner's count and not
  // that of the outer being destroyed. It is null when Aggregate was not called or failed.
  ~Outer() override {
    if (inner_) inner_->Release();
  }
  // Passes the controlling object as the outer and asks for IID_IUnknown, the one interface
  // allowed when aggregating. What comes back is the inner's private identity, the only reference
  // that keeps the inner alive.
  HRESULT Aggregate() {
    void* p = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_TestCounter, Controlling(), CLSCTX_INPROC_SERVER, IID_IUnknown, &p);
    inner_ = static_cast<IUnknown*>(p);
    return hr;
  }
  HRESULT Name(BSTR* out) override {
    *out = platform::com::BstrFromNarrow("Outer");
    return S_OK;
  }
  HRESULT ModulePath(BSTR* out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    // The order matters: the counter offers ITestNamer too, so asking the inner first would make
    // Name answer "Counter" instead of "Outer".
    if (IUnknown* own = Lookup(iid, {{IID_ITestNamer, static_cast<ITestNamer*>(this)}})) return own;
    return Delegate(inner_, iid);
  }

 private:
  IUnknown* inner_ = nullptr;
};

TEST_F(Servers, AggregationKeepsOneIdentityAndOneCount) {
  ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
  void* p = nullptr;
  ASSERT_EQ(platform::com::CreateObject<Outer>(nullptr, IID_ITestNamer, &p), S_OK);
  // The void pointer holds an ITestNamer, as asked for, so it is cast back to that first and only
  // then down to Outer.
  auto* outer = static_cast<Outer*>(static_cast<ITestNamer*>(p));
  ASSERT_EQ(outer->Aggregate(), S_OK);
  // If the inner held a reference on its outer, the two would keep each other alive and neither
  // would ever be destroyed.
  EXPECT_EQ(outer->RefCount(), 1u);  // creating the inner holds no reference on the outer

  ITestCounter* counter = Query<ITestCounter>(outer, IID_ITestCounter);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(outer->RefCount(), 2u);  // the inner's interface counts on the outer
  // Identity: the inner's interfaces answer for the aggregate.
  IUnknown* identity = Query<IUnknown>(counter, IID_IUnknown);
  IUnknown* outerIdentity = Query<IUnknown>(outer, IID_IUnknown);
  EXPECT_EQ(identity, outerIdentity);
  // Asked through the counter, the query goes to the outer, which answers with its own namer.
  ITestNamer* namer = Query<ITestNamer>(counter, IID_ITestNamer);
  ASSERT_NE(namer, nullptr);
  BSTR name = nullptr;
  namer->Name(&name);
  EXPECT_EQ(Take(name), u"Outer");
  counter->AddRef();
  // One from creation, one each for counter, identity, outerIdentity and namer, and one from the
  // AddRef above: 6. The four releases below leave the creation's reference and one for counter.
  EXPECT_EQ(outer->RefCount(), 6u);
  for (IUnknown* u : {static_cast<IUnknown*>(namer), identity, outerIdentity, static_cast<IUnknown*>(counter)})
    u->Release();
  EXPECT_EQ(outer->RefCount(), 2u);
  LONG total = 0;
  EXPECT_EQ(counter->Add(3, &total), S_OK);
  EXPECT_EQ(total, 3);
  counter->Release();
  // The inner goes with the outer: nothing of the library lives after.
  static_cast<ITestNamer*>(outer)->Release();
  EXPECT_EQ(platform::com::LiveObjects(), 0);
  CoFreeUnusedLibraries();
  // The inner was released by the outer's destructor, so nothing counts on the library's lock any
  // more and it can be unloaded.
  EXPECT_EQ(platform::ModuleLoadCount(kServer), 0);

  // The two refusals.
  ASSERT_EQ(platform::com::CreateObject<Outer>(nullptr, IID_ITestNamer, &p), S_OK);
  auto* second = static_cast<ITestNamer*>(p);
  // Refused for the interface alone: the counter accepts an outer, but then only IID_IUnknown may
  // be asked for.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, second, CLSCTX_INPROC_SERVER, IID_ITestCounter, &p), E_INVALIDARG);
  EXPECT_EQ(p, nullptr);
  // Here the interface is right, so the refusal comes from the class, whose row in the server's
  // table does not allow aggregation.
  EXPECT_EQ(CoCreateInstance(CLSID_TestNamer, second, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  second->Release();
}

// A class of the process itself, registered over the library's.
class Local final : public ComObject<ITestCounter> {
 public:
  explicit Local(IUnknown* outer) : ComObject(outer) {}
  // The added 1000 tells this class from the library's: Add(1) gives 1001 here and 1 from a fresh
  // library counter.
  HRESULT Add(LONG n, LONG* total) override {
    *total = 1000 + n;
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_ITestCounter, static_cast<ITestCounter*>(this)}}); }
};

TEST_F(Servers, ClassesOfTheProcessComeFirst) {
  // The library is registered as well, so both could serve the class and the test shows which one
  // wins.
  ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
  void* f = nullptr;
  ASSERT_EQ(platform::com::CreateClassFactory(
                [](IUnknown* outer, REFIID iid, void** out) { return platform::com::CreateObject<Local>(outer, iid, out); },
                false, platform::com::ProcessModule(), IID_IClassFactory, &f),
            S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_TestCounter, static_cast<IClassFactory*>(f), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  static_cast<IClassFactory*>(f)->Release();  // the table holds it
  EXPECT_EQ(cookie, 1u);
  ITestCounter* local = NewCounter();
  LONG total = 0;
  local->Add(1, &total);
  EXPECT_EQ(total, 1001);
  // The library was not even loaded, so the process's own table is consulted before the registry
  // entry is followed.
  EXPECT_EQ(platform::com::LoadedServerCount(), 0);
  local->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  // With the class object revoked, the same call reaches the library. Its load is freed in
  // TearDown once this counter is released.
  ITestCounter* fromLibrary = NewCounter();
  fromLibrary->Add(1, &total);
  EXPECT_EQ(total, 1);
  fromLibrary->Release();
}

}  // namespace
