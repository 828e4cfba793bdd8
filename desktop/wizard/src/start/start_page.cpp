// The start page's lists, groups and choices.
#include "wizard/start_page.h"

#include "handheld/handheldsettings.h"
#include "wizard/codes.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {


// Bit values of ExportDevice.
constexpr int kExportsPalmOS = 1;
// Tested with a bit mask: an export value of 5 lists both handheld types, 4 only Pocket PC.
constexpr int kExportsPocketPC = 4;

// `settings` tells whether the Settings button is enabled for the type. FillLists() looks it up
// for unlisted types too, which is why the GPS receiver has an entry.
struct DeviceType {
  int kind;
  const char* name;
  bool settings;
};
// The GPS receiver is never listed (it is what an empty list stands for).
constexpr DeviceType kDeviceTypes[] = {{kGpsReceiver, "GPS", true}, {kPalmOS, "Palm OS", true}, {kPocketPC, "Pocket PC", false}};

// `data` does two jobs: it is the bit tested against the offered set, and it is the item data that
// comes back as the user's choice. An entry therefore needs a bit of its own within its table.
struct ListText {
  int id;
  int data;
};
constexpr ListText kSendTexts[] = {{IDS_SEND_ROUTE_POINTS, kSendRoutePoints},
                                   {IDS_SEND_ROUTE_DIRECTIONS, kSendRouteDirections},
                                   {IDS_SEND_DRAW_FILE, kSendDrawFile},
                                   {IDS_SEND_WAYPOINTS, kSendWaypoints},
                                   {IDS_SEND_TRACK, kSendTrack},
                                   {IDS_SEND_USER_POINTS, kSendUserPoints},
                                   {IDS_SEND_HANDHELD_MAP, kSendHandheldMap},
                                   {IDS_GPS_LOG, kSendGpsLog}};
constexpr ListText kReceiveTexts[] = {{IDS_RECEIVE_WAYPOINTS, kReceiveWaypoints},
                                      {IDS_RECEIVE_ROUTE, kReceiveRoute},
                                      {IDS_RECEIVE_TRACK, kReceiveTrack},
                                      {IDS_GPS_LOG, kReceiveGpsLog}};
constexpr ListText kSaveAsTexts[] = {{IDS_SAVE_DIRECT_ROUTE, kSaveDirectRoute}, {IDS_SAVE_WAYPOINTS, kSaveWaypoints},
                                     {IDS_SAVE_ROAD, kSaveRoad},                {IDS_SAVE_TRAIL, kSaveTrail},
                                     {IDS_SAVE_DRAW_FILE, kSaveDrawFile},       {IDS_SAVE_TRACK, kSaveTrack},
                                     {IDS_SAVE_GPS_LOG_FILE, kSaveGpsLogFile},  {IDS_SAVE_GPS_POINTS, kSaveGpsPoints},
                                     {IDS_SAVE_USER_POINTS, kSaveUserPoints}};

// Fills `list` with the offered texts and selects `value` or, when it is not
// listed, the first item (in display order); the value selected, or `value`
// when the list stays empty.
template <std::size_t N>
int FillList(HWND list, const ListText (&texts)[N], int offered, int value, int deviceKind) {
  // The lists are filled again and again during the page's life, so old items have to go first.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const ListText& t : texts) {
    if (!(offered & t.data)) continue;
    // For handhelds only the wording changes. The item data stays the same, so the choice is
    // stored alike for every device.
    const bool drawPoints = t.id == IDS_SEND_DRAW_FILE && (deviceKind == kPalmOS || deviceKind == kPocketPC);
    ListAddString(list, drawPoints ? IDS_SEND_DRAW_POINTS : t.id, t.data);
  }
  if (ListSelectData(list, value) >= 0) return value;
  // With nothing offered the old value is handed back. Callers store the result straight away, so
  // an empty list does not overwrite the wizard's choice.
  if (SendMessageW(list, CB_GETCOUNT, 0, 0) <= 0) return value;
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  // Starts as `value`, so there is a defined result even if the selection cannot be read.
  int first = value;
  ListSelection(list, &first);
  return first;
}

}  // namespace

