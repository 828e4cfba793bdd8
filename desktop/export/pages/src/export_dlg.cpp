// The export page (export/pages/export_dlg.h).
#include "export/pages/export_dlg.h"

#include <cstring>

#include "component/host_lookup.h"
#include "export/pages/export_page_texts.h"
#include "export/pages/page_layout.h"
#include "export/pages/page_services.h"
#include "export/paths/paths.h"
#include "export/protocol.h"
#include "export/res/export_page.h"
#include "platform/desktopctl.h"
#include "platform/variant.h"

using platform::com::ComPtr;

namespace {

// Controls, by the names the page's code reads best with.
enum : int {
  kSelectGroup = IDC_EXPORT_SELECT_GROUP,
  kLevelLabel = IDC_EXPORT_LEVEL_LABEL,
  kLevel = IDC_EXPORT_LEVEL,
  kAreaSize = IDC_EXPORT_AREA_SIZE,
  kCenter = IDC_EXPORT_CENTER,
  kSelectTool = IDC_EXPORT_SELECT_TOOL,
  kDelete = IDC_EXPORT_DELETE,
  kMapCheck = IDC_EXPORT_MAP_CHECK,
  kMapName = IDC_EXPORT_MAP_NAME,
  kRouteCheck = IDC_EXPORT_ROUTE_CHECK,
  kRoute = IDC_EXPORT_ROUTE,
  kUserCheck = IDC_EXPORT_USER_CHECK,
  kUser = IDC_EXPORT_USER,
  kSave = IDC_EXPORT_SAVE,
  kLocation = IDC_EXPORT_LOCATION,
  kCreateNew = IDC_EXPORT_CREATE_NEW,
  kViewSaved = IDC_EXPORT_VIEW_SAVED,
  kFolder = IDC_EXPORT_FOLDER,
  kSavedName = IDC_EXPORT_SAVED_NAME,
  kSavedFiles = IDC_EXPORT_SAVED_FILES,
  kExchange = IDC_EXPORT_EXCHANGE,
  kInfo = IDC_EXPORT_INFO,
  kProgress = IDC_EXPORT_PROGRESS,
};

// The item datum the saved-file list refuses to store shows this value's
// (unknown) error text.
constexpr LONG kDatumRefused = 17607;

// The page's owner-drawn controls (shared by every page of this class).
OwnerDrawRow g_ownerDraw[] = {
    {3, kUserCheck, 0, 0, 0, 0, 0, 0, 0x103, 0},
    {7, kSelectTool, 220, 220, 18216, 0x808000, 15, 15, 2, 0},
    {7, kDelete, 18209, 18209, 18215, 0x808000, 16, 17, 2, 0},
    {3, kExchange, 0, 0, 0, 0, 0, 0, 0x501, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The row for kMapName holds the starting text. ReloadMapName later swaps it through
// ReplaceToolTip, depending on whether the device supports long names.
constexpr ToolTipRow kToolTips[] = {
    {kExchange, IDS_TIP_EXCHANGE, 0, 2, RowTarget::kControl},
    {kLevel, IDS_TIP_LEVEL, 0, 2, RowTarget::kCombo},
    {kMapName, IDS_TIP_FILENAME, 0, 2, RowTarget::kEdit},
    {kUser, IDS_TIP_USER, 0, 2, RowTarget::kCombo},
    {kRoute, IDS_TIP_ROUTE, 0, 2, RowTarget::kCombo},
    {kMapCheck, IDS_TIP_MAP_CHECK, 0, 2, RowTarget::kControl},
    {kRouteCheck, IDS_TIP_ROUTE_CHECK, 0, 2, RowTarget::kControl},
    {kSelectTool, IDS_TIP_SELECT_TOOL, 0, 2, RowTarget::kControl},
    {kCenter, IDS_TIP_CENTER, 0, 2, RowTarget::kControl},
    {kSave, IDS_TIP_SAVE, 0, 2, RowTarget::kControl},
    {kDelete, IDS_TIP_DELETE, 0, 2, RowTarget::kControl},
    {kLocation, IDS_TIP_LOCATION, 0, 2, RowTarget::kControl},
    {kUserCheck, IDS_TIP_USER_CHECK, 0, 2, RowTarget::kControl},
    {kProgress, IDS_TIP_PROGRESS, 0, 2, RowTarget::kControl},
};

// The saved layout's own controls (kCreateNew, kViewSaved, kSavedName, kSavedFiles) have no row
// here.
constexpr TabOrderRow kTabOrder[] = {
    {kExchange, 1, RowTarget::kControl}, {kLevel, 1, RowTarget::kCombo},    {kCenter, 1, RowTarget::kControl},
    {kSelectTool, 1, RowTarget::kControl}, {kDelete, 1, RowTarget::kControl}, {kMapCheck, 1, RowTarget::kControl},
    {kMapName, 1, RowTarget::kEdit},     {kSave, 1, RowTarget::kControl},   {kRouteCheck, 1, RowTarget::kControl},
    {kRoute, 1, RowTarget::kCombo},      {kLocation, 1, RowTarget::kControl}, {kUserCheck, 1, RowTarget::kControl},
    {kUser, 1, RowTarget::kCombo},
};

// The controls in the parts both exporting pages share. Save itself gates
// its becoming the default button; the name-length error tells of 28
// characters.
constexpr ExportingPageIds kShared = {.level = kLevel, .selectTool = kSelectTool, .name = kMapName, .save = kSave,
                                      .exchange = kExchange, .info = kInfo, .editGate = kSave,
                                      .longestName = kNameTooLong - 1, .gridErrors = false};

// Consumes the string: the BSTR is freed here and the caller must not touch it again. Null gives
// an empty string, and SysFreeString accepts null.
std::string Take(BSTR text) {
  std::string out = text ? platform::com::NarrowFromBstr(text) : std::string();
  SysFreeString(text);
  return out;
}

}  // namespace

// --- Construction and tables ----------------------------------------------------------------

CExportDlg::CExportDlg(CKelvoExport_Control* owner)
    : CKelvoExport_ExportingPage<216>(owner, kToolTips, kTabOrder, g_ownerDraw, kShared) {}

CExportDlg::~CExportDlg() {
  // The hooks name this page: they go with it.
  ForgetTabTargets(*this);
  routeList_.Reset();
  savedAreas_.RemoveAll();
}

// Gives null for a kind other than Export, so the caller has to test the pointer.
ExportPageFactory CExportDlg::Factory() {
  return [](ExportPageKind kind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    if (kind != ExportPageKind::Export) return nullptr;
    return std::make_unique<CExportDlg>(&owner);
  };
}

OwnerDrawRow* CExportDlg::OwnerDrawTable() { return g_ownerDraw; }
const ToolTipRow* CExportDlg::ToolTipTable(std::size_t* count) {
  *count = std::size(kToolTips);
  return kToolTips;
}
const TabOrderRow* CExportDlg::TabOrderTable(std::size_t* count) {
  *count = std::size(kTabOrder);
  return kTabOrder;
}

// --- Small helpers -----------------------------------------------------------------------------

bool CExportDlg::Checked(int id) const { return this->window() && IsDlgButtonChecked(this->window(), id) != 0; }
void CExportDlg::Check(int id, bool on) {
  if (this->window()) CheckDlgButton(this->window(), id, on ? BST_CHECKED : BST_UNCHECKED);
}
// A control that is missing from the page is skipped, which lets the refresh code pass ids without
// testing each one.
void CExportDlg::Enable(int id, bool on) {
  if (HWND c = Item(id)) EnableWindow(c, on ? TRUE : FALSE);
}

std::string CExportDlg::Text(int id, std::size_t limit) const { return WindowText(Item(id), limit); }

// The two layouts keep the name in different controls. This gives the control itself; NameText
// reads the classic layout's text through NameEdit() instead.
HWND CExportDlg::NameField() const { return Item(SavedLayout() ? kSavedName : kMapName); }

std::string CExportDlg::NameText(std::size_t limit) const {
  return WindowText(SavedLayout() ? Item(kSavedName) : NameEdit(), limit);
}

// Read from the settings on each call and not cached, so a changed style counts from the next call
// on. Without settings the page uses the classic layout.
bool CExportDlg::SavedLayout() const { return settings_ != nullptr && settings_->GetUIStyleViewSaved() != 0; }
// Bit 0 of the export device decides: 1 and 3 give true, 2 gives false. Without settings the
// answer is true, so the user controls are treated as wanted.
bool CExportDlg::PalmUser() const { return settings_ == nullptr || (settings_->GetExportDevice() & 1) != 0; }

// --- Initialisation ---------------------------------------------------------------------------

void CExportDlg::InitControls() {
  StartControls();
  // Without a host framework, or if the host has no such service, routeList_ stays empty.
  // FillRoutes, RouteName and the kRoute command each test it before use.
  if (control() && control()->framework()) {
    void* p = nullptr;
    if (SUCCEEDED(FindHostComponentInterface(control()->componentCookie(), control()->framework(),
                                             IID_IVantrel_RouteList, &p)))
      routeList_.Adopt(static_cast<IVantrel_RouteList*>(p));
  }
  ReloadMapName();
  FillRoutes();
  // Ends in DoRefresh(false), so a first refresh runs before the kept ticks are back. The
  // DoRefresh(true) further down is the one that settles the enabled states.
  FillUsers();
  // The kept values come from ApplyState or KeepControlState, so ticks set before this window
  // existed, or in an earlier one, show up again.
  SetSelect(selectOnKept_);
  Check(kUserCheck, userChecked_);
  Check(kRouteCheck, routeChecked_);
  Check(kMapCheck, mapChecked_);
  Layout();
  // Passing true also sends the host the tool mode that fits the restored ticks.
  DoRefresh(true);

  // The levels, and the first one from the host's map view.
  AddLevelChoices();
  // Comes after AddLevelChoices, so that the level box has its entries when the host's zoom is
  // taken over.
  FollowHostZoom();
  ShowStringId(IDS_PAGE_HELP);
}

// --- Layout ----------------------------------------------------------------------------------

void CExportDlg::Layout() {
  // Recomputes all placements from the client size, the layout style and the device kind, then
  // repaints with the background erased so that no traces stay where controls used to be.
  HWND page = this->window();
  if (!page) return;
  RECT client{};
  GetClientRect(page, &client);
  const bool saved = SavedLayout();
  ApplyPlacements(page, PlaceExportPage(client, ExportPageControlSizes(page), saved, PalmUser()));
  if (saved) SetWindowTextA(Item(kLocation), "Browse...");
  InvalidateRect(page, nullptr, TRUE);
}

// --- Refresh ---------------------------------------------------------------------------------

void CExportDlg::Refresh(LONG) { DoRefresh(false); }

// With notify true the host is also asked to change its tool mode; with false just this page's
// controls are brought up to date. Needs a window and does nothing without one.
void CExportDlg::DoRefresh(bool notify) {
  if (!this->window()) return;
  if (SavedLayout())
    RefreshSaved(notify);
  else
    RefreshClassic(notify);
}

// The part both layouts share; name is the layout's own name control. The host's tool mode is 2
// with the map ticked and select on, 1 with the map ticked and select off, and 0 with the map
// unticked.
void CExportDlg::RefreshSelection(bool notify, int name) {
  const bool m = Checked(kMapCheck);
  if (m) {
    const bool s = selectOn();
    Enable(kSelectTool, true);
    if (notify && control()) control()->RequestToolMode(s ? 2 : 1);
    // The int{} around the ids gives the list a single element type: a braced list mixing the enum
    // with the int parameter name would not deduce.
    for (int id : {int{kLevelLabel}, int{kLevel}, int{kAreaSize}, name}) Enable(id, true);
    // Centring and selecting exclude each other. With select on and selectedFileId_ at -1, both
    // the centre and the delete button end up disabled.
    Enable(kCenter, !s);
    Enable(kDelete, s && selectedFileId_ != -1);
  } else {
    // An unticked map forces select off, so selectOn() can change during this call.
    SetSelect(false);
    if (notify && control()) control()->RequestToolMode(0);
    for (int id : {int{kLevelLabel}, int{kLevel}, int{kAreaSize}, int{kCenter}, int{kSelectTool}, int{kDelete}, name}) Enable(id, false);
  }
}

void CExportDlg::RefreshClassic(bool notify) {
  // Must run before s is read below, because it may switch the select tool off.
  RefreshSelection(notify, kMapName);
  const bool m = Checked(kMapCheck), r = Checked(kRouteCheck), s = selectOn();
  const bool f = selectedFileId_ != -1;
  // The button's caption is the page's record of whether it syncs or saves. ShowSyncButton and
  // ShowSaveButton write it, and RunExport reads it the same way, so changing the wording means
  // changing every one of these places.
  const bool y = Text(kSave, 9) == "Sync";
  if (s) {
    Enable(kRouteCheck, false);
    Enable(kRoute, false);
  } else {
    // The host is asked afresh on each refresh. The route box follows the active route; the list
    // also needs the box ticked.
    const bool active = HasActiveRoute();
    Enable(kRouteCheck, active);
    Enable(kRoute, r && active);
  }
  Enable(kLocation, !s);
  // With select on, Save needs a chosen file and the "Sync" caption. With select off, either part
  // is enough: map unticked and route ticked still enables it.
  Enable(kSave, s ? (m && f && y) : (m || r));
  if (HWND name = Item(kMapName)) SendMessageA(name, EM_SETREADONLY, s ? TRUE : FALSE, 0);
  Enable(kUser, Checked(kUserCheck));
  if (settings_) {
    // Shown or hidden rather than disabled, because the user choice has no use when bit 0 of the
    // export device is clear.
    const int show = PalmUser() ? SW_SHOW : SW_HIDE;
    if (HWND c = Item(kUserCheck)) ShowWindow(c, show);
    if (HWND c = Item(kUser)) ShowWindow(c, show);
  }
}

void CExportDlg::RefreshSaved(bool notify) {
  // Enables everything first; the calls below then switch off what does not apply, so this line
  // has to stay on top.
  for (int id : {kCreateNew, kViewSaved, kSavedFiles, kExchange, kFolder, kSavedName}) Enable(id, true);
  // More than a change of enabled states: it also asks the host to clear its areas and, in the
  // view mode, to show them again and refill the file list.
  ApplyCreateView(Checked(kCreateNew));
  if (HWND folder = Item(kFolder)) SetWindowTextA(folder, DatabasePath().c_str());
  // Runs after ApplyCreateView and wins over it: the name field ends up following the map tick,
  // and the Enable(kSave) below likewise replaces the state set there.
  RefreshSelection(notify, kSavedName);
  const bool m = Checked(kMapCheck), r = Checked(kRouteCheck), s = selectOn();
  const bool f = selectedFileId_ != -1;
  const bool y = Text(kSave, 9) == "Sync";
  Enable(kLocation, !s);
  Enable(kSave, s ? (m && f && y) : (m || r));
  if (HWND name = Item(kSavedName)) SendMessageA(name, EM_SETREADONLY, s ? TRUE : FALSE, 0);
}

// Switches between naming a new file and viewing a saved one. The clear request goes out in both
// cases and before the show request, which follows here just for viewing.
void CExportDlg::ApplyCreateView(bool create) {
  Enable(kSavedName, create);
  Enable(kSave, create);
  Enable(kSavedFiles, !create);
  if (control()) control()->RequestClearAreas();
  if (!create) {
    if (control()) control()->RequestShowCurrentMapAreas();
    // Refilling empties the list, so the current choice is asked to be kept.
    RefillSavedFiles(true);
  }
}

// --- Names, routes, users, saved files ----------------------------------------------------------

void CExportDlg::ReloadMapName() {
  if (SavedLayout()) {
    // EM_LIMITTEXT limits what the user types, not text set by the program: a longer stored name
    // would still appear in full, and RunExport checks the length again.
    if (HWND name = Item(kSavedName)) SendMessageA(name, EM_LIMITTEXT, kMapNameLimit, 0);
    if (settings_) {
      // Zeroed, so the field gets an empty text if GetLastName writes nothing.
      char last[kSettingsPathBytes] = {};
      settings_->GetLastName(last, kSettingsCurrentDevice);
      SetWindowTextA(Item(kSavedName), last);
      ReplaceToolTip(kSavedName, IDS_TIP_FILENAME);
    }
    return;
  }
  if (HWND name = Item(kMapName)) SendMessageA(name, EM_LIMITTEXT, kMapNameLimit, 0);
  // In this layout the last name is offered just for devices with long names. Otherwise, or
  // without settings, the default name and its own tip are used.
  if (settings_ && settings_->SupportsLongNames(kSettingsCurrentDevice)) {
    char last[kSettingsPathBytes] = {};
    settings_->GetLastName(last, kSettingsCurrentDevice);
    SetNameText(last);
    ReplaceToolTip(kMapName, IDS_TIP_FILENAME);
  } else {
    SetNameText(kExportedMapName);
    ReplaceToolTip(kMapName, IDS_TIP_MAP_NAME_DEFAULT);
  }
}

// The host's active route and its position in the route list, or none.
namespace {

// Test found before using index. If the second lookup fails, id can already hold a route while
// found is still false.
struct ActiveRoute {
  bool found = false;  // both services answered
  LONG id = -1;
  LONG index = 0;
};

// Asks two host services in turn: one for the active route's id, the other for that id's position
// in the list. found tells that both were obtained, not that a route is active, since the results
// of the two calls are not tested.
ActiveRoute FindActiveRoute(CKelvoExport_Control* control) {
  ActiveRoute a;
  if (!control || !control->framework()) return a;
  void* p = nullptr;
  if (FAILED(FindHostComponentInterface(control->componentCookie(), control->framework(), IID_IVantrel_ActiveRoute,
                                        &p)))
    return a;
  ComPtr<IVantrel_ActiveRoute> active;
  active.Adopt(static_cast<IVantrel_ActiveRoute*>(p));
  active->ActiveRoute_Get(&a.id);
  // p is reused here; the first interface is already held by active, so its reference is not lost.
  if (FAILED(FindHostComponentInterface(control->componentCookie(), control->framework(), IID_IVantrel_RouteIndex,
                                        &p)))
    return a;
  ComPtr<IVantrel_RouteIndex> index;
  index.Adopt(static_cast<IVantrel_RouteIndex*>(p));
  index->RouteIndex_Find(a.id, &a.index);
  a.found = true;
  return a;
}

}  // namespace

// Needs just the id, so it does without the index service. Zero counts as a route; -1, the
// starting value, means none.
bool CExportDlg::HasActiveRoute() {
  if (!control() || !control()->framework()) return false;
  void* p = nullptr;
  if (FAILED(FindHostComponentInterface(control()->componentCookie(), control()->framework(),
                                        IID_IVantrel_ActiveRoute, &p)))
    return false;
  ComPtr<IVantrel_ActiveRoute> active;
  active.Adopt(static_cast<IVantrel_ActiveRoute*>(p));
  LONG id = -1;
  active->ActiveRoute_Get(&id);
  return id >= 0;
}

void CExportDlg::FillRoutes() {
  HWND routes = Item(kRoute);
  if (!routes) return;
  // Without the service the list keeps the entries it has, and just the selection below is set
  // again.
  if (routeList_) {
    LONG count = 0;
    routeList_->RouteList_Count(&count);
    SendMessageA(routes, CB_RESETCONTENT, 0, 0);
    // Entries go in by service index, so position 2 in the box is route 2 of the service.
    // RouteName and the kRoute command pass the box position straight back, so sorting the box or
    // skipping a nameless route would make them pick the wrong one.
    for (LONG i = 0; i < count; ++i) {
      BSTR name = nullptr;
      routeList_->RouteList_Name(i, &name);
      InsertEntry(routes, Take(name), -1);
    }
  }
  const ActiveRoute active = FindActiveRoute(control());
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back as a RouteList_Select call.
  // Position 0 is the choice when the active route was not found.
  SendMessageA(routes, CB_SETCURSEL, static_cast<WPARAM>(active.found ? active.index : 0), 0);
}

// Asks the service for the name at the chosen position instead of reading the box's text. No
// service or no selection gives an empty string.
std::string CExportDlg::RouteName() {
  if (!routeList_) return {};
  const LRESULT at = SendMessageA(Item(kRoute), CB_GETCURSEL, 0, 0);
  if (at < 0) return {};
  BSTR name = nullptr;
  routeList_->RouteList_Name(static_cast<LONG>(at), &name);
  return Take(name);
}

void CExportDlg::FillUsers() {
  std::string names;
  // Zero means success. On another answer the old entries stay, but the refresh at the end still
  // runs.
  if (control() && control()->RequestHotSyncUsers(&names) == 0) {
    HWND users = Item(kUser);
    SendMessageA(users, CB_RESETCONTENT, 0, 0);
    std::size_t start = 0;
    // Splits at commas. "A,B" gives "A" at 0, moves start to 2, then gives "B" and stops. For "A,"
    // start becomes 2, equal to the size, which substr allows, and an empty entry is added.
    while (!names.empty() && start <= names.size()) {
      const std::size_t comma = names.find(',', start);
      InsertEntry(users, names.substr(start, comma == std::string::npos ? std::string::npos : comma - start), -1);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    SendMessageA(users, CB_SETCURSEL, 0, 0);
  }
  DoRefresh(false);
}

// Reloads the list from the folder on disk and then picks an entry: the earlier choice if
// keepChoice is set and there was one, otherwise the entry named like the name field, otherwise
// none.
void CExportDlg::RefillSavedFiles(bool keepChoice) {
  HWND list = Item(kSavedFiles);
  if (!settings_ || !list) return;
  const std::string name = NameText(kNameFieldLimit);
  std::string previous;
  // The chosen text has to be copied before CB_RESETCONTENT throws it away.
  if (const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0); at >= 0) {
    char text[1024] = {};
    // The reported length leaves out the terminating zero, so at most 1023 characters fit into the
    // 1024 bytes. A longer text counts as no earlier choice.
    if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof text))
      SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    previous = text;
  }
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // Cut by one so that the path and its terminating zero fit in kSettingsPathBytes.
  const std::string folder = DatabasePath().substr(0, kSettingsPathBytes - 1);
  LoadExistingMapAreas(folder.c_str(), &savedAreas_);
  bool matched = false;
  LONG position = 0;
  // position counts areas, not list entries: the increment also runs on continue. If the second
  // area has no name, the third becomes entry 1 with datum 2, so the datum still finds it in
  // savedAreas_.
  for (POSITION pos = savedAreas_.GetHeadPosition(); pos != nullptr; ++position) {
    const std::string& saved = savedAreas_.GetNext(pos).name;
    if (saved.empty()) continue;
    const std::string area = ListedName(saved);
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(area.c_str()));
    // The datum goes to the index CB_ADDSTRING returned, which in a sorted list need not be the
    // last. A failure is shown and the loop goes on.
    if (at < 0 || SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), position) == CB_ERR)
      ShowExportError(kDatumRefused);
    matched = matched || SameNameIgnoringCase(area, name);
  }
  // CB_SELECTSTRING looks for the first entry that begins with the text, ignoring case: "Trail"
  // would select "Trail 2" if that stands earlier in the list.
  if (keepChoice && !previous.empty())
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(previous.c_str()));
  else if (matched)
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
}

