// TransferWizard: one run of the transfer wizard. It is the frame (it
// replaces Back and Next), holds the choices of the start page, the host's
// GPS connections and device records, and the link to the host through
// which every list and message of the wizard goes.
//
// Lives for one call of an entry point, on the caller's user-interface
// thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handheld/exportdriver.h"
#include "handheld/handheldsettings.h"
#include "wizard/codes.h"
#include "wizard/frame.h"
#include "wizard/gps_transfer.h"

namespace wizard {

// One GPS device as the host describes it; in memory with the host's
// connection slot of the device (-1 none). The description keeps "\r\n" as
// the host writes it (a backslash, 'r', a backslash, 'n').
struct GpsDeviceRecord {
  std::string name;
  int id = 0;
  std::string settings;
  int flags = 0;
  std::string description;
  int waypointsPerRoute = 0;
  int port = 0;
  int slot = -1;
};
// Equal when device id, waypoints per route, settings and port are.
bool SameDevice(const GpsDeviceRecord& a, const GpsDeviceRecord& b);

// The state an entry point gives the wizard before it opens.
struct EntryState {
  int direction = kSend;
  int sendObject = 0;
  int receiveObject = 0;
  int saveAs = 0;
  int deviceKind = kGpsReceiver;
  int objectId = kNoObjectId;
  bool startupCheck = false;
};
EntryState StateOfRunSwapkitard();
EntryState StateOfRunSwapkitard2(int type, int objectId);
EntryState StateOfRunSwapkitard3(int deviceKind, int direction, int object, int saveAs, int objectId);

// Where the current GPS device stands against the host's connections.
struct ConnectionStatus {
  int state = 0;  // 0 no device or record, 1 no connection on its port, 2 one with other settings, 3 the same
  int slot = -1;
};

class TransferWizard : public WizardFrame {
 public:
  // The pages in the order they are added (and so by index).
  static constexpr int kPageCount = 19;
  static const int kPageTemplates[kPageCount];

  TransferWizard(IUnknown* host, const char* title, HWND owner);
  ~TransferWizard() override;

  void SetState(const EntryState& state);
  // Makes the pages, reads the host's folder, records and connections,
  // checks the GPS device when asked to, and runs the frame.
  void Run();

  int direction() const { return direction_; }
  void SetDirection(int d) { direction_ = d; }
  int sendObject() const { return sendObject_; }
  void SetSendObject(int o) { sendObject_ = o; }
  int receiveObject() const { return receiveObject_; }
  void SetReceiveObject(int o) { receiveObject_ = o; }
  int saveAs() const { return saveAs_; }
  void SetSaveAs(int s) { saveAs_ = s; }
  int deviceKind() const { return deviceKind_; }
  void SetDeviceKind(int k) { deviceKind_ = k; }
  int supportedKinds() const { return kSupportedKinds; }
  int objectId() const { return objectId_; }
  bool startupCheck() const { return startupCheck_; }
  int currentDevice() const { return currentDevice_; }
  void SetCurrentDevice(int id) { currentDevice_ = id; }
  const std::string& programFolder() const { return programFolder_; }
  const std::string& palmUser() const { return palmUser_; }
  HandheldSettings& settings() { return settings_; }
  CExportDriver& driver() { return driver_; }

  // The page index of a page's template (0 when not added).
  int PageIndexOf(int templateId) const;
  // Whether index is one of the receive pages (2-10, 19).
  static bool IsReceivePage(int index);

  // --- Page flow ---------------------------------------------------------------
  int OfferedSendObjects(int deviceKind);
  int OfferedReceiveObjects(int deviceKind);
  int OfferedSaveAs(int receiveObject);
  // The page index of the object page that follows the start page for the
  // current choices; the start page's when no rule matches.
  int NextPageIndex() const;
  // The template of that page (the start page's when no rule matches).
  static int NextPageTemplate(int direction, int sendObject, int receiveObject, int saveAs);
  void EditDeviceSettings(int deviceKind);
  // Back from an object page to the start page (an object page with nothing
  // to work on sends the user there).
  void BackToStartPage() { OnBack(); }
  // Whether the handheld has waypoints to receive: a Pocket PC's ".WPT"
  // files in its synchronised folder, the received-points file of a Palm
  // OS handheld; a GPS receiver always may. Another kind: false.
  bool HandheldWaypointsAvailable(int deviceKind);
  // Brings the route of a handheld route file into the host: into route
  // `target` (asking first) or, for kNewItem, a new route named `newName`.
  // The file's first via is the start, its last via the end, its items the
  // stops in order. A file without vias (or no file) ends it without a word.
  void ReceiveRouteFromHandheld(const std::string& path, int target, const std::string& newName);
  // Brings the waypoints the handheld left (as HandheldWaypointsAvailable
  // finds them) into draw layer `target`, or for kNewItem a new layer file
  // named `newName` of kind `newKind`: one point object each.
  void ReceiveWaypointsFromHandheld(int deviceKind, int target, const std::string& newName, int newKind);

  // --- Routes to a handheld ---------------------------------------------------------
  // Sends host route `routeId` to a handheld as a route file: for a Pocket
  // PC "<name>.RTE" in its synchronised folder and a sync, otherwise
  // "<name>.PDB" in the Palm database folder queued for `user`'s next
  // HotSync (an empty user: the first). Asks before replacing a file (No:
  // false, nothing said); reports the outcome. True when the file was
  // written and handed on; false without the host's route interfaces.
  bool SendRouteToHandheld(int deviceKind, int routeId, const std::string& user);
  // The target record the route writer takes: the Palm OS settings' tile
  // size, compression and DatabasePath, device code 1 (a Pocket PC's route
  // file is the same Palm database).
  ExportAreaInfo FillRouteExportSettings();

