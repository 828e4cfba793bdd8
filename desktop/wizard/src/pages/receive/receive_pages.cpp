// The receive pages 10302 to 10310: their lists, texts and labels, when
// "Receive from Device" may be pressed, and the receive it runs.
#include "wizard/receive_pages.h"

#include <vector>

#include "handheld/handheldsettings.h"
#include "receive_common.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/receive_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// What Selected answers when nothing is chosen. It must differ from kNewItem and from the ids,
// indexes and numbers the lists carry as data.
constexpr int kNoSelection = -1000000;

// What tells the pages apart: the keyboard order, the destination list,
// the new-name label and box that "< new >" enables (0 for none), and
// whether the source is a route on the device by name or by number.
struct PageShape {
  int templateId;
  // Also decides which controls OnCommand listens to: a control left out here gets no keyboard
  // entry, and its notifications do not update the page.
  std::vector<int> keys;
  // ActionAllowed refuses the receive while this list has no selection.
  int destination;
  int newLabel;
  int newBox;
  bool nameOrNumber;
};

// One entry for each page. The map and averaging pages have no list of files or groups and name
// their view list as the destination. Adding a page here is not enough: Refresh, SetLabels and
// RunAction choose by template id as well.
const PageShape kShapes[] = {
    {IDD_RECEIVE_ROUTE_DRAW_LAYER,
     {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_DEVICE_NUMBER, IDC_RECEIVE_LAYER,
      IDC_RECEIVE_NEW_LAYER, IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION},
     IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER_CAPTION, IDC_RECEIVE_NEW_LAYER, true},
    {IDD_RECEIVE_ROUTE_FILE,
     {IDC_RECEIVE_FILE, IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_DEVICE_NUMBER,
      IDC_RECEIVE_ROUTE, IDC_RECEIVE_NEW_ROUTE, IDC_RECEIVE_ACTION},
     IDC_RECEIVE_ROUTE, IDC_RECEIVE_NEW_ROUTE_LABEL, IDC_RECEIVE_NEW_ROUTE, true},
    {IDD_RECEIVE_ROUTE_POINT_GROUP,
     {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_DEVICE_NUMBER, IDC_RECEIVE_GROUP,
      IDC_RECEIVE_NEW_GROUP, IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION},
     IDC_RECEIVE_GROUP, IDC_RECEIVE_NEW_GROUP_LABEL, IDC_RECEIVE_NEW_GROUP, true},
    {IDD_RECEIVE_TRACK_DRAW_FILE,
     {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER, IDC_RECEIVE_TRACK_LABEL, IDC_RECEIVE_VIEW,
      IDC_RECEIVE_ACTION},
     IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER_LABEL, IDC_RECEIVE_NEW_LAYER, false},
    {IDD_RECEIVE_TRACK_GPS_LOG,
     {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_GPS_LOG, IDC_RECEIVE_NEW_GPS_LOG, IDC_RECEIVE_ACTION}, IDC_RECEIVE_GPS_LOG,
     IDC_RECEIVE_NEW_GPS_LOG_LABEL, IDC_RECEIVE_NEW_GPS_LOG, false},
    {IDD_RECEIVE_TRACK_MAP, {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION}, IDC_RECEIVE_VIEW, 0, 0,
     false},
    {IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, {IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER, IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION},
     IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER_LABEL, IDC_RECEIVE_NEW_LAYER, false},
    {IDD_RECEIVE_WAYPOINTS_AVERAGING, {IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION}, IDC_RECEIVE_VIEW, 0, 0, false},
    {IDD_RECEIVE_WAYPOINTS_POINT_GROUP,
     {IDC_RECEIVE_GROUP, IDC_RECEIVE_NEW_GROUP, IDC_RECEIVE_VIEW, IDC_RECEIVE_ACTION}, IDC_RECEIVE_GROUP,
     IDC_RECEIVE_NEW_GROUP_LABEL, IDC_RECEIVE_NEW_GROUP, false},
};

