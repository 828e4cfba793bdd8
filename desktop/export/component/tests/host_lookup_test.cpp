// The two host interface lookups over a small fake framework: one table of
// cases, each ending with no object left alive.
#include "component/host_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comobject.h"

namespace {

using platform::com::ComObject;

// The service the cases look for; Who tells which object gave it.
constexpr IID IID_ITestService = platform::com::Guid("{0D7C5E40-2B6A-4F11-8C3E-7A9B1D2E3F41}");
// Negative, as kNone is, so that neither can be mistaken for one of the positive cookies the table
// gives to components.
constexpr SHORT kByList = -2;  // Who of the framework (the list object)

struct ITestService : IUnknown {
  virtual HRESULT Who(SHORT* id) = 0;

 protected:
  // Protected and not virtual: deleting through an ITestService pointer does not compile, so an
  // object's life ends through Release.
  ~ITestService() = default;
};

// A component that reports its own cookie from Who, so a test can tell which of several equal
// components a lookup picked.
class Component final : public ComObject<ITestService> {
 public:
  Component(IUnknown* outer, SHORT cookie, bool gives) : ComObject(outer), cookie_(cookie), gives_(gives) {}
  HRESULT Who(SHORT* id) override {
    *id = cookie_;
    return S_OK;
  }

 protected:
  // IID_IUnknown is answered whatever gives_ says, so the framework can create and hold a
  // component that refuses the service.
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IUnknown || (gives_ && iid == IID_ITestService)) return static_cast<ITestService*>(this);
    return nullptr;
  }

 private:
  SHORT cookie_;
  bool gives_;
};

struct Item {
  SHORT cookie;
  bool gives;
  // A failure here only stops ComponentList_GetItem from handing the component out; the framework
  // creates it and releases it like the others.
  HRESULT fetch = S_OK;  // what fetching it answers
};

// The framework is its own component list, as the host's is.
class Framework final : public ComObject<IVantrel_ComponentList, ITestService> {
 public:
  // count is the HRESULT that ComponentList_GetCount answers, not a number of components; that
  // number comes from items.
  Framework(IUnknown* outer, bool hasList, bool gives, HRESULT count, const std::vector<Item>& items)
      : ComObject(outer), hasList_(hasList), gives_(gives), count_(count) {
    for (const Item& i : items) {
      void* p = nullptr;
      // The reference that creation puts in p moves into items_ unreleased, and the destructor
      // gives it back.
      platform::com::CreateObject<Component>(nullptr, IID_IUnknown, &p, i.cookie, i.gives);
      items_.push_back({static_cast<IUnknown*>(p), i});
    }
  }
  // Gives back the one reference per component taken in the constructor; without this the
  // components would outlive the framework and LiveObjects would not reach 0.
  ~Framework() override {
    for (auto& [object, item] : items_) object->Release();
  }
  HRESULT ComponentList_GetCount(SHORT* count) override {
    *count = static_cast<SHORT>(items_.size());
    // The count is written even when count_ is a failure. In the "a failing count" case the caller
    // sees 1 along with the error, so a lookup that ignored the HRESULT would go on and find
    // component 1.
    return count_;
  }
  HRESULT ComponentList_GetItem(SHORT index, IUnknown** component, SHORT* cookie) override {
    *component = nullptr;
    if (index < 0 || index >= static_cast<SHORT>(items_.size())) return E_INVALIDARG;
    const auto& [object, item] = items_[static_cast<std::size_t>(index)];
    // A failed fetch returns with *component null and *cookie untouched, so the caller has nothing
    // to release.
    if (FAILED(item.fetch)) return item.fetch;
    // The caller gets a reference of its own, on top of the one items_ holds, and must release it.
    object->AddRef();
    *component = object;
    *cookie = item.cookie;
    return S_OK;
  }
  HRESULT ComponentList_GetItemByCookie(SHORT, IUnknown** component) override {
    *component = nullptr;
    // No lookup by cookie is offered, so what a test finds has to come from the count and the
    // index.
    return E_NOTIMPL;
  }
  HRESULT Who(SHORT* id) override {
    *id = kByList;
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    // Both interfaces derive from IUnknown, so the conversion has to name one of them. Going
    // through the list each time also gives the object a single IUnknown pointer.
    if (iid == IID_IUnknown) return static_cast<IVantrel_ComponentList*>(this);
    if (hasList_ && iid == IID_IVantrel_ComponentList) return static_cast<IVantrel_ComponentList*>(this);
    if (gives_ && iid == IID_ITestService) return static_cast<ITestService*>(this);
    return nullptr;
  }

 private:
  bool hasList_, gives_;
  HRESULT count_;
  std::vector<std::pair<IUnknown*, Item>> items_;
};

constexpr SHORT kNone = -1;  // nothing found

struct Case {
  const char* name;
  bool hasList;
  bool frameworkGives;
  HRESULT count;
  std::vector<Item> items;
  // Goes to FindHostComponentInterface alone, which passes over the component with this cookie.
  // QueryHostInterface takes no cookie, so the two lookups can find different objects in the same
  // case.
  SHORT ownCookie;
  SHORT queryFinds;  // who QueryHostInterface(framework) finds
  HRESULT findResult;
  SHORT findFinds;   // who FindHostComponentInterface finds
};

