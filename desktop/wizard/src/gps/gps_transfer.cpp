// The transfers between the host and a GPS receiver (always through the
// host's GPS interfaces), and the waypoint sends that go to a handheld
// instead: a Pocket PC gets one waypoint file per point in its synchronised
// folder and a sync, a Palm OS handheld the points in the send file for the
// next HotSync.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../hostlink/host_interface.h"
#include "../hostlink/host_text.h"
#include "platform/oledate.h"
#include "wizard/gps_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

using platform::com::ComPtr;

constexpr UINT kStop = 16;         // stop icon
constexpr UINT kQuestion = 36;     // Yes/No, question icon
constexpr UINT kInformation = 64;  // information icon
// Just this answer stops a receive over an existing route; any other result of the question lets
// it go on.
constexpr int kAnswerNo = 7;
// The one stop kind that SendRoutePoints sends, and the kind ReceiveRouteFromGps gives to the
// points between a received route's first and last.
constexpr LONG kPlainStop = 1;

// Decides which draw objects SendWaypoints sends. An object of another kind is passed over and
// does not count as a failure.
bool IsPointKind(LONG kind) { return (kind >= 1 && kind <= 6) || kind == 16 || kind == 20; }

// Closes the receiver an operation opened when the operation ends, however
// it ends.
class ReceiverOpen {
 public:
  // Holds a reference, so the wizard must outlive this object. Nothing is opened here, which lets
  // the sends to a handheld declare one and never use it.
  explicit ReceiverOpen(TransferWizard& wizard) : wizard_(wizard) {}
  ~ReceiverOpen() {
    // After a failed Open there is nothing to close here: OpenReceiver has already closed any slot
    // it tried to start.
    if (open_) wizard_.CloseReceiver();
  }
  // A copy would close the same receiver a second time.
  ReceiverOpen(const ReceiverOpen&) = delete;
  ReceiverOpen& operator=(const ReceiverOpen&) = delete;
  // The assignment is meant: the result is returned and also kept for the destructor.
  bool Open() { return open_ = wizard_.OpenReceiver(); }

 private:
  TransferWizard& wizard_;
  bool open_ = false;
};

// Where sent waypoints go, by device kind; keeps whether any failed and
// what the last one gave.
class PointSink {
 public:
  // The transfer may be null for a handheld, since it is used in the kGpsReceiver cases alone. The
  // driver and the transfer are borrowed and must outlive the sink.
  PointSink(int deviceKind, CExportDriver& driver, IVantrel_GpsTransfer* transfer, LONG slot)
      : kind_(deviceKind), driver_(driver), transfer_(transfer), slot_(slot) {
    // The folder is looked up once for the whole send. If there is none, haveFolder_ stays false,
    // so each Send to a Pocket PC fails and Finish returns false.
    if (kind_ == kPocketPC && GetBriefcasePath(folder_)) {
      EndWithBackslash(folder_);
      haveFolder_ = true;
    }
  }

  // Returns nothing: the outcome goes into failures_, last_ and sentAny_, which Finish and the
  // caller's report read later. A position outside the host's range goes to no device and counts
  // as failed.
  void Send(const geoPoint& position, const std::string& name) {
    bool ok = false;
    if (ValidHostPosition(position)) {
      switch (kind_) {
        case kGpsReceiver: {
          const HostText text(name);
          // The call must succeed and the flag must be set as well. Starting at 0, a flag the host
          // leaves alone counts as not sent.
          VARIANT_BOOL sent = 0;
          ok = SUCCEEDED(transfer_->GpsTransfer_SendPoint(slot_, HostLatitude(position.y),
                                                          HostLongitude(position.x), text, text, 0, &sent)) &&
               sent;
          break;
        }
        case kPocketPC:
          ok = haveFolder_ && WriteWaypointFile(position, name);
          break;
        case kPalmOS: {
          WaypointEntry entry;
          entry.y = position.y;
          entry.x = position.x;
          entry.name = name;
          ok = driver_.AppendPointToTextFile(entry) == 1;
          break;
        }
        default:
          break;
      }
    }
    // One failure marks the whole send, while last_ follows the latest point. A failed point
    // followed by a good one leaves failures_ true and last_ true.
    if (!ok) failures_ = true;
    last_ = ok;
    sentAny_ = true;
  }