// Null for an id that has no entry, which MakeReceivePage uses to turn down templates that are not
// receive pages.
const PageShape* ShapeOf(int templateId) {
  for (const PageShape& s : kShapes)
    if (s.templateId == templateId) return &s;
  return nullptr;
}

std::vector<KeyEntry> KeyTable(const PageShape& shape) {
  std::vector<KeyEntry> keys;
  for (int id : shape.keys) keys.push_back({id, true, kKeyPlain});
  return keys;
}

// Relies on the help controls being numbered in the same order as the page templates: a template
// id 3 above the first gives IDC_RECEIVE_HELP_FIRST + 3.
int HelpControl(int templateId) { return IDC_RECEIVE_HELP_FIRST + (templateId - IDD_RECEIVE_ROUTE_DRAW_LAYER); }

void Show(HWND page, int control, bool show) { ShowWindow(GetDlgItem(page, control), show ? SW_SHOW : SW_HIDE); }

void Empty(HWND page, int list) { SendDlgItemMessageA(page, list, CB_RESETCONTENT, 0, 0); }

// The destination labels of a draw-file page by save-as: the list's, the
// new name's and (page 10305) the track label's.
struct Labels {
  int list, newName, trackLabel;
};
// Tracks, roads and trails have their own wording; any other save-as choice gets the draw-file
// labels.
Labels TrackLabels(int saveAs) {
  switch (saveAs) {
    case kSaveTrack: return {IDS_TRACK_FILE_LABEL, IDS_LABEL_NEW_TRACK_FILE, IDS_LABEL_TRACK_LABEL};
    case kSaveRoad: return {IDS_LABEL_ROAD_FILE, IDS_LABEL_NEW_ROAD_FILE, IDS_LABEL_ROAD_LABEL};
    case kSaveTrail: return {IDS_LABEL_TRAIL_FILE, IDS_LABEL_NEW_TRAIL_FILE, IDS_LABEL_TRAIL_LABEL};
    default: return {IDS_DRAW_FILE_LABEL, IDS_LABEL_NEW_DRAW_FILE, IDS_LABEL_DRAW_LABEL};
  }
}

// The notification by which a control tells the user worked it: a radio
// button's click, an edit box's change, a list's new selection.
int NotificationOf(int control) {
  switch (control) {
    case IDC_RECEIVE_BY_NAME:
    case IDC_RECEIVE_BY_NUMBER:
      return BN_CLICKED;
    case IDC_RECEIVE_DEVICE_NAME:
    case IDC_RECEIVE_NEW_ROUTE:
    case IDC_RECEIVE_NEW_GROUP:
    case IDC_RECEIVE_NEW_LAYER:
    case IDC_RECEIVE_NEW_GPS_LOG:
    case IDC_RECEIVE_TRACK_LABEL:
      return EN_CHANGE;
    default:
      return CBN_SELCHANGE;
  }
}

}  // namespace

// Null when the template id has no shape, so a page that does get built can look its shape up.
std::unique_ptr<PageBase> MakeReceivePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title) {
  if (!ShapeOf(templateId)) return nullptr;
  return std::make_unique<ReceivePage>(host, wizard, templateId, std::move(title));
}

ReceivePage::ReceivePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title)
    : PageBase(host, templateId, std::move(title)), wizard_(wizard) {
  ReceiveResources();
  if (const PageShape* shape = ShapeOf(templateId)) SetKeyTable(KeyTable(*shape));
}

// Separates the two sources: a handheld's data comes from files or its own receive call, any other
// device's from a GPS receiver.
bool ReceivePage::Handheld() const {
  return wizard_.deviceKind() == kPalmOS || wizard_.deviceKind() == kPocketPC;
}

// The buffer starts zeroed, so a control that cannot be read gives an empty text. Longer texts are
// cut at kLongestText characters, the extra one being for the terminator.
std::string ReceivePage::Text(int control) const {
  char text[kLongestText + 1] = {};
  GetDlgItemTextA(hwnd(), control, text, sizeof text);
  return text;
}