// --- Levels and the select tool -----------------------------------------------------------------

void CExportDlg::LevelChanged() {
  const std::optional<LONG> kind = ChosenKind();
  if (!kind) return;
  // Picking a level leaves select mode. The host is told at once, with the same mode numbers as in
  // RefreshSelection, before the new level is applied.
  if (selectOn()) {
    SetSelect(false);
    if (control()) control()->RequestToolMode(Checked(kMapCheck) ? 1 : 0);
  }
  ApplyKind(*kind, true);
}

// Turning select on does not last while the map box is unticked, since the refresh switches it off
// again.
void CExportDlg::FlipSelectTool() {
  SetSelect(!selectOn());
  DoRefresh(true);
}

// --- The component's commands -----------------------------------------------------------------

void CExportDlg::SetInformationText(const std::string& text) {
  const std::string shown = InformationText(LoadText(IDS_SAVED_FILE_LOCATION), DatabasePath(), text);
  if (HWND box = Item(kInfo)) SetWindowTextA(box, shown.c_str());
  // UpdateWindow paints now instead of when the queue is next empty, so "exporting" texts appear
  // before the long host call that follows them in RunExport.
  if (this->window()) {
    InvalidateRect(this->window(), nullptr, TRUE);
    UpdateWindow(this->window());
  }
}