  // Ends the send: the receiver's commit, the Pocket PC's sync, nothing for
  // a Palm OS handheld. Whether the send as a whole went through.
  bool Finish(HWND owner, LONG commitKind, const std::string* name, LONG number, LONG firstNumber) {
    // Called once, after the last Send. The name, the numbers and the commit kind matter to a
    // receiver only.
    switch (kind_) {
      case kGpsReceiver: {
        // The commit's HRESULT is not looked at; the flag decides, and its start value of 0 makes
        // a call that never sets it a failed send.
        VARIANT_BOOL ok = 0;
        if (name) {
          const HostText text(*name);
          transfer_->GpsTransfer_Commit(slot_, commitKind, text, number, firstNumber, &ok);
        } else {
          transfer_->GpsTransfer_Commit(slot_, commitKind, nullptr, number, firstNumber, &ok);
        }
        return ok != 0;
      }
      case kPocketPC:
        // Without the synchronised folder nothing was written: no sync.
        if (!haveFolder_) return false;
        // The files are already in the folder when the sync fails to start, so the send still
        // passes if the last one was written. With three points of which only the first failed,
        // this gives true, and failures() then leads to the partial message. With no points at all
        // it gives false.
        if (StartActiveSync(owner)) return true;
        return sentAny_ && last_;
      // The points were appended one by one in Send, so there is no closing step that could fail.
      // A failed append shows through failures() instead.
      case kPalmOS:
        return true;
      default:
        return false;
    }
  }

  bool failures() const { return failures_; }

 private:
  // Writes one file per point. The line is built in memory first, so the file is made by a single
  // save. An empty path means no file name could be had, and the point counts as failed.
  bool WriteWaypointFile(const geoPoint& position, const std::string& name) {
    const std::string path = driver_.MakeFreeFileName(folder_, name, "WPT");
    if (path.empty()) return false;
    CMemFile stream(1024);
    driver_.WriteWaypointLine(stream, name.c_str(), position.y, position.x, "", "");
    return SaveStreamToFile(stream, path.c_str());
  }

  int kind_;
  CExportDriver& driver_;
  // Not owned: the caller's smart pointer must stay alive as long as the sink.
  IVantrel_GpsTransfer* transfer_;
  LONG slot_;
  std::string folder_;
  bool haveFolder_ = false;
  bool failures_ = false;
  bool last_ = false;
  bool sentAny_ = false;
};

// Text ids for the four outcomes of a send. The callers fill them by position, so the order of the
// fields must not change.
struct Messages {
  int error;
  int partial;
  int palm;
  int done;
};

// The first match wins: a failed send hides single failures, and single failures hide the Palm
// text. A Palm OS send with one failed append therefore shows the partial message and not the one
// about the HotSync.
void Report(TransferWizard& w, bool ok, bool failures, bool palm, const Messages& m) {
  if (!ok)
    w.ShowMessage(m.error, IDS_EXCHANGE_ERROR, kStop);
  else if (failures)
    w.ShowMessage(m.partial, IDS_EXCHANGE_ERROR, kStop);
  else if (palm)
    w.ShowMessage(m.palm, IDS_SWAPKIT, kInformation);
  else
    w.ShowMessage(m.done, IDS_SWAPKIT, kInformation);
}

// A point of a route as route editing gives it.
struct Place {
  // Tells whether the position was really obtained. Test this and not the position, which stays at
  // zeros or whatever a failed call left there.
  bool has = false;
  geoPoint position{0, 0};
  std::string name;
};

// The host lists stops by index but describes them by id, so the index is turned into an id first.
// If any call fails, the place comes back with has false. A caller that passes kind gets no place
// when the kind cannot be read.
Place StopOf(IVantrel_RouteEditing* editing, LONG route, LONG index, LONG* kind = nullptr) {
  Place place;
  LONG stopId = 0;
  if (FAILED(editing->RouteEditing_StopId(route, index, &stopId))) return place;
  if (kind && FAILED(editing->RouteEditing_StopKind(route, stopId, kind))) return place;
  ReceivedText name;
  if (SUCCEEDED(editing->RouteEditing_Stop(route, stopId, &place.position, name.out()))) {
    place.has = true;
    place.name = name.text();
  }
  return place;
}

// A failed call and a negative count both become 0, so callers can loop or subtract after a single
// test for zero.
LONG StopCount(IVantrel_RouteEditing* editing, LONG route) {
  LONG count = 0;
  return SUCCEEDED(editing->RouteEditing_StopCount(route, &count)) && count > 0 ? count : 0;
}

// The route's own start or end (has: it has a position).
Place OwnEnd(IVantrel_RouteEditing* editing, LONG route, bool start) {
  Place place;
  VARIANT_BOOL has = 0;
  ReceivedText name;
  const HRESULT hr = start ? editing->RouteEditing_Start(route, &has, &place.position, name.out())
                           : editing->RouteEditing_End(route, &has, &place.position, name.out());
  // The call can succeed for a route without an own start or end, so the flag is needed too.
  if (SUCCEEDED(hr) && has) {
    place.has = true;
    place.name = name.text();
  }
  return place;
}