// Gives the data of the selected entry, not its position: an id, a number, a layer index or
// kNewItem, depending on what filled the list.
int ReceivePage::Selected(int control) const {
  int data = kNoSelection;
  return ListSelection(GetDlgItem(hwnd(), control), &data) >= 0 ? data : kNoSelection;
}

void ReceivePage::OnInitDialog() { lastControl_ = 0; }

// Sets what depends on the device first, then puts the source choice back to "by name", and fills
// the lists last, because Refresh ends by working out the button from the state of those controls.
void ReceivePage::OnShown() {
  const int kind = wizard_.deviceKind();
  switch (templateId()) {
    case IDD_RECEIVE_ROUTE_FILE:
      SetTitle(DeviceTitle(IDS_RECEIVE_ROUTE_FROM, kind));
      ShowSourceControls();
      break;
    case IDD_RECEIVE_TRACK_DRAW_FILE:
    case IDD_RECEIVE_TRACK_GPS_LOG:
    case IDD_RECEIVE_TRACK_MAP:
      SetTitle(DeviceTitle(IDS_RECEIVE_TRACK_FROM, kind));
      break;
    case IDD_RECEIVE_WAYPOINTS_DRAW_LAYER:
      // The page goes back to the start without being filled. The return also skips Refresh, so no
      // further message can follow this one.
      if (!wizard_.HandheldWaypointsAvailable(kind)) {
        wizard_.ShowMessage(IDS_NO_HANDHELD_WAYPOINTS, IDS_SWAPKIT, MB_ICONINFORMATION);
        GoBackToStart();
        return;
      }
      [[fallthrough]];
    case IDD_RECEIVE_WAYPOINTS_AVERAGING:
      SetTitle(DeviceTitle(IDS_RECEIVE_WAYPOINTS_FROM, kind));
      break;
    default:
      break;
  }
  const PageShape* shape = ShapeOf(templateId());
  if (shape && shape->nameOrNumber) {
    // The choice starts at "by name" each time the page is shown, and the two inputs are enabled
    // to match. OnCommand keeps them in step from then on.
    CheckRadioButton(hwnd(), IDC_RECEIVE_BY_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_BY_NAME);
    EnableControl(hwnd(), IDC_RECEIVE_DEVICE_NAME, true);
    EnableControl(hwnd(), IDC_RECEIVE_DEVICE_NUMBER, false);
  }
  Refresh(true);
}

// A GPS receiver names its route by name or number; a handheld's route is
// one of its files, whose label and list take the place of the source note
// and the name.
void ReceivePage::ShowSourceControls() {
  const bool handheld = Handheld();
  // Enabled and shown are separate states: these controls may be hidden here while OnShown still
  // sets the radio buttons, so code that reads them has to ask Handheld() first.
  for (int id : {IDC_RECEIVE_SOURCE_NOTE, IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER,
                 IDC_RECEIVE_DEVICE_NUMBER})
    Show(hwnd(), id, !handheld);
  Show(hwnd(), IDC_RECEIVE_FILE_LABEL, handheld);
  Show(hwnd(), IDC_RECEIVE_FILE, handheld);
}

// The folder ends with a backslash on the briefcase path because RunAction appends the file name
// directly. False means there is nothing to list or read.
bool ReceivePage::RouteFileFolder(std::string& folder) const {
  if (wizard_.deviceKind() == kPalmOS) {
    folder = wizard_.driver().GetRouteFolder();
    return true;
  }
  // Without a synchronised folder the Pocket PC has left nothing (the
  // folder would otherwise become the drive's root).
  std::string briefcase;
  if (!GetBriefcasePath(briefcase) || briefcase.empty()) return false;
  EndWithBackslash(briefcase);
  folder = briefcase;
  return true;
}

