// The Data dialog: its list of one catalogue, the buttons that follow the
// selection, and the dispatch of its commands.
#include "datadlg/datadlg.h"

#include <algorithm>

#include "helpers/dialogs.h"
#include "helpers/paths.h"
#include "internal.h"
#include "lists/lists.h"
#include "map/data.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/help.h"
#include "waypoint/waypoint.h"

namespace qarnhh::datadlg {
namespace {

// Shows one catalogue as a list and keeps the buttons in step with the selection. DataDialogRun
// stores the kind in the catalogue manager before the modal dialog starts, and the handlers read
// kind and selection back from there, so the dialog keeps no state of its own. The dialog
// procedure passes set-up, taps and commands on; a command on an item runs only with a selection,
// and the actions call back into the filling, selecting and button functions here. Rows must be
// filled before the remembered one is selected, because filling starts by deleting them.
constexpr int kHelpTopic = 1;
// The buttons that need a selected item. DisableActions switches off this set, and Command uses it
// to tell an action from other control ids.
constexpr int kActions[] = {IDC_DATA_GOTO, IDC_DATA_RENAME, IDC_DATA_DELETE,
                            IDC_DATA_DETAILS, IDC_DATA_SHOW, IDC_DATA_HIDE};
// Entries stand in the order of the kind constants, because the index in the drop-down list is
// used as the kind, both when setting and when reading it.
constexpr const char16_t* kKindNames[] = {u"Maps", u"Routes", u"Wpts", u"GPS Logs"};
// Sizes over which an item shows the "large" image.
constexpr std::uint32_t kLargeMap = 1000000;
// The limit itself is not large: a route of size 10000 keeps the plain image, one of 10001 gets
// the large one.
constexpr std::uint32_t kLargeRoute = 10000;
constexpr std::uint32_t kLargeLog = 20000;
constexpr int kWaypointNameChars = 24;

// These values are indexes into the list's four images, so their order must match the bitmap
// loaded in Init.
enum Image { kImageItem = 0, kImageInUse = 1, kImageLarge = 2, kImageTracked = 3 };

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_DATA_LIST); }

bool SameFileName(const char16_t* a, const char16_t* b) { return PathFileNamesEqual(a, b); }

bool InUse(int kind, const CatalogItemInfo& item) {
  switch (kind) {
    case kKindMaps: {
      if (MapView* view = MapViewGet()) {
        // A map counts as in use when the map is querying its source, or else when its name
        // matches the view's own path. An empty path matches nothing.
        if (mapSourceIsQueried(MapGetHandle(), item.ref)) return true;
        return view->mapPath[0] && SameFileName(item.name, view->mapPath);
      }
      return false;
    }
    case kKindRoutes:
      return SameFileName(item.name, SettingsGetActiveItin());
    case kKindLogs:
      return SameFileName(item.name, SettingsGetActiveTrack());
    default:
      return false;
  }
}

bool Tracked(int kind, const CatalogItemInfo& item) {
  if (kind == kKindRoutes) return TrackingIsActiveFor(item.name) != 0;
  if (kind != kKindWaypoints || !TrackingIsToLocation()) return false;
  geoPoint position{}, target{}, at{};
  return TrackingGetTarget(&position, &target) && target.y != 0 && WaypointFileGetPosition(item.name, &at) &&
         at.x == target.x;
}

bool Large(int kind, const CatalogItemInfo& item) {
  switch (kind) {
    case kKindMaps:
      return item.size > kLargeMap;
    case kKindRoutes:
      return item.size > kLargeRoute;
    case kKindLogs:
      return item.size > kLargeLog;
    default:
      return false;
  }
}

// One image has to stand for several states, so the most telling wins. A tracked, active route of
// size 15000 shows 3; once tracking ends it shows 1, and once hidden 2.
int ImageOf(int kind, const CatalogItemInfo& item) {
  if (Tracked(kind, item)) return kImageTracked;
  if (InUse(kind, item)) return kImageInUse;
  if (Large(kind, item)) return kImageLarge;
  return kImageItem;
}

std::u16string TypeText(int kind, const CatalogItemInfo& item) {
  switch (kind) {
    case kKindMaps:
      // The street and topo bits; the loaded bit beside them is not read.
      if (item.flags & kCatalogFlagStreet) return u"Rudaza map";
      if (item.flags & kCatalogFlagTopo) return u"Topo map";
      return u"Type n/a";
    case kKindRoutes:
      if (item.type == kTypeRteP) return u"Direct Rte";
      if (item.type == kTypeRteS) return u"Road Rte";
      return u"Type n/a";
    case kKindWaypoints: {
      const char16_t* stored = WaypointFileGetName(item.name);
      // A missing name counts as empty, and a long one is cut to 24 characters. An empty name is
      // then shown as blanks.
      std::u16string name = stored ? std::u16string(stored).substr(0, kWaypointNameChars) : std::u16string();
      return name.empty() ? u"         " : name;
    }
    case kKindLogs:
      return u"GPS route";
    default:
      return {};
  }
}