// The start (or, without a position, the first stop) and the end (or the
// last stop).
Place EndOf(IVantrel_RouteEditing* editing, LONG route, bool start) {
  if (Place place = OwnEnd(editing, route, start); place.has) return place;
  const LONG count = StopCount(editing, route);
  if (count == 0) return {};
  // Without an own start and end, a route with one stop gives that stop for both, as index 0 and
  // count - 1 are the same.
  return StopOf(editing, route, start ? 0 : count - 1);
}

std::string RouteName(IVantrel_RouteEditing* editing, LONG route) {
  ReceivedText name;
  return SUCCEEDED(editing->RouteEditing_Name(route, name.out())) ? name.text() : std::string();
}

// A route that is empty (or that the host cannot tell about) sends nothing.
bool RouteEmpty(IVantrel_Routes* routes, LONG route) {
  // Starts as true, so that an answer the host never fills in also counts as empty.
  VARIANT_BOOL empty = VARIANT_TRUE;
  return FAILED(routes->Routes_IsEmpty(route, &empty)) || empty != 0;
}

bool RouteHasData(IVantrel_RouteEditing* editing, LONG route) {
  // Starts as 0, the opposite of RouteEmpty, so here too an unclear answer means that nothing is
  // sent.
  VARIANT_BOOL has = 0;
  return SUCCEEDED(editing->RouteEditing_HasData(route, &has)) && has != 0;
}

// A download's points that are positions (what the receiver gives that is
// not finite or lies outside the world gives no point), with their names.
struct Received {
  // In the host's units, already converted from the degrees the receiver gives.
  geoPoint position;
  std::string name;
};

// The result can be shorter than count: a point that cannot be read, or that DegreesToHost
// refuses, is left out and the rest are still read. Five points with one unreadable and one out of
// range give three. Comment, symbol and flags are read because the call returns them, then
// dropped.
std::vector<Received> ReadDownload(IVantrel_GpsTransfer* transfer, LONG slot, LONG count) {
  std::vector<Received> points;
  transfer->GpsTransfer_Begin(slot);
  for (LONG i = 0; i < count; ++i) {
    double latitude = 0, longitude = 0;
    ReceivedText name, comment, symbol;
    LONG flags = 0;
    if (FAILED(transfer->GpsTransfer_ReadPoint(slot, i, &latitude, &longitude, name.out(), comment.out(),
                                                symbol.out(), &flags)))
      continue;
    geoPoint p{};
    if (DegreesToHost(latitude, longitude, &p)) points.push_back({p, name.text()});
  }
  return points;
}

// Downloads `kind`: the number of points, or -1 when the operation ends
// here (result 0 reported as `errorId`, any other result but 2 silently).
LONG Download(TransferWizard& w, IVantrel_GpsTransfer* transfer, LONG slot, LONG kind, const std::string& name,
              LONG number, int errorId) {
  // The slot is selected before the download is asked for on it.
  transfer->GpsTransfer_Select(slot);
  LONG result = kGpsDownloadFailed;
  {
    // The text lives in its own block, so it is gone before any message is shown.
    const HostText text(name);
    if (FAILED(transfer->GpsTransfer_Download(slot, kind, text, number, 0, &result))) result = kGpsDownloadFailed;
  }
  if (result == kGpsDownloadFailed) {
    w.ShowMessage(errorId, IDS_EXCHANGE_ERROR, kStop);
    return -1;
  }
  if (result != kGpsDownloadDone) return -1;
  // A finished download can hold no points. That returns 0, not -1, and DownloadPoints tells the
  // two apart: 0 gets the message that nothing was received, -1 gets no further message.
  LONG count = 0;
  // A count below zero reads nothing.
  if (FAILED(transfer->GpsTransfer_Count(slot, &count)) || count < 0) count = 0;
  return count;
}

// The points of a download through the open receiver: empty when the
// operation ends there (a failed download, reported as `errorId`, or nothing
// usable received, reported as `noneId`). The points are all read before the
// caller touches its target, so that a download with nothing usable in it
// leaves an existing route or layer as it was.
std::vector<Received> DownloadPoints(TransferWizard& w, IVantrel_GpsTransfer* transfer, LONG kind,
                                     const std::string& name, LONG number, int errorId, int noneId) {
  // The receiver must be open already: OpenReceiver stores the slot in the record. The callers
  // have checked that the record exists, so it is not tested here.
  const LONG slot = w.FindRecord(w.currentDevice())->slot;
  const LONG count = Download(w, transfer, slot, kind, name, number, errorId);
  if (count < 0) return {};
  std::vector<Received> points = count > 0 ? ReadDownload(transfer, slot, count) : std::vector<Received>();
  // Covers a count of 0 as well as a download in which no point was usable.
  if (points.empty()) w.ShowMessage(noneId, IDS_SWAPKIT, kInformation);
  return points;
}

