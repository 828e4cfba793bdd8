// The objects' base (the QueryInterface table, counts) and connection
// points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_fixture.h"
#include "platform/comobject.h"
#include "platform/comptr.h"
#include "platform/connpoint.h"

namespace {

using comtest::Query;
using platform::com::ComObject;
using platform::com::ConnectionPoint;

constexpr IID IID_IEvents = platform::com::Guid("{5A0E3C01-91D2-4E7B-8F10-2C6A4B9D0E11}");
constexpr IID IID_IOtherEvents = platform::com::Guid("{5A0E3C02-91D2-4E7B-8F10-2C6A4B9D0E11}");
// A sink answers this identifier with the same pointer as IID_IEvents. The source has no
// connection point for it, so the tests use it both as a second name and as a refused one.
constexpr IID IID_IEventsAlias = platform::com::Guid("{5A0E3C03-91D2-4E7B-8F10-2C6A4B9D0E11}");

struct IEvents : IUnknown {
  virtual HRESULT Happened(LONG what) = 0;

 protected:
  // Protected and non-virtual, so nobody can delete a sink through IEvents. Its life ends through
  // Release.
  ~IEvents() = default;
};

// A sink that writes down what it heard; with `answers` false it does not
// give the events interface.
class Sink final : public ComObject<IEvents> {
 public:
  // The vector is borrowed, not copied: it must outlive the sink, including any time a connection
  // point alone still holds it.
  Sink(IUnknown* outer, std::vector<std::string>* heard, std::string name, bool answers)
      : ComObject(outer), heard_(heard), name_(std::move(name)), answers_(answers) {}
  HRESULT Happened(LONG what) override {
    heard_->push_back(name_ + ":" + std::to_string(what));
    return S_OK;
  }

 protected:
  // With answers_ false, a request for IID_IUnknown still falls through to the table. The object
  // can therefore be created and released as IUnknown, while a request for the events interface
  // fails.
  IUnknown* Find(REFIID iid) override {
    if (!answers_ && !(iid == IID_IUnknown)) return nullptr;
    return Lookup(iid, {{IID_IEvents, static_cast<IEvents*>(this)}, {IID_IEventsAlias, static_cast<IEvents*>(this)}});
  }

 private:
  std::vector<std::string>* heard_;
  std::string name_;
  bool answers_;
};

// A source with two points.
class Source final : public ComObject<IConnectionPointContainer> {
 public:
  explicit Source(IUnknown* outer) : ComObject(outer) {}
  // The out pointer is cleared before failing, so a caller never keeps a stale value. A null out
  // is tolerated.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    return platform::com::FindPoint(iid, out, {&events_, &other_});
  }
  // The result of Happened is dropped inside the lambda, so a sink that returns a failure cannot
  // affect the calls to the others.
  void Fire(LONG what) {
    events_.ForEach<IEvents>([what](IEvents* s) { s->Happened(what); });
  }
  ConnectionPoint& events() { return events_; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)}});
  }

 private:
  // Members are built after the ComObject base, so Controlling() can be used here. Both points get
  // the source's controlling object, through which they later hand back their container.
  ConnectionPoint events_{Controlling(), IID_IEvents};
  ConnectionPoint other_{Controlling(), IID_IOtherEvents};
};

// The caller names the class T and the interface I. The void pointer is cast straight to I, so iid
// must identify that same interface. The returned reference belongs to the caller, who must
// release it.
template <class T, class I, class... Args>
I* Make(const IID& iid, Args&&... args) {
  void* p = nullptr;
  EXPECT_EQ(platform::com::CreateObject<T>(nullptr, iid, &p, std::forward<Args>(args)...), S_OK);
  return static_cast<I*>(p);
}

class Objects : public comtest::ComTest {};

