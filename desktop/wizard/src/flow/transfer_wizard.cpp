// TransferWizard: the pages, the run, and the flow from the start page to
// one object page and on to Finish.
#include "wizard/transfer_wizard.h"

#include "wizard/helpers.h"
#include "wizard/receive_gps_log_page.h"
#include "wizard/receive_pages.h"
#include "wizard/send_pages.h"
#include "wizard/resource_ids.h"
#include "wizard/start_page.h"
#include "wizard/transfer_folders.h"

namespace wizard {

// Leads the user from the start page to one page for the chosen transfer, and ends there. Run
// makes the pages, loads the device data, checks the GPS device and opens the modal frame. The
// flow rests on the choices held in direction_, sendObject_, receiveObject_ and saveAs_: OnNext
// turns them into a template through NextPageTemplate, then into a page index through PageIndexOf.
// The order of this table fixes the page numbers, counted from 1, and IsReceivePage depends on
// them. SetState has to come before Run, which acts on startupCheck_ before the frame opens.
const int TransferWizard::kPageTemplates[kPageCount] = {
    IDD_START_PAGE,
    IDD_RECEIVE_ROUTE_DRAW_LAYER,
    IDD_RECEIVE_ROUTE_FILE,
    IDD_RECEIVE_ROUTE_POINT_GROUP,
    IDD_RECEIVE_TRACK_DRAW_FILE,
    IDD_RECEIVE_TRACK_GPS_LOG,
    IDD_RECEIVE_TRACK_MAP,
    IDD_RECEIVE_WAYPOINTS_DRAW_LAYER,
    IDD_RECEIVE_WAYPOINTS_AVERAGING,
    IDD_RECEIVE_WAYPOINTS_POINT_GROUP,
    IDD_SEND_CUT_MAP,
    IDD_SEND_DRAW_LAYER,
    IDD_SEND_ROUTE_DIRECTIONS,
    IDD_SEND_ROUTE_POINTS,
    IDD_SEND_POINT_GROUP_ROUTE,
    IDD_SEND_POINT_GROUP,
    IDD_SEND_HANDHELD_MAP,
    IDD_SEND_GPS_LOG,
    IDD_RECEIVE_GPS_LOG,
};

// Name and flags are left out of the comparison: two records that differ just there still count as
// the same device.
bool SameDevice(const GpsDeviceRecord& a, const GpsDeviceRecord& b) {
  return a.id == b.id && a.waypointsPerRoute == b.waypointsPerRoute && a.settings == b.settings && a.port == b.port;
}

// The transfer paths are read once, here, so the driver has its folders before a page is made.
TransferWizard::TransferWizard(IUnknown* host, const char* title, HWND owner) : WizardFrame(host, title, owner) {
  HandTransferPaths(ReadTransferPaths(settings_), driver_);
}

TransferWizard::~TransferWizard() {
  // The pages go in the reverse order of their making.
  while (!pages_.empty()) pages_.pop_back();
}

void TransferWizard::SetState(const EntryState& state) {
  direction_ = state.direction;
  sendObject_ = state.sendObject;
  receiveObject_ = state.receiveObject;
  saveAs_ = state.saveAs;
  deviceKind_ = state.deviceKind;
  objectId_ = state.objectId;
  startupCheck_ = state.startupCheck;
}

void TransferWizard::CreatePages() {
  for (int i = 0; i < kPageCount; ++i) {
    const int id = kPageTemplates[i];
    // Only the start page gets a title of its own; with an empty one the frame's caption is the
    // wizard's title alone.
    pages_.push_back(MakePage(id, id == IDD_START_PAGE ? LoadText(IDS_EXCHANGE_DATA) : ""));
    // The frame keeps a plain pointer while pages_ owns the page, so a page must stay in pages_
    // for as long as the dialog runs.
    pageIndex_[i] = AddPage(pages_.back().get());
  }
}

// The two makers are asked in turn and a null answer passes the template on; one that neither
// knows becomes a plain PageBase. The title is copied into these calls because the fallback may
// still need it.
std::unique_ptr<PageBase> TransferWizard::MakePage(int templateId, std::string title) {
  if (templateId == IDD_START_PAGE) return std::make_unique<StartPage>(host(), *this, std::move(title));
  if (templateId == IDD_RECEIVE_GPS_LOG) return std::make_unique<ReceiveGpsLogPage>(host(), *this, std::move(title));
  if (auto page = MakeReceivePage(host(), *this, templateId, title)) return page;
  if (auto page = MakeSendPage(host(), *this, templateId, title)) return page;
  return std::make_unique<PageBase>(host(), templateId, std::move(title));
}

int TransferWizard::PageIndexOf(int templateId) const {
  for (int i = 0; i < kPageCount; ++i)
    if (kPageTemplates[i] == templateId) return pageIndex_[i];
  // Real indexes start at 1, so 0 can stand for a template that is not in the table.
  return 0;
}

// These numbers follow kPageTemplates: entries 2 to 10 and the last, 19, receive. Moving or
// inserting a template there means changing them here.
bool TransferWizard::IsReceivePage(int index) { return (index >= 2 && index <= 10) || index == 19; }

void TransferWizard::Run() {
  CreatePages();
  LoadProgramFolder();
  LoadGpsDeviceRecords();
  LoadGpsDevices();
  // Comes after the loads, because it judges the current device by its record.
  CheckGpsDevice();
  HWND kept = ModalWindow();
  RunModal();
  if (kept) SetModalWindow(kept);
  while (!pages_.empty()) pages_.pop_back();
}

// With no current device the host's is taken. On a startup check, a device without a record or
// with no flags is dropped again and the GPS setup opens; a device that was already current gets
// just a message.
void TransferWizard::CheckGpsDevice() {
  if (currentDevice_ == -1) {
    currentDevice_ = HostCurrentDevice();
    if (!startupCheck_) return;
    const GpsDeviceRecord* record = FindRecord(currentDevice_);
    if (!record || record->flags == 0) {
      currentDevice_ = -1;
      EditDeviceSettings(kGpsReceiver);
    }
    return;
  }
  // A connected device that is tracking but cannot exchange waypoints.
  if (!startupCheck_) return;
  const GpsDeviceRecord* record = FindRecord(currentDevice_);
  if (record && record->flags == 0)
    ShowMessageText(FormatText(LoadText(IDS_NO_WAYPOINT_EXCHANGE), record->name), LoadText(IDS_SWAPKIT),
                    MB_ICONSTOP);
}

void TransferWizard::EditDeviceSettings(int deviceKind) {
  if (deviceKind == kGpsReceiver) RunGpsDeviceSetup();
  if (deviceKind == kPalmOS) RunPalmDeviceSetup();
}

// --- Offers -------------------------------------------------------------------------

int TransferWizard::OfferedSendObjects(int deviceKind) {
  // The result is a mask of objects. A Palm OS device gets both route forms and the map if the
  // host offers routes, otherwise the map alone; a GPS receiver gets what its record's flags and
  // the host both allow.
  const GpsDeviceRecord* record = FindRecord(currentDevice_);
  int offered = 0;
  if (deviceKind == kGpsReceiver && record && (record->flags & kSendsTracks) && HostOffersDrawLayers(kCount, kSendTrack))
    offered |= kSendTrack;
  if (HostOffersRoutes(kCount)) {
    if (deviceKind == kGpsReceiver) {
      if (record && (record->flags & kSendsRouteDirections)) offered |= kSendRouteDirections;
      if (record && (record->flags & kSendsRoutePoints)) offered |= kSendRoutePoints;
      return offered;
    }
    if (deviceKind == kPalmOS) return offered | kSendRoutePoints | kSendRouteDirections | kSendHandheldMap;
    if (deviceKind == kPocketPC) offered |= kSendRoutePoints | kSendRouteDirections;
  }
  if (deviceKind == kPalmOS || deviceKind == kPocketPC) offered |= kSendHandheldMap;
  return offered;
}

int TransferWizard::OfferedReceiveObjects(int deviceKind) {
  if (deviceKind == kPalmOS || deviceKind == kPocketPC) return kReceiveRoute;
  if (deviceKind != kGpsReceiver) return 0;
  const GpsDeviceRecord* record = FindRecord(currentDevice_);
  // Without a record no flag is set, so a GPS receiver is offered nothing to receive.
  const int flags = record ? record->flags : 0;
  int offered = 0;
  if (flags & kReceivesWaypoints) offered |= kReceiveWaypoints;
  if (flags & kReceivesRoutes) offered |= kReceiveRoute;
  if (flags & kReceivesTracks) offered |= kReceiveTrack;
  return offered;
}

int TransferWizard::OfferedSaveAs(int receiveObject) {
  switch (receiveObject) {
    case kReceiveWaypoints:
      return HostOffersDrawLayers(kPresence, 0) ? kSaveWaypoints | kSaveDrawFile : 0;
    case kReceiveRoute:
      return HostOffersRoutes(kPresence) ? kSaveDirectRoute : 0;
    case kReceiveTrack:
      return HostOffersDrawLayers(kPresence, 0) ? kSaveTrack | kSaveRoad | kSaveTrail | kSaveDrawFile : 0;
    default:
      return 0;
  }
}

// --- Flow ---------------------------------------------------------------------------

int TransferWizard::NextPageTemplate(int direction, int sendObject, int receiveObject, int saveAs) {
  // The choices are compared as whole values, not tested as masks: two save-as bits set together
  // match no case and lead back to the start page.
  if (direction == kSend) {
    switch (sendObject) {
      case kSendRoutePoints: return IDD_SEND_ROUTE_POINTS;
      case kSendRouteDirections: return IDD_SEND_ROUTE_DIRECTIONS;
      case kSendDrawFile:
      case kSendWaypoints:
      case kSendTrack: return IDD_SEND_DRAW_LAYER;
      case kSendHandheldMap: return IDD_SEND_HANDHELD_MAP;
      case kSendGpsLog: return IDD_SEND_GPS_LOG;
      default: return IDD_START_PAGE;
    }
  }
  if (direction != kReceive) return IDD_START_PAGE;
  switch (receiveObject) {
    case kReceiveWaypoints:
      if (saveAs == kSaveWaypoints || saveAs == kSaveDrawFile) return IDD_RECEIVE_WAYPOINTS_DRAW_LAYER;
      if (saveAs == kSaveGpsPoints) return IDD_RECEIVE_WAYPOINTS_AVERAGING;
      if (saveAs == kSaveUserPoints) return IDD_RECEIVE_WAYPOINTS_POINT_GROUP;
      return IDD_START_PAGE;
    case kReceiveRoute:
      if (saveAs == kSaveDirectRoute) return IDD_RECEIVE_ROUTE_FILE;
      if (saveAs == kSaveDrawFile) return IDD_RECEIVE_ROUTE_DRAW_LAYER;
      if (saveAs == kSaveUserPoints) return IDD_RECEIVE_ROUTE_POINT_GROUP;
      return IDD_START_PAGE;
    case kReceiveTrack:
      if (saveAs == kSaveTrack || saveAs == kSaveRoad || saveAs == kSaveTrail || saveAs == kSaveDrawFile)
        return IDD_RECEIVE_TRACK_DRAW_FILE;
      if (saveAs == kSaveGpsLogFile) return IDD_RECEIVE_TRACK_GPS_LOG;
      if (saveAs == kSaveGpsPoints) return IDD_RECEIVE_TRACK_MAP;
      return IDD_START_PAGE;
    case kReceiveGpsLog:
      return IDD_RECEIVE_GPS_LOG;
    default:
      return IDD_START_PAGE;
  }
}

int TransferWizard::NextPageIndex() const {
  const int index = PageIndexOf(NextPageTemplate(direction_, sendObject_, receiveObject_, saveAs_));
  // An index of 0 falls back to the start page, so the frame is not sent to a page that does not
  // exist.
  return index > 0 ? index : 1;
}

void TransferWizard::OnNext() {
  PageBase* current = page(currentIndex());
  if (!current) return;
  if (currentIndex() != 1) {
    FinishObjectPage();
    return;
  }
  // Sent before NextPageIndex reads the choices, so whatever the start page stores while leaving
  // still counts.
  SendMessageW(current->hwnd(), kPageLeaving, 1, 0);
  HideCurrentPage();
  SetCurrentIndex(NextPageIndex());
  ShowCurrentPage();
  // Every object page is the wizard's last step.
  if (currentIndex() != 1) SetDlgItemTextA(hwnd(), IDC_WIZARD_NEXT, "&Finish");
}

void TransferWizard::FinishObjectPage() {
  PageBase* current = page(currentIndex());
  SetFinished(true);
  // A transfer not yet run is offered once more before the wizard closes. The question goes by
  // device and direction; for a GPS receiver, and for the GPS log page on a Pocket PC, it goes by
  // the page's number instead. Any answer but Yes closes without running it.
  if (current->IsActionPending()) {
    int question = 0;
    if (deviceKind_ == kPalmOS)
      question = direction_ == kSend ? IDS_PENDING_PALM_SYNC : IDS_PENDING_HANDHELD_RECEIVE;
    else if (deviceKind_ == kPocketPC && current->templateId() != IDD_RECEIVE_GPS_LOG)
      question = direction_ == kSend ? IDS_PENDING_POCKET_PC_SYNC : IDS_PENDING_HANDHELD_RECEIVE;
    else
      question = IsReceivePage(currentIndex()) ? IDS_PENDING_RECEIVE : IDS_PENDING_SEND;
    if (ShowMessage(question, IDS_DATA_EXCHANGE, MB_YESNO | MB_ICONQUESTION) == IDYES) current->RunPendingAction();
  }
  // Only this page is told, unlike the frame's own OnNext, which tells every page at the end.
  SendMessageW(current->hwnd(), kPageLeaving, 1, 0);
  EndDialog(hwnd(), 1);
}

// Back returns straight to page 1, since the page numbered just before an object page was not the
// one the user came from.
void TransferWizard::OnBack() {
  if (currentIndex() <= 1 || !page(currentIndex())) return;
  HideCurrentPage();
  SetCurrentIndex(1);
  ShowCurrentPage();
}

}  // namespace wizard
