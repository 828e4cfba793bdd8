// The send pages of the host's objects: a draw layer's points, a route's
// points, a route's directions (or the route as a file for a handheld), and
// the three pages no choice reaches, which only test the receiver.
#include <cstdlib>
#include <string>
#include <vector>

#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/send_pages.h"
#include "wizard/send_resources.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr char kSendToDevice[] = "Send to Device";
constexpr int kStartLimit = 4;  // characters of the starting point

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

// The action button's text for a handheld, by device kind.
int PrepareText(int deviceKind) { return deviceKind == kPalmOS ? IDS_PREPARE_PALM : IDS_PREPARE_POCKET_PC; }

// The user list of a Palm OS page: the install aide's HotSync users, the
// one chosen in Palm Device Setup selected, else the default user.
void FillUsers(TransferWizard& wizard, HWND list) {
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> users;
  PalmUserNames(users);
  for (std::size_t i = 0; i < users.size(); ++i) ListAddText(list, users[i].c_str(), static_cast<int>(i));
  const std::string& chosen = wizard.palmUser().empty() ? wizard.DefaultPalmUser() : wizard.palmUser();
  // Matches by the beginning of the entry, searching from the top. The list was just emptied, so
  // without a match no user is selected and SelectedText returns an empty string.
  if (!chosen.empty()) SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
}

// The selected entry's text, empty without one.
std::string SelectedText(HWND list) {
  const int index = ListSelection(list);
  if (index < 0) return {};
  char text[512] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the terminating
  // zero: 511 characters fit, 512 give an empty result.
  if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof text))
    return {};
  SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The number at the start of at most `limit` characters of the text (0
// when there are none).
int LeadingNumber(const std::string& text, std::size_t limit) {
  // The cut comes before the conversion: "1234" with a limit of 3 is read as 123. atol stops at
  // the first character that is not a digit, so "12a" gives 12 and "a12" gives 0.
  const std::string part = text.substr(0, limit);
  return part.empty() ? 0 : static_cast<int>(std::atol(part.c_str()));
}

}  // namespace

// --- 104 ------------------------------------------------------------------------------------

SendDrawFilePage::SendDrawFilePage(IUnknown* host, TransferWizard& wizard, std::string title)
    : SendPage(host, wizard, IDD_SEND_DRAW_LAYER, IDC_SEND_ACTION, std::move(title)) {
  // Pairs each control with the notification that reports a change for its class: a new selection
  // in a combo box, a click on a check box, an edit of a text field.
  inputs_ = {{IDC_SEND_LAYER, CBN_SELCHANGE}, {IDC_SEND_PREFIX, BN_CLICKED}, {IDC_SEND_START, EN_CHANGE}};
  SetKeyTable({{IDC_SEND_LAYER, true, kKeyPlain},
               {IDC_SEND_PREFIX, true, kKeyPlain},
               {IDC_SEND_START, true, kKeyPlain},
               {IDC_SEND_ACTION, true, kKeyPlain}});
}

void SendDrawFilePage::Build() {
  // The limit belongs to the edit control and outlasts changes of its text, so setting it once is
  // enough. It restricts what the user enters, not text set by the program.
  SendDlgItemMessageA(hwnd(), IDC_SEND_START, EM_LIMITTEXT, kStartLimit, 0);
  Refresh();
}

// The destination group with its prefix and start controls is for a GPS receiver only. For
// handhelds it is hidden and the button goes under the source group instead.
void SendDrawFilePage::Layout() {
  const int kind = wizard_.deviceKind();
  const bool gps = kind == kGpsReceiver;
  ShowAll({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_LAYER_START_LABEL, IDC_SEND_START},
          gps);
  SetText(IDC_SEND_ACTION, gps ? kSendToDevice : LoadText(PrepareText(kind)));
  PlaceActionBelow(gps ? IDC_SEND_DESTINATION : IDC_SEND_SOURCE);
}