TEST_F(Objects, TheTableGivesOnePointerPerInterfaceAndCounts) {
  std::vector<std::string> heard;
  IEvents* sink = Make<Sink, IEvents>(IID_IEvents, &heard, std::string("s"), true);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(platform::com::LiveObjects(), 1);
  IEvents* alias = Query<IEvents>(sink, IID_IEventsAlias);  // a second identifier, the same table
  IUnknown* identity = Query<IUnknown>(sink, IID_IUnknown);
  EXPECT_EQ(alias, sink);
  EXPECT_EQ(identity, static_cast<IUnknown*>(sink));  // the first row is the identity
  // Starts as a non-null value, so the null check below proves that a failed query clears it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(sink->QueryInterface(IID_IOtherEvents, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(sink->QueryInterface(IID_IEvents, nullptr), E_POINTER);
  // The count so far is one from Make, one for alias and one for identity, so this AddRef makes 4.
  // After the matching Release and those of alias and identity, the last Release reaches 0.
  EXPECT_EQ(sink->AddRef(), 4u);
  EXPECT_EQ(sink->Release(), 3u);
  alias->Release();
  identity->Release();
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(platform::com::LiveObjects(), 0);
  // An object that does not give what it is made for is not kept.
  void* p = nullptr;
  EXPECT_EQ(platform::com::CreateObject<Sink>(nullptr, IID_IOtherEvents, &p, &heard, std::string("x"), true),
            E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(platform::com::LiveObjects(), 0);
}

TEST_F(Objects, AHolderKeepsOneReferenceAndGivesItBack) {
  using platform::com::ComPtr;
  std::vector<std::string> heard;
  IEvents* sink = Make<Sink, IEvents>(IID_IEvents, &heard, std::string("s"), true);
  // Release returns the count left, so adding and releasing reads it without changing it. This
  // needs another reference to be held already, or the Release would destroy the sink.
  auto refs = [sink] {
    sink->AddRef();
    return sink->Release();
  };
  {
    ComPtr<IEvents> a(sink);  // adds one
    EXPECT_EQ(refs(), 2u);
    ComPtr<IEvents> b = a;  // a copy adds one
    EXPECT_EQ(refs(), 3u);
    ComPtr<IEvents> c = std::move(b);  // a move hands it over
    EXPECT_FALSE(b);
    EXPECT_EQ(refs(), 3u);
    c = a;  // assigning releases what was held
    EXPECT_EQ(refs(), 3u);
    c.Reset();
    EXPECT_EQ(refs(), 2u);
    // Take empties the holder without releasing, so the count stays at 2 and taken now carries a
    // reference that someone must give back.
    IEvents* taken = a.Take();  // the reference goes with it
    EXPECT_FALSE(a);
    EXPECT_EQ(refs(), 2u);
    // Adopt takes over that reference without adding one. The count is still 2, and the query on
    // the next line brings it to 3.
    a.Adopt(taken);
    auto asked = platform::com::QueryAs<IEvents>(sink, IID_IEventsAlias);
    EXPECT_EQ(asked.get(), sink);
    EXPECT_EQ(refs(), 3u);
    EXPECT_FALSE(platform::com::QueryAs<IEvents>(sink, IID_IOtherEvents));
    EXPECT_FALSE(platform::com::QueryAs<IEvents>(nullptr, IID_IEvents));
  }
  // The holders are gone with their block, so only the reference from Make remains and this
  // Release is the last.
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(platform::com::LiveObjects(), 0);
}

TEST_F(Objects, FactoriesLockTheirModule) {
  // The factory changes this lock's count through LockServer, so the lock is declared first and
  // outlives it.
  platform::com::ModuleLock module;
  void* p = nullptr;
  auto create = [](IUnknown* outer, REFIID iid, void** out) {
    // Static, so the vector outlives the call for sinks that borrow it, and the lambda needs no
    // capture.
    static std::vector<std::string> heard;
    return platform::com::CreateObject<Sink>(outer, iid, out, &heard, std::string("f"), true);
  };
  ASSERT_EQ(platform::com::CreateClassFactory(create, false, module, IID_IClassFactory, &p), S_OK);
  auto* factory = static_cast<IClassFactory*>(p);
  EXPECT_EQ(module.Count(), 0);  // the factory itself holds nothing
  factory->LockServer(TRUE);
  EXPECT_EQ(module.Count(), 1);
  factory->LockServer(FALSE);
  EXPECT_EQ(module.Count(), 0);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IEvents, nullptr), E_POINTER);
  // The factory merely serves as some non-null outer object. The refusal comes from the false
  // given to CreateClassFactory.
  EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  factory->Release();
}