void CExportDlg::ShowStringId(int id) { SetInformationText(LoadText(id)); }

void CExportDlg::ShowExportError(LONG code) {
  // For this code the box is left as it was. RunExport makes the same exception when it appends
  // its error text.
  if (code == kRefusedOverwrite) return;
  SetInformationText(ErrorText(code));
}

void CExportDlg::SetProgress(LONG percent) {
  if (HWND bar = Item(kProgress)) {
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    RECT r{};
    GetClientRect(bar, &r);
    // The percentage is drawn straight onto the bar and is not part of the control's own painting,
    // so it is lost at the bar's next repaint and has to be drawn on each call.
    if (HDC dc = GetDC(bar)) {
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkMode(dc, TRANSPARENT);
      const std::string text = std::to_string(percent) + "%";
      TextOutA(dc, (r.left + r.right) / 2, r.top, text.c_str(), static_cast<int>(text.size()));
      ReleaseDC(bar, dc);
    }
  }
  PumpExchange();
}

void CExportDlg::SetProgressRange(LONG low, LONG high) {
  if (HWND bar = Item(kProgress)) {
    SendMessageA(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(this->Scheme().colours[0]));
    SendMessageA(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(this->Scheme().colours[1]));
    // PBM_SETRANGE32 takes the limits as full integers, low in wParam and high in lParam; the
    // older PBM_SETRANGE would cut them to 16 bits.
    SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    SendMessageA(bar, PBM_SETPOS, 0, 0);
  }
  PumpExchange();
}