void SetFirstButton(HWND dialog, int kind) {
  SetDlgItemTextW(dialog, IDC_DATA_FINDFILE, kind == kKindMaps ? u"Directories" : u"Find File");
}

void Refresh(HWND dialog, int kind) {
  // Set once before the filling, so the buttons suit the new kind meanwhile, and again at the end,
  // when the list and its selection are settled.
  UpdateButtons(dialog, kind);
  SetFirstButton(dialog, kind);
  FillList(dialog, kind);
  SelectRemembered(dialog, kind);
  UpdateButtons(dialog, kind);
}

void Init(HWND dialog) {
  DialogMakeFullScreen(dialog);
  const int kind = CatalogDialogKind();
  UpdateButtons(dialog, kind);
  SetFirstButton(dialog, kind);
  HWND source = GetDlgItem(dialog, IDC_DATA_SOURCE);
  // Holds back painting while the names are added, so the box is drawn once and not after each.
  SendMessageW(source, WM_SETREDRAW, FALSE, 0);
  for (const char16_t* name : kKindNames) SendMessageW(source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessageW(source, WM_SETREDRAW, TRUE, 0);
  SendMessageW(source, CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
  HWND list = List(dialog);
  ListViewSetImageList(list, 4, IDB_DATA_LIST);  // its failure leaves rows without images
  // Without columns there is nothing to fill, but the dialog still opens and can be closed or
  // switched to another kind.
  if (!DataListSetColumns(list)) {
    MessageBoxW(dialog, u"Error creating list view", u"Init error", MB_OK);
  } else {
    FillList(dialog, kind);
    SelectRemembered(dialog, kind);
  }
  UpdateButtons(dialog, kind);
  ShowWindow(GetDlgItem(dialog, IDC_DATA_LOADING), SW_HIDE);
  SetFocus(list);
}

void Tapped(HWND dialog, const NMLISTVIEW& nm) {
  const int kind = CatalogDialogKind();
  // A tap beside the rows disables the actions but leaves the remembered selection in the
  // catalogue manager.
  if (nm.iItem < 0) {
    DisableActions(dialog);
    return;
  }
  char16_t text[kCatalogNameChars] = {};
  ListViewGetItemText(nm.hdr.hwndFrom, nm.iItem, text, kCatalogNameChars);
  if (!text[0]) return;
  // The row number is taken as the catalogue position, the same number FillList inserted the row
  // at.
  CatalogSelect(kind, nm.iItem);
  UpdateButtons(dialog, kind);
}

void Command(HWND dialog, int id, int code) {
  const int kind = CatalogDialogKind();
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, 1);
    return;
  }
  if (id == IDC_DATA_SOURCE) {
    // The drop-down list also reports focus changes, opening and closing; only a new choice
    // matters here.
    if (code != CBN_SELCHANGE) return;
    const int chosen = static_cast<int>(SendDlgItemMessageW(dialog, IDC_DATA_SOURCE, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL returns -1 when nothing is chosen, which must not be stored as a kind.
    if (chosen < kKindMaps || chosen > kKindLogs) return;
    CatalogSetDialogKind(chosen);
    Refresh(dialog, chosen);
    return;
  }
  // Handled ahead of the selection check, since adding a file or choosing folders has to work with
  // an empty list.
  if (id == IDC_DATA_FINDFILE) {
    FindFileOrDirectories(dialog, kind);
    SetFocus(List(dialog));
    return;
  }
  if (std::find(std::begin(kActions), std::end(kActions), id) == std::end(kActions)) return;
  if (!CatalogHasSelection(kind)) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetFocus(List(dialog));
    return;
  }
  switch (id) {
    case IDC_DATA_GOTO:
      GoTo(dialog, kind);
      return;  // the dialog has ended
    case IDC_DATA_SHOW:
      Show(dialog, kind);
      break;
    case IDC_DATA_HIDE:
      Hide(dialog, kind);
      break;
    case IDC_DATA_DETAILS:
      Details(dialog, kind);
      break;
    case IDC_DATA_DELETE:
      Delete(dialog, kind);
      break;
    case IDC_DATA_RENAME:
      Rename(dialog, kind);
      break;
    default:
      break;
  }
  // The command may have run further dialogs, so the window is checked before the focus goes back
  // to the list.
  if (IsWindow(dialog)) SetFocus(List(dialog));
}

}  // namespace

