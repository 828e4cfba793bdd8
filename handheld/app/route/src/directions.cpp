/*
 * Shows a loaded route in a modal dialog: a road route as a list of turns, a direct route as a
 * tree of points. OpenDirectionsDialog stores path and opener in the one state behind D(); Init
 * then prepares the controls, and Fill loads the route and chooses the view by its catalogue type.
 * Rows and nodes carry an index into the remembered points, which GoTo turns into a map position
 * before closing the dialog. DirectionsUpdateReadouts refreshes the panes and the selected row,
 * and stops early while the route-changed flag is set, so Fill clears that flag before calling it.
 */
#include "routes/directions.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "datadlg/datadlg.h"
#include "helpers/dialogs.h"
#include "helpers/paths.h"
#include "lists/lists.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "navigate/navigatemgr.h"
#include "platform/views.h"
#include "platform/wtext.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "routes/guidance.h"
#include "routes/routedb.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/help.h"

namespace {

constexpr int kHelpTopic = 15;
constexpr std::size_t kPathChars = 260;
constexpr std::size_t kLineChars = 80;  // every row, node and pane line, with its terminator
constexpr int kColumns = 6;
constexpr int kIcons = 6;
constexpr double kKmPerMile = 1.6093439798947875;
constexpr double kKmPerFoot = 0.0003048;
constexpr const char16_t* kErrorText = u"Error reading Route package";

// The one instance outlives the dialog. OpenDirectionsDialog sets path and opener anew, Init the
// window, widths and notification flag, and Fill the points and rows.
struct Directions {
  char16_t path[kPathChars] = {};
  // Null means closed. DirectionsIsOpen and the readouts test it, so Init sets it before the first
  // Fill and Close clears it before ending the dialog.
  HWND window = nullptr;
  HWND opener = nullptr;
  bool firstNotification = false;
  std::int32_t widths[kColumns] = {};
  // The points of the rows and tree nodes; their parameters index it.
  std::vector<geoPoint> points;
  // The list row of each real item, for following the next item.
  std::vector<int> itemRows;
  // Stays -1 when the route has fewer than two vias or the finish row could not be inserted.
  int finishRow = -1;
};

Directions& D() {
  static Directions d;
  return d;
}

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// A line of at most 79 characters.
std::u16string Cut(std::u16string text) {
  if (text.size() > kLineChars - 1) text.resize(kLineChars - 1);
  return text;
}

// Numbers through printf, names appended as 16-bit text.
template <class... A>
std::u16string Fmt(const char* format, A... args) {
  // Longer output is cut to 79 characters by snprintf. The format arrives as a plain pointer, so
  // the arguments have to match its conversions exactly.
  char buf[kLineChars];
  std::snprintf(buf, sizeof buf, format, args...);
  return platform::Widen(buf);
}

// Turns a null name into an empty string, so callers can join names to other text without testing
// them.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Feet as miles with hundredths, truncated after rounding to the hundredth.
std::u16string MilesText(std::int32_t feet) {
  // The half hundredth is added before the split so that rounding can carry into the whole miles:
  // 5254 feet is 0.99508, becomes 1.00008 and prints as 1.00.
  const double miles = feet / 5280.0 + 0.005;
  const int whole = static_cast<int>(miles);
  const int hundredths = static_cast<int>((miles - whole) * 100.0);
  return Fmt("%0d.%02d", whole, hundredths);
}

// Negative seconds stand for an unknown time. Otherwise 3725 seconds gives 1:02:05.
std::u16string TimeText(std::int32_t seconds) {
  if (seconds < 0) return u"N/A";
  return Fmt("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::u16string DistanceText(double km) {
  std::u16string out;
  qarnhh::FormatDistance(&out, km);
  return out;
}

std::u16string PositionText(geoPoint p) {
  std::u16string out;
  qarnhh::FormatPosition(p, &out, 12, qarnhh::PrefGetFormat());
  return out;
}

// The returned index is valid only until Fill empties the points, so controls holding such
// parameters are refilled from the same pass.
LPARAM Remember(geoPoint p) {
  D().points.push_back(p);
  return static_cast<LPARAM>(D().points.size() - 1);
}

// The route type of the file from the routes catalogue, 0 when not listed.
std::uint32_t CatalogueType(const char16_t* path) {
  const int n = qarnhh::CatalogCount(qarnhh::kKindRoutes);
  // The first entry whose file name matches decides; entries that cannot be read are passed over.
  for (int i = 0; i < n; ++i) {
    qarnhh::CatalogItemInfo item{};
    if (qarnhh::CatalogItemInfoAt(qarnhh::kKindRoutes, i, &item) && qarnhh::PathFileNamesEqual(item.name, path))
      return item.type;
  }
  return 0;
}

// An entry whose stored type is 0 counts as not listed, because 0 is also the answer for no match.
bool Listed(const char16_t* path) { return CatalogueType(path) != 0; }

void SetPane(HWND dialog, int id, const std::u16string& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

// --- The road route's list -------------------------------------------------

int AddRow(HWND list, int row, int image, const std::u16string& text, geoPoint p) {
  const int at = qarnhh::ListViewInsertItem(list, row, image, Cut(text).c_str(), 0);
  // The point is remembered only for a row that exists, and the parameter goes to the index the
  // control returned, not the one asked for.
  if (at >= 0) qarnhh::ListViewSetItemParam(list, at, Remember(p));
  return at;
}

void SetCell(HWND list, int row, int column, const std::u16string& text) {
  qarnhh::ListViewSetItemText(list, row, column, Cut(text).c_str());
}

void FillList(HWND dialog, const CNavigateMgr& nav) {
  HWND list = Control(dialog, IDC_DIRECTIONS_LIST);
  // Redrawing is off while rows are replaced and must be switched on again at the end, or the list
  // would not repaint.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  auto& d = D();
  const int count = nav.getNumberOfItin() - 1;  // the real items; the last index is the finish
  const int vias = nav.getNumberOfVias();
  // Rows start as -1, so an item whose insertion fails later reads as having no row.
  d.itemRows.assign(count > 0 ? count : 0, -1);
  int row = 0;
  geoPoint p{};
  if (vias > 0) {
    nav.getViaGeo(0, &p);
    if (AddRow(list, row, 0, u"START - " + Text(nav.getViaName(0)), p) >= 0) ++row;
  }
  // Via 0 is the start and the last via the finish, so only those between them get STOP rows. With
  // three vias and three items, the third starting a stage, the rows are START 0, items 1 and 2,
  // STOP 3, item 4 and FINISH 5; itemRows then holds 1, 2, 4.
  int nextVia = 1;
  for (int i = 0; i < count; ++i) {
    // An item after an inner via starts the next stage: its STOP row first.
    if (i > 0 && nav.getItinIsVia(i) == 1 && nextVia < vias - 1) {
      nav.getViaGeo(nextVia, &p);
      if (AddRow(list, row, 0, u"STOP - " + Text(nav.getViaName(nextVia)), p) >= 0) ++row;
      ++nextVia;
    }
    nav.getItinGeo(i, &p);
    const int at = AddRow(list, row, routes::DirectionsIconOf(nav.getItinCfcc(i)), Fmt("%d", i + 1), p);
    // The row counter is not advanced here, so the next insertion takes the place this one would
    // have had.
    if (at < 0) continue;
    d.itemRows[i] = at;
    const std::int32_t feet = nav.getItinDist(i);
    // Item distances run from the start of the route, so a leg is the difference to the item
    // before. Items at 5280 and 13200 feet give the second a leg of 1.50 miles and a total of
    // 2.50.
    const std::int32_t before = i > 0 ? nav.getItinDist(i - 1) : 0;
    SetCell(list, at, 1, Text(nav.getItinName(i)));
    SetCell(list, at, 2, MilesText(feet - before));
    SetCell(list, at, 3, TimeText(nav.getItinTime(i)));
    SetCell(list, at, 4, MilesText(feet));
    SetCell(list, at, 5, Text(nav.getItinDir(i)));
    ++row;
  }
  d.finishRow = -1;
  if (vias > 1) {
    nav.getViaGeo(vias - 1, &p);
    d.finishRow = AddRow(list, row, 0, u"FINISH - " + Text(nav.getViaName(vias - 1)), p);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// --- The direct route's tree ---------------------------------------------

void FillTree(HWND dialog, const CNavigateMgr& nav, const RouteState& state) {
  HWND tree = Control(dialog, IDC_DIRECTIONS_TREE);
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  struct Point {
    std::u16string name;
    geoPoint at;
    double km;  // from the start
  };
  // Start, items and finish are gathered first because a node's text needs the distance of the
  // point after it.
  std::vector<Point> points;
  const int count = nav.getNumberOfItin() - 1;
  const int vias = nav.getNumberOfVias();
  geoPoint p{};
  if (vias > 0) {
    nav.getViaGeo(0, &p);
    points.push_back({Text(nav.getViaName(0)), p, 0.0});
  }
  for (int i = 0; i < count; ++i) {
    nav.getItinGeo(i, &p);
    points.push_back({Text(nav.getItinName(i)), p, nav.getItinDist(i) * kKmPerFoot});
  }
  // Item distances come in feet and the route total in miles; both become kilometres so that they
  // can be subtracted.
  const double total = state.totalMiles * kKmPerMile;
  if (vias > 1) {
    nav.getViaGeo(vias - 1, &p);
    points.push_back({Text(nav.getViaName(vias - 1)), p, total});
  }
  for (std::size_t k = 0; k < points.size(); ++k) {
    // The node and its two children share this parameter, so selecting any of the three leads to
    // the same point.
    const LPARAM param = Remember(points[k].at);
    HTREEITEM node = qarnhh::TreeViewInsertItem(tree, Cut(points[k].name).c_str(), nullptr, param, true);
    if (!node) continue;
    qarnhh::TreeViewInsertItem(tree, Cut(PositionText(points[k].at)).c_str(), node, param, false);
    // A node describes the way to the next point. With points at 0, 3 and 5 km, the first shows a
    // segment of 3 and a total of 3, the second 2 and 5, and the last only the route distance.
    const std::u16string leg =
        k + 1 < points.size()
            ? u"Seg: " + DistanceText(points[k + 1].km - points[k].km) + u", Total: " + DistanceText(points[k + 1].km)
            : u"Route dist: " + DistanceText(total);
    qarnhh::TreeViewInsertItem(tree, Cut(leg).c_str(), node, param, false);
  }
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
}

// --- Filling ---------------------------------------------------------------

bool Fill(HWND dialog) {
  auto& d = D();
  // Cleared before anything can fail, so after a failed fill the rows still on screen have
  // parameters beyond the end, which GoTo rejects.
  d.points.clear();
  d.itemRows.clear();
  d.finishRow = -1;
  // A changed route gets a fresh state before loading; the old one is released first.
  if (routes::RouteChanged()) {
    RouteStateReleaseRoute();
    RouteStateCreate();
  }
  char16_t base[kPathChars] = {};
  qarnhh::PathGetBaseName(d.path, base);
  SetDlgItemTextW(dialog, IDC_DIRECTIONS_NAME, base);
  const std::uint32_t type = CatalogueType(d.path);
  const bool road = type == routes::kTypeRoad;
  // Only road and direct routes have a view here. For another type the flag becomes -1, which also
  // keeps guidance and the readouts off.
  if (!road && type != routes::kTypeDirect) {
    routes::SetRouteTypeFlag(-1);
    return false;
  }
  routes::SetRouteTypeFlag(road ? 1 : 0);
  const int list = road ? SW_SHOW : SW_HIDE;
  ShowWindow(Control(dialog, IDC_DIRECTIONS_LIST), list);
  ShowWindow(Control(dialog, IDC_DIRECTIONS_TRIP), list);
  ShowWindow(Control(dialog, IDC_DIRECTIONS_LEG), list);
  ShowWindow(Control(dialog, IDC_DIRECTIONS_TREE), road ? SW_HIDE : SW_SHOW);
  RouteState& state = RouteStateGet();
  // On failure the route-changed flag is left as it was, so a newly chosen file that does not load
  // stays marked as changed.
  if (!RouteLoad(&state, d.path) || !RouteNavigator()) return false;
  if (road)
    FillList(dialog, *RouteNavigator());
  else
    FillTree(dialog, *RouteNavigator(), state);
  state.loaded = 1;
  // Has to come before the readouts below, which otherwise report that no itinerary is loaded and
  // return.
  routes::SetRouteChanged(false);
  // Without a GPS fix the map centre serves as the position, in mode 2 so that the row and leg
  // text are filled too. With no map view, mode 0 is passed.
  if (!GpsHasFix()) {
    geoPoint centre{};
    MapView* view = MapViewGet();
    if (view) MapViewGetCenter(view, &centre);
    DirectionsUpdateReadouts(&centre, view ? 2 : 0);
  }
  state.selectedRow = -1;
  return true;
}

void FillOrTell(HWND dialog) {
  if (!Fill(dialog)) MessageBoxW(dialog, kErrorText, u"I/O Error", MB_OK | MB_ICONINFORMATION);
}

// --- Messages --------------------------------------------------------------

void Init(HWND dialog) {
  qarnhh::DialogMakeFullScreen(dialog);
  auto& d = D();
  d.window = dialog;
  d.firstNotification = true;
  for (int c = 0; c < kColumns; ++c) d.widths[c] = qarnhh::SettingsGetColumnWidth(c);
  HWND list = Control(dialog, IDC_DIRECTIONS_LIST);
  qarnhh::ListViewSetImageList(list, kIcons, IDB_DIRECTIONS);  // its failure leaves rows without icons
  qarnhh::ListViewAddDirectionColumns(list, d.widths, kColumns);
  // Comes last because filling needs the columns and icons in place and the window recorded for
  // the readouts.
  FillOrTell(dialog);
}

void Close(HWND dialog, INT_PTR result) {
  HWND list = Control(dialog, IDC_DIRECTIONS_LIST);
  // Widths are stored only for a road route, as the list is hidden for a direct one.
  if (routes::RouteTypeFlag() == 1) {
    for (int c = 0; c < kColumns; ++c)
      qarnhh::SettingsSetColumnWidth(c, static_cast<std::int32_t>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)));
    qarnhh::SettingsSave(qarnhh::kSectionNav);
  }
  qarnhh::ListViewFreeImageList(list);
  D().window = nullptr;
  EndDialog(dialog, result);
}

void FindFile(HWND dialog) {
  char16_t picked[kPathChars] = {};
  // A cancelled or failed pick leaves the dialog showing its present route.
  if (!qarnhh::DataOpenFilePicker(qarnhh::kKindRoutes, picked, qarnhh::kMyDocuments)) return;
  // A route already listed is shown as it is; another must be taken into
  // the catalogue first.
  if (!Listed(picked) && !qarnhh::CatalogAddAndLoad(qarnhh::kKindRoutes, picked)) {
    MessageBoxW(dialog, kErrorText, u"I/O Error", MB_OK | MB_ICONINFORMATION);
    return;
  }
  auto& d = D();
  std::size_t i = 0;
  for (; i + 1 < kPathChars && picked[i]; ++i) d.path[i] = picked[i];
  d.path[i] = 0;
  // Makes Fill start from a fresh route state even if the same file was picked again.
  routes::SetRouteChanged(true);
  FillOrTell(dialog);
}

// Shows a row's point on the map and closes the dialog and its opener.
void GoTo(HWND dialog, LPARAM param) {
  auto& d = D();
  // Covers parameters left from rows whose points have since been cleared, as well as negative
  // ones.
  if (param < 0 || static_cast<std::size_t>(param) >= d.points.size()) return;
  const geoPoint p = d.points[static_cast<std::size_t>(param)];
  MsgPanelShow(PositionText(p).c_str(), nullptr, kMsgPanelUpdate);
  if (MapView* view = MapViewGet()) {
    MapGotoPoint(view, p, nullptr, 0);
    MapViewRedraw(view);
  }
  // The opener is ended too so that the map comes into view, unless the opener is the main window
  // itself, which is no dialog to end.
  if (d.opener && d.opener != MapViewMainWindow()) EndDialog(d.opener, IDOK);
  Close(dialog, IDOK);
}

BOOL Notify(HWND dialog, const NMHDR& hdr, LPARAM lParam) {
  if (hdr.idFrom == IDC_DIRECTIONS_LIST && hdr.code == NM_CLICK) {
    const auto& nm = *reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The index is -1 for a click outside the rows, which is then taken as handled without doing
    // anything.
    if (nm.iItem >= 0) GoTo(dialog, qarnhh::ListViewGetItemParam(hdr.hwndFrom, nm.iItem));
    return TRUE;
  }
  if (hdr.idFrom == IDC_DIRECTIONS_TREE && hdr.code == TVN_SELCHANGED) {
    // One selection change per opening is swallowed, since acting on it would close the dialog
    // through GoTo. Init alone sets the flag again; a refill does not.
    if (D().firstNotification) {
      D().firstNotification = false;
      return TRUE;
    }
    const auto& nm = *reinterpret_cast<const NMTREEVIEWW*>(lParam);
    if (nm.itemNew.hItem) GoTo(dialog, nm.itemNew.lParam);
    return TRUE;
  }
  return FALSE;
}

BOOL DirectionsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dialog);
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_NOTIFY:
      return lParam ? Notify(dialog, *reinterpret_cast<const NMHDR*>(lParam), lParam) : FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          // Cancel also reports IDOK: the dialog only displays, so there is nothing to discard.
          Close(dialog, IDOK);
          return TRUE;
        case IDC_DIRECTIONS_FINDFILE:
          FindFile(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

HWND routes::DirectionsWindow() { return D().window; }

// Maps a class code to an image index from 0 to 5, within the kIcons images of the list. Unknown
// codes share image 0 with the START, STOP and FINISH rows.
int routes::DirectionsIconOf(std::int32_t classCode) {
  switch (classCode) {
    case 0:
    case 2:
      return 1;
    case 1:
      return 3;
    case 3:
    case 4:
    case 5:
      return 4;
    case 6:
      return 2;
    case 7:
    case 8:
      return 5;
    default:
      return 0;
  }
}

bool DirectionsIsOpen() { return D().window != nullptr; }

// Returns 0 when the dialog is closed, the route is not a road route or it has yet to be loaded,
// and 1 otherwise. A mode below 2 leaves the row selection alone and shows the leg as not
// available.
std::int32_t DirectionsUpdateReadouts(geoPoint* fix, std::int32_t mode) {
  HWND dialog = D().window;
  if (!dialog || routes::RouteTypeFlag() != 1) return 0;
  if (routes::RouteChanged()) {
    SetPane(dialog, IDC_DIRECTIONS_TRIP, u"No itinerary file loaded");
    return 0;
  }
  const RouteState& state = RouteStateGet();
  const bool tracking = TrackingGetState() != 0;
  char16_t trip[160] = {};
  RouteTripText(&state, state.totalTime, state.totalMiles, trip, std::size(trip), tracking);
  SetPane(dialog, IDC_DIRECTIONS_TRIP, trip);
  CNavigateMgr* nav = RouteNavigator();
  // Without tracking, a position or a navigator, the trip totals written above are the whole
  // readout.
  if (!tracking || !fix || !nav) return 1;
  char16_t line1[kLineChars] = {}, line2[kLineChars] = {};
  const std::int32_t n = routes::NavComputeGuidance(*fix, line1, line2);
  if (mode >= 2) {
    // The row of the item guidance heads for.
    const auto& rows = D().itemRows;
    // The special codes are tested before n is used as an item index. Item 2 in the example rows
    // 1, 2, 4 selects row 4; a code matching nothing leaves -1.
    int row = -1;
    if ((n == routes::kGuidanceUnknownStart || n == routes::kGuidanceFirstItem) && !rows.empty())
      row = rows[0];
    else if (n == routes::kGuidanceLastLeg)
      row = D().finishRow;
    else if (n >= 0 && static_cast<std::size_t>(n) < rows.size())
      row = rows[static_cast<std::size_t>(n)];
    qarnhh::ListViewSelectRow(Control(dialog, IDC_DIRECTIONS_LIST), row);
  }
  if (n != routes::kGuidanceOffRoute && n != 0 && mode >= 2) {
    const bool oneLine = n == routes::kGuidanceUnknownStart || n == routes::kGuidanceLastLeg;
    SetPane(dialog, IDC_DIRECTIONS_LEG, oneLine ? std::u16string(line1) : Text(line1) + u"\r\n" + Text(line2));
    if (n == routes::kGuidanceUnknownStart)
      RouteTripText(&state, state.totalTime, state.totalMiles, trip, std::size(trip), false);
    else
      RouteTripText(&state, static_cast<Int32>(nav->getTimeLeftInTrip()), nav->getDistanceLeftInTrip(), trip,
                    std::size(trip), true);
    SetPane(dialog, IDC_DIRECTIONS_TRIP, trip);
  } else {
    SetPane(dialog, IDC_DIRECTIONS_LEG, u"    Leg Information N/A");
  }
  return 1;
}

void OpenDirectionsDialog(HWND owner, const char16_t* path) {
  auto& d = D();
  if (!path) return;
  // The list shows the loaded route: any other file must be loaded first,
  // whatever the dialog showed last or tracking follows.
  if (!qarnhh::PathFileNamesEqual(path, RouteActiveFileName()) || !RouteNavigator()) routes::SetRouteChanged(true);
  // Copies at most 259 characters and keeps the last place for the terminator.
  std::size_t i = 0;
  for (; i + 1 < kPathChars && path[i]; ++i) d.path[i] = path[i];
  d.path[i] = 0;
  d.opener = owner;
  // Blocks until the dialog ends, so what follows sees whichever route the user left loaded.
  DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_DIRECTIONS), owner, &DirectionsProc, 0);
  // Also covers a dialog that ended, or never opened, without passing through Close.
  d.window = nullptr;
  // Guidance follows the tracked route: load it again when the dialog
  // showed another.
  if (TrackingGetState() && TrackingGetFile()[0] &&
      (!RouteNavigator() || !qarnhh::PathFileNamesEqual(TrackingGetFile(), RouteActiveFileName())))
    TrackingLoadRoute(TrackingGetFile(), routes::Tracking().mode >= 0 ? routes::Tracking().mode : 1);
}