// The layer received points go into: a new layer file, or the target
// opened; made current. -1 when there is none.
LONG TargetLayer(IVantrel_DrawLayers* layers, IVantrel_DrawLayerFiles* files, int target, const std::string& name,
                 int kind) {
  // Stays at -1 until a layer is created or opened. The calls that add objects name no layer, so a
  // layer that cannot be made current is treated as none.
  LONG id = -1;
  if (target == kNewItem) {
    const HostText text(name);
    if (FAILED(files->DrawLayerFiles_Create(text, kind, &id))) id = -1;
  } else {
    VARIANT_BOOL opened = 0;
    if (SUCCEEDED(layers->DrawLayers_Open(target, &opened)) && opened) id = target;
  }
  if (id >= 0 && FAILED(layers->DrawLayers_SetCurrent(id))) id = -1;
  return id;
}

// A download into a draw layer (a track or waypoints): the host's transfer
// and layer interfaces, the receiver open for the download, the target layer
// made current, then `add` puts the points in, the layer is refreshed and
// `doneId` told while the receiver is still open. Ends silently where an
// interface or the receiver is missing, with the download's own messages
// where it gives nothing.
void ReceiveIntoLayer(TransferWizard& w, LONG kind, LONG number, int errorId, int noneId, int doneId, int target,
                      const std::string& newName, int newKind,
                      const std::function<void(IVantrel_DrawObjects*, const std::vector<Received>&)>& add) {
  // Everything that can be missing is checked before the receiver is opened, so these exits leave
  // the port alone.
  if (!w.FindRecord(w.currentDevice())) return;
  auto transfer = HostInterface<IVantrel_GpsTransfer>(w.host(), IID_IVantrel_GpsTransfer);
  auto objects = HostInterface<IVantrel_DrawObjects>(w.host(), IID_IVantrel_DrawObjects);
  auto layers = HostInterface<IVantrel_DrawLayers>(w.host(), IID_IVantrel_DrawLayers);
  auto files = HostInterface<IVantrel_DrawLayerFiles>(w.host(), IID_IVantrel_DrawLayerFiles);
  if (!transfer || !objects || !layers || !files) return;
  // Closes the receiver on each later return, and also when a text cannot be made and the
  // exception passes through to the caller.
  ReceiverOpen receiver(w);
  if (!receiver.Open()) return;
  const std::vector<Received> points = DownloadPoints(w, transfer.get(), kind, "", number, errorId, noneId);
  if (points.empty()) return;
  if (TargetLayer(layers.get(), files.get(), target, newName, newKind) < 0) return;
  add(objects.get(), points);
  objects->DrawObjects_Refresh();
  w.ShowMessage(doneId, IDS_SWAPKIT, kInformation);
}

}  // namespace

// Reuses a connection that already fits the record, otherwise creates and starts one on the slot
// ConnectionState names. On success the slot is in the record, where the transfers read it. On
// failure the user has been told, or the wizard had no host, record or interface to work with.
bool TransferWizard::OpenReceiver() {
  GpsResources();
  if (!host() || currentDevice_ == -1) return false;
  auto it = records_.find(currentDevice_);
  if (it == records_.end()) return false;
  // A reference, not a copy, because the slot set below must be seen by later FindRecord calls.
  GpsDeviceRecord& record = it->second;
  auto connections = HostInterface<IVantrel_GpsConnections>(host(), IID_IVantrel_GpsConnections);
  if (!connections) return false;
  auto map = HostInterface<IVantrel_Map2D_Get>(host(), IID_IVantrel_Map2D_Get);
  const ConnectionStatus status = ConnectionState();
  if (status.state == 3) {
    record.slot = status.slot;
    return true;  // the host's own connection is as the record wants it
  }
  if (status.state == 2) {
    // Another device or other settings on the port: that connection goes,
    // and its slot is made again for the record.
    connections->GpsConnections_Disconnect(status.slot);
    // The entry is keyed by port and must not outlast the connection just dropped.
    connections_.erase(record.port);
  }
  const LONG slot = status.slot;
  record.slot = slot;
  // The map's centre is handed to the new connection as a position in degrees, together with the
  // current date. Without a map, or when the centre cannot be had, zeros are passed and the
  // opening goes on.
  double latitude = 0, longitude = 0;
  geoPoint centre{};
  if (map && SUCCEEDED(map->Map2D_Get_Center(&centre))) {
    latitude = HostLatitude(centre.y);
    longitude = HostLongitude(centre.x);
  }
  const double date = platform::CurrentOleDate();
  VARIANT_BOOL ok = 0;
  try {
    const HostText name("GPS 1");
    connections->GpsConnections_Create(slot, name, 2, 1, &ok);
    if (ok) {
      // Cleared between the two calls, so that success in creating the connection cannot pass for
      // success in starting it.
      ok = 0;
      const HostText settings(record.settings);
      connections->GpsConnections_Start(slot, 2, -1, record.id, record.port, settings, latitude, longitude, date,
                                        &ok);
    }
  } catch (const platform::com::ComError&) {
    // A text that could not be made takes the same way out as a refused connection, so the slot is
    // still closed below.
    ok = 0;
  }
  if (ok) return true;
  LONG error = 0;
  // Asked before the slot is closed. Codes without a text of their own, such as 0 or -3, keep the
  // general message.
  connections->GpsConnections_LastError(slot, &error);
  int text = IDS_GPS_ERROR;
  if (error == -6)
    text = IDS_GPS_TIMEOUTS;
  else if (error == -5)
    text = IDS_GPS_PORT_SETTINGS;
  else if (error == -4 || error == -2)
    text = IDS_GPS_OPEN_PORT;
  ShowMessage(text, IDS_GPS_ERROR, kStop);
  // Closed here because ReceiverOpen closes nothing after a false result.
  connections->GpsConnections_Close(slot);
  return false;
}