// Builds the list and routeFiles_ together. The entries show names without the extension, and
// routeFiles_ keeps the full name under the entry's data: "Home.RTE" as the first file is shown as
// "Home" and kept under 0.
void ReceivePage::FillRouteFiles(bool shown) {
  HWND list = GetDlgItem(hwnd(), IDC_RECEIVE_FILE);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  routeFiles_.clear();
  std::vector<std::string> names;
  std::string folder;
  if (RouteFileFolder(folder))
    ListFolderFiles(folder, wizard_.deviceKind() == kPalmOS ? ".PDB" : ".RTE", names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int data = static_cast<int>(i);
    ListAddText(list, ShownFileName(names[i]).c_str(), data);
    routeFiles_[data] = names[i];
  }
  if (!names.empty()) {
    SendMessageA(list, CB_SETCURSEL, 0, 0);
  } else if (shown) {
    // Reached only when the page is being shown; the refresh after a receive leaves an empty list
    // without a message.
    wizard_.ShowMessage(IDS_NO_HANDHELD_ROUTES, IDS_SWAPKIT, MB_ICONINFORMATION);
    GoBackToStart();
  }
}

// Posted rather than called, so BackToStartPage runs from OnCommand once the current handling is
// over.
void ReceivePage::GoBackToStart() { PostBackToStart(hwnd()); }

// Refills the page's lists from the host and the device, then brings labels, new-name box and
// button into line with them. Earlier selections are lost: destination lists with a "new" entry go
// back to it and number lists go back to 0.
void ReceivePage::Refresh(bool shown) {
  // Filling can raise the same notifications as the user's own work. While this is set OnCommand
  // ignores them, so lastControl_ keeps naming the control the user worked last.
  filling_ = true;
  // -1 when the save-as choice has no layer type; the layer lists then show every layer with a
  // readable name.
  const int layerType = wizard_.DrawLayerTypeOfChoice();
  switch (templateId()) {
    case IDD_RECEIVE_ROUTE_DRAW_LAYER:
      wizard_.FillRouteNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_DEVICE_NUMBER), false, 0);
      wizard_.FillDrawLayers(GetDlgItem(hwnd(), IDC_RECEIVE_LAYER), true, layerType, kNewItem);
      break;
    case IDD_RECEIVE_ROUTE_FILE:
      // Only one source is filled: the file list of a handheld, or the route numbers of a GPS
      // receiver.
      if (Handheld())
        FillRouteFiles(shown);
      else
        wizard_.FillRouteNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_DEVICE_NUMBER), false, 0);
      wizard_.FillRoutes(GetDlgItem(hwnd(), IDC_RECEIVE_ROUTE), true, kNewItem);
      break;
    case IDD_RECEIVE_ROUTE_POINT_GROUP:
      // The host has no point groups to offer.
      Empty(hwnd(), IDC_RECEIVE_GROUP);
      wizard_.FillRouteNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_DEVICE_NUMBER), false, 0);
      break;
    case IDD_RECEIVE_TRACK_DRAW_FILE:
      wizard_.FillDrawLayers(GetDlgItem(hwnd(), IDC_RECEIVE_LAYER), true, layerType, kNewItem);
      wizard_.FillTrackNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_TRACK_NUMBER), false, 0);
      break;
    case IDD_RECEIVE_TRACK_GPS_LOG:
      // Left empty, so ActionAllowed finds no destination selected and the button is disabled.
      Empty(hwnd(), IDC_RECEIVE_GPS_LOG);
      wizard_.FillTrackNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_TRACK_NUMBER), false, 0);
      break;
    case IDD_RECEIVE_TRACK_MAP:
      wizard_.FillTrackNumbers(GetDlgItem(hwnd(), IDC_RECEIVE_TRACK_NUMBER), false, 0);
      Empty(hwnd(), IDC_RECEIVE_VIEW);
      break;
    case IDD_RECEIVE_WAYPOINTS_DRAW_LAYER:
      wizard_.FillDrawLayers(GetDlgItem(hwnd(), IDC_RECEIVE_LAYER), true, layerType, kNewItem);
      break;
    case IDD_RECEIVE_WAYPOINTS_AVERAGING:
      Empty(hwnd(), IDC_RECEIVE_VIEW);
      break;
    case IDD_RECEIVE_WAYPOINTS_POINT_GROUP:
      Empty(hwnd(), IDC_RECEIVE_GROUP);
      Empty(hwnd(), IDC_RECEIVE_VIEW);
      break;
    default:
      break;
  }
  SetLabels();
  // Must come before UpdateAction: ActionAllowed asks for a new name only while the box for it is
  // enabled.
  UpdateNewName();
  UpdateAction();
  filling_ = false;
}