// Which object gave the pointer, and that it came with exactly one reference.
SHORT WhoGave(void* p) {
  if (!p) return kNone;
  // The cast from void* holds only because the lookups were asked for IID_ITestService and so
  // store a pointer of that type.
  auto* s = static_cast<ITestService*>(p);
  SHORT who = 0;
  s->Who(&who);
  // AddRef followed by Release leaves the count as it was and returns it, which is how the test
  // reads it.
  s->AddRef();
  const ULONG held = s->Release();  // its holder's (the test's or the framework's) and the one handed out
  EXPECT_EQ(held, 2u) << "references held";
  // Gives back the reference handed out by the lookup, so p must not be used after this call.
  s->Release();
  return who;
}

TEST(HostLookup, OneTableOfCases) {
  // Both codes differ from the E_FAIL and E_NOINTERFACE of other rows, so a match shows that the
  // host's own error came through unchanged.
  constexpr HRESULT kFetchFails = static_cast<HRESULT>(0x80070005u);
  constexpr HRESULT kCountFails = static_cast<HRESULT>(0x8000FFFFu);
  // In "a failing fetch" component 2 cannot be fetched: QueryHostInterface goes on and finds 3,
  // while FindHostComponentInterface stops and returns the fetch error. In "on a later component
  // past the caller's" the cookies are 1 and 2 and the caller is 1, so the first finds 1 and the
  // second 2.
  const Case cases[] = {
      {"on the object", true, true, S_OK, {{1, false}, {2, false}}, 1, kByList, S_OK, kByList},
      {"on a component", true, false, S_OK, {{1, false}, {2, true}, {3, true}}, 5, 2, S_OK, 2},
      {"on the caller's own component only", true, false, S_OK, {{1, true}, {2, false}}, 1, 1, E_FAIL, kNone},
      {"on the caller's own component and the list", true, true, S_OK, {{1, true}, {2, false}}, 1, kByList, S_OK,
       kByList},
      {"on a later component past the caller's", true, false, S_OK, {{1, true}, {2, true}}, 1, 1, S_OK, 2},
      {"an empty list, the list object gives it", true, true, S_OK, {}, 1, kByList, S_OK, kByList},
      {"an empty list, nothing gives it", true, false, S_OK, {}, 1, kNone, E_FAIL, kNone},
      {"a failing fetch", true, false, S_OK, {{1, false}, {2, true, kFetchFails}, {3, true}}, 9, 3, kFetchFails,
       kNone},
      {"a failing count", true, false, kCountFails, {{1, true}}, 9, kNone, kCountFails, kNone},
      {"no component list", false, false, S_OK, {{1, true}}, 9, kNone, E_NOINTERFACE, kNone},
      {"no component list, the object gives it", false, true, S_OK, {}, 9, kByList, E_NOINTERFACE, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* p = nullptr;
    ASSERT_EQ(platform::com::CreateObject<Framework>(nullptr, IID_IUnknown, &p, c.hasList, c.frameworkGives, c.count,
                                                     c.items),
              S_OK);
    auto* framework = static_cast<IUnknown*>(p);

    // Starts as a non-null junk value, so a lookup that finds nothing must itself write null;
    // otherwise WhoGave would follow the junk pointer.
    void* out = reinterpret_cast<void*>(1);
    const bool found = QueryHostInterface(framework, IID_ITestService, &out);
    EXPECT_EQ(found, c.queryFinds != kNone);
    EXPECT_EQ(WhoGave(out), c.queryFinds);

    // WhoGave has released what out pointed to, so the junk value goes in again before the second
    // lookup.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(FindHostComponentInterface(c.ownCookie, framework, IID_ITestService, &out), c.findResult);
    EXPECT_EQ(WhoGave(out), c.findFinds);

    EXPECT_EQ(framework->Release(), 0u);  // nothing of the lookups holds it
    EXPECT_EQ(platform::com::LiveObjects(), 0);
  }
}

// The framework and its component both give the service, so a refusal here can come only from the
// null argument.
TEST(HostLookup, NullArguments) {
  void* p = nullptr;
  ASSERT_EQ(platform::com::CreateObject<Framework>(nullptr, IID_IUnknown, &p, true, true, S_OK,
                                                   std::vector<Item>{{1, true}}),
            S_OK);
  auto* framework = static_cast<IUnknown*>(p);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_FALSE(QueryHostInterface(nullptr, IID_ITestService, &out));
  EXPECT_FALSE(QueryHostInterface(framework, IID_ITestService, nullptr));
  EXPECT_EQ(FindHostComponentInterface(1, nullptr, IID_ITestService, &out), E_POINTER);
  EXPECT_EQ(FindHostComponentInterface(1, framework, IID_ITestService, nullptr), E_POINTER);
  // The refused calls must not have kept a reference either.
  EXPECT_EQ(framework->Release(), 0u);
  EXPECT_EQ(platform::com::LiveObjects(), 0);
}

}  // namespace