void CExportDlg::ShowSyncButton() {
  // The same test as PalmUser(). For other devices the present caption stays and just the refresh
  // runs.
  if (!settings_ || (settings_->GetExportDevice() & 1) != 0) SetWindowTextA(Item(kSave), "Sync");
  DoRefresh(false);
}

void CExportDlg::ShowSaveButton() {
  // Set before the refresh, which reads the caption to decide whether the button is enabled.
  SetWindowTextA(Item(kSave), "Save");
  // Fills in the default name just when no saved file is chosen and the field is empty, so a name
  // already typed is kept.
  if (selectedFileId_ == -1 && NameEdit() && GetWindowTextLengthA(NameEdit()) == 0) SetNameText(kExportedMapName);
  DoRefresh(false);
}

// Finds the entry by its datum. For an id that is not listed, an earlier choice stays in force; if
// there was none, the default name is put in the field.
void CExportDlg::SelectFile(LONG item) {
  HWND names = Item(kMapName);
  const LRESULT at = EntryWithDatum(names, item);
  if (at >= 0) {
    SendMessageA(names, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    selectedFileId_ = item;
  } else if (selectedFileId_ == -1) {
    SetNameText(kExportedMapName);
  }
  DoRefresh(false);
}

void CExportDlg::ClearFileList() {
  if (HWND names = Item(kMapName)) SendMessageA(names, CB_RESETCONTENT, 0, 0);
  selectedFileId_ = -1;
  // In select mode the field names the chosen file, and with none left it is empty. Otherwise it
  // offers the default name for a new export.
  SetNameText(selectOn() ? "" : kExportedMapName);
  DoRefresh(false);
}

// The id is stored as the entry's datum. SelectFile, RemoveFile, Delete and the kMapName command
// all depend on it to get from an entry to its area or back.
void CExportDlg::AddFile(const std::string& name, LONG item) { InsertEntry(Item(kMapName), name, -1, item); }

void CExportDlg::SetSelectCheck(LONG state) {
  SetSelect(state != 0);
  DoRefresh(true);
}

void CExportDlg::RemoveFile(LONG item) {
  HWND names = Item(kMapName);
  // CBEM_DELETEITEM takes a position, so the id is first turned into one. An id that is not listed
  // changes nothing.
  if (const LRESULT at = EntryWithDatum(names, item); at >= 0)
    SendMessageA(names, CBEM_DELETEITEM, static_cast<WPARAM>(at), 0);
}

void CExportDlg::ShowAreaSize(double width, double height) {
  const std::string text = AreaSizeText(LoadText(IDS_EXPORT_AREA), width, height, static_cast<int>(unitSystem_));
  if (HWND c = Item(kAreaSize)) SetWindowTextA(c, text.c_str());
}

void CExportDlg::RefillRoutes() {
  FillRoutes();
  DoRefresh(false);
}

// --- State ---------------------------------------------------------------------------------------

void CExportDlg::ApplyState(const ControlState& state) {
  // Each tick goes into its member before the control. Without a window Check and DoRefresh do
  // nothing, and InitControls later shows the ticks from the members.
  routeChecked_ = state.export_directions_check != 0;
  Check(kRouteCheck, routeChecked_);
  DoRefresh(false);
  mapChecked_ = state.export_map_check != 0;
  Check(kMapCheck, mapChecked_);
  DoRefresh(true);
  // Restored after the map tick, since a refresh with the map unticked would clear it.
  selectOnKept_ = state.export_select_check != 0;
  SetSelect(selectOnKept_);
  // The refresh below has the last word: with a window, a state of select on but map off requests
  // mode 2 here and then mode 0.
  if (control()) control()->RequestToolMode(selectOnKept_ ? 2 : 1);
  DoRefresh(true);
  userChecked_ = state.export_palmuser_check != 0;
  Check(kUserCheck, userChecked_);
  DoRefresh(false);
  if (HWND users = Item(kUser)) SendMessageA(users, CB_SETCURSEL, static_cast<WPARAM>(state.export_palmuser_cursel), 0);
  SetUnitSystem(state.unit_system);
  ReloadMapName();
  SelectFile(state.export_map_curmapid);
  RefillSavedFiles(false);
  // An empty text is the state of no choice (a search for it would take
  // the first entry).
  const std::string chosen(state.export_viewmode_selection, strnlen(state.export_viewmode_selection, 255));
  // Goes over the name match made by RefillSavedFiles(false). If the stored text is no longer
  // listed, CB_SELECTSTRING fails and leaves that selection in place.
  if (HWND list = Item(kSavedFiles); list && !chosen.empty())
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
  const bool create = state.export_createmode_state != 0;
  // Both buttons are set because CheckDlgButton, unlike CheckRadioButton, does not clear the other
  // one of the pair.
  Check(kCreateNew, create);
  Check(kViewSaved, !create);
  ApplyCreateView(create);
  // ApplyCreateView has already asked for this in the view mode; in the create mode it just clears
  // the areas, so the request is made here.
  if (create && control()) control()->RequestShowCurrentMapAreas();
}

ExportPageState CExportDlg::ReadState() const {
  ExportPageState s;
  // Without a live window Checked() would report false for everything, so the four ticks come from
  // the members KeepControlState filled.
  const bool live = this->HasLiveWindow();
  s.mapCheck = live ? Checked(kMapCheck) : mapChecked_;
  s.directionsCheck = live ? Checked(kRouteCheck) : routeChecked_;
  s.palmUserCheck = live ? Checked(kUserCheck) : userChecked_;
  s.selectCheck = live ? selectOn() : selectOnKept_;
  // With nothing chosen this stores CB_ERR, which is -1, and ApplyState hands it back to
  // CB_SETCURSEL, where -1 clears the selection.
  if (HWND users = Item(kUser)) s.palmUserSelection = static_cast<std::int32_t>(SendMessageA(users, CB_GETCURSEL, 0, 0));
  s.mapId = selectedFileId_;
  // Has no kept copy: without a window Checked() is false and this reads 0.
  s.createMode = Checked(kCreateNew) ? 1 : 0;
  if (HWND list = Item(kSavedFiles)) {
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
      char text[1024] = {};
      if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof text))
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
      s.fileBoxText = text;
    }
  }
  return s;
}