StartPage::StartPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : PageBase(host, IDD_START_PAGE, std::move(title)), wizard_(wizard) {
  SetKeyTable({{IDC_START_DEVICE, true, kKeyPlain},
               {IDC_START_SETTINGS, true, kKeyPlain},
               {IDC_START_SEND, true, kKeyPlain},
               {IDC_START_SEND_OBJECT, true, kKeyPlain},
               {IDC_START_RECEIVE, true, kKeyPlain},
               {IDC_START_RECEIVE_OBJECT, true, kKeyPlain},
               {IDC_START_SAVE_AS, true, kKeyPlain}});
}

HWND StartPage::Item(int id) const { return GetDlgItem(hwnd(), id); }

void StartPage::OnInitDialog() { FillLists(); }
// Filled anew at each showing, because the offers come from the wizard and may have changed since
// the last time.
void StartPage::OnShown() { FillLists(); }
void StartPage::OnLeaving(bool) { StoreChoices(); }

// Rebuilds the page from the wizard's choices and writes back those that had to be replaced. The
// order matters: the device kind decides what can be sent and received, the receive object decides
// the save-as list, and the groups are enabled by what the lists then hold.
void StartPage::FillLists() {
  SetControlTextPair(hwnd(), IDC_START_HELP, IDS_START_HELP, IDS_START_HELP_SYNC);

  HWND devices = Item(IDC_START_DEVICE);
  SendMessageW(devices, CB_RESETCONTENT, 0, 0);
  const int exported = wizard_.settings().GetExportDevice();
  bool listed = false;
  for (const DeviceType& d : kDeviceTypes) {
    // The GPS receiver matches neither condition, so its table entry never becomes a list item.
    const bool shown = (d.kind == kPalmOS && (exported & kExportsPalmOS)) ||
                       (d.kind == kPocketPC && (exported & kExportsPocketPC));
    if (!shown) continue;
    ListAddText(devices, d.name, d.kind);
    if (d.kind == wizard_.deviceKind()) listed = true;
  }
  if (ListSelectData(devices, wizard_.deviceKind()) < 0) SendMessageW(devices, CB_SETCURSEL, 0, 0);
  // A kind that is not listed is replaced. Palm OS passes to Pocket PC when that is exported, as
  // with an export value of 4; every other case becomes the GPS receiver.
  if (!listed)
    wizard_.SetDeviceKind(wizard_.deviceKind() == kPalmOS && (exported & kExportsPocketPC) ? kPocketPC : kGpsReceiver);
  // Read only now, so that everything below works with the replaced kind.
  const int kind = wizard_.deviceKind();

  const int sendCount = [&] {
    HWND send = Item(IDC_START_SEND_OBJECT);
    // FillList() may select another object than the stored one, so its result goes back to the
    // wizard to keep both in step.
    wizard_.SetSendObject(FillList(send, kSendTexts, wizard_.OfferedSendObjects(kind), wizard_.sendObject(), kind));
    return static_cast<int>(SendMessageW(send, CB_GETCOUNT, 0, 0));
  }();
  HWND receive = Item(IDC_START_RECEIVE_OBJECT);
  wizard_.SetReceiveObject(
      FillList(receive, kReceiveTexts, wizard_.OfferedReceiveObjects(kind), wizard_.receiveObject(), kind));
  const int receiveCount = static_cast<int>(SendMessageW(receive, CB_GETCOUNT, 0, 0));
  // Has to follow SetReceiveObject(), since the save-as offers are asked for by receive object.
  FillSaveAs();

  if (wizard_.direction() == kReceive)
    EnableReceiveGroup();
  else
    EnableSendGroup();
  // An empty list overrides the stored direction. If both are empty the second test decides, and
  // the page ends on sending.
  if (sendCount <= 0) EnableReceiveGroup();
  if (receiveCount <= 0) EnableSendGroup();

  bool settings = false;
  for (const DeviceType& d : kDeviceTypes)
    if (d.kind == kind) settings = d.settings;
  // Stays disabled for a kind that the table does not contain.
  EnableControl(hwnd(), IDC_START_SETTINGS, settings);
}

// Also called by itself when the receive object changes, as the other lists do not depend on it.
void StartPage::FillSaveAs() {
  wizard_.SetSaveAs(FillList(Item(IDC_START_SAVE_AS), kSaveAsTexts, wizard_.OfferedSaveAs(wizard_.receiveObject()),
                             wizard_.saveAs(), wizard_.deviceKind()));
}