void TransferWizard::ProbeReceiver() {
  // The user sees something only when opening fails, from OpenReceiver's own message. The record
  // keeps the slot that was tried.
  if (OpenReceiver()) CloseReceiver();
}

void TransferWizard::SendWaypoints(const SendWaypointsArgs& args) {
  GpsResources();
  if (!host()) return;
  try {
    const bool gps = args.deviceKind == kGpsReceiver;
    ComPtr<IVantrel_GpsTransfer> transfer;
    if (gps) {
      // The slot is read through this record further down without another test. A handheld needs
      // neither a record nor the transfer interface.
      if (!FindRecord(currentDevice_)) return;
      transfer = HostInterface<IVantrel_GpsTransfer>(host(), IID_IVantrel_GpsTransfer);
      if (!transfer) return;
    }
    auto layers = HostInterface<IVantrel_DrawLayers>(host(), IID_IVantrel_DrawLayers);
    auto reader = HostInterface<IVantrel_DrawObjectReader>(host(), IID_IVantrel_DrawObjectReader);
    auto objects = HostInterface<IVantrel_DrawObjectEnum>(host(), IID_IVantrel_DrawObjectEnum);
    if (!layers || !reader || !objects) return;
    ReceiverOpen receiver(*this);
    LONG slot = 0;
    if (gps) {
      if (!receiver.Open()) return;
      slot = FindRecord(currentDevice_)->slot;
      transfer->GpsTransfer_Select(slot);
      transfer->GpsTransfer_Begin(slot);
    }
    VARIANT_BOOL opened = 0;
    if (FAILED(layers->DrawLayers_Open(args.layerId, &opened)) || !opened) {
      ShowMessage(IDS_SEND_WAYPOINT_ERROR, IDS_EXCHANGE_ERROR, kStop);
      return;
    }
    // The calls that count and read objects take an index but no layer, so the layer has to be
    // current before them.
    layers->DrawLayers_SetCurrent(args.layerId);
    LONG count = 0;
    if (FAILED(objects->DrawObjectEnum_Count(&count))) count = 0;
    PointSink sink(args.deviceKind, driver_, transfer.get(), slot);
    for (LONG i = 0; i < count; ++i) {
      LONG kind = 0;
      if (FAILED(reader->DrawObjectReader_Kind(i, &kind)) || !IsPointKind(kind)) continue;
      geoPoint position{};
      ReceivedText label;
      // A failed call may have filled in part of the position, so it is reset. By HostLatitude and
      // HostLongitude the zeros mean latitude 256 and longitude -256, a place off the globe, which
      // Send then checks like any other position.
      if (FAILED(reader->DrawObjectReader_Position(i, &position))) position = {0, 0};
      reader->DrawObjectReader_Label(i, label.out());
      // The number is the object's place in the layer, not a count of points sent, so skipped
      // objects leave gaps. With a point, a line and a point, the points get 1 and 3: with the
      // prefix on, the label "Lake" on the third becomes "3Lake", and an empty label becomes
      // "003". For a handheld, "A/B (2)" becomes "A-B -2-".
      const std::string name = gps ? MakeGpsWaypointName(label.text(), args.prefixNumber, static_cast<int>(i) + 1)
                                   : MakeHandheldName(label.text());
      sink.Send(position, name);
    }
    const bool ok = sink.Finish(hwnd(), kGpsCommitWaypoints, nullptr, 0, args.firstNumber);
    Report(*this, ok, sink.failures(), args.deviceKind == kPalmOS,
           {IDS_DRAW_FILE_ERROR, IDS_SOME_OBJECTS_FAILED, IDS_DRAW_POINTS_HOTSYNC, IDS_DRAW_FILE_SENT});
  } catch (const platform::com::ComError&) {
    // No memory for a text: the send ends where it stood.
  }
}