// Takes a copy of the selection that stays valid while a command changes the catalogue. position
// is the place in the list, index the catalogue's own number for it; any is true only when the
// item's details could be read too.
Selected SelectionOf(int kind) {
  Selected s;
  char16_t path[kCatalogNameChars] = {};
  s.position = CatalogGetSelection(kind, path);
  if (s.position < 0) return s;
  s.path = path;
  s.index = CatalogIndexAtPosition(kind, static_cast<std::uint16_t>(s.position));
  s.any = CatalogItemInfoAt(kind, s.index, &s.info);
  return s;
}

std::u16string BaseName(const char16_t* path) {
  char16_t base[kPathChars] = {};
  PathGetBaseName(path, base);
  return base;
}

void FillList(HWND dialog, int kind) {
  // Done before counting, so that leftover finish waypoints get no row once tracking no longer
  // runs to a location.
  if (kind == kKindWaypoints && !TrackingIsToLocation()) CatalogRemoveFinishWpts();
  HWND list = List(dialog);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const int count = CatalogCount(kind);
  for (int position = 0; position < count; ++position) {
    CatalogItemInfo item{};
    if (!CatalogItemInfoAt(kind, CatalogIndexAtPosition(kind, static_cast<std::uint16_t>(position)), &item)) continue;
    const int row = ListViewInsertItem(list, position, ImageOf(kind, item), BaseName(item.name).c_str(), 0);
    // The type goes in the second column, and only when the row was really inserted.
    if (row >= 0) ListViewSetItemText(list, row, 1, TypeText(kind, item).c_str());
  }
}

void SelectRemembered(HWND dialog, int kind) {
  char16_t path[kCatalogNameChars] = {};
  const int position = CatalogGetSelection(kind, path);
  if (position >= 0) ListViewSelectRow(List(dialog), position);
}

void UpdateButtons(HWND dialog, int kind) {
  const bool any = CatalogHasSelection(kind);
  EnableWindow(GetDlgItem(dialog, IDC_DATA_GOTO), any);
  EnableWindow(GetDlgItem(dialog, IDC_DATA_RENAME), any);
  EnableWindow(GetDlgItem(dialog, IDC_DATA_DELETE), any);
  // Details has no case for maps, so its button stays off for them.
  EnableWindow(GetDlgItem(dialog, IDC_DATA_DETAILS), any && kind != kKindMaps);
  bool show = false, hide = false;
  if (any && (kind == kKindRoutes || kind == kKindLogs)) {
    char16_t path[kCatalogNameChars] = {};
    CatalogGetSelection(kind, path);
    const bool active = SameFileName(path, kind == kKindRoutes ? SettingsGetActiveItin() : SettingsGetActiveTrack());
    // Show and Hide are opposites: the active route or log can only be hidden, another one only
    // shown. For maps and waypoints both stay off.
    hide = active;
    show = !active;
  }
  EnableWindow(GetDlgItem(dialog, IDC_DATA_SHOW), show);
  EnableWindow(GetDlgItem(dialog, IDC_DATA_HIDE), hide);
}

void DisableActions(HWND dialog) {
  for (int id : kActions) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

}  // namespace qarnhh::datadlg

namespace qarnhh {

BOOL DataDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      datadlg::Init(dialog);
      return FALSE;  // the list has the focus
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // Sender and code are checked first, because lParam is read as an NMLISTVIEW only for a
      // click in the list; other notifications may carry a shorter structure.
      if (hdr && hdr->idFrom == IDC_DATA_LIST && hdr->code == NM_CLICK)
        datadlg::Tapped(dialog, *reinterpret_cast<const NMLISTVIEW*>(lParam));
      return TRUE;
    }
    case WM_COMMAND:
      datadlg::Command(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, datadlg::kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // WM_DESTROY reaches the dialog before its child windows are destroyed, so the list can
      // still be asked for its images.
      ListViewFreeImageList(datadlg::List(dialog));
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR DataDialogRun(int menuId) {
  const int kind = menuId == IDM_DATA_ROUTES ? kKindRoutes
                   : menuId == IDM_DATA_WPTS ? kKindWaypoints
                   : menuId == IDM_DATA_LOGS ? kKindLogs
                                             : kKindMaps;
  // Must come before the dialog is created, as Init reads the kind from the catalogue manager
  // during WM_INITDIALOG.
  CatalogSetDialogKind(kind);
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_DATA), MapViewMainWindow(), &DataDialogProc, 0);
}

}  // namespace qarnhh
