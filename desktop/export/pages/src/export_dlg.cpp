// The export page (export/pages/export_dlg.h).
#include "export/pages/export_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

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

constexpr LONG kNotDone = static_cast<LONG>(0x80004005u);
constexpr LONG kOutOfMemory = static_cast<LONG>(0x8007000Eu);
constexpr LONG kRefusedOverwrite = -10016;
constexpr LONG kNameLengthError = -10011;
constexpr LONG kRegistryError = -10019;
constexpr LONG kNoPathError = -10020;
// The item datum the saved-file list refuses to store shows this value's
// (unknown) error text.
constexpr LONG kDatumRefused = 17607;
// The area kinds of the level list and the zoom levels they mean.
constexpr LONG kKindMajorRoads = 3;  // MAG10_AREA
constexpr LONG kKindAllRoads = 4;    // MAG12_AREA

LONG LevelOfKind(LONG kind) {
  switch (kind) {
    case 0: return 4;
    case 1: return 6;
    case 2: return 8;
    case 4: return 12;
    default: return 10;
  }
}

// The page's owner-drawn controls (shared by every page of this class).
OwnerDrawRow g_ownerDraw[] = {
    {3, kUserCheck, 0, 0, 0, 0, 0, 0, 0x103, 0},
    {7, kSelectTool, 220, 220, 18216, 0x808000, 15, 15, 2, 0},
    {7, kDelete, 18209, 18209, 18215, 0x808000, 16, 17, 2, 0},
    {3, kExchange, 0, 0, 0, 0, 0, 0, 0x501, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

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

constexpr TabOrderRow kTabOrder[] = {
    {kExchange, 1, RowTarget::kControl}, {kLevel, 1, RowTarget::kCombo},    {kCenter, 1, RowTarget::kControl},
    {kSelectTool, 1, RowTarget::kControl}, {kDelete, 1, RowTarget::kControl}, {kMapCheck, 1, RowTarget::kControl},
    {kMapName, 1, RowTarget::kEdit},     {kSave, 1, RowTarget::kControl},   {kRouteCheck, 1, RowTarget::kControl},
    {kRoute, 1, RowTarget::kCombo},      {kLocation, 1, RowTarget::kControl}, {kUserCheck, 1, RowTarget::kControl},
    {kUser, 1, RowTarget::kCombo},
};

OwnerDrawPainter Painter() { return OwnerDrawPainter(g_ownerDraw, std::size(g_ownerDraw)); }

std::string Take(BSTR text) {
  std::string out = text ? platform::com::NarrowFromBstr(text) : std::string();
  SysFreeString(text);
  return out;
}

}  // namespace

// --- Construction and tables ----------------------------------------------------------------

CExportDlg::CExportDlg(CKelvoExport_Control* owner)
    : CKelvoExport_TablePage<216>(owner, kToolTips, kTabOrder) {}

CExportDlg::~CExportDlg() {
  // The hooks name this page: they go with it.
  ForgetTabTargets(*this);
  routeList_.Reset();
  savedAreas_.RemoveAll();
}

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

HWND CExportDlg::Item(int id) const { return this->window() ? GetDlgItem(this->window(), id) : nullptr; }
bool CExportDlg::Checked(int id) const { return this->window() && IsDlgButtonChecked(this->window(), id) != 0; }
void CExportDlg::Check(int id, bool on) {
  if (this->window()) CheckDlgButton(this->window(), id, on ? BST_CHECKED : BST_UNCHECKED);
}
void CExportDlg::Enable(int id, bool on) {
  if (HWND c = Item(id)) EnableWindow(c, on ? TRUE : FALSE);
}

std::string CExportDlg::Text(int id, std::size_t limit) const {
  HWND c = Item(id);
  if (!c) return {};
  std::vector<char> text(limit + 1, '\0');
  GetWindowTextA(c, text.data(), static_cast<int>(text.size()));
  return text.data();
}

std::string CExportDlg::LoadText(int id) const { return PageString(this->module(), id); }

HWND CExportDlg::NameEdit() const {
  HWND c = Item(kMapName);
  return c ? reinterpret_cast<HWND>(SendMessageA(c, CBEM_GETEDITCONTROL, 0, 0)) : nullptr;
}

HWND CExportDlg::NameField() const { return Item(SavedLayout() ? kSavedName : kMapName); }

std::string CExportDlg::NameText(std::size_t limit) const {
  HWND field = SavedLayout() ? Item(kSavedName) : NameEdit();
  if (!field) return {};
  std::vector<char> text(limit + 1, '\0');
  GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
  return text.data();
}

void CExportDlg::SetNameText(const std::string& text) {
  if (HWND edit = NameEdit()) SetWindowTextA(edit, text.c_str());
}

bool CExportDlg::SavedLayout() const { return settings_ != nullptr && settings_->GetUIStyleViewSaved() != 0; }
bool CExportDlg::selectOn() const { return Painter().Toggle(kSelectTool); }
bool CExportDlg::PalmUser() const { return settings_ == nullptr || (settings_->GetExportDevice() & 1) != 0; }

std::string CExportDlg::DatabasePath() const {
  if (!settings_) return {};
  char folder[kSettingsPathBytes] = {};
  settings_->GetDatabasePath(folder, kSettingsCurrentDevice);
  return folder;
}

// --- Initialisation ---------------------------------------------------------------------------

void CExportDlg::InitControls() {
  if (control()) settings_ = &control()->settings();
  CKelvoExport_SubTabControl<216>::InitControls();
  SubclassTabTargets(*this, this->window(), kTabOrder);
  if (control() && control()->framework()) {
    void* p = nullptr;
    if (SUCCEEDED(FindHostComponentInterface(control()->componentCookie(), control()->framework(),
                                             IID_IVantrel_RouteList, &p)))
      routeList_.Adopt(static_cast<IVantrel_RouteList*>(p));
  }
  ReloadMapName();
  FillRoutes();
  FillUsers();
  SetSelect(selectOnKept_);
  Check(kUserCheck, userChecked_);
  Check(kRouteCheck, routeChecked_);
  Check(kMapCheck, mapChecked_);
  Layout();
  DoRefresh(true);

  // The levels, and the first one from the host's map view.
  HWND levels = Item(kLevel);
  for (const auto& [id, kind] : {std::pair{IDS_LEVEL_10, kKindMajorRoads}, std::pair{IDS_LEVEL_12, kKindAllRoads}}) {
    const std::string text = LoadText(id);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    item.iItem = -1;
    item.pszText = const_cast<char*>(text.c_str());
    item.lParam = kind;
    if (levels) SendMessageA(levels, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (control() && control()->framework()) {
    void* p = nullptr;
    if (SUCCEEDED(FindHostComponentInterface(control()->componentCookie(), control()->framework(),
                                             IID_IVantrel_Map2D_Get, &p))) {
      ComPtr<IVantrel_Map2D_Get> map;
      map.Adopt(static_cast<IVantrel_Map2D_Get*>(p));
      LONG zoom = 0;
      double scale = 1.0;
      map->Map2D_Get_Zoom(&zoom, &scale);
      ApplyKind(zoom < 11 ? kKindMajorRoads : kKindAllRoads, true);
    }
  }
  ShowStringId(IDS_PAGE_HELP);
}

void CExportDlg::OnInitControls() {
  // A page window made again (the tab shown after its window went) gets a
  // new tooltip window; the one of the old window goes.
  if (HWND old = this->Tooltip(); old && IsWindow(old)) DestroyWindow(old);
  HWND tip = CreatePageToolTips(this->window(), this->module(), kToolTips);
  this->SetToolTipWindow(tip);
}

// --- Layout ----------------------------------------------------------------------------------

void CExportDlg::Layout() {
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

void CExportDlg::DoRefresh(bool notify) {
  if (!this->window()) return;
  if (SavedLayout())
    RefreshSaved(notify);
  else
    RefreshClassic(notify);
}

void CExportDlg::RefreshSelection(bool notify, int name) {
  const bool m = Checked(kMapCheck);
  if (m) {
    const bool s = selectOn();
    Enable(kSelectTool, true);
    if (notify && control()) control()->RequestToolMode(s ? 2 : 1);
    for (int id : {int{kLevelLabel}, int{kLevel}, int{kAreaSize}, name}) Enable(id, true);
    Enable(kCenter, !s);
    Enable(kDelete, s && selectedFileId_ != -1);
  } else {
    Painter().SetToggle(this->window(), kSelectTool, false);
    if (notify && control()) control()->RequestToolMode(0);
    for (int id : {int{kLevelLabel}, int{kLevel}, int{kAreaSize}, int{kCenter}, int{kSelectTool}, int{kDelete}, name}) Enable(id, false);
  }
}

void CExportDlg::RefreshClassic(bool notify) {
  RefreshSelection(notify, kMapName);
  const bool m = Checked(kMapCheck), r = Checked(kRouteCheck), s = selectOn();
  const bool f = selectedFileId_ != -1;
  const bool y = Text(kSave, 9) == "Sync";
  if (s) {
    Enable(kRouteCheck, false);
    Enable(kRoute, false);
  } else {
    const bool active = HasActiveRoute();
    Enable(kRouteCheck, active);
    Enable(kRoute, r && active);
  }
  Enable(kLocation, !s);
  Enable(kSave, s ? (m && f && y) : (m || r));
  if (HWND name = Item(kMapName)) SendMessageA(name, EM_SETREADONLY, s ? TRUE : FALSE, 0);
  Enable(kUser, Checked(kUserCheck));
  if (settings_) {
    const int show = PalmUser() ? SW_SHOW : SW_HIDE;
    if (HWND c = Item(kUserCheck)) ShowWindow(c, show);
    if (HWND c = Item(kUser)) ShowWindow(c, show);
  }
}

void CExportDlg::RefreshSaved(bool notify) {
  for (int id : {kCreateNew, kViewSaved, kSavedFiles, kExchange, kFolder, kSavedName}) Enable(id, true);
  ApplyCreateView(Checked(kCreateNew));
  if (HWND folder = Item(kFolder)) SetWindowTextA(folder, DatabasePath().c_str());
  RefreshSelection(notify, kSavedName);
  const bool m = Checked(kMapCheck), r = Checked(kRouteCheck), s = selectOn();
  const bool f = selectedFileId_ != -1;
  const bool y = Text(kSave, 9) == "Sync";
  Enable(kLocation, !s);
  Enable(kSave, s ? (m && f && y) : (m || r));
  if (HWND name = Item(kSavedName)) SendMessageA(name, EM_SETREADONLY, s ? TRUE : FALSE, 0);
}

void CExportDlg::ApplyCreateView(bool create) {
  Enable(kSavedName, create);
  Enable(kSave, create);
  Enable(kSavedFiles, !create);
  if (control()) control()->RequestClearAreas();
  if (!create) {
    if (control()) control()->RequestShowCurrentMapAreas();
    RefillSavedFiles(true);
  }
}

// --- Names, routes, users, saved files ----------------------------------------------------------

void CExportDlg::ReloadMapName() {
  if (SavedLayout()) {
    if (HWND name = Item(kSavedName)) SendMessageA(name, EM_LIMITTEXT, kMapNameLimit, 0);
    if (settings_) {
      char last[kSettingsPathBytes] = {};
      settings_->GetLastName(last, kSettingsCurrentDevice);
      SetWindowTextA(Item(kSavedName), last);
      ReplaceToolTip(kSavedName, IDS_TIP_FILENAME);
    }
    return;
  }
  if (HWND name = Item(kMapName)) SendMessageA(name, EM_LIMITTEXT, kMapNameLimit, 0);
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

struct ActiveRoute {
  bool found = false;  // both services answered
  LONG id = -1;
  LONG index = 0;
};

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
  if (routeList_) {
    LONG count = 0;
    routeList_->RouteList_Count(&count);
    SendMessageA(routes, CB_RESETCONTENT, 0, 0);
    for (LONG i = 0; i < count; ++i) {
      BSTR name = nullptr;
      routeList_->RouteList_Name(i, &name);
      const std::string text = Take(name);
      COMBOBOXEXITEMA item{};
      item.mask = CBEIF_TEXT;
      item.iItem = -1;
      item.pszText = const_cast<char*>(text.c_str());
      SendMessageA(routes, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  const ActiveRoute active = FindActiveRoute(control());
  SendMessageA(routes, CB_SETCURSEL, static_cast<WPARAM>(active.found ? active.index : 0), 0);
}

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
  if (control() && control()->RequestHotSyncUsers(&names) == 0) {
    HWND users = Item(kUser);
    SendMessageA(users, CB_RESETCONTENT, 0, 0);
    std::size_t start = 0;
    while (!names.empty() && start <= names.size()) {
      const std::size_t comma = names.find(',', start);
      const std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      COMBOBOXEXITEMA item{};
      item.mask = CBEIF_TEXT;
      item.iItem = -1;
      item.pszText = const_cast<char*>(name.c_str());
      SendMessageA(users, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    SendMessageA(users, CB_SETCURSEL, 0, 0);
  }
  DoRefresh(false);
}

void CExportDlg::RefillSavedFiles(bool keepChoice) {
  HWND list = Item(kSavedFiles);
  if (!settings_ || !list) return;
  const std::string name = NameText(kNameFieldLimit);
  std::string previous;
  if (const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0); at >= 0) {
    char text[1024] = {};
    if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof text))
      SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    previous = text;
  }
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const std::string folder = DatabasePath().substr(0, kSettingsPathBytes - 1);
  LoadExistingMapAreas(folder.c_str(), &savedAreas_);
  bool matched = false;
  LONG position = 0;
  for (POSITION pos = savedAreas_.GetHeadPosition(); pos != nullptr; ++position) {
    const std::string& saved = savedAreas_.GetNext(pos).name;
    if (saved.empty()) continue;
    const std::string area = ListedName(saved);
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(area.c_str()));
    if (at < 0 || SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), position) == CB_ERR)
      ShowExportError(kDatumRefused);
    matched = matched || SameNameIgnoringCase(area, name);
  }
  if (keepChoice && !previous.empty())
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(previous.c_str()));
  else if (matched)
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
}

// --- Levels and the select tool -----------------------------------------------------------------

void CExportDlg::LevelChanged() {
  HWND levels = Item(kLevel);
  const LRESULT at = SendMessageA(levels, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const LONG kind = static_cast<LONG>(SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (selectOn()) {
    SetSelect(false);
    if (control()) control()->RequestToolMode(Checked(kMapCheck) ? 1 : 0);
  }
  ApplyKind(kind, true);
}

void CExportDlg::ApplyKind(LONG kind, bool send) {
  kind_ = kind;
  HWND levels = Item(kLevel);
  LRESULT found = -1;
  const LRESULT n = levels ? SendMessageA(levels, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n && found < 0; ++i)
    if (SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kind) found = i;
  if (levels) SendMessageA(levels, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (send && control()) control()->RequestZoom(LevelOfKind(kind));
}

void CExportDlg::SetSelect(bool on) {
  if (this->window()) Painter().SetToggle(this->window(), kSelectTool, on);
}

void CExportDlg::FlipSelectTool() {
  SetSelect(!selectOn());
  DoRefresh(true);
}

// --- The component's commands -----------------------------------------------------------------

void CExportDlg::SetInformationText(const std::string& text) {
  const std::string shown = InformationText(LoadText(IDS_SAVED_FILE_LOCATION), DatabasePath(), text);
  if (HWND box = Item(kInfo)) SetWindowTextA(box, shown.c_str());
  if (this->window()) {
    InvalidateRect(this->window(), nullptr, TRUE);
    UpdateWindow(this->window());
  }
}

void CExportDlg::AppendInformationText(const std::string& text) {
  HWND box = Item(kInfo);
  if (!box) return;
  const int length = GetWindowTextLengthA(box);
  std::string old(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  GetWindowTextA(box, old.data(), static_cast<int>(old.size()));
  old.resize(std::strlen(old.c_str()));
  const std::string shown = old.empty() ? text : old + " \r\n" + text;
  SetWindowTextA(box, shown.c_str());
}

void CExportDlg::ShowStringId(int id) { SetInformationText(LoadText(id)); }

std::string CExportDlg::ErrorText(LONG code) const {
  static const std::map<LONG, int> kStrings = {
      {-10001, IDS_ERR_NO_ROUTE},        {-10002, IDS_ERR_NO_FILENAME},    {-10003, IDS_ERR_FEATURE_TABLE},
      {-10004, IDS_ERR_PALETTE},         {-10005, IDS_ERR_NO_DEVICE},      {-10006, IDS_ERR_NO_VECTOR},
      {-10007, IDS_ERR_NO_RASTER},       {-10008, IDS_ERR_NO_DIRECTIONS},  {-10009, IDS_ERR_NO_ROUTEWEAVE},
      {-10010, IDS_ERR_COM},             {-10012, IDS_ERR_NO_SELECTION},   {-10014, IDS_ERR_FILE_IO},
      {-10015, IDS_ERR_BAD_SERIALIZER},  {-10017, IDS_ERR_QUAD},           {-10018, IDS_ERR_DATA_CONNECTION},
      {-10019, IDS_ERR_REGISTRY},        {-10020, IDS_ERR_NO_PATH},        {kOutOfMemory, IDS_ERR_OUT_OF_MEMORY},
  };
  if (code == kRefusedOverwrite) return {};
  if (code == kNameLengthError) return FormatPageText(LoadText(IDS_ERR_NAME_LENGTH).c_str(), kNameTooLong - 1);
  if (const auto it = kStrings.find(code); it != kStrings.end()) return LoadText(it->second);
  return "Unknown error " + std::to_string(code) + " encountered.";
}

void CExportDlg::ShowExportError(LONG code) {
  if (code == kRefusedOverwrite) return;
  SetInformationText(ErrorText(code));
}

void CExportDlg::SetProgress(LONG percent) {
  if (HWND bar = Item(kProgress)) {
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    RECT r{};
    GetClientRect(bar, &r);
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
    SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    SendMessageA(bar, PBM_SETPOS, 0, 0);
  }
  PumpExchange();
}

void CExportDlg::PumpExchange() {
  HWND exchange = Item(kExchange);
  if (!exchange) return;
  MSG msg{};
  while (PeekMessage(&msg, exchange, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(this->window(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

void CExportDlg::ShowSyncButton() {
  if (!settings_ || (settings_->GetExportDevice() & 1) != 0) SetWindowTextA(Item(kSave), "Sync");
  DoRefresh(false);
}

void CExportDlg::ShowSaveButton() {
  SetWindowTextA(Item(kSave), "Save");
  if (selectedFileId_ == -1 && NameEdit() && GetWindowTextLengthA(NameEdit()) == 0) SetNameText(kExportedMapName);
  DoRefresh(false);
}

void CExportDlg::SetUnitSystem(LONG units) {
  unitSystem_ = units;
  ApplyKind(kind_, false);
}

void CExportDlg::SelectFile(LONG item) {
  HWND names = Item(kMapName);
  const LRESULT n = names ? SendMessageA(names, CB_GETCOUNT, 0, 0) : 0;
  bool matched = false;
  for (LRESULT i = 0; i < n && !matched; ++i) {
    if (SendMessageA(names, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == item) {
      SendMessageA(names, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      selectedFileId_ = item;
      matched = true;
    }
  }
  if (!matched && selectedFileId_ == -1) SetNameText(kExportedMapName);
  DoRefresh(false);
}

void CExportDlg::ClearFileList() {
  if (HWND names = Item(kMapName)) SendMessageA(names, CB_RESETCONTENT, 0, 0);
  selectedFileId_ = -1;
  SetNameText(selectOn() ? "" : kExportedMapName);
  DoRefresh(false);
}

void CExportDlg::AddFile(const std::string& name, LONG item) {
  HWND names = Item(kMapName);
  if (!names) return;
  COMBOBOXEXITEMA entry{};
  entry.mask = CBEIF_TEXT | CBEIF_LPARAM;
  entry.iItem = -1;
  entry.pszText = const_cast<char*>(name.c_str());
  entry.lParam = item;
  SendMessageA(names, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry));
}

void CExportDlg::SetSelectCheck(LONG state) {
  SetSelect(state != 0);
  DoRefresh(true);
}

void CExportDlg::RemoveFile(LONG item) {
  HWND names = Item(kMapName);
  const LRESULT n = names ? SendMessageA(names, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    if (SendMessageA(names, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == item) {
      SendMessageA(names, CBEM_DELETEITEM, static_cast<WPARAM>(i), 0);
      return;
    }
  }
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
  routeChecked_ = state.export_directions_check != 0;
  Check(kRouteCheck, routeChecked_);
  DoRefresh(false);
  mapChecked_ = state.export_map_check != 0;
  Check(kMapCheck, mapChecked_);
  DoRefresh(true);
  selectOnKept_ = state.export_select_check != 0;
  SetSelect(selectOnKept_);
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
  if (HWND list = Item(kSavedFiles); list && !chosen.empty())
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
  const bool create = state.export_createmode_state != 0;
  Check(kCreateNew, create);
  Check(kViewSaved, !create);
  ApplyCreateView(create);
  if (create && control()) control()->RequestShowCurrentMapAreas();
}

ExportPageState CExportDlg::ReadState() const {
  ExportPageState s;
  const bool live = this->HasLiveWindow();
  s.mapCheck = live ? Checked(kMapCheck) : mapChecked_;
  s.directionsCheck = live ? Checked(kRouteCheck) : routeChecked_;
  s.palmUserCheck = live ? Checked(kUserCheck) : userChecked_;
  s.selectCheck = live ? selectOn() : selectOnKept_;
  if (HWND users = Item(kUser)) s.palmUserSelection = static_cast<std::int32_t>(SendMessageA(users, CB_GETCURSEL, 0, 0));
  s.mapId = selectedFileId_;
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

bool CExportDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_DESTROY:
      mapChecked_ = Checked(kMapCheck);
      routeChecked_ = Checked(kRouteCheck);
      selectOnKept_ = selectOn();
      userChecked_ = Checked(kUserCheck);
      return false;
    case WM_SIZE:
      Layout();
      *result = 0;
      return true;
    case WM_COMMAND:
      return (OnCommand(LOWORD(wParam), HIWORD(wParam)), true);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->idFrom != static_cast<UINT_PTR>(kMapName)) return false;
      if (header->code == CBEN_BEGINEDIT) {
        if (IsWindowEnabled(Item(kSave))) this->SetDefaultButton(Item(kSave), true);
        *result = 0;
        return true;
      }
      if (header->code == CBEN_ENDEDITA || header->code == CBEN_ENDEDITW) {
        if (GetFocus() != NameEdit()) this->SetDefaultButton(nullptr, true);
        *result = 0;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void CExportDlg::OnCommand(int id, int code) {
  switch (id) {
    case kExchange:
      // While a run is under way the Exchange button, whose messages alone
      // the run lets through, cancels it.
      if (running_) {
        if (control()) control()->RequestCancel();
        cancel_ = true;
      } else {
        StartWizard();
      }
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
      if (Checked(kRouteCheck)) FillRoutes();
      DoRefresh(false);
      return;
    case kRoute:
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
        const LONG datum = at >= 0 ? static_cast<LONG>(SendMessageA(Item(kMapName), CB_GETITEMDATA,
                                                                    static_cast<WPARAM>(at), 0))
                                   : -1;
        if (control()) control()->RequestShowSavedArea(datum);
        selectedFileId_ = datum;
        DoRefresh(true);
      }
      return;
    case kCreateNew:
      ApplyCreateView(Checked(kCreateNew));
      return;
    case kViewSaved:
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
  const LRESULT kept = users ? SendMessageA(users, CB_GETCURSEL, 0, 0) : -1;
  const LONG result = RunExport();
  if (users) SendMessageA(users, CB_SETCURSEL, static_cast<WPARAM>(kept), 0);
  if (NameEdit() && GetWindowTextLengthA(NameEdit()) == 0) SetNameText(kExportedMapName);
  return result;
}

LONG CExportDlg::RunExport() {
  if (!control()) return kNotDone;
  cancel_ = false;
  if (!settings_) {
    ShowExportError(kRegistryError);
    return kRegistryError;
  }
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);

  LONG result = 0;
  std::string folder = DatabasePath();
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
    if (code == 0)
      message = WrittenText(LoadText(IDS_DIRECTIONS_WRITTEN), route, folder, size);
    else
      result = code;
  }
  if (Checked(kMapCheck)) {
    const bool sync = Text(kSave, 9) == "Sync";
    const std::string mapName = sync ? name : name + "-Map";
    const bool queue = Checked(kUserCheck);
    LONG size = 0;
    result = sync ? control()->RequestQueueMapFile(mapName, queue, &size)
                  : control()->RequestExportMap(mapName, queue, &size);
    if (cancel_) {
      if (message.empty()) message = "Export canceled";
    } else if (result == 0) {
      // A map that was not written is not reported as written: its error
      // text follows instead.
      message += WrittenText(LoadText(IDS_MAP_WRITTEN), mapName, folder, size);
    }
  }
  SetInformationText(message);
  if (result != 0 && result != kRefusedOverwrite) AppendInformationText(ErrorText(result));
  return result;
}

void CExportDlg::Delete() {
  HWND names = Item(kMapName);
  const LRESULT at = names ? SendMessageA(names, CB_GETCURSEL, 0, 0) : -1;
  const LONG id = at >= 0 ? static_cast<LONG>(SendMessageA(names, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) : -1;
  if (control()) control()->RequestDeleteArea(id);
  selectedFileId_ = -1;
  if (selectOn() && NameEdit()) SetNameText("");
  DoRefresh(false);
}

// --- The folder chooser and the wizard -------------------------------------------------------------

LONG CExportDlg::ChooseFolder() {
  if (!settings_) return kNotDone;
  BrowseForDeviceFolder(*settings_, control(), LoadText(IDS_TIP_LOCATION).c_str());
  DoRefresh(false);
  return 0;
}

void CExportDlg::StartWizard() { StartTransferWizard(control(), &wizard_); }

// --- Keys, focus, drawing, tooltips -----------------------------------------------------------------

bool CExportDlg::OnEnterKey() {
  if (!control()) return false;
  HWND button = this->GetDefaultButton();
  const int id = button ? GetDlgCtrlID(button) : 0;
  switch (id) {
    case kMapName:
    case kSavedName:
    case kSave: {
      HWND field = NameField();
      HWND focus = GetFocus();
      if (focus && field && (focus == field || IsChild(field, focus))) {
        bool any = false;
        if (control()->RequestHasAreas(&any) != 0 || !any) return true;
        const std::string name = NameText(kNameFieldLimit);
        bool yes = false;
        if (control()->RequestAskYesNo("Save file?", "Save file " + name + "?", &yes) == 0 && yes) RunExport();
      } else if (IsWindowEnabled(Item(kSave))) {
        Save();
      }
      return true;
    }
    case kSelectTool:
      FlipSelectTool();
      return true;
    case kLocation:
      ChooseFolder();
      return true;
    case kUserCheck:
    case kUser:
      SendMessageA(Item(kUserCheck), BM_CLICK, 0, 0);
      return true;
    case kDelete:
      Delete();
      return true;
    default:
      return false;
  }
}

void CExportDlg::OnControlFocused(HWND control) {
  HWND page = this->window();
  HWND child = control;
  while (child && GetParent(child) != page) child = GetParent(child);
  const int id = child ? GetDlgCtrlID(child) : 0;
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

bool CExportDlg::DrawItem(const DRAWITEMSTRUCT& item) { return Painter().Draw(item, this->Painting()); }

bool CExportDlg::KeepsEditColours(HWND control) {
  HWND names = Item(kMapName);
  return control != nullptr && names != nullptr && (control == names || IsChild(names, control));
}

void CExportDlg::ReplaceToolTip(int id, int stringId) {
  RemoveToolTip(id);
  AddPageToolTip(this->Tooltip(), this->window(), this->module(), kToolTips, id, stringId);
}
