// The Create Route dialog, its Select Wpt list, the router's callbacks that
// reach into the dialog while it calculates, and the two-points warning.
#include "routes/createroute.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "find/find.h"
#include "helpers/dialogs.h"
#include "helpers/paths.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "platform/gdi.h"
#include "platform/sound.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "routes/routemap.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/help.h"
#include "waypoint/waypoint.h"

namespace {

constexpr int kHelpTopic = 14;

// One list entry's record: the name (its last character always 0) and the
// position. The list shows the name; the entry's item data is the record.
struct Entry {
  // Holds 31 characters and the terminator. AppendEntry zeroes the record and copies at most 31,
  // so the last character stays 0 however long the source name is.
  char16_t name[32];
  geoPoint at;
};

// What the dialog keeps while it runs; the number of points added through
// "Add:" lives for the process.
struct State {
  std::int32_t presetCount = 0;
  // Borrowed from the caller of CreateRouteDialogRun and read only while the dialog is being
  // initialised. The array must outlive the modal run.
  const RoutePoint* presets = nullptr;
  bool direct = false;
  // Mirrors the list's selection, -1 for none. Delete and Move act on this copy, so each change of
  // the list has to bring it up to date.
  int selected = -1;
  // Set by the Cancel button, cleared when a calculation starts, and handed to the router by
  // RouteCancelPoll.
  bool cancel = false;
  bool routed = false;
  // The number of legs being calculated, one less than the points; RouteProgressLeg divides by it.
  int scale = 1;
  HWND dialog = nullptr;
  HBITMAP bitmaps[6] = {};
};
// A single instance, because the router's callbacks take no context argument and can reach the
// dialog only through a global. CreateRouteDialogRun resets it before and after each run.
State g_state;
// Kept outside g_state, whose reset at each run would start the count again. It also numbers the
// "Point<n>" names in AddChosen.
std::int32_t g_added = 0;

// The order is shared with DrawButton: delete, down, up, then the pressed images in the same
// order, three places further on.
constexpr int kBitmapIds[6] = {IDB_ROUTE_DEL,         IDB_ROUTE_DOWN,         IDB_ROUTE_UP,
                               IDB_ROUTE_DEL_PRESSED, IDB_ROUTE_DOWN_PRESSED, IDB_ROUTE_UP_PRESSED};

std::u16string Numbered(const char16_t* prefix, long n) {
  std::u16string out = prefix;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

// Works only while g_state.dialog is set, from the start of InitDialog until the end of
// WM_DESTROY.
HWND Item(int id) { return GetDlgItem(g_state.dialog, id); }

// The index must be that of an existing row: for a bad one the list box answers LB_ERR, which
// would come back as a non-null pointer.
Entry* EntryAt(HWND list, int index) {
  return reinterpret_cast<Entry*>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Takes ownership of the record: once inserted it belongs to the row, and when the list refuses
// the text it is deleted here. Index -1 appends. LB_INSERTSTRING does not sort, so the rows keep
// the order of the route.
int InsertEntry(HWND list, int index, Entry* entry) {
  const auto at = static_cast<int>(
      SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry->name)));
  if (at < 0) {
    delete entry;
    return -1;
  }
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
  return at;
}

int AppendEntry(const char16_t* name, geoPoint at) {
  auto* entry = new Entry{};
  for (int i = 0; i < 31 && name && name[i]; ++i) entry->name[i] = name[i];
  entry->at = at;
  return InsertEntry(Item(IDC_CREATEROUTE_LIST), -1, entry);
}

// The list box sends no LBN_SELCHANGE for a selection made by the program, so the copy in g_state
// is set here by hand. Index -1 clears the selection.
void Select(int index) {
  g_state.selected = index;
  SendMessageW(Item(IDC_CREATEROUTE_LIST), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (int id : {IDC_CREATEROUTE_DEL, IDC_CREATEROUTE_UP, IDC_CREATEROUTE_DOWN}) InvalidateRect(Item(id), nullptr, FALSE);
}

// The list box knows the records only as item data and does not free them. This must run while the
// list still exists, which holds in WM_DESTROY because a parent gets that message before its
// children are destroyed.
void FreeEntries() {
  HWND list = Item(IDC_CREATEROUTE_LIST);
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) delete EntryAt(list, i);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

void InitDialog(HWND dialog) {
  // Must come first: Item looks up every control through this handle.
  g_state.dialog = dialog;
  g_state.selected = -1;
  qarnhh::DialogMakeFullScreen(dialog);
  for (int i = 0; i < 6; ++i) g_state.bitmaps[i] = LoadBitmapW(QarnHHInstance(), MAKEINTRESOURCE(kBitmapIds[i]));
  HWND add = Item(IDC_CREATEROUTE_ADD);
  // AddChosen switches on these positions: 0 Find, 1 waypoints, 2 the screen centre. A change of
  // order must be made in both places.
  for (const char16_t* choice : {u"Find...", u"Wpts...", u"Screen Center"})
    SendMessageW(add, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
  SendMessageW(add, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  HWND method = Item(IDC_CREATEROUTE_METHOD);
  // The positions equal kRouteQuickest (0) and kRouteShortest (1), so Calculate can use the
  // selected index as the route kind.
  for (const char16_t* choice : {u"Quickest", u"Shortest"})
    SendMessageW(method, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
  SendMessageW(method, CB_SETCURSEL, 0, 0);
  MapView* view = MapViewGet();
  const bool mixed = view && view->differentlyNamed;
  ShowWindow(Item(IDC_CREATEROUTE_METHOD_LABEL), g_state.direct ? SW_HIDE : SW_SHOW);
  ShowWindow(method, g_state.direct ? SW_HIDE : SW_SHOW);
  ShowWindow(Item(IDC_CREATEROUTE_NOTE), !g_state.direct && mixed ? SW_SHOW : SW_HIDE);
  HWND progress = Item(IDC_CREATEROUTE_PROGRESS);
  // From 0 to 100, so percentages go in unchanged and RouteProgressLeg scales its legs to the same
  // range.
  SendMessageW(progress, PBM_SETRANGE32, 0, 100);
  ShowWindow(progress, SW_HIDE);
  for (std::int32_t i = 0; i < g_state.presetCount && g_state.presets; ++i) {
    char16_t name[32];
    // The 64 bytes of the point's fields are taken as 32 UTF-16 characters. The last one is then
    // forced to 0, since the copy itself does not ensure a terminator.
    std::memcpy(name, g_state.presets[i].fields, sizeof name);
    name[31] = 0;
    AppendEntry(name, g_state.presets[i].at);
  }
}

void AddChosen(HWND dialog) {
  HWND add = Item(IDC_CREATEROUTE_ADD);
  const auto choice = static_cast<int>(SendMessageW(add, CB_GETCURSEL, 0, 0));
  char16_t name[32] = {};
  geoPoint at{};
  bool got = false;
  switch (choice) {
    case 0:
      got = qarnhh::FindDialogRun(dialog, name, &at) != 0;
      break;
    case 1:
      got = SelectWptDialogRun(dialog, name, &at) != 0;
      break;
    case 2:
      if (MapView* view = MapViewGet()) {
        MapViewGetCenter(view, &at);
        if (!RouteFeatureNameAt(at, name, false)) {
          // The number counts points added by any of the three choices, in earlier runs too: after
          // three additions the next unnamed centre is "Point4". With at most ten digits the text
          // and its terminator fit the 32 characters.
          const std::u16string numbered = Numbered(u"Point", g_added + 1);
          std::memcpy(name, numbered.c_str(), (numbered.size() + 1) * sizeof(char16_t));
        }
        got = true;
      }
      break;
    default:
      break;
  }
  if (got) {
    const int index = AppendEntry(name, at);
    // Only a point the list accepted is selected and counted.
    if (index >= 0) {
      Select(index);
      ++g_added;
    }
  }
  // Back to no choice, so the box acts as a menu and shows its last command no longer. Setting it
  // from the program raises no CBN_SELCHANGE, so AddChosen is not entered again.
  SendMessageW(add, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void Delete() {
  HWND list = Item(IDC_CREATEROUTE_LIST);
  if (g_state.selected < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The record is freed before its row goes, because the row holds the only pointer to it.
  delete EntryAt(list, g_state.selected);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(g_state.selected), 0);
  // The rows below have moved up by one, so the old index would now mean another point.
  Select(-1);
}

// Moves the selected entry one place up (-1) or down (+1).
void Move(int step) {
  HWND list = Item(IDC_CREATEROUTE_LIST);
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  const int from = g_state.selected, to = from + step;
  // The test of `from` is needed on its own: with nothing selected, a step down gives -1 + 1 = 0,
  // which looks like a valid target.
  if (from < 0 || to < 0 || to >= count) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Deleting the row does not free the record, so this pointer carries it to the new row. The
  // target index also holds after the deletion: moving row 1 of 3 down leaves two rows, and
  // inserting at 2 puts it last.
  Entry* moving = EntryAt(list, from);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(from), 0);
  InsertEntry(list, to, moving);
  Select(to);
}

int Calculate(HWND dialog) {
  HWND list = Item(IDC_CREATEROUTE_LIST);
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (count < 2) {
    MessageBoxW(dialog, u"At least two points are needed to create a route.", u"Create Route Error",
                MB_OK | MB_ICONSTOP);
    return 0;
  }
  int kind = kRouteDirect;
  if (!g_state.direct) {
    kind = static_cast<int>(SendMessageW(Item(IDC_CREATEROUTE_METHOD), CB_GETCURSEL, 0, 0));
    // Anything but Shortest counts as Quickest, including -1 when the box has no selection.
    if (kind != kRouteShortest) kind = kRouteQuickest;
  }
  std::vector<geoPoint> points(static_cast<std::size_t>(count), geoPoint{});
  for (int i = 0; i < count; ++i)
    if (const Entry* e = EntryAt(list, i)) points[static_cast<std::size_t>(i)] = e->at;
  // Set before RouteCreate, during which the progress callbacks use it. The check above guarantees
  // at least two points, so it is 1 or more.
  g_state.scale = count - 1;
  return RouteCreate(dialog, count, points.data(), kind);
}

void RunCalculate(HWND dialog) {
  // A flag left from an earlier attempt would stop this calculation at the router's first poll.
  g_state.cancel = false;
  HWND progress = Item(IDC_CREATEROUTE_PROGRESS), calculate = Item(IDC_CREATEROUTE_CALCULATE);
  SendMessageW(progress, PBM_SETPOS, 0, 0);
  ShowWindow(progress, SW_SHOW);
  EnableWindow(calculate, FALSE);
  // The calculation holds the message loop: paint what changed now.
  UpdateWindow(dialog);
  UpdateWindow(calculate);
  const int made = Calculate(dialog);
  // Cancel Routing may have ended the dialog meanwhile; its controls stay
  // until the modal loop unwinds.
  ShowWindow(progress, SW_HIDE);
  EnableWindow(calculate, TRUE);
  if (made) {
    // CreateRouteDialogRun goes by this flag and not by the dialog's result, so a route that was
    // completed although Cancel was pressed late still counts as created.
    g_state.routed = true;
    EndDialog(dialog, IDC_CREATEROUTE_CALCULATE);
  }
}

void DrawButton(const DRAWITEMSTRUCT* item) {
  int index = -1;
  if (item->CtlID == IDC_CREATEROUTE_DEL) index = 0;
  if (item->CtlID == IDC_CREATEROUTE_DOWN) index = 1;
  if (item->CtlID == IDC_CREATEROUTE_UP) index = 2;
  if (index < 0) return;
  // For example, the pressed Up button uses image 2 + 3 = 5.
  if (item->itemState & ODS_SELECTED) index += 3;
  HBITMAP bitmap = g_state.bitmaps[index];
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(source, bitmap);
  const RECT& r = item->rcItem;
  StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, 16, 16, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // before the context is released.
  SelectObject(source, old);
  DeleteDC(source);
}

BOOL CreateRouteProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      switch (id) {
        case IDC_CREATEROUTE_ADD:
          if (code == CBN_SELCHANGE) AddChosen(dialog);
          return TRUE;
        case IDC_CREATEROUTE_LIST:
          // Picks up a selection made by the user; those made by the program are recorded in
          // Select.
          if (code == LBN_SELCHANGE)
            g_state.selected = static_cast<int>(SendMessageW(Item(IDC_CREATEROUTE_LIST), LB_GETCURSEL, 0, 0));
          for (int b : {IDC_CREATEROUTE_DEL, IDC_CREATEROUTE_UP, IDC_CREATEROUTE_DOWN})
            InvalidateRect(Item(b), nullptr, FALSE);
          return TRUE;
        case IDC_CREATEROUTE_DEL:
          Delete();
          return TRUE;
        case IDC_CREATEROUTE_UP:
          Move(-1);
          return TRUE;
        case IDC_CREATEROUTE_DOWN:
          Move(1);
          return TRUE;
        case IDC_CREATEROUTE_CALCULATE:
          RunCalculate(dialog);
          return TRUE;
        case IDC_CREATEROUTE_CANCEL:
          // During a calculation this runs inside RouteCancelPoll, which returns the flag to the
          // router straight afterwards. EndDialog then only marks the dialog for closing, and the
          // modal loop destroys it once RunCalculate has returned.
          g_state.cancel = true;
          EndDialog(dialog, IDC_CREATEROUTE_CANCEL);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // Closing from the title bar asks first, and any answer but OK keeps the dialog open
          // with its points. The Cancel button closes without asking.
          if (MessageBoxW(dialog, u"Ending route mode.  No route created", u"Create Route",
                          MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
            EndDialog(dialog, IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_DRAWITEM:
      DrawButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // The entries' records go with the list.
      FreeEntries();
      for (HBITMAP& b : g_state.bitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
      }
      // Last, because FreeEntries finds the list through this handle. From here on the router's
      // callbacks leave the controls alone.
      g_state.dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

// Ends the route mode after the dialog: a created route is opened when no
// route is tracked, else the one active before comes back.
void FinishRouteMode(bool created) {
  MapView* view = MapViewGet();
  if (!view) return;
  // Without a new route, or while tracking along a route file, the shown route is left as it is
  // and only the modes end.
  if (created && !TrackingGetState()) {
    const std::u16string previous = qarnhh::SettingsGetActiveItin();
    if (!previous.empty()) MapDeleteRouteLine();
    bool opened = false;
    const int routes = qarnhh::CatalogCount(qarnhh::kKindRoutes);
    if (routes > 0) {
      // The newest route is the last in the catalogue: with five routes, index 4. Its name comes
      // without a folder, so the path is built below.
      const std::u16string name = qarnhh::CatalogItemName(qarnhh::kKindRoutes, routes - 1);
      if (!name.empty()) {
        const std::u16string path = std::u16string(qarnhh::kMyDocuments) + u"\\" + name;
        opened = qarnhh::RouteOpenAndShow(path.c_str(), true);
      }
    }
    // The previous route's line was removed above, so it is opened again when the new one could
    // not be.
    if (!opened && !previous.empty()) qarnhh::RouteOpenAndShow(previous.c_str(), true);
  }
  MapViewEndModes(view);
}

// Select Wpt: each line keeps its own file, so a waypoint without a name
// (listed by its base name) and the second of two with one name are found.
struct WptState {
  // Each row's item data is an index into this list, not the row's own position, so the match
  // holds even if the list box sorts its rows.
  std::vector<std::u16string> paths;
  // The caller's buffers, written only when a waypoint was chosen and its position could be read.
  char16_t* name = nullptr;
  geoPoint* position = nullptr;
};

BOOL SelectWptProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, as a dialog can receive messages before that
  // one.
  auto* state = reinterpret_cast<WptState*>(GetWindowLongPtr(dialog, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<WptState*>(lParam);
      SetWindowLongPtr(dialog, DWL_USER, lParam);
      qarnhh::DialogMakeFullScreen(dialog);
      // Done before the count is taken, so that the loop's indexes fit the catalogue as it then
      // stands.
      if (!TrackingIsToLocation()) qarnhh::CatalogRemoveFinishWpts();
      HWND list = GetDlgItem(dialog, IDC_SELECTWPT_LIST);
      const int count = qarnhh::CatalogCount(qarnhh::kKindWaypoints);
      for (int i = 0; i < count; ++i) {
        const std::u16string path = qarnhh::CatalogItemName(qarnhh::kKindWaypoints, i);
        if (path.empty()) continue;
        std::u16string text;
        if (const char16_t* name = WaypointFileGetName(path.c_str())) text = name;
        if (text.empty()) {
          char16_t base[MAX_PATH] = {};
          qarnhh::PathGetBaseName(path.c_str(), base);
          text = base;
        }
        const auto at = static_cast<int>(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        if (at < 0) continue;
        // The size before push_back is the index the path is about to get: 0 for the first row.
        // Skipped waypoints use up no index.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(state->paths.size()));
        state->paths.push_back(path);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SELECTWPT_SELECT: {
          HWND list = GetDlgItem(dialog, IDC_SELECTWPT_LIST);
          const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
          if (selected < 0 || !state) {
            MessageBeep(MB_ICONEXCLAMATION);
            return TRUE;
          }
          const auto which = static_cast<std::size_t>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
          // Also catches LB_ERR, which becomes a huge value when made unsigned.
          if (which >= state->paths.size()) return TRUE;
          geoPoint at{};
          // When the position cannot be read the dialog stays open, so another waypoint can be
          // chosen.
          if (!WaypointFileGetPosition(state->paths[which].c_str(), &at)) return TRUE;
          char16_t text[64] = {};
          SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
          // Clears all 32 characters, so the caller's buffer must have that size; the copy below
          // fills at most 31 and leaves a terminator.
          for (int i = 0; i < 32; ++i) state->name[i] = 0;
          for (int i = 0; i < 31 && text[i]; ++i) state->name[i] = text[i];
          *state->position = at;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL TwoPointsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDC_ROUTEWARN_CONTINUE) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  // Dismissing the warning counts as End Routing.
  if (id == IDC_ROUTEWARN_END || id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void CreateRouteDialogRun(std::int32_t count, const RoutePoint* points, std::int32_t direct) {
  g_state = State{};
  g_state.presetCount = count;
  g_state.presets = points;
  g_state.direct = direct != 0;
  DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_CREATE_ROUTE), MapViewMainWindow(), CreateRouteProc, 0);
  // Saved before the reset wipes it. The reset also drops the borrowed pointer to the presets, and
  // the route mode is finished only after the dialog is gone.
  const bool routed = g_state.routed;
  g_state = State{};
  FinishRouteMode(routed);
}

std::int32_t SelectWptDialogRun(HWND owner, char16_t* name, geoPoint* position) {
  if (!name || !position) return 0;
  WptState state;
  state.name = name;
  state.position = position;
  // Comparing with 1 also turns -1, a dialog that could not be opened, into 0. The state may live
  // on the stack because the call returns only after the dialog has closed.
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_SELECT_WPT), owner, SelectWptProc,
                         reinterpret_cast<LPARAM>(&state)) == 1
             ? 1
             : 0;
}

std::int32_t RouteTwoPointsWarning(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_ROUTE_POINTS_WARNING), owner, TwoPointsProc, 0) == 1
             ? 1
             : 0;
}

// Dispatching a click to the button makes it send WM_COMMAND to CreateRouteProc, which sets the
// flag before this function reads it. Without an open dialog nothing is pumped.
UInt8 RouteCancelPoll() {
  if (g_state.dialog) {
    // Only the Cancel button's messages: the rest of the dialog waits.
    HWND cancel = Item(IDC_CREATEROUTE_CANCEL);
    MSG msg{};
    while (cancel && PeekMessageW(&msg, cancel, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return g_state.cancel ? 1 : 0;
}

namespace {
// The bar is painted at once: no message loop runs while the router works.
void SetProgress(int position) {
  HWND bar = Item(IDC_CREATEROUTE_PROGRESS);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(bar);
}
}  // namespace

void RouteProgressPercent(UInt8 percent) {
  if (g_state.dialog) SetProgress(percent);
}

void RouteProgressLeg(UInt16 leg) {
  if (!g_state.dialog || g_state.scale <= 0) return;
  // The leg index starts at 0: with five points the scale is 4, so leg 0 gives 0 and leg 3 gives
  // 300 / 4 = 75. The product is computed as int, so the largest 16-bit leg does not overflow.
  SetProgress(leg * 100 / g_state.scale);
}

HWND routes_test::CreateRouteDialog() { return g_state.dialog; }
std::int32_t routes_test::CreateRouteAddedCount() { return g_added; }