void TransferWizard::SendRoutePoints(const SendRoutePointsArgs& args) {
  GpsResources();
  if (!host()) return;
  try {
    const bool gps = args.deviceKind == kGpsReceiver;
    ComPtr<IVantrel_GpsTransfer> transfer;
    if (gps) {
      if (!FindRecord(currentDevice_)) return;
      transfer = HostInterface<IVantrel_GpsTransfer>(host(), IID_IVantrel_GpsTransfer);
      if (!transfer) return;
    }
    auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing);
    auto routes = HostInterface<IVantrel_Routes>(host(), IID_IVantrel_Routes);
    if (!editing || !routes) return;
    const LONG route = args.routeId;
    // Checked before the receiver is opened, so an empty route costs no connection.
    if (RouteEmpty(routes.get(), route)) return;
    ReceiverOpen receiver(*this);
    LONG slot = 0;
    if (gps) {
      if (!receiver.Open()) return;
      slot = FindRecord(currentDevice_)->slot;
      transfer->GpsTransfer_Select(slot);
      transfer->GpsTransfer_Begin(slot);
    }
    if (!RouteHasData(editing.get(), route)) {
      ShowMessage(IDS_SEND_ROUTE_ERROR, IDS_EXCHANGE_ERROR, kStop);
      return;
    }
    PointSink sink(args.deviceKind, driver_, transfer.get(), slot);
    int number = 1;
    // The number counts the places handed to the sink, failed ones included. A stop that is
    // skipped takes none: a start, stops of kinds 1, 2 and 1, and an end are numbered 1 to 4.
    auto send = [&](const Place& place) {
      sink.Send(place.position, gps ? MakeGpsWaypointName(place.name, args.prefixNumber, number) : place.name);
      ++number;
    };
    send(EndOf(editing.get(), route, true));
    const LONG stops = StopCount(editing.get(), route);
    for (LONG i = 0; i < stops; ++i) {
      LONG kind = 0;
      const Place stop = StopOf(editing.get(), route, i, &kind);
      if (stop.has && kind == kPlainStop) send(stop);
    }
    send(EndOf(editing.get(), route, false));
    const std::string name = RouteName(editing.get(), route);
    const bool ok = sink.Finish(hwnd(), kGpsCommitWaypoints, &name, 0, args.firstNumber);
    Report(*this, ok, sink.failures(), args.deviceKind == kPalmOS,
           {IDS_ROUTE_POINTS_ERROR, IDS_SOME_WAYPOINTS_FAILED, IDS_ROUTE_POINTS_HOTSYNC, IDS_ROUTE_POINTS_SENT});
  } catch (const platform::com::ComError&) {
  }
}

