// How the export component finds the other components of the host and
// listens to them.
//
// VantrelComponentSinkImpl<I>: the component's sink for one event
// interface I, advised on the connection point for I of every other
// component in the host's list (IVantrel_ComponentList), with a record of
// each advised component (held with a reference), its host cookie and the
// connection cookie its point gave. The component itself is the sink
// object; it never advises on itself. Components without a point for I, or
// whose point refuses, are skipped.
//
// OtherVantrelComponentInterface<I>: one host service, looked up on the
// framework itself and, failing that, on the first other component that
// gives it.
//
// Both are used on the host's user-interface thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "hostcom/hostcom.h"
#include "platform/comptr.h"

// The interface identifier of a host interface the component listens to or
// looks up, by its type.
template <class I>
struct HostIid;
template <>
struct HostIid<IVantrel_DataServerEvents> {
  static constexpr const IID& value = IID_IVantrel_DataServerEvents;
};
template <>
struct HostIid<IVantrel_Map2D_Event> {
  static constexpr const IID& value = IID_IVantrel_Map2D_Event;
};
template <>
struct HostIid<IVantrel_Preferences1> {
  static constexpr const IID& value = IID_IVantrel_Preferences1;
};
template <>
struct HostIid<IVantrel_Preferences3> {
  static constexpr const IID& value = IID_IVantrel_Preferences3;
};
template <>
struct HostIid<IVantrel_RouteLine_Events> {
  static constexpr const IID& value = IID_IVantrel_RouteLine_Events;
};
template <>
struct HostIid<IVantrel_ProgressDialog> {
  static constexpr const IID& value = IID_IVantrel_ProgressDialog;
};
template <>
struct HostIid<IVantrel_Map2D_Get> {
  static constexpr const IID& value = IID_IVantrel_Map2D_Get;
};

// The advised components of one event interface (the part that does not
// depend on the interface's type).
class ComponentSinkMap {
 public:
  explicit ComponentSinkMap(const IID& iid) : iid_(iid) {}
  // Unadvises whatever is still advised.
  ~ComponentSinkMap();
  ComponentSinkMap(const ComponentSinkMap&) = delete;
  ComponentSinkMap& operator=(const ComponentSinkMap&) = delete;

  // Advises `sink` on every component of the framework's list whose cookie
  // is not `ownCookie` and that is not advised yet. Items that cannot be
  // fetched and components that refuse are skipped. Returns the number of
  // components newly advised.
  int Advise(SHORT ownCookie, IUnknown* sink, IUnknown* framework);
  // Unadvises every recorded component and releases it; the record is
  // empty afterwards.
  void Unadvise();
  // The same for the one component of `cookie` (looked up in the
  // framework's list): true when it was advised now. A component already
  // advised is left as it is (false).
  bool AdviseOne(SHORT cookie, IUnknown* sink, IUnknown* framework);
  // Unadvises and releases the recorded component of `cookie`; false when
  // none is recorded.
  bool UnadviseOne(SHORT cookie);

  std::size_t Count() const { return pairs_.size(); }
  bool AdvisedOn(SHORT cookie) const;
  const IID& iid() const { return iid_; }

 private:
  struct Pair {
    IUnknown* component;  // one reference
    SHORT cookie;         // the component's cookie in the host's list
    DWORD connection;     // what its connection point gave
  };
  // Advises `sink` on `component`; records it (taking a new reference) on
  // success.
  bool AdviseOn(IUnknown* component, SHORT cookie, IUnknown* sink);
  void UnadviseFrom(const Pair& pair) const;

  IID iid_;
  std::vector<Pair> pairs_;
};

template <class I>
class VantrelComponentSinkImpl : public ComponentSinkMap {
 public:
  VantrelComponentSinkImpl() : ComponentSinkMap(HostIid<I>::value) {}
};

template <class I>
class OtherVantrelComponentInterface {
 public:
  // Asks the framework itself for I, then the components of its list in
  // order, skipping the one of `ownCookie`; the first that gives it is
  // kept (what was kept before is released first). True when found.
  bool Find(SHORT ownCookie, IUnknown* framework);
  // Drops the pointer.
  void Release() { p_.Reset(); }
  I* get() const { return p_.get(); }
  explicit operator bool() const { return static_cast<bool>(p_); }

 private:
  platform::com::ComPtr<I> p_;
};

// The lookup behind OtherVantrelComponentInterface<I>::Find: `*out` gets
// the interface with one reference, or null.
bool FindOtherComponentInterface(SHORT ownCookie, IUnknown* framework, const IID& iid, void** out);

template <class I>
bool OtherVantrelComponentInterface<I>::Find(SHORT ownCookie, IUnknown* framework) {
  p_.Reset();
  void* found = nullptr;
  if (!FindOtherComponentInterface(ownCookie, framework, HostIid<I>::value, &found)) return false;
  p_.Adopt(static_cast<I*>(found));
  return true;
}