void StartPage::EnableSendGroup() {
  // The direction is stored together with the controls, so the wizard and the checked button agree
  // however the group came to be enabled.
  wizard_.SetDirection(kSend);
  CheckDlgButton(hwnd(), IDC_START_SEND, BST_CHECKED);
  CheckDlgButton(hwnd(), IDC_START_RECEIVE, BST_UNCHECKED);
  EnableControl(hwnd(), IDC_START_SEND_LABEL, true);
  EnableControl(hwnd(), IDC_START_SEND_OBJECT, true);
  for (int id : {IDC_START_RECEIVE_LABEL, IDC_START_RECEIVE_OBJECT, IDC_START_SAVE_AS_LABEL, IDC_START_SAVE_AS})
    EnableControl(hwnd(), id, false);
}

void StartPage::EnableReceiveGroup() {
  wizard_.SetDirection(kReceive);
  CheckDlgButton(hwnd(), IDC_START_RECEIVE, BST_CHECKED);
  CheckDlgButton(hwnd(), IDC_START_SEND, BST_UNCHECKED);
  EnableControl(hwnd(), IDC_START_RECEIVE_LABEL, true);
  EnableControl(hwnd(), IDC_START_RECEIVE_OBJECT, true);
  // Unlike the other controls of this group, save-as is enabled only when it has items. The list
  // must therefore be filled before this method runs.
  const bool saveAs = SendMessageW(Item(IDC_START_SAVE_AS), CB_GETCOUNT, 0, 0) > 0;
  EnableControl(hwnd(), IDC_START_SAVE_AS_LABEL, saveAs);
  EnableControl(hwnd(), IDC_START_SAVE_AS, saveAs);
  EnableControl(hwnd(), IDC_START_SEND_LABEL, false);
  EnableControl(hwnd(), IDC_START_SEND_OBJECT, false);
}

// Stores only the side that is checked, so the choices of the other direction stay as they were. A
// list without a selection leaves its stored value alone.
void StartPage::StoreChoices() {
  int data = 0;
  if (IsDlgButtonChecked(hwnd(), IDC_START_SEND) == BST_CHECKED) {
    wizard_.SetDirection(kSend);
    if (ListSelection(Item(IDC_START_SEND_OBJECT), &data) >= 0) wizard_.SetSendObject(data);
  } else if (IsDlgButtonChecked(hwnd(), IDC_START_RECEIVE) == BST_CHECKED) {
    wizard_.SetDirection(kReceive);
    if (ListSelection(Item(IDC_START_RECEIVE_OBJECT), &data) >= 0) wizard_.SetReceiveObject(data);
    if (ListSelection(Item(IDC_START_SAVE_AS), &data) >= 0) wizard_.SetSaveAs(data);
  }
}

bool StartPage::OnCommand(int id, int code, HWND) {
  int data = 0;
  switch (id) {
    case IDC_START_SETTINGS:
      if (code != BN_CLICKED) return false;
      // Saved before the settings dialog opens, because FillLists() afterwards rebuilds the lists
      // from the wizard and would drop selections that exist only on screen.
      StoreChoices();
      wizard_.EditDeviceSettings(wizard_.deviceKind());
      FillLists();
      return true;
    case IDC_START_SEND:
      if (code != BN_CLICKED) return false;
      EnableSendGroup();
      return true;
    case IDC_START_RECEIVE:
      if (code != BN_CLICKED) return false;
      EnableReceiveGroup();
      return true;
    case IDC_START_DEVICE:
      if (code != CBN_SELCHANGE) return false;
      if (ListSelection(Item(IDC_START_DEVICE), &data) >= 0) wizard_.SetDeviceKind(data);
      // The new device kind changes what can be sent and received, so all lists are rebuilt.
      FillLists();
      return true;
    case IDC_START_RECEIVE_OBJECT:
      if (code != CBN_SELCHANGE) return false;
      if (ListSelection(Item(IDC_START_RECEIVE_OBJECT), &data) >= 0) wizard_.SetReceiveObject(data);
      // Uses the receive object stored just above. EnableReceiveGroup() comes after it, because
      // the new save-as list may have gone from empty to filled or back, and its controls have to
      // follow.
      FillSaveAs();
      EnableReceiveGroup();
      return true;
    case IDC_START_SAVE_AS:
      if (code != CBN_SELCHANGE) return false;
      if (ListSelection(Item(IDC_START_SAVE_AS), &data) >= 0) wizard_.SetSaveAs(data);
      return true;
    default:
      return false;
  }
}

}  // namespace wizard