void TransferWizard::SendRouteDirections(const SendRouteDirectionsArgs& args) {
  GpsResources();
  if (!host()) return;
  try {
    const GpsDeviceRecord* record = FindRecord(currentDevice_);
    if (!record) return;
    auto transfer = HostInterface<IVantrel_GpsTransfer>(host(), IID_IVantrel_GpsTransfer);
    auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing);
    auto routes = HostInterface<IVantrel_Routes>(host(), IID_IVantrel_Routes);
    if (!transfer || !editing || !routes) return;
    const LONG route = args.routeId;
    if (RouteEmpty(routes.get(), route)) return;
    ReceiverOpen receiver(*this);
    if (!receiver.Open()) return;
    // Read only after Open, which is what sets the slot in the record.
    const LONG slot = record->slot;
    transfer->GpsTransfer_Select(slot);
    transfer->GpsTransfer_Begin(slot);
    if (!RouteHasData(editing.get(), route)) {
      ShowMessage(IDS_SEND_ROUTE_ERROR, IDS_EXCHANGE_ERROR, kStop);
      return;
    }
    // Both answers start at 0, so when either call fails the route is sent by its stops and not by
    // its directions.
    LONG kind = 0;
    VARIANT_BOOL calculated = 0;
    editing->RouteEditing_Kind(route, &kind);
    routes->Routes_Calculated(route, &calculated);

    std::vector<RoutePoint> points;
    std::vector<std::int32_t> keep;
    auto add = [&](const geoPoint& p, const std::string& name, bool kept) {
      // Taken before the point is appended, when the size is still the index the new point will
      // get.
      if (kept) keep.push_back(static_cast<std::int32_t>(points.size()));
      RoutePoint point;
      point.x = p.x;
      point.y = p.y;
      point.name = name;
      points.push_back(point);
    };
    // Falls back to the last stop, so a calculated route without an own end still finishes at a
    // place. The branch for other routes does not use it.
    const Place end = EndOf(editing.get(), route, false);
    if (calculated == VARIANT_TRUE && (kind == 2 || kind == 3)) {
      LONG directions = 0;
      if (FAILED(editing->RouteEditing_DirectionCount(route, &directions))) directions = 0;
      for (LONG d = 0; d < directions; ++d) {
        ReceivedText text;
        geoPoint at{};
        // A direction that cannot be read is dropped together with the points of its leg.
        if (FAILED(editing->RouteEditing_Direction(route, d, text.out(), &at))) continue;
        add(at, text.text(), true);
        LONG legPoints = 0;
        // Shape points are gathered for kind 2 alone; a route of kind 3 sends its directions and
        // its end.
        if (kind != 2 || FAILED(editing->RouteEditing_LegPointCount(route, d, &legPoints))) legPoints = 0;
        // Starts at 1: the direction's own point has just been added, and the leg's point 0 is
        // left out.
        for (LONG j = 1; j < legPoints; ++j) {
          geoPoint shape{};
          if (SUCCEEDED(editing->RouteEditing_LegPoint(route, d, j, &shape))) add(shape, "", false);
        }
      }
      add(end.position, end.name, true);
      // Thins the list in place. The directions and the end are in keep and survive even above the
      // limit; unnamed shape points fill what room is left. Three directions with 40 shape points
      // each and the end make 124 points; with a limit of 30, the 4 kept ones stay and at most 26
      // shape points join them.
      if (kind == 2) ThinRoutePoints(points, keep, record->waypointsPerRoute);
    } else {
      // OwnEnd and not EndOf: the loop below adds the stops themselves, so falling back to the
      // first or last stop would put it in twice.
      const Place start = OwnEnd(editing.get(), route, true);
      if (start.has && ValidHostPosition(start.position)) add(start.position, start.name, false);
      const LONG stops = StopCount(editing.get(), route);
      for (LONG i = 0; i < stops; ++i)
        if (const Place stop = StopOf(editing.get(), route, i); stop.has) add(stop.position, stop.name, false);
      if (const Place own = OwnEnd(editing.get(), route, false); own.has && ValidHostPosition(own.position))
        add(own.position, own.name, false);
    }
    PointSink sink(kGpsReceiver, driver_, transfer.get(), slot);
    int number = 1;
    // Numbered after the thinning, so the numbers have no gaps. A shape point has no name and gets
    // its number as one: the seventh point becomes "007".
    for (const RoutePoint& p : points) sink.Send({p.x, p.y}, MakeGpsWaypointName(p.name, args.prefixNumber, number++));
    const bool ok =
        sink.Finish(hwnd(), kGpsCommitRoute, &args.deviceRouteName, args.deviceRouteNumber, args.firstNumber);
    if (!ok)
      ShowMessage(IDS_SEND_ROUTE_ERROR, IDS_EXCHANGE_ERROR, kStop);
    else if (sink.failures())
      ShowMessage(IDS_SOME_ROUTE_POINTS_FAILED, IDS_EXCHANGE_ERROR, kStop);
    else
      ShowMessage(IDS_DIRECTIONS_SENT, IDS_SWAPKIT, kInformation);
  } catch (const platform::com::ComError&) {
  }
}

void TransferWizard::ReceiveRouteByName(const std::string& name, int target, const std::string& newName) {
  // The number is 0 here, and ReceiveRouteByNumber leaves the name empty. The empty name is how
  // ReceiveRouteFromGps knows which message fits when no route comes back.
  ReceiveRouteFromGps({name, 0, target, newName});
}

void TransferWizard::ReceiveRouteByNumber(int number, int target, const std::string& newName) {
  ReceiveRouteFromGps({std::string(), number, target, newName});
}