// Sets the texts that depend on the device and the save-as choice. They are worked out at each
// refresh because both can change between two showings of the same page.
void ReceivePage::SetLabels() {
  const int help = HelpControl(templateId());
  const int saveAs = wizard_.saveAs();
  switch (templateId()) {
    case IDD_RECEIVE_ROUTE_DRAW_LAYER:
      SetControlText(hwnd(), help, IDS_HELP_ROUTE_TO_LAYER);
      break;
    case IDD_RECEIVE_ROUTE_FILE:
      // A handheld's route arrives through synchronising, so its help gets a second text about
      // that.
      if (Handheld())
        SetControlTextPair(hwnd(), help, IDS_HELP_ROUTE_FROM_HANDHELD, IDS_ROUTE_SYNC_NOTE);
      else
        SetControlText(hwnd(), help, IDS_HELP_ROUTE_FROM_GPS);
      break;
    case IDD_RECEIVE_ROUTE_POINT_GROUP:
      SetControlText(hwnd(), help, IDS_HELP_ROUTE_TO_GROUP);
      break;
    case IDD_RECEIVE_TRACK_DRAW_FILE: {
      // The list, its new name and the track label take their wording from one set, so the three
      // cannot disagree about the kind of file.
      const Labels labels = TrackLabels(saveAs);
      SetControlText(hwnd(), IDC_RECEIVE_LAYER_LABEL, labels.list);
      SetControlText(hwnd(), IDC_RECEIVE_NEW_LAYER_LABEL, labels.newName);
      SetControlText(hwnd(), IDC_RECEIVE_TRACK_LABEL_CAPTION, labels.trackLabel);
      // Roads and trails made from a track are not joined to the roads.
      Show(hwnd(), IDC_RECEIVE_TRACK_NOTE, saveAs == kSaveRoad || saveAs == kSaveTrail);
      SetControlText(hwnd(), help, IDS_HELP_TRACK_TO_FILE);
      break;
    }
    case IDD_RECEIVE_TRACK_GPS_LOG:
      SetControlText(hwnd(), help, IDS_HELP_TRACK_TO_LOG);
      break;
    case IDD_RECEIVE_TRACK_MAP:
      SetControlText(hwnd(), help, IDS_HELP_TRACK_TO_VIEW);
      break;
    case IDD_RECEIVE_WAYPOINTS_DRAW_LAYER: {
      const bool waypointFile = saveAs == kSaveWaypoints;
      SetControlText(hwnd(), IDC_RECEIVE_LAYER_LABEL, waypointFile ? IDS_WAYPOINT_FILE_LABEL : IDS_DRAW_FILE_LABEL);
      SetControlText(hwnd(), IDC_RECEIVE_NEW_LAYER_LABEL,
                     waypointFile ? IDS_LABEL_NEW_WAYPOINT_FILE : IDS_LABEL_NEW_DRAW_FILE);
      const int text = waypointFile ? IDS_HELP_WAYPOINTS_TO_WAYPOINT_FILE : IDS_HELP_WAYPOINTS_TO_DRAW_FILE;
      if (Handheld())
        SetControlTextPair(hwnd(), help, text, IDS_WAYPOINT_SYNC_NOTE);
      else
        SetControlText(hwnd(), help, text);
      break;
    }
    case IDD_RECEIVE_WAYPOINTS_AVERAGING:
      SetControlText(hwnd(), help, IDS_HELP_WAYPOINTS_AVERAGING);
      break;
    case IDD_RECEIVE_WAYPOINTS_POINT_GROUP:
      SetControlText(hwnd(), help, IDS_HELP_WAYPOINTS_TO_GROUP);
      break;
    default:
      break;
  }
}

