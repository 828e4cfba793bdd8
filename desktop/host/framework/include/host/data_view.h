// The host's side of components' data connections: the data-connection
// holder class, the map view holders are announced to, and the feature
// classes the framework service gives out for style records.
//
// The holder (CLSID_VantrelDataConnectionHolder) is a class of the process
// (CoRegisterClassObject) while a HostFramework lives; it cannot be
// aggregated. Through IVantrel_DataConnectionAttach it takes a connection
// (it never owns it); through IVantrel_DataConnectionView it is announced
// to the host's map view (the map component, by identity; E_INVALIDARG for
// another object, E_UNEXPECTED before it has a connection) under a view id,
// detached from it (E_INVALIDARG for an id it is not announced under), and
// asked to redraw the views of an id. Announced, its connection is a data
// source of the host map; a holder that goes while announced takes its
// connection out first.
//
// Drawing: DataView::Draw draws the host map, then queries every announced
// connection (begin, next until it answers non-zero, end) and outlines each
// item whose class the service gave out, in that class's style: a casing of
// the second colour two pixels wider, then the outline in the first colour,
// as wide as the record's second value. Items of other classes are left to
// the host map. A redraw request draws into the surface a test set, or only
// queries when none is set.
//
// Style classes: FrameworkService_Request of kind kServiceRequestStyleClass
// answers a new class number (from kFirstStyleClass) for every style
// record and keeps the record; the classes belong to the process, as the
// components that ask keep them for the process. Each request goes to the
// log: "FrameworkService_Request(3, {329125, 3, 0, 3, 13158600, 1}) = 0: class 0x40000001".
//
// Scripts: a holder that refuses the connection (E_FAIL), or the detach.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/framework.h"
#include "platform/gdi.h"
#include "ztdata/ztdata.h"

namespace host {

inline constexpr std::uint32_t kFirstStyleClass = 0x40000001;

struct StyleClass {
  std::uint32_t classCode = 0;
  LONG record[6] = {};
};
// The style of a class the service gave out, or null.
const StyleClass* FindStyleClass(std::uint32_t classCode);

class DataView {
 public:
  // Registers the holder class for the framework's state; revoked when the
  // view goes.
  explicit DataView(std::weak_ptr<HostFramework::State> state);
  ~DataView();
  DataView(const DataView&) = delete;
  DataView& operator=(const DataView&) = delete;

  struct Announcement {
    IUnknown* holder;  // its identity, no reference held
    SHORT viewId;
    ztDataConnection* connection;
  };
  const std::vector<Announcement>& Announced() const { return announced_; }

  // What a draw outlined: the view id, the item's class, its device box.
  struct Outline {
    SHORT viewId;
    std::uint32_t classCode;
    RECT box;
  };
  // The host map into `dc` over `rect`, then the announced connections.
  bool Draw(HDC dc, const RECT& rect);
  const std::vector<Outline>& LastOutlines() const { return outlines_; }
  // Where redraw requests draw (null: they only query), and how many came.
  void SetSurface(HDC dc, const RECT& rect) {
    surface_ = dc;
    surfaceRect_ = rect;
  }
  int Redraws() const { return redraws_; }

  // Scripts.
  void RefuseAttach(bool refuse) { refuseAttach_ = refuse; }
  void RefuseDetach(bool refuse) { refuseDetach_ = refuse; }

  // The holders' calls.
  bool refuseAttach() const { return refuseAttach_; }
  bool refuseDetach() const { return refuseDetach_; }
  HRESULT Announce(IUnknown* holder, IUnknown* view, SHORT viewId, ztDataConnection* connection);
  HRESULT Withdraw(IUnknown* holder, SHORT viewId);
  void WithdrawAll(IUnknown* holder);
  HRESULT Redraw(IUnknown* holder, SHORT viewId);

 private:
  void DrawConnections(HDC dc, const RECT& rect, SHORT onlyView, bool all);

  std::weak_ptr<HostFramework::State> state_;
  DWORD classCookie_ = 0;
  std::vector<Announcement> announced_;
  std::vector<Outline> outlines_;
  HDC surface_ = nullptr;
  RECT surfaceRect_{0, 0, 0, 0};
  int redraws_ = 0;
  bool refuseAttach_ = false;
  bool refuseDetach_ = false;
};

// The framework service's requests (the framework object answers
// IVantrel_FrameworkService through this).
HRESULT ServiceRequest(HostFramework::State& state, LONG kind, void* record, LONG* answer);

}  // namespace host