// Sets the page up again for the current device kind and send object. The start number and the
// prefix box return to their defaults each time, so earlier entries in them are lost.
void SendDrawFilePage::Refresh() {
  SetTitle(DeviceTitle(IDS_SEND_DRAW_FILE_TO, wizard_.deviceKind()));
  Layout();
  // These defaults hold for each object other than waypoints and a track; the two branches below
  // replace the layer type, label and help text together.
  int type = 0, label = IDS_DRAW_FILE_LABEL, help = IDS_DRAW_FILE_HELP;
  if (wizard_.sendObject() == kSendWaypoints) {
    type = 3;
    label = IDS_WAYPOINT_FILE_LABEL;
    help = IDS_WAYPOINT_FILE_HELP;
  } else if (wizard_.sendObject() == kSendTrack) {
    type = 4;
    label = IDS_TRACK_FILE_LABEL;
    help = IDS_TRACK_FILE_HELP;
  }
  // The layers of the type asked for now: another object on the start page
  // lists other layers.
  HWND layers = Item(hwnd(), IDC_SEND_LAYER);
  SendMessageA(layers, CB_RESETCONTENT, 0, 0);
  wizard_.FillDrawLayers(layers, false, type, wizard_.objectId());
  SetText(IDC_SEND_START, "0");
  CheckDlgButton(hwnd(), IDC_SEND_PREFIX, BST_CHECKED);
  SetControlText(hwnd(), IDC_SEND_LAYER_LABEL, label);
  SetControlText(hwnd(), IDC_SEND_LAYER_HELP, help);
}

// Collects the page's choices and leaves the transfer to the wizard. Without a selected layer it
// does nothing and shows no message. For handhelds the start and prefix controls are hidden but
// still read, and then give the values Refresh put there: 0 and checked.
void SendDrawFilePage::Action() {
  int layer = -1;
  // The return value only tells whether something is selected; the layer's id comes back through
  // the pointer.
  if (ListSelection(Item(hwnd(), IDC_SEND_LAYER), &layer) < 0) return;
  SendWaypointsArgs args;
  args.deviceKind = wizard_.deviceKind();
  args.layerId = layer;
  args.firstNumber = LeadingNumber(Text(IDC_SEND_START), 3);
  args.prefixNumber = IsDlgButtonChecked(hwnd(), IDC_SEND_PREFIX) == BST_CHECKED;
  wizard_.SendWaypoints(args);
}

// --- 10314 ------------------------------------------------------------------------------------

SendRoutePointsPage::SendRoutePointsPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : SendPage(host, wizard, IDD_SEND_ROUTE_POINTS, IDC_SEND_ACTION, std::move(title)) {
  inputs_ = {{IDC_SEND_ROUTE, CBN_SELCHANGE}, {IDC_SEND_PREFIX, BN_CLICKED}, {IDC_SEND_START, EN_CHANGE}};
  SetKeyTable({{IDC_SEND_ROUTE, true, kKeyPlain},
               {IDC_SEND_PREFIX, true, kKeyPlain},
               {IDC_SEND_START, true, kKeyPlain},
               {IDC_SEND_ACTION, true, kKeyPlain}});
}

void SendRoutePointsPage::Build() { Refresh(); }

// Does the layout and the filling in one pass. The route list is emptied before it is filled,
// since repeated refreshes would otherwise add the same routes again.
void SendRoutePointsPage::Refresh() {
  const int kind = wizard_.deviceKind();
  const bool gps = kind == kGpsReceiver;
  SetTitle(DeviceTitle(IDS_SEND_ROUTE_POINTS_TO, kind));
  ShowAll({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_START_LABEL, IDC_SEND_START}, gps);
  SetText(IDC_SEND_ACTION, LoadText(gps ? IDS_SEND_TO_DEVICE : PrepareText(kind)));
  PlaceActionBelow(gps ? IDC_SEND_DESTINATION : IDC_SEND_SOURCE);
  HWND routes = Item(hwnd(), IDC_SEND_ROUTE);
  SendMessageA(routes, CB_RESETCONTENT, 0, 0);
  wizard_.FillRoutes(routes, false, wizard_.objectId());
  SetText(IDC_SEND_START, "0");
  CheckDlgButton(hwnd(), IDC_SEND_PREFIX, BST_CHECKED);
  if (gps)
    SetControlText(hwnd(), IDC_SEND_POINTS_HELP, IDS_POINTS_HELP_GPS);
  else
    SetControlTextFormat(hwnd(), IDC_SEND_POINTS_HELP, IDS_POINTS_HELP_HANDHELD, PrepareText(kind));
}