// --- Messages --------------------------------------------------------------------------------------

void CExportDlg::KeepControlState() {
  // Has to run while the controls still exist; later Checked() gives false and the kept ticks
  // would be wiped. InitControls puts these values back.
  mapChecked_ = Checked(kMapCheck);
  routeChecked_ = Checked(kRouteCheck);
  selectOnKept_ = selectOn();
  userChecked_ = Checked(kUserCheck);
}

void CExportDlg::OnCommand(int id, int code) {
  switch (id) {
    case kExchange:
      ExchangeClicked();
      return;
    case kSave:
      Save();
      return;
    case kDelete:
      Delete();
      return;
    case kMapCheck:
      DoRefresh(true);
      return;
    case kRouteCheck:
      // Refilled on ticking, to pick up the host's current routes and active route; unticking
      // leaves the list alone.
      if (Checked(kRouteCheck)) FillRoutes();
      DoRefresh(false);
      return;
    case kRoute:
      // The box position is handed over as the service's index, which holds because FillRoutes
      // adds entries in that order.
      if (code == CBN_SELCHANGE && routeList_)
        routeList_->RouteList_Select(static_cast<LONG>(SendMessageA(Item(kRoute), CB_GETCURSEL, 0, 0)));
      return;
    case kLocation:
      ChooseFolder();
      return;
    case kSelectTool:
      FlipSelectTool();
      return;
    case kUserCheck:
      DoRefresh(false);
      return;
    case kUser:
      if (code == CBN_SELCHANGE && control()) {
        const LRESULT at = SendMessageA(Item(kUser), CB_GETCURSEL, 0, 0);
        char name[1024] = {};
        // If no user is chosen, or the text would not fit, name stays empty and an empty name goes
        // to the host.
        if (at >= 0 && SendMessageA(Item(kUser), CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 1024)
          SendMessageA(Item(kUser), CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
        control()->RequestSetHotSyncUser(name, nullptr);
      }
      return;
    case kCenter:
      if (control()) control()->RequestCenterPreview();
      return;
    case kLevel:
      if (code == CBN_SELCHANGE) LevelChanged();
      return;
    case kMapName:
      if (code == CBN_SELCHANGE) {
        const LRESULT at = SendMessageA(Item(kMapName), CB_GETCURSEL, 0, 0);
        // No selection gives -1, the same value selectedFileId_ uses for no file.
        const LONG datum = at >= 0 ? static_cast<LONG>(SendMessageA(Item(kMapName), CB_GETITEMDATA,
                                                                    static_cast<WPARAM>(at), 0))
                                   : -1;
        if (control()) control()->RequestShowSavedArea(datum);
        // Set before the refresh, which uses it to enable Delete and, with the "Sync" caption,
        // Save.
        selectedFileId_ = datum;
        DoRefresh(true);
      }
      return;
    case kCreateNew:
      ApplyCreateView(Checked(kCreateNew));
      return;
    case kViewSaved:
      // Each of the two buttons reports its own tick, so this one is negated to give the create
      // flag.
      ApplyCreateView(!Checked(kViewSaved));
      return;
    case kSavedFiles:
      if (code == CBN_SELCHANGE && control()) control()->RequestShowCurrentMapAreas();
      return;
    default:
      return;
  }
}

// --- Save, the export run, Delete -----------------------------------------------------------------

LONG CExportDlg::Save() {
  HWND users = Item(kUser);
  // FillUsers goes back to the first user when it refills the list. Keeping the position here and
  // setting it again after the run saves the choice from such a refill; -1 restores no selection.
  const LRESULT kept = users ? SendMessageA(users, CB_GETCURSEL, 0, 0) : -1;
  const LONG result = RunExport();
  if (users) SendMessageA(users, CB_SETCURSEL, static_cast<WPARAM>(kept), 0);
  if (NameEdit() && GetWindowTextLengthA(NameEdit()) == 0) SetNameText(kExportedMapName);
  return result;
}

// The order is settings, folder, name, route, map. Each of the first three can end the run with
// its own error before an export is requested.
LONG CExportDlg::RunExport() {
  if (!control()) return kNotDone;
  // Cleared at the start, so a cancel left from an earlier run does not count; it is read again
  // after the map call.
  cancel_ = false;
  if (!settings_) {
    ShowExportError(kRegistryError);
    return kRegistryError;
  }
  // Lowers running_ on every way out, including the early returns below. It holds a reference to
  // the member, so the page has to outlive the run.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);

  LONG result = 0;
  std::string folder = DatabasePath();
  // With no folder set the user gets one chance to choose. The path is read again afterwards
  // because ChooseFolder does not report a cancelled dialog.
  if (folder.empty()) {
    ChooseFolder();
    folder = DatabasePath();
    if (folder.empty()) {
      SetInformationText("");
      ShowExportError(kNoPathError);
      return kNoPathError;
    }
  }
  const std::string name = RunName(NameText(kNameFieldLimit), Checked(kMapCheck));
  // Checked before SetLastName, so a refused name is not remembered as the last one.
  if (!NameAccepted(name)) {
    ShowExportError(kNameLengthError);
    return kNameLengthError;
  }
  if (settings_->SupportsLongNames(kSettingsCurrentDevice)) settings_->SetLastName(name.c_str(), kSettingsCurrentDevice);

  std::string message;
  if (Checked(kRouteCheck)) {
    ShowStringId(IDS_EXPORTING_DIRECTIONS);
    const std::string route = RouteName();
    LONG size = 0;
    const LONG code = control()->RequestExportRoute(route, &size);
    // A written route begins the message; the map's text is appended to it, so a run of both
    // reports both.
    if (code == 0)
      message = WrittenText(LoadText(IDS_DIRECTIONS_WRITTEN), route, folder, size);
    else
      result = code;
  }
  if (Checked(kMapCheck)) {
    const bool sync = Text(kSave, 9) == "Sync";
    // Saving adds a suffix and syncing does not: "Trail" is saved as "Trail-Map" but queued as
    // "Trail".
    const std::string mapName = sync ? name : name + "-Map";
    const bool queue = Checked(kUserCheck);
    LONG size = 0;
    result = sync ? control()->RequestQueueMapFile(mapName, queue, &size)
                  : control()->RequestExportMap(mapName, queue, &size);
    // After a cancel the map is not reported as written. The cancel text appears just when there
    // is no route text to show.
    if (cancel_) {
      if (message.empty()) message = "Export canceled";
    } else if (result == 0) {
      // A map that was not written is not reported as written: its error
      // text follows instead.
      message += WrittenText(LoadText(IDS_MAP_WRITTEN), mapName, folder, size);
    }
  }
  // Replaces the whole box, so the error text has to be appended after it.
  SetInformationText(message);
  if (result != 0 && result != kRefusedOverwrite) AppendInformationText(ErrorText(result));
  return result;
}

void CExportDlg::Delete() {
  HWND names = Item(kMapName);
  const LRESULT at = names ? SendMessageA(names, CB_GETCURSEL, 0, 0) : -1;
  // The host is given the entry's datum, not its position. No selection gives -1.
  const LONG id = at >= 0 ? static_cast<LONG>(SendMessageA(names, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) : -1;
  if (control()) control()->RequestDeleteArea(id);
  // Reset before the refresh, which then disables the Delete button.
  selectedFileId_ = -1;
  // In select mode the field named the deleted file, so it is emptied; outside it, the typed name
  // stays.
  if (selectOn() && NameEdit()) SetNameText("");
  DoRefresh(false);
}

// --- The folder chooser -------------------------------------------------------------

LONG CExportDlg::ChooseFolder() {
  if (!settings_) return kNotDone;
  BrowseForDeviceFolder(*settings_, control(), LoadText(IDS_TIP_LOCATION).c_str());
  DoRefresh(false);
  return 0;
}

// --- Keys, focus, drawing, tooltips -----------------------------------------------------------------

bool CExportDlg::OnEnterKey() {
  if (!control()) return false;
  HWND button = this->GetDefaultButton();
  const int id = button ? GetDlgCtrlID(button) : 0;
  switch (id) {
    case kMapName:
    case kSavedName:
    case kSave:
      EnterOnSave(NameField());
      return true;
    case kSelectTool:
      FlipSelectTool();
      return true;
    case kLocation:
      ChooseFolder();
      return true;
    case kUserCheck:
    case kUser:
      // BM_CLICK makes the box send its own BN_CLICKED, so Enter takes the same path through
      // OnCommand as a mouse click.
      SendMessageA(Item(kUserCheck), BM_CLICK, 0, 0);
      return true;
    case kDelete:
      Delete();
      return true;
    default:
      return false;
  }
}

// The parameter hides the control() method inside this function. A name or user field stands for
// the button it belongs to; a control without a case clears the default button, so Enter does
// nothing here.
void CExportDlg::OnControlFocused(HWND control) {
  const int id = PageChildId(control);
  int button = 0;
  switch (id) {
    case kMapName: button = kSave; break;
    case kSelectTool:
    case kLocation:
    case kDelete:
    case kSave: button = id; break;
    case kUserCheck:
    case kUser: button = kUserCheck; break;
    default: break;
  }
  this->SetDefaultButton(button ? Item(button) : nullptr, true);
}

// The edit of an extended combo box is a window inside it, so both the box itself and its
// descendants are accepted.
bool CExportDlg::KeepsEditColours(HWND control) {
  HWND names = Item(kMapName);
  return control != nullptr && names != nullptr && (control == names || IsChild(names, control));
}

void CExportDlg::ReplaceToolTip(int id, int stringId) {
  // The old tip goes first, so that the control does not end up with two tips.
  RemoveToolTip(id);
  AddPageToolTip(this->Tooltip(), this->window(), this->module(), kToolTips, id, stringId);
}
