// Connection points: an object that fires events offers one point per event
// interface through IConnectionPointContainer; a listener advises its sink
// on the point and gets a cookie to unadvise with.
//
// ConnectionPoint is the point an object embeds, one per event interface.
// It lives inside its container and counts its references there: AddRef and
// Release of the point go to the container's controlling unknown. Advise
// asks the sink for the point's interface (CONNECT_E_CANNOTCONNECT when it
// does not give it) and keeps that pointer, with its reference, until
// Unadvise or until the point goes; cookies count from 1. ForEach calls the
// sinks in the order they were advised.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/com.h"

inline constexpr IID IID_IConnectionPointContainer = platform::com::Guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = platform::com::Guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");

inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

struct IConnectionPointContainer;
struct IEnumConnections;       // not offered: EnumConnections answers E_NOTIMPL
struct IEnumConnectionPoints;  // not offered: EnumConnectionPoints answers E_NOTIMPL

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* out) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
  // E_POINTER without `out`; CONNECT_E_NOCONNECTION for an interface the
  // object has no point for.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

namespace platform::com {

class ConnectionPoint final : public IConnectionPoint {
 public:
  // `container` is the object's controlling unknown (its outer object's
  // when aggregated); `iid` the event interface.
  ConnectionPoint(IUnknown* container, const IID& iid);
  ~ConnectionPoint();  // releases the sinks still advised
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* out) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** out) override;

  const IID& iid() const { return iid_; }
  std::size_t SinkCount() const { return sinks_.size(); }
  // Test aid: Advise answers CONNECT_E_ADVISELIMIT while set.
  void SetRefuseAdvise(bool refuse) { refuse_ = refuse; }

  // Calls `call(I*)` for every sink in advise order. The sinks are held for
  // the round, so a sink may unadvise (itself or another) while called.
  template <class I, class F>
  void ForEach(F&& call) {
    std::vector<IUnknown*> round;
    round.reserve(sinks_.size());
    for (const Sink& s : sinks_) {
      s.sink->AddRef();
      round.push_back(s.sink);
    }
    for (IUnknown* s : round) {
      call(static_cast<I*>(s));
      s->Release();
    }
  }

 private:
  struct Sink {
    DWORD cookie;
    IUnknown* sink;  // the sink's interface `iid_`, with one reference
  };
  IUnknown* container_;
  IID iid_;
  std::vector<Sink> sinks_;
  DWORD next_ = 1;
  bool refuse_ = false;
};

// FindConnectionPoint's answer over an object's points.
HRESULT FindPoint(REFIID iid, IConnectionPoint** out, std::initializer_list<ConnectionPoint*> points);

}  // namespace platform::com