// Works like the draw layer page, with a route id in place of the layer id: no selection means no
// transfer, and the numbering values are passed for handhelds too.
void SendRoutePointsPage::Action() {
  int route = -1;
  if (ListSelection(Item(hwnd(), IDC_SEND_ROUTE), &route) < 0) return;
  SendRoutePointsArgs args;
  args.deviceKind = wizard_.deviceKind();
  args.routeId = route;
  args.firstNumber = LeadingNumber(Text(IDC_SEND_START), 255);
  args.prefixNumber = IsDlgButtonChecked(hwnd(), IDC_SEND_PREFIX) == BST_CHECKED;
  wizard_.SendRoutePoints(args);
}

// --- 10311 ------------------------------------------------------------------------------------

SendRouteDirectionsPage::SendRouteDirectionsPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : SendPage(host, wizard, IDD_SEND_ROUTE_DIRECTIONS, IDC_SEND_ACTION, std::move(title)) {
  inputs_ = {{IDC_SEND_ROUTE, CBN_SELCHANGE},       {IDC_SEND_PREFIX, BN_CLICKED},
             {IDC_SEND_DEVICE_NAME, EN_CHANGE},      {IDC_SEND_DEVICE_NUMBER, CBN_SELCHANGE},
             {IDC_SEND_START, EN_CHANGE},            {IDC_SEND_USER, CBN_SELCHANGE}};
  SetKeyTable({{IDC_SEND_ROUTE, true, kKeyPlain},
               {IDC_SEND_PREFIX, true, kKeyPlain},
               {IDC_SEND_DEVICE_NAME, true, kKeyPlain},
               {IDC_SEND_DEVICE_NUMBER, true, kKeyPlain},
               {IDC_SEND_START, true, kKeyPlain},
               {IDC_SEND_USER, true, kKeyPlain},
               {IDC_SEND_ACTION, true, kKeyPlain}});
}

// Remembers where the template puts the user label, the user list and the prefix box. This has to
// happen before the first Layout, which moves the label and the list and works from these
// rectangles. Build does not fill the page; Refresh does that.
void SendRouteDirectionsPage::Build() {
  SendDlgItemMessageA(hwnd(), IDC_SEND_START, EM_LIMITTEXT, kStartLimit, 0);
  userLabel_ = Place(IDC_SEND_USER_LABEL);
  userList_ = Place(IDC_SEND_USER);
  prefix_ = Place(IDC_SEND_PREFIX);
}

// Hides all controls that depend on the device first, then each branch shows its own, so nothing
// is left over from the previous kind. Positions are computed from the rectangles saved in Build,
// so running it repeatedly gives the same result.
void SendRouteDirectionsPage::Layout() {
  const int kind = wizard_.deviceKind();
  ShowAll({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_DEVICE_NAME_LABEL,
           IDC_SEND_DEVICE_NAME, IDC_SEND_DEVICE_NUMBER_LABEL, IDC_SEND_DEVICE_NUMBER, IDC_SEND_START_LABEL,
           IDC_SEND_START, IDC_SEND_USER_LABEL, IDC_SEND_USER},
          false);
  // The control the button goes under. It stays the source group for a Pocket PC, which shows no
  // destination group.
  int lowest = IDC_SEND_SOURCE;
  RECT group = Place(IDC_SEND_DESTINATION);
  if (kind == kPalmOS) {
    // The same text control serves Palm OS and GPS receivers, so both branches must set its text.
    SetText(IDC_SEND_DESTINATION_TEXT, "Destination Profile:");
    Show(IDC_SEND_DESTINATION_TEXT, true);
    // The user takes the prefix check box's row: the label where the box
    // was, the list from 5 units right of the label to 10 units inside the
    // source group's right edge.
    RECT label = userLabel_;
    label.right = prefix_.left + (userLabel_.right - userLabel_.left);
    label.bottom = prefix_.top + (userLabel_.bottom - userLabel_.top);
    label.left = prefix_.left;
    label.top = prefix_.top;
    RECT list = userList_;
    list.left = label.right + UnitsX(5);
    list.right = Place(IDC_SEND_SOURCE).right - UnitsX(10);
    list.top = label.top;
    // Top and bottom follow the label's new row, while the height is the one saved from the
    // template.
    list.bottom = label.top + (userList_.bottom - userList_.top);
    Move(IDC_SEND_USER_LABEL, label);
    Move(IDC_SEND_USER, list);
    ShowAll({IDC_SEND_USER_LABEL, IDC_SEND_USER}, true);
    // Only the bottom edge changes: the group ends 8 units below the user list, and its top and
    // sides stay in place.
    group.bottom = list.bottom + UnitsY(8);
    Move(IDC_SEND_DESTINATION, group);
    Show(IDC_SEND_DESTINATION, true);
    lowest = IDC_SEND_DESTINATION;
    SetControlText(hwnd(), IDC_SEND_ACTION, IDS_PREPARE_PALM);
  } else if (kind == kPocketPC) {
    SetControlText(hwnd(), IDC_SEND_ACTION, IDS_PREPARE_POCKET_PC);
  } else {
    SetText(IDC_SEND_DESTINATION_TEXT, "Destination information varies by device.");
    ShowAll({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_DEVICE_NAME_LABEL,
             IDC_SEND_DEVICE_NAME, IDC_SEND_DEVICE_NUMBER_LABEL, IDC_SEND_DEVICE_NUMBER, IDC_SEND_START_LABEL,
             IDC_SEND_START},
            true);
    SetText(IDC_SEND_ACTION, kSendToDevice);
    // The Palm OS branch may have left the group with another height, so the bottom edge is
    // computed afresh from the start field, again with 8 units of margin.
    group.bottom = Place(IDC_SEND_START).bottom + UnitsY(8);
    Move(IDC_SEND_DESTINATION, group);
    lowest = IDC_SEND_DESTINATION;
  }
  // Has to come after the group has been resized, since the button is placed relative to it.
  PlaceActionBelow(lowest);
}

