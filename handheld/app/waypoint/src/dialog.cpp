// The "Wpt Info" dialog: a new waypoint at a tapped point, or the waypoint
// of a file edited in place.
#include "waypoint/dialog.h"

#include <algorithm>
#include <string>

#include "coords/units.h"
#include "coordsdlg/coordsdlg.h"
#include "helpers/dialogs.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "prefs/prefs.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "waypoint/waypoint.h"

using qarnhh::DegreesToGeoPoint;
using qarnhh::GeoPointToDegrees;
using qarnhh::PrefGetFormat;

namespace {

// What the user may type into "Name:", "Close To:" and "Comment:".
constexpr int kNameLimit = 31;
constexpr int kCloseToLimit = 31;
constexpr int kCommentLimit = 79;
// A route or track name under the tap is cut to this many characters.
constexpr int kPickChars = 32;

// The dialog's state, kept from one dialog to the next.
struct State {
  WaypointRecord current;
  char16_t path[260] = {};
  bool isNew = false;
  POINT tapped{};
  std::int32_t format = 1;
  double latitude = 0;
  double longitude = 0;
};
State g;

template <std::size_t N>
void CopyText(char16_t (&to)[N], const char16_t* from) {
  std::size_t n = 0;
  for (; from && n + 1 < N && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

void ShowPosition(HWND dialog) {
  qarnhh::ComboSetPosition(GetDlgItem(dialog, IDC_WPT_COORDS), g.latitude, g.longitude, g.format);
}

// A new waypoint's name: the route or track under the tap, else the name its
// file would give, else "No Information".
void NameAtTap(MapView* view, char16_t (&name)[35]) {
  name[0] = 0;
  char16_t picked[kPickChars + 1] = {};
  if (MapPickRouteTrack(view, picked, g.tapped, kPickChars, 1) && picked[0]) {
    CopyText(name, picked);
    return;
  }
  CopyText(name, u"No Information");
  WaypointDefaultName(name);
}

void Open(HWND dialog) {
  qarnhh::DialogMakeFullScreen(dialog);
  g.format = PrefGetFormat();
  SendDlgItemMessageW(dialog, IDC_WPT_NAME, EM_LIMITTEXT, kNameLimit, 0);
  SendDlgItemMessageW(dialog, IDC_WPT_CLOSETO, EM_LIMITTEXT, kCloseToLimit, 0);
  SendDlgItemMessageW(dialog, IDC_WPT_COMMENT, EM_LIMITTEXT, kCommentLimit, 0);
  if (g.isNew) {
    MapView* view = MapViewGet();
    if (!view) return;
    geoPoint at{};
    MapDeprojectPoint(view, devPoint{g.tapped.x, g.tapped.y}, &at);
    GeoPointToDegrees(at, &g.latitude, &g.longitude);
    ShowPosition(dialog);
    char16_t name[35];
    NameAtTap(view, name);
    SetDlgItemTextW(dialog, IDC_WPT_NAME, name);
    return;
  }
  GeoPointToDegrees(geoPoint{g.current.x, g.current.y}, &g.latitude, &g.longitude);
  ShowPosition(dialog);
  SetDlgItemTextW(dialog, IDC_WPT_NAME, g.current.name);
  SetDlgItemTextW(dialog, IDC_WPT_CLOSETO, g.current.closeTo);
  SetDlgItemTextW(dialog, IDC_WPT_COMMENT, g.current.comment);
}

void EnterPosition(HWND dialog) {
  qarnhh::CoordsSetInitial(g.latitude, g.longitude, g.format);
  if (DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_COORDS), dialog, &qarnhh::CoordsDialogProc, 0) != IDOK)
    return;
  qarnhh::CoordsFormatText(nullptr, &g.latitude, &g.longitude);
  ShowPosition(dialog);
}

void Accept(HWND dialog) {
  WaypointRecord edited;
  GetDlgItemTextW(dialog, IDC_WPT_NAME, edited.name, kNameLimit + 1);
  GetDlgItemTextW(dialog, IDC_WPT_CLOSETO, edited.closeTo, kCloseToLimit + 1);
  GetDlgItemTextW(dialog, IDC_WPT_COMMENT, edited.comment, kCommentLimit + 1);
  geoPoint at{};
  DegreesToGeoPoint(g.latitude, g.longitude, &at);
  edited.y = at.y;
  edited.x = at.x;
  if (g.isNew) {
    edited.id = WaypointNewId();
    WaypointFileCreate(g.path, edited);
  } else {
    edited.id = g.current.id;
    // The write adds the mark at the new place under the new name, so the
    // old one goes first even when only the texts changed: a second mark of
    // the same id would otherwise pile up on it at every edit. A failed write
    // leaves the waypoint as it was, so its mark comes back.
    MapDeleteMarkById(g.current.id);
    if (!WaypointFileWrite(g.path, edited))
      MapAddWaypointMark(geoPoint{g.current.x, g.current.y}, g.current.name, g.current.id, 0);
  }
  g.current = edited;
  EndDialog(dialog, IDOK);
}

BOOL WaypointDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WPT_COORDS:
          EnterPosition(dialog);
          return TRUE;
        case IDOK:
          Accept(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

std::int32_t Run(HWND owner) {
  return static_cast<std::int32_t>(
      DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_WPT_INFO), owner, &WaypointDialogProc, 0));
}

}  // namespace

std::int32_t WaypointDialogRunAt(POINT at) {
  g.tapped = at;
  g.isNew = true;
  g.path[0] = 0;
  return Run(MapViewMainWindow());
}

std::int32_t WaypointOpenFile(HWND owner, const char16_t* path) {
  WaypointRecord record;
  if (!path || !WaypointFileRead(path, &record)) return 0;
  CopyText(g.path, path);
  WaypointEditDialogRun(owner, record);
  return 1;
}

std::int32_t WaypointEditDialogRun(HWND owner, const WaypointRecord& record) {
  g.isNew = false;
  devPoint p{};
  if (MapView* view = MapViewGet()) MapProjectPoint(view, geoPoint{record.x, record.y}, &p);
  g.tapped = POINT{p.x, p.y};
  g.current = record;
  return Run(owner);
}