// "< new >" enables the new name and its label; any other choice disables
// them.
void ReceivePage::UpdateNewName() {
  const PageShape* shape = ShapeOf(templateId());
  // The map and averaging pages have 0 here, as they have no new name to enter.
  if (!shape || !shape->newBox) return;
  // False as well when nothing is selected, so an empty destination list leaves the box disabled.
  const bool isNew = Selected(shape->destination) == kNewItem;
  EnableControl(hwnd(), shape->newLabel, isNew);
  EnableControl(hwnd(), shape->newBox, isNew);
}

void ReceivePage::UpdateAction() { EnableControl(hwnd(), IDC_RECEIVE_ACTION, ActionAllowed()); }

// Checks the source first, then the destination, then the new name. It reads the controls afresh
// on each call, so UpdateAction has to run after any change to them.
bool ReceivePage::ActionAllowed() const {
  const PageShape* shape = ShapeOf(templateId());
  if (!shape) return false;
  if (templateId() == IDD_RECEIVE_ROUTE_FILE && Handheld()) {
    // One test covers two cases: no selection gives kNoSelection, which is no key of routeFiles_,
    // as its keys count up from 0.
    if (!routeFiles_.count(Selected(IDC_RECEIVE_FILE))) return false;
  } else if (shape->nameOrNumber) {
    // By number the list always names one; by name it needs a name.
    if (IsDlgButtonChecked(hwnd(), IDC_RECEIVE_BY_NAME) == BST_CHECKED && Text(IDC_RECEIVE_DEVICE_NAME).empty())
      return false;
  }
  const int destination = Selected(shape->destination);
  if (destination == kNoSelection) return false;
  // With "< new >" chosen and an empty name box the receive is refused; an existing layer needs no
  // name, whatever the box still holds.
  if (destination == kNewItem && shape->newBox && ControlEnabled(hwnd(), shape->newBox) && Text(shape->newBox).empty())
    return false;
  return true;
}

// Reads the user's choices from the controls, runs the receive that fits the page and the device,
// and refreshes the page. Destination and new name are read before the wizard is called, because
// the refresh at the end resets the lists.
void ReceivePage::RunAction() {
  const PageShape* shape = ShapeOf(templateId());
  if (!shape) return;
  const int destination = Selected(shape->destination);
  // Empty unless "< new >" is chosen, so text left in the disabled box is not passed on with an
  // existing destination.
  const std::string newName = destination == kNewItem && shape->newBox ? Text(shape->newBox) : std::string();
  const bool byName = shape->nameOrNumber && IsDlgButtonChecked(hwnd(), IDC_RECEIVE_BY_NAME) == BST_CHECKED;
  const int kind = wizard_.deviceKind();
  switch (templateId()) {
    case IDD_RECEIVE_ROUTE_FILE:
      if (Handheld()) {
        std::string folder;
        auto file = routeFiles_.find(Selected(IDC_RECEIVE_FILE));
        // The folder is looked up again, as the synchronised folder may have gone since the list
        // was filled. Nothing is received then, but the page is still refreshed.
        if (file != routeFiles_.end() && RouteFileFolder(folder))
          wizard_.ReceiveRouteFromHandheld(folder + file->second, destination, newName);
      } else if (byName) {
        wizard_.ReceiveRouteByName(Text(IDC_RECEIVE_DEVICE_NAME), destination, newName);
      } else {
        const int number = Selected(IDC_RECEIVE_DEVICE_NUMBER);
        // Without a selection the route number falls back to 0, the entry the list starts with.
        wizard_.ReceiveRouteByNumber(number == kNoSelection ? 0 : number, destination, newName);
      }
      break;
    case IDD_RECEIVE_TRACK_DRAW_FILE: {
      const int number = Selected(IDC_RECEIVE_TRACK_NUMBER);
      wizard_.ReceiveTrack({number == kNoSelection ? 0 : number, Text(IDC_RECEIVE_TRACK_LABEL), destination, newName,
                            wizard_.DrawLayerTypeOfChoice()});
      break;
    }
    case IDD_RECEIVE_WAYPOINTS_DRAW_LAYER:
      // A handheld's waypoints depend on which kind it is, so the device kind goes along; a GPS
      // receiver's call needs only the destination.
      if (Handheld())
        wizard_.ReceiveWaypointsFromHandheld(kind, destination, newName, wizard_.DrawLayerTypeOfChoice());
      else
        wizard_.ReceiveWaypointsFromGps({destination, newName, wizard_.DrawLayerTypeOfChoice()});
      break;
    case IDD_RECEIVE_ROUTE_DRAW_LAYER:
      // Only a route by name gets as far as the receiver.
      if (byName) wizard_.ProbeReceiver();
      break;
    default:
      wizard_.ProbeReceiver();
      break;
  }
  // A new route or layer may now exist on the host, so the lists are read again. False keeps an
  // emptied file list from sending the user back to the start page.
  Refresh(false);
}