void TransferWizard::ReceiveRouteFromGps(const ReceiveRouteArgs& args) {
  GpsResources();
  if (!host()) return;
  try {
    // Asked before the receiver is opened, so a No costs nothing and leaves the route untouched.
    if (args.target != kNewItem && ShowMessage(IDS_OVERWRITE, IDS_DATA_EXCHANGE, kQuestion) == kAnswerNo) return;
    if (!FindRecord(currentDevice_)) return;
    auto transfer = HostInterface<IVantrel_GpsTransfer>(host(), IID_IVantrel_GpsTransfer);
    auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing);
    auto routes = HostInterface<IVantrel_Routes>(host(), IID_IVantrel_Routes);
    if (!transfer || !editing || !routes) return;
    ReceiverOpen receiver(*this);
    if (!receiver.Open()) return;
    const std::vector<Received> points =
        DownloadPoints(*this, transfer.get(), kGpsDownloadRoute, args.deviceRouteName, args.deviceRouteNumber,
                       IDS_RECEIVE_ROUTE_ERROR,
                       args.deviceRouteName.empty() ? IDS_NO_ROUTE_BY_NUMBER : IDS_NO_ROUTE_BY_NAME);
    if (points.empty()) return;
    LONG setting = 0, current = -1;
    // The setting and the current route are remembered, changed while the route is rebuilt, and
    // put back after it has been calculated.
    editing->RouteEditing_GetSetting(1, &setting);
    editing->RouteEditing_SetSetting(1, 0);
    routes->Routes_GetCurrent(&current);
    routes->Routes_SetCurrent(-1);
    LONG id = args.target;
    if (args.target == kNewItem) {
      if (FAILED(editing->RouteEditing_Create(&id))) id = -1;
      // The route is marked as not ready while its points change, and as ready again just before
      // Calculate. Only a new route is given newName; an overwritten one keeps its name.
      editing->RouteEditing_SetReady(id, 0);
      const HostText name(args.newName);
      editing->RouteEditing_SetName(id, name);
    } else {
      editing->RouteEditing_SetReady(id, 0);
      editing->RouteEditing_ClearStops(id);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const HostText name(points[i].name);
      // Testing for the first point before the last makes a single received point the start. Four
      // points give a start, two plain stops and an end.
      if (i == 0) {
        editing->RouteEditing_SetStart(id, points[i].position);
        editing->RouteEditing_SetStartName(id, name);
      } else if (i + 1 == points.size()) {
        editing->RouteEditing_SetEnd(id, points[i].position);
        editing->RouteEditing_SetEndName(id, name);
      } else {
        editing->RouteEditing_AddStop(id, kPlainStop, points[i].position, name);
      }
    }
    // The order matters: the route is made ready, then calculated, and only then does the saved
    // setting come back.
    editing->RouteEditing_SetReady(id, 1);
    editing->RouteEditing_Calculate(id);
    editing->RouteEditing_SetSetting(1, setting);
    routes->Routes_SetCurrent(current);
    routes->Routes_Refresh();
    ShowMessage(IDS_ROUTE_RECEIVED, IDS_SWAPKIT, kInformation);
  } catch (const platform::com::ComError&) {
  }
}

void TransferWizard::ReceiveTrack(const ReceiveTrackArgs& args) {
  GpsResources();
  if (!host()) return;
  // If a text cannot be made, the receiver is already closed when the exception arrives here, as
  // ReceiverOpen closes it on the way out.
  try {
    ReceiveIntoLayer(
        *this, kGpsDownloadTrack, args.trackNumber, IDS_RECEIVE_TRACK_ERROR, IDS_NO_TRACK, IDS_TRACK_RECEIVED,
        args.target, args.newName, args.newKind, [&](IVantrel_DrawObjects* objects, const std::vector<Received>& points) {
          // The names received with the points are dropped. The whole track becomes one line
          // object that carries the label from the arguments.
          std::vector<geoPoint> line;
          line.reserve(points.size());
          for (const Received& p : points) line.push_back(p.position);
          const HostText label(args.label);
          LONG object = 0;
          objects->DrawObjects_AddLine(line.data(), static_cast<LONG>(line.size()), label, &object);
        });
  } catch (const platform::com::ComError&) {
  }
}

void TransferWizard::ReceiveWaypointsFromGps(const ReceiveWaypointsArgs& args) {
  GpsResources();
  if (!host()) return;
  try {
    ReceiveIntoLayer(*this, kGpsDownloadWaypoints, 0, IDS_RECEIVE_WAYPOINTS_ERROR, IDS_NO_WAYPOINTS,
                     IDS_WAYPOINTS_RECEIVED, args.target, args.newName, args.newKind,
                     [](IVantrel_DrawObjects* objects, const std::vector<Received>& points) {
                       // Unlike a track, each point becomes an object of its own under the name
                       // the receiver gave it.
                       for (const Received& p : points) {
                         const HostText name(p.name);
                         LONG object = 0;
                         objects->DrawObjects_AddPoint(p.position, name, &object);
                       }
                     });
  } catch (const platform::com::ComError&) {
  }
}

}  // namespace wizard