// Layout runs first, then the lists and texts are filled. The routes are loaded for every kind,
// the route numbers only for a GPS receiver and the HotSync users only for Palm OS. A device route
// name already typed is kept.
void SendRouteDirectionsPage::Refresh() {
  const int kind = wizard_.deviceKind();
  SetTitle(DeviceTitle(IDS_SEND_ROUTE_DIRECTIONS_TO, kind));
  Layout();
  HWND routes = Item(hwnd(), IDC_SEND_ROUTE);
  SendMessageA(routes, CB_RESETCONTENT, 0, 0);
  wizard_.FillRoutes(routes, false, wizard_.objectId());
  if (kind == kGpsReceiver) {
    HWND numbers = Item(hwnd(), IDC_SEND_DEVICE_NUMBER);
    SendMessageA(numbers, CB_RESETCONTENT, 0, 0);
    wizard_.FillRouteNumbers(numbers, false, 0);
    SetText(IDC_SEND_START, "0");
    SetControlText(hwnd(), IDC_SEND_DIRECTIONS_HELP, IDS_DIRECTIONS_HELP_GPS);
    CheckDlgButton(hwnd(), IDC_SEND_PREFIX, BST_CHECKED);
  } else if (kind == kPalmOS) {
    SetControlText(hwnd(), IDC_SEND_DIRECTIONS_HELP, IDS_DIRECTIONS_HELP_PALM);
    FillUsers(wizard_, Item(hwnd(), IDC_SEND_USER));
  } else {
    SetControlText(hwnd(), IDC_SEND_DIRECTIONS_HELP, IDS_DIRECTIONS_HELP_POCKET_PC);
  }
}

// Splits by device kind: a GPS receiver gets the directions with naming and numbering options, a
// handheld gets the route as a file. Without a selected route neither happens.
void SendRouteDirectionsPage::Action() {
  int route = -1;
  if (ListSelection(Item(hwnd(), IDC_SEND_ROUTE), &route) < 0) return;
  const int kind = wizard_.deviceKind();
  if (kind == kGpsReceiver) {
    SendRouteDirectionsArgs args;
    args.routeId = route;
    // Cuts the name to 255 characters; an empty field falls back to the default name from the
    // resources, so an empty name is not sent on unless that text is empty too.
    args.deviceRouteName = Text(IDC_SEND_DEVICE_NAME).substr(0, 255);
    if (args.deviceRouteName.empty()) args.deviceRouteName = LoadText(IDS_DEFAULT_ROUTE_NAME);
    int number = -1;
    // No selected number is not an error here: -1 is passed on in its place.
    args.deviceRouteNumber = ListSelection(Item(hwnd(), IDC_SEND_DEVICE_NUMBER), &number) >= 0 ? number : -1;
    args.firstNumber = LeadingNumber(Text(IDC_SEND_START), 255);
    args.prefixNumber = IsDlgButtonChecked(hwnd(), IDC_SEND_PREFIX) == BST_CHECKED;
    wizard_.SendRouteDirections(args);
  } else {
    // The user list is filled for Palm OS only, so other handhelds pass an empty user instead of
    // reading the hidden list.
    const std::string user = kind == kPalmOS ? SelectedText(Item(hwnd(), IDC_SEND_USER)) : std::string();
    wizard_.SendRouteToHandheld(kind, route, user);
  }
}