  // --- Folders kept for the run ---------------------------------------------------
  // The Palm OS DatabasePath with a backslash (read on first use).
  const std::string& PalmDatabaseFolder();
  // The host's GPS-log folder with a backslash; empty, and asked again next
  // time, while the host names none.
  const std::string& HostGpsLogFolder();
  // The install aide's first HotSync user (asked again while it has none).
  const std::string& DefaultPalmUser();
  void SetPalmUser(const std::string& user) { palmUser_ = user; }

  // --- Host link ---------------------------------------------------------------
  // The host's program folder (nothing changes without the interface).
  void LoadProgramFolder();
  // The host's device records into the record map: their number.
  int LoadGpsDeviceRecords();
  // The host's open connections into the connection map: their number.
  int LoadGpsDevices();
  // The host's current device id; -1 without the interface.
  int HostCurrentDevice();
  void StoreDeviceSettings(int deviceId, int port, const char* settings, int waypointsPerRoute);
  const GpsDeviceRecord* FindConnection(int port) const;
  const GpsDeviceRecord* FindRecord(int deviceId) const;
  const std::map<int, GpsDeviceRecord>& connections() const { return connections_; }
  const std::map<int, GpsDeviceRecord>& records() const { return records_; }
  int NextFreeSlot() const;
  ConnectionStatus ConnectionState() const;
  void CloseReceiver();
  // Mode 1 counts (at least one of the type, or route that can be sent),
  // mode 2 tests the interfaces' presence only.
  static constexpr int kCount = 1;
  static constexpr int kPresence = 2;
  bool HostOffersDrawLayers(int mode, int typeFilter);
  bool HostOffersRoutes(int mode);
  int DrawLayerTypeOfChoice() const;
  std::string DefaultRouteName() const;
  // Message boxes through the host: the answer (6 Yes, 7 No...), 0 when
  // nothing was shown.
  int ShowMessage(int textId, int captionId, UINT flags);
  int ShowMessageText(const std::string& text, const std::string& caption, UINT flags);

  // --- List fillers --------------------------------------------------------------
  void FillRoutes(HWND list, bool withNew, int preselect);
  void FillRouteNumbers(HWND list, bool withAll, int preselect);
  void FillTrackNumbers(HWND list, bool withAll, int preselect);
  void FillDrawLayers(HWND list, bool withNew, int type, int preselect);
  void FillGpsDevices(HWND list);

  // --- GPS transfers (wizard/gps_transfer.h) ---------------------------------------
  // Each gets the host's interfaces it needs when it starts and lets them go
  // when it ends (one missing: it ends without a word), reports its outcome
  // with a message box and leaves a receiver it opened closed.
  // Makes the current device's receiver ready: true when it is open.
  bool OpenReceiver();
  void SendWaypoints(const SendWaypointsArgs& args);
  void SendRoutePoints(const SendRoutePointsArgs& args);
  void SendRouteDirections(const SendRouteDirectionsArgs& args);
  void ReceiveRouteByName(const std::string& name, int target, const std::string& newName);
  void ReceiveRouteByNumber(int number, int target, const std::string& newName);
  void ReceiveRouteFromGps(const ReceiveRouteArgs& args);
  void ReceiveTrack(const ReceiveTrackArgs& args);
  void ReceiveWaypointsFromGps(const ReceiveWaypointsArgs& args);
  // Opens the receiver and, when that worked, closes it again.
  void ProbeReceiver();
  // Cuts `points` down to at most `limit` (the must-keep points always
  // stay): the new count. `mustKeep` is used up.
  static int ThinRoutePoints(std::vector<RoutePoint>& points, std::vector<std::int32_t>& mustKeep, int limit);
  static std::string MakeGpsWaypointName(const std::string& text, bool prefixNumber, int number);
  static std::string MakeHandheldName(const std::string& text);

 protected:
  void OnBack() override;
  void OnNext() override;
  // The page over template `templateId` (with its title, the start page's).
  virtual std::unique_ptr<PageBase> MakePage(int templateId, std::string title);
  // The device setup dialogs (their own issues fill them in).
  virtual void RunGpsDeviceSetup();
  virtual void RunPalmDeviceSetup();

 private:
  void CreatePages();
  void CheckGpsDevice();
  void FinishObjectPage();
  int ShowMessageOnHost(const std::string& text, const std::string& caption, UINT flags);
  int FillNumbers(HWND list, bool withAll, int allId, int last, int preselect);

  int direction_ = kSend;
  int sendObject_ = 0;
  int receiveObject_ = 0;
  int saveAs_ = 0;
  int deviceKind_ = kGpsReceiver;
  std::map<int, GpsDeviceRecord> connections_;  // by port
  std::map<int, GpsDeviceRecord> records_;      // by device id
  int currentDevice_ = -1;
  std::string palmUser_;
  int objectId_ = kNoObjectId;
  int pageIndex_[kPageCount] = {};
  std::string programFolder_;
  std::string palmFolder_;
  std::string gpsLogFolder_;
  std::vector<std::string> texts_;
  std::string defaultPalmUser_;
  HandheldSettings settings_;
  CExportDriver driver_;
  bool startupCheck_ = false;
  std::vector<std::unique_ptr<PageBase>> pages_;
};

// A test hook: the next `count` conversions of a text to the host's string
// type fail for want of memory, as an allocation would.
void FailHostTextConversions(int count);

}  // namespace wizard