// True while the button could be pressed and was not the last control worked. Any handled choice
// after a press makes the action pending again.
bool ReceivePage::IsActionPending() {
  return ControlEnabled(hwnd(), IDC_RECEIVE_ACTION) && lastControl_ != IDC_RECEIVE_ACTION;
}

// True means only that the receive was run, not that it brought anything, since RunAction has no
// result. False means the button was disabled.
bool ReceivePage::RunPendingAction() {
  if (!ControlEnabled(hwnd(), IDC_RECEIVE_ACTION)) return false;
  RunAction();
  return true;
}

// Handles the posted way back and the button first, then the controls named in the page's shape.
// Returns true only for what it has handled.
bool ReceivePage::OnCommand(int id, int code, HWND) {
  if (id == kBackToStartCommand) {
    wizard_.BackToStartPage();
    return true;
  }
  if (id == IDC_RECEIVE_ACTION) {
    // The button's state is tested again, so a click notification that arrives while it is
    // disabled does not start a receive.
    if (code != BN_CLICKED || !ControlEnabled(hwnd(), IDC_RECEIVE_ACTION)) return false;
    RunAction();
    // Set after RunAction, so that IsActionPending does not offer the same receive a second time.
    lastControl_ = IDC_RECEIVE_ACTION;
    return true;
  }
  // What the page fills in itself is no choice of the user's.
  if (filling_) return false;
  const PageShape* shape = ShapeOf(templateId());
  if (!shape) return false;
  bool listed = false;
  for (int control : shape->keys) listed = listed || control == id;
  // Each control counts only by its own notification: an edit box by EN_CHANGE, for example, so
  // its focus messages leave lastControl_ and the button alone.
  if (!listed || code != NotificationOf(id)) return false;
  // Only the input that belongs to the chosen radio button stays enabled. This comes before
  // UpdateAction, which then asks for a name only when "by name" is checked.
  if (id == IDC_RECEIVE_BY_NAME || id == IDC_RECEIVE_BY_NUMBER) {
    EnableControl(hwnd(), IDC_RECEIVE_DEVICE_NAME, id == IDC_RECEIVE_BY_NAME);
    EnableControl(hwnd(), IDC_RECEIVE_DEVICE_NUMBER, id == IDC_RECEIVE_BY_NUMBER);
  }
  lastControl_ = id;
  // The same order as in Refresh: the new-name box is settled first, because the button's state
  // depends on it.
  UpdateNewName();
  UpdateAction();
  return true;
}

}  // namespace wizard