// --- 10301, 10312, 10313 ---------------------------------------------------------------------

SendProbePage::SendProbePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title)
    : SendPage(host, wizard, templateId, IDC_SEND_ACTION, std::move(title)) {
  // One class serves three templates. The cut map has controls of its own, while the two point
  // group templates share theirs, apart from the device name and number.
  if (templateId == IDD_SEND_CUT_MAP) {
    inputs_ = {{IDC_SEND_CUT_MAP, CBN_SELCHANGE}, {IDC_SEND_CUT_LEVEL, CBN_SELCHANGE}};
    SetKeyTable({{IDC_SEND_CUT_MAP, true, kKeyPlain},
                 {IDC_SEND_CUT_LEVEL, true, kKeyPlain},
                 {IDC_SEND_ACTION, true, kKeyPlain}});
  } else {
    inputs_ = {{IDC_SEND_POINT_GROUP, CBN_SELCHANGE}, {IDC_SEND_PREFIX, BN_CLICKED}, {IDC_SEND_START, EN_CHANGE}};
    if (templateId == IDD_SEND_POINT_GROUP_ROUTE) {
      // Adds to the pairs set above, since only the route template has these two fields. The key
      // table below lists them for both templates and switches them on by the same test.
      inputs_[IDC_SEND_DEVICE_NAME] = EN_CHANGE;
      inputs_[IDC_SEND_DEVICE_NUMBER] = CBN_SELCHANGE;
    }
    SetKeyTable({{IDC_SEND_POINT_GROUP, true, kKeyPlain},
                 {IDC_SEND_PREFIX, true, kKeyPlain},
                 {IDC_SEND_DEVICE_NAME, templateId == IDD_SEND_POINT_GROUP_ROUTE, kKeyPlain},
                 {IDC_SEND_DEVICE_NUMBER, templateId == IDD_SEND_POINT_GROUP_ROUTE, kKeyPlain},
                 {IDC_SEND_START, true, kKeyPlain},
                 {IDC_SEND_ACTION, true, kKeyPlain}});
  }
}

// Sets up the point group templates once, here rather than in Refresh, so their start number and
// prefix box keep the user's changes when the page is refreshed.
void SendProbePage::Build() {
  // The cut map template uses none of the start, prefix or help controls set below; its help text
  // is set in Refresh.
  if (templateId() == IDD_SEND_CUT_MAP) return;
  SendDlgItemMessageA(hwnd(), IDC_SEND_START, EM_LIMITTEXT, kStartLimit, 0);
  // The wizard keeps no point groups: the list stays empty.
  if (templateId() == IDD_SEND_POINT_GROUP_ROUTE)
    wizard_.FillRouteNumbers(Item(hwnd(), IDC_SEND_DEVICE_NUMBER), false, 0);
  SetText(IDC_SEND_START, "0");
  SetControlText(hwnd(), templateId() == IDD_SEND_POINT_GROUP_ROUTE ? IDC_SEND_GROUP_ROUTE_HELP : IDC_SEND_GROUP_POINTS_HELP,
                 templateId() == IDD_SEND_POINT_GROUP_ROUTE ? IDS_GROUP_ROUTE_HELP : IDS_GROUP_POINTS_HELP);
  CheckDlgButton(hwnd(), IDC_SEND_PREFIX, BST_CHECKED);
}

void SendProbePage::Refresh() {
  // The wizard keeps no cut maps: both lists stay empty.
  if (templateId() == IDD_SEND_CUT_MAP) SetControlText(hwnd(), IDC_SEND_CUT_HELP, IDS_CUT_MAP_HELP);
}

// Checks that the template's lists have a selection: both map and level for a cut map, the group
// alone otherwise. The choice only opens the way to ProbeReceiver and is not passed to it.
void SendProbePage::Action() {
  if (templateId() == IDD_SEND_CUT_MAP) {
    if (ListSelection(Item(hwnd(), IDC_SEND_CUT_MAP)) < 0 || ListSelection(Item(hwnd(), IDC_SEND_CUT_LEVEL)) < 0)
      return;
  } else if (ListSelection(Item(hwnd(), IDC_SEND_POINT_GROUP)) < 0) {
    return;
  }
  wizard_.ProbeReceiver();
}

}  // namespace wizard
