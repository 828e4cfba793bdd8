// The "Select Track" dialog: the source, its list, and the button that
// starts tracking to what is chosen or stops what runs.
#include "routes/trackdlg.h"

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "find/find.h"
#include "helpers/dialogs.h"
#include "helpers/paths.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "route/geodesy.h"
#include "routes/guidance.h"
#include "routes/tracking.h"
#include "shell/help.h"
#include "waypoint/waypoint.h"

namespace {

using routes::Tracking;

constexpr int kHelpTopic = 16;
// The index of a combo line is stored as Tracking().source and used to select the line again in
// Open, so this order has to match the routes::kSource values.
constexpr const char16_t* kSources[] = {u"Find...", u"Wpts", u"Direct Routes", u"Road Routes"};
// Route catalogue names are looked up under the listed base name with these
// endings, in this order.
constexpr const char16_t* kRouteEndings[] = {u".rte", u".PDB", u".RTE"};

// The file of each line of the "Wpts" list. Two waypoints may share a name,
// and one without a name is listed by its file's base name, so a line is
// read from its own file and never looked up by its text.
std::vector<std::u16string> g_waypointFiles;

std::u16string BaseName(const std::u16string& path) {
  char16_t base[qarnhh::kPathChars];
  qarnhh::PathGetBaseName(path.c_str(), base);
  return base;
}

// The flag and the caption change together here. The dialog procedure decides between starting and
// stopping by the flag, not by the caption.
void SetButton(HWND dialog, bool starts) {
  Tracking().buttonStarts = starts ? 1 : 0;
  SetDlgItemTextW(dialog, IDC_TRACK_BUTTON, starts ? u"Start Tracking" : u"Stop Tracking");
}

// The button offers a start when neither a route nor a location is tracked. The direction choice
// is enabled for direct routes, and the distance is shown for the two sources that give a
// location.
void SetControls(HWND dialog, std::int32_t source) {
  const auto& t = Tracking();
  SetButton(dialog, !t.route && !t.location);
  const bool toLocation = source == routes::kSourceFind || source == routes::kSourceWaypoints;
  const bool direct = source == routes::kSourceDirectRoutes;
  for (int id : {IDC_TRACK_TOWARDS, IDC_TRACK_START, IDC_TRACK_FINISH}) EnableWindow(GetDlgItem(dialog, id), direct);
  for (int id : {IDC_TRACK_DISTANCE_LABEL, IDC_TRACK_DISTANCE})
    ShowWindow(GetDlgItem(dialog, id), toLocation ? SW_SHOW : SW_HIDE);
  if (direct) CheckRadioButton(dialog, IDC_TRACK_START, IDC_TRACK_FINISH, t.towardsStart ? IDC_TRACK_START : IDC_TRACK_FINISH);
}

void AddLine(HWND list, const std::u16string& text) {
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FillWaypoints(HWND list) {
  // The "Finish " waypoints of earlier Find targets go, unless one is the
  // target being tracked.
  if (!Tracking().location) qarnhh::CatalogRemoveFinishWpts();
  // Counted after the removal above, which can shorten the catalogue.
  const int count = qarnhh::CatalogCount(qarnhh::kKindWaypoints);
  for (int i = 0; i < count; ++i) {
    const std::u16string path = qarnhh::CatalogItemName(qarnhh::kKindWaypoints, i);
    const char16_t* name = WaypointFileGetName(path.c_str());
    AddLine(list, name && name[0] ? std::u16string(name) : BaseName(path));
    // Pushed in step with AddLine, so line i of the list belongs to entry i here. This holds as
    // long as the list box keeps its lines in the order they were added.
    g_waypointFiles.push_back(path);
  }
}

// Filters by leaving one type out: the direct list drops kTypeRteS and the road list drops
// kTypeRteP, so an entry of some third type would appear in both. Lines show the base name alone,
// which is why ChooseRoute has to search for the ending again.
void FillRoutes(HWND list, std::int32_t source) {
  const std::uint32_t leftOut = source == routes::kSourceDirectRoutes ? qarnhh::kTypeRteS : qarnhh::kTypeRteP;
  const int count = qarnhh::CatalogCount(qarnhh::kKindRoutes);
  for (int i = 0; i < count; ++i) {
    qarnhh::CatalogItemInfo info;
    if (!qarnhh::CatalogItemInfoAt(qarnhh::kKindRoutes, i, &info) || info.type == leftOut) continue;
    AddLine(list, BaseName(info.name));
  }
}

// Rebuilds the list for a source. Drawing is switched off while lines are added, and the closing
// InvalidateRect paints the finished list once.
void FillList(HWND dialog, std::int32_t source) {
  HWND list = GetDlgItem(dialog, IDC_TRACK_LIST);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Emptied for every source, so files of an earlier waypoint list cannot be matched with new
  // lines.
  g_waypointFiles.clear();
  switch (source) {
    case routes::kSourceFind:
      if (Tracking().findValid) AddLine(list, Tracking().findText);
      break;
    case routes::kSourceWaypoints:
      FillWaypoints(list);
      break;
    case routes::kSourceDirectRoutes:
    case routes::kSourceRoadRoutes:
      FillRoutes(list, source);
      break;
    default:
      break;
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Open(HWND dialog) {
  qarnhh::DialogMakeFullScreen(dialog);
  const std::int32_t source = Tracking().source;
  SetControls(dialog, source);
  HWND combo = GetDlgItem(dialog, IDC_TRACK_SOURCE);
  for (const char16_t* s : kSources) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // CB_SETCURSEL sends no CBN_SELCHANGE, so ChooseSource does not run and the Find dialog stays
  // shut; the list is therefore filled directly below.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(source), 0);
  FillList(dialog, source);
}

// Choosing Find runs the Find dialog at once, on top of this one. Its result is kept in
// Tracking(), so the line is there again when this dialog is reopened.
void ChooseSource(HWND dialog) {
  auto& t = Tracking();
  t.source = static_cast<std::int32_t>(SendDlgItemMessageW(dialog, IDC_TRACK_SOURCE, CB_GETCURSEL, 0, 0));
  if (t.source == routes::kSourceFind) {
    char16_t text[32] = {};
    geoPoint at{};
    // When the search gives no result, findValid becomes 0 and FillList leaves the list empty.
    t.findValid = qarnhh::FindDialogRun(dialog, text, &at) ? 1 : 0;
    if (t.findValid) {
      // copy() writes no terminator, so it is limited to one character less than the buffer and
      // the end is set by hand at the returned length.
      const std::size_t n = std::u16string(text).copy(t.findText, routes::kFindTextChars - 1);
      t.findText[n] = 0;
      t.findPoint = at;
      t.target = at;
    }
  }
  SetControls(dialog, t.source);
  FillList(dialog, t.source);
}

// Sources of a location show how far the target lies from the screen
// centre.
void ShowDistance(HWND dialog) {
  geoPoint centre{};
  if (MapView* view = MapViewGet()) MapViewGetCenter(view, &centre);
  const geoPoint& target = Tracking().target;
  double km = 0;
  // A zero coordinate counts as not set, and the distance then shows as 0 km instead of being
  // measured from an unset point.
  if (centre.x && centre.y && target.x && target.y) km = geodesy::GeoDistanceKm(&centre, &target);
  std::u16string text;
  qarnhh::FormatDistance(&text, km);
  SetDlgItemTextW(dialog, IDC_TRACK_DISTANCE, text.c_str());
}

// Turns a listed base name back into a catalogue entry: "Main St-Elm St" is tried with .rte, then
// .PDB, then .RTE, and the first hit wins. The file goes to TrackingSetFile and the index to
// selectedRoute.
void ChooseRoute(const std::u16string& line) {
  auto& t = Tracking();
  int index = -1;
  for (const char16_t* ending : kRouteEndings) {
    index = qarnhh::CatalogFindName(qarnhh::kKindRoutes, (line + ending).c_str());
    if (index >= 0) break;
  }
  // Reset before the outcome is known, so a failed lookup leaves -1, which StartRoute refuses, and
  // not the route chosen earlier.
  t.selectedRoute = -1;
  if (index < 0) return;
  const std::u16string path = qarnhh::CatalogItemName(qarnhh::kKindRoutes, index);
  TrackingSetFile(path.c_str());
  if (!path.empty()) t.selectedRoute = index;
}

// Copies the chosen line into the tracking state; tracking itself starts with the button.
void ChooseLine(HWND dialog) {
  auto& t = Tracking();
  HWND list = GetDlgItem(dialog, IDC_TRACK_LIST);
  const int line = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL answers with a negative number when no line is selected.
  if (line < 0) return;
  switch (t.source) {
    case routes::kSourceFind:
      t.target = t.findPoint;
      break;
    case routes::kSourceWaypoints: {
      geoPoint at{};
      // If the line has no file or its position cannot be read, the earlier target stays.
      if (static_cast<std::size_t>(line) < g_waypointFiles.size() &&
          WaypointFileGetPosition(g_waypointFiles[line].c_str(), &at))
        t.target = at;
      break;
    }
    case routes::kSourceDirectRoutes:
    case routes::kSourceRoadRoutes: {
      char16_t text[qarnhh::kPathChars] = {};
      // LB_GETTEXTLEN does not count the terminator, so a length below kPathChars means the text
      // and its terminator fit the buffer. A longer line is not fetched.
      if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0) < qarnhh::kPathChars)
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
      ChooseRoute(text);
      break;
    }
    default:
      break;
  }
  if (t.source == routes::kSourceFind || t.source == routes::kSourceWaypoints) ShowDistance(dialog);
}

// TrackingStop and TrackingStopLocation leave the flags alone, so they are cleared here. The
// dialog stays open with its button back to starting.
void StopTracking(HWND dialog) {
  auto& t = Tracking();
  if (t.route) {
    TrackingStop();
    t.route = 0;
  } else if (t.location) {
    TrackingStopLocation();
    t.location = 0;
  }
  SetButton(dialog, true);
}

bool Agree(HWND dialog, const char16_t* question) {
  return MessageBoxW(dialog, question, nullptr, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// A route and a location are not tracked together, so a running route is ended first, if the user
// agrees.
bool StartLocation(HWND dialog) {
  auto& t = Tracking();
  if (t.route) {
    if (!Agree(dialog, u" Tracking to a location will end route tracking session.")) return false;
    TrackingStop();
    t.route = 0;
  }
  // A Find target has no waypoint file of its own, so one named with "Finish " is added;
  // FillWaypoints clears such entries later.
  if (t.source == routes::kSourceFind) WaypointAddAtPoint(t.target, u"Finish ");
  // The flag has to be set before the call, because TrackingGetTarget gives nothing while it is 0.
  t.location = 1;
  TrackingStartLocation();
  return true;
}

// Starts in three steps: open the catalogue entry, load its route, then set the view's target. A
// failure in one of them returns false, and StartTracking keeps the dialog open.
bool StartRoute(HWND dialog) {
  auto& t = Tracking();
  if (t.selectedRoute == -1) {
    MessageBoxW(dialog, u"Problem tracking against selected file", u"Tracking Error", MB_OK | MB_ICONSTOP);
    return false;
  }
  if (t.location) {
    if (!Agree(dialog, u"Tracking to a location will end route tracking session.")) return false;
    TrackingStopLocation();
    t.location = 0;
  }
  if (!qarnhh::CatalogOpenRouteAt(t.selectedRoute)) return false;
  const std::int32_t road = t.source == routes::kSourceRoadRoutes ? 1 : 0;
  if (!TrackingLoadRoute(qarnhh::CatalogGetSelectedRoutePath(), road)) return false;
  // TrackingStartRoute refuses to run while this flag is 0, so it is set first and taken back if
  // the start fails.
  t.route = 1;
  if (!TrackingStartRoute(road)) t.route = 0;
  return t.route != 0;
}

// Asks the list box itself for a selection, since choices from an earlier opening may still be
// held in Tracking(). The dialog closes after a successful start.
void StartTracking(HWND dialog) {
  if (SendDlgItemMessageW(dialog, IDC_TRACK_LIST, LB_GETCURSEL, 0, 0) < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  bool started = false;
  switch (Tracking().source) {
    case routes::kSourceFind:
    case routes::kSourceWaypoints:
      started = StartLocation(dialog);
      break;
    case routes::kSourceDirectRoutes:
    case routes::kSourceRoadRoutes:
      started = StartRoute(dialog);
      break;
    default:
      MessageBeep(MB_ICONEXCLAMATION);
      return;
  }
  if (!started) return;
  SetButton(dialog, false);
  EndDialog(dialog, IDC_TRACK_BUTTON);
}

BOOL TrackingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_TRACK_SOURCE:
          if (HIWORD(wParam) == CBN_SELCHANGE) ChooseSource(dialog);
          return TRUE;
        case IDC_TRACK_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) ChooseLine(dialog);
          return TRUE;
        case IDC_TRACK_START:
        case IDC_TRACK_FINISH:
          // Stored at once, but the direction is read when TrackingStartRoute runs, so a route
          // already being tracked keeps its target.
          TrackingSetTowardsStart(LOWORD(wParam) == IDC_TRACK_START ? 1 : 0);
          return TRUE;
        case IDC_TRACK_BUTTON:
          if (Tracking().buttonStarts)
            StartTracking(dialog);
          else
            StopTracking(dialog);
          return TRUE;
        // OK closes the dialog without starting or stopping anything.
        case IDOK:
          EndDialog(dialog, 1);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void TrackingDialogRun() {
  DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_SELECT_TRACK), MapViewMainWindow(), &TrackingDialogProc, 0);
}