TEST_F(Objects, ConnectionPointsFireInAdviseOrderAndReleaseTheirSinks) {
  std::vector<std::string> heard;
  auto* source = Make<Source, IConnectionPointContainer>(IID_IConnectionPointContainer);
  IConnectionPoint* point = nullptr;
  EXPECT_EQ(source->FindConnectionPoint(IID_IEventsAlias, &point), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  ASSERT_EQ(source->FindConnectionPoint(IID_IEvents, &point), S_OK);
  IID iid{};
  point->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, IID_IEvents);
  IConnectionPointContainer* back = nullptr;
  ASSERT_EQ(point->GetConnectionPointContainer(&back), S_OK);
  EXPECT_EQ(back, source);
  // GetConnectionPointContainer gave a reference of its own, which must go back or the source
  // would outlive the test.
  back->Release();

  IEvents* a = Make<Sink, IEvents>(IID_IEvents, &heard, std::string("a"), true);
  IEvents* b = Make<Sink, IEvents>(IID_IEvents, &heard, std::string("b"), true);
  IEvents* c = Make<Sink, IEvents>(IID_IEvents, &heard, std::string("c"), true);
  IUnknown* deaf = Make<Sink, IUnknown>(IID_IUnknown, &heard, std::string("d"), false);
  // cd starts at 7 so that the zero after the refused Advise shows it was cleared.
  DWORD ca = 0, cb = 0, cc = 0, cd = 7;
  EXPECT_EQ(point->Advise(deaf, &cd), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cd, 0u);
  // Connected as b, a, c, unlike the order of creation, so the firing order below can only come
  // from Advise. Cookies count up from 1 in the same order.
  ASSERT_EQ(point->Advise(b, &cb), S_OK);
  ASSERT_EQ(point->Advise(a, &ca), S_OK);
  ASSERT_EQ(point->Advise(c, &cc), S_OK);
  EXPECT_EQ(cb, 1u);
  EXPECT_EQ(ca, 2u);
  EXPECT_EQ(cc, 3u);
  EXPECT_EQ(point->Advise(nullptr, &cd), E_POINTER);

  // Valid because Make created a Source behind this interface. The raw pointer adds no reference
  // and is used only while source is held.
  auto* raw = static_cast<Source*>(source);
  raw->Fire(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"b:1", "a:1", "c:1"}));
  heard.clear();
  EXPECT_EQ(point->Unadvise(ca), S_OK);
  // A cookie is spent by its first Unadvise; 99 was never given out.
  EXPECT_EQ(point->Unadvise(ca), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(99), CONNECT_E_NOCONNECTION);
  raw->Fire(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"b:2", "c:2"}));
  // A refusing point gives no cookie.
  raw->events().SetRefuseAdvise(true);
  EXPECT_EQ(point->Advise(a, &ca), CONNECT_E_ADVISELIMIT);
  raw->events().SetRefuseAdvise(false);

  // The point holds the sinks: released by the caller, they still hear.
  for (IUnknown* s : {static_cast<IUnknown*>(a), static_cast<IUnknown*>(b), static_cast<IUnknown*>(c), deaf})
    s->Release();
  // Sink a was disconnected and deaf was never connected, so the releases above destroyed both.
  // The point's own references keep b and c alive.
  EXPECT_EQ(platform::com::LiveObjects(), 3);  // source, b, c
  heard.clear();
  raw->Fire(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"b:3", "c:3"}));
  // The point counts on its container; the sinks go with the container.
  point->Release();
  // The point lives inside the source, so its reference is given back first. This last Release
  // destroys the source, its points and the sinks they hold.
  source->Release();
  EXPECT_EQ(platform::com::LiveObjects(), 0);
}

}  // namespace
