// The alternate export page (export/pages/alt_export_dlg.h).
#include "export/pages/alt_export_dlg.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "component/host_lookup.h"
#include "export/pages/export_page_texts.h"
#include "export/pages/page_layout.h"
#include "export/pages/page_services.h"
#include "export/res/alt_export_page.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"
#include "platform/comptr.h"
#include "platform/desktopctl.h"

using platform::com::ComPtr;

namespace {

enum : int {
  kLevel = IDC_ALT_LEVEL,
  kAreaSize = IDC_ALT_AREA_SIZE,
  kSelectTool = IDC_ALT_SELECT_TOOL,
  kClearAll = IDC_ALT_CLEAR_ALL,
  kMapFile = IDC_ALT_MAP_NAME,
  kFilesLevel = IDC_ALT_FILES_LEVEL,
  kFolder = IDC_ALT_FOLDER,
  kSave = IDC_ALT_SAVE,
  kNew = IDC_ALT_NEW,
  kDelete = IDC_ALT_DELETE,
  kExchange = IDC_ALT_EXCHANGE,
  kBrowse = IDC_ALT_BROWSE,
  kInfo = IDC_ALT_INFORMATION,
};

constexpr LONG kNotDone = static_cast<LONG>(0x80004005u);
constexpr LONG kOutOfMemory = static_cast<LONG>(0x8007000Eu);
constexpr LONG kRefusedOverwrite = -10016;
constexpr LONG kNameLengthError = -10011;
constexpr LONG kRegistryError = -10019;
constexpr LONG kNoPathError = -10020;
constexpr LONG kSelectionGridError = -10021;
// The component's answer to a delete the user said No to.
constexpr LONG kDeleteCancelled = 1;
constexpr char kExportedMap[] = "Exported Map";
constexpr char kMapFileSuffix[] = "-Map.pdb";
// Level kinds (the control state's zoom areas) of the two levels offered.
constexpr LONG kKindMajorRoads = 3;
constexpr LONG kKindAllRoads = 4;

LONG LevelOfKind(LONG kind) {
  switch (kind) {
    case 0: return 4;
    case 1: return 6;
    case 2: return 8;
    case 4: return 12;
    default: return 10;
  }
}

// The level a kind shows as in "Files at zoom level ...".
const char* FilesLevelText(LONG kind) {
  switch (kind) {
    case 1: return "6";
    case 2: return "8";
    case 3: return "10";
    case 4: return "12";
    default: return "?";
  }
}

// Icon buttons, 16 x 16, and the Browse... text button. Shared by every
// page of this class, toggle states included.
OwnerDrawRow g_ownerDraw[] = {
    {5, kSelectTool, IDI_SELECT_TOOL, 0, 0, 0, 16, 16, 0x502, 0},
    {5, kDelete, IDI_DELETE, 0, 0, 0, 16, 16, 0x500, 0},
    {5, kNew, IDI_NEW, 0, 0, 0, 16, 16, 0x500, 0},
    {5, kExchange, IDI_WIZARD, 0, 0, 0, 16, 16, 0x501, 0},
    {5, kClearAll, IDI_CLEAR_ALL, 0, 0, 0, 16, 16, 0x501, 0},
    {5, kSave, IDI_SAVE, 0, 0, 0, 16, 16, 0x500, 0},
    {3, kBrowse, 0, 0, 0, 0, 0, 0, 0x501, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr ToolTipRow kToolTips[] = {
    {kExchange, IDS_TIP_EXCHANGE, 0, 2, RowTarget::kControl},
    {kSelectTool, IDS_TIP_GRID_SELECT_TOOL, 0, 2, RowTarget::kControl},
    {kSave, IDS_TIP_SAVE, 0, 2, RowTarget::kControl},
    {kNew, IDS_TIP_NEW, 0, 2, RowTarget::kControl},
    {kDelete, IDS_TIP_DELETE, 0, 2, RowTarget::kControl},
    {kFolder, IDS_TIP_DEVICE_FOLDER, 0, 2, RowTarget::kControl},
    {kBrowse, IDS_TIP_LOCATION, 0, 2, RowTarget::kControl},
    {kClearAll, IDS_TIP_CLEAR_ALL, 0, 2, RowTarget::kControl},
    {kLevel, IDS_TIP_LEVEL, 0, 2, RowTarget::kCombo},
    {kMapFile, IDS_TIP_MAP_FILE, 0, 2, RowTarget::kEdit},
};

constexpr TabOrderRow kTabOrder[] = {
    {kLevel, 1, RowTarget::kCombo}, {kSelectTool, 1, RowTarget::kControl}, {kClearAll, 1, RowTarget::kControl},
    {kMapFile, 1, RowTarget::kEdit}, {kSave, 1, RowTarget::kControl},      {kNew, 1, RowTarget::kControl},
    {kDelete, 1, RowTarget::kControl}, {kExchange, 1, RowTarget::kControl}, {kBrowse, 1, RowTarget::kControl},
};

OwnerDrawPainter Painter() { return OwnerDrawPainter(g_ownerDraw, std::size(g_ownerDraw)); }

// Sets `flag` for the life of the object.
struct Raised {
  bool& flag;
  bool before;
  explicit Raised(bool& f) : flag(f), before(f) { flag = true; }
  ~Raised() { flag = before; }
};

}  // namespace

// --- Construction and tables ----------------------------------------------------------------

CAltExportDlg::CAltExportDlg(CKelvoExport_Control* owner)
    : CKelvoExport_TablePage<228>(owner, kToolTips, kTabOrder) {}

CAltExportDlg::~CAltExportDlg() {
  // The window goes first, so the hooked windows inside the ComboBoxExes
  // are destroyed through their hooks, which name this page.
  DestroyPageWindow();
  ForgetTabTargets(*this);
}

ExportPageFactory CAltExportDlg::Factory() {
  return [](ExportPageKind kind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    if (kind != ExportPageKind::Alternate) return nullptr;
    return std::make_unique<CAltExportDlg>(&owner);
  };
}

OwnerDrawRow* CAltExportDlg::OwnerDrawTable() { return g_ownerDraw; }
std::size_t CAltExportDlg::OwnerDrawRows() { return std::size(g_ownerDraw); }
const ToolTipRow* CAltExportDlg::ToolTipTable(std::size_t* count) {
  *count = std::size(kToolTips);
  return kToolTips;
}
const TabOrderRow* CAltExportDlg::TabOrderTable(std::size_t* count) {
  *count = std::size(kTabOrder);
  return kTabOrder;
}

// --- Small helpers -----------------------------------------------------------------------------

HWND CAltExportDlg::Item(int id) const { return this->window() ? GetDlgItem(this->window(), id) : nullptr; }

HWND CAltExportDlg::NameEdit() const {
  HWND c = Item(kMapFile);
  return c ? reinterpret_cast<HWND>(SendMessageA(c, CBEM_GETEDITCONTROL, 0, 0)) : nullptr;
}

std::string CAltExportDlg::NameText(std::size_t limit) const {
  HWND edit = NameEdit();
  if (!edit) return {};
  std::vector<char> text(limit + 1, '\0');
  GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
  return text.data();
}

void CAltExportDlg::SetNameText(const std::string& text) {
  if (HWND edit = NameEdit()) SetWindowTextA(edit, text.c_str());
}

std::string CAltExportDlg::DatabasePath() const {
  if (!settings_) return {};
  char folder[kSettingsPathBytes] = {};
  settings_->GetDatabasePath(folder, kSettingsCurrentDevice);
  return folder;
}

std::string CAltExportDlg::LoadText(int id) const { return PageString(this->module(), id); }

bool CAltExportDlg::selectOn() const { return Painter().Toggle(kSelectTool); }

void CAltExportDlg::SetSelect(bool on) {
  if (this->window()) Painter().SetToggle(this->window(), kSelectTool, on);
}

void CAltExportDlg::ShowFolder() {
  if (HWND folder = Item(kFolder)) SetWindowTextA(folder, DatabasePath().c_str());
}

// --- Initialisation ---------------------------------------------------------------------------

void CAltExportDlg::InitControls() {
  const Raised busy(busy_);
  if (control()) settings_ = &control()->settings();
  CKelvoExport_SubTabControl<228>::InitControls();
  SubclassTabTargets(*this, this->window(), kTabOrder);
  // The folder field is outside the tab order: its tip needs its moves.
  RelayToolTipMoves(*this, this->window(), kToolTips);
  ReloadMapName();
  SetSelect(selectOnKept_);
  ShowFolder();
  Layout();
  FillLevels();
  ShowStringId(IDS_GRID_PAGE_HELP);
}

void CAltExportDlg::OnInitControls() {
  // A page window made again (the tab shown after its window went) gets a
  // new tooltip window; the old window's goes.
  if (HWND old = this->Tooltip(); old && IsWindow(old)) DestroyWindow(old);
  this->SetToolTipWindow(CreatePageToolTips(this->window(), this->module(), kToolTips));
}

void CAltExportDlg::ReloadMapName() {
  if (HWND name = Item(kMapFile)) SendMessageA(name, EM_LIMITTEXT, kMapNameCut, 0);
  char last[kSettingsPathBytes] = {};
  if (settings_) {
    settings_->GetLastName(last, kSettingsCurrentDevice);
  } else {
    std::strcpy(last, kExportedMap);
  }
  SetNameText(last);
}

void CAltExportDlg::FillLevels() {
  HWND levels = Item(kLevel);
  if (!levels) return;
  for (const auto& [id, kind] : {std::pair{IDS_LEVEL_10, kKindMajorRoads}, std::pair{IDS_LEVEL_12, kKindAllRoads}}) {
    const std::string text = LoadText(id);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    item.iItem = -1;
    item.pszText = const_cast<char*>(text.c_str());
    item.lParam = kind;
    SendMessageA(levels, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The first level follows the host's map: 10-0 below zoom 11, else 12-0.
  if (!control() || !control()->framework()) return;
  void* p = nullptr;
  if (FAILED(FindHostComponentInterface(control()->componentCookie(), control()->framework(), IID_IVantrel_Map2D_Get,
                                        &p)))
    return;
  ComPtr<IVantrel_Map2D_Get> map;
  map.Adopt(static_cast<IVantrel_Map2D_Get*>(p));
  LONG zoom = 0;
  double scale = 1.0;
  map->Map2D_Get_Zoom(&zoom, &scale);
  ApplyKind(zoom < 11 ? kKindMajorRoads : kKindAllRoads, true);
}

void CAltExportDlg::Layout() {
  HWND page = this->window();
  if (!page) return;
  RECT client{};
  GetClientRect(page, &client);
  ApplyPlacements(page, PlaceAltExportPage(client, AltExportPageControlSizes(page)));
  InvalidateRect(page, nullptr, TRUE);
}

// --- Levels, the select tool, the file list -----------------------------------------------------

void CAltExportDlg::ApplyKind(LONG kind, bool send) {
  kind_ = kind;
  HWND levels = Item(kLevel);
  LRESULT found = -1;
  const LRESULT n = levels ? SendMessageA(levels, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n && found < 0; ++i)
    if (SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kind) found = i;
  if (levels) SendMessageA(levels, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (send && control()) control()->RequestZoom(LevelOfKind(kind));
}

void CAltExportDlg::LevelChanged() {
  HWND levels = Item(kLevel);
  const LRESULT at = levels ? SendMessageA(levels, CB_GETCURSEL, 0, 0) : -1;
  if (at < 0) return;
  const LONG kind = static_cast<LONG>(SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (selectOn()) {
    SetSelect(false);
    if (control()) control()->RequestCapture(false);
  }
  ApplyKind(kind, true);
  // Cells of one level mean nothing at another: the selection goes.
  if (control()) control()->RequestClearAreas();
}

void CAltExportDlg::FlipSelectTool() {
  const bool on = !selectOn();
  SetSelect(on);
  if (control()) control()->RequestCapture(on);
  if (on && NameText(kNameFieldLimit).empty()) SetNameText(kExportedMap);
  ShowFolder();
}

void CAltExportDlg::NewFile() {
  if (control()) control()->RequestClearAreas();
  SetNameText(kExportedMap);
}

void CAltExportDlg::ClearAll() {
  if (control()) control()->RequestClearAreas();
}

void CAltExportDlg::ChooseById(LONG id) {
  HWND files = Item(kMapFile);
  const LRESULT n = files ? SendMessageA(files, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    if (SendMessageA(files, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id) {
      SendMessageA(files, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      selectedFileId_ = id;
      break;
    }
  }
  AfterChoice();
}

void CAltExportDlg::ChooseByPosition(LONG position) {
  // The list's entries carry no data (the component adds them by name), so
  // a file found by its name is chosen where it stands.
  if (HWND files = Item(kMapFile)) SendMessageA(files, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  selectedFileId_ = position;
  AfterChoice();
}

void CAltExportDlg::AfterChoice() {
  if (selectedFileId_ == -1 && NameText(kNameFieldLimit).empty()) SetNameText(kExportedMap);
  ShowFolder();
  if (control() && selectedFileId_ >= 0 && !busy_) control()->RequestShowCurrentMapAreas();
}

// --- The information box --------------------------------------------------------------------------

void CAltExportDlg::ShowInformation(const std::string& text) {
  std::string shown = text;
  LONG count = 0;
  if (control() && control()->RequestAreaCount(&count) == 0 && count > 0)
    shown = FormatPageText(LoadText(IDS_RECTANGLES_SELECTED).c_str(), static_cast<int>(count)) + "\r\n\r\n" + text;
  if (HWND box = Item(kInfo)) SetWindowTextA(box, shown.c_str());
  if (this->window()) {
    InvalidateRect(this->window(), nullptr, TRUE);
    UpdateWindow(this->window());
  }
  if (HWND edit = NameEdit()) SetFocus(edit);
}

void CAltExportDlg::ShowStringId(int id) { ShowInformation(LoadText(id)); }

void CAltExportDlg::SetInformationText(const std::string& text) {
  if (text.empty())
    ShowStringId(IDS_GRID_PAGE_HELP);
  else
    ShowInformation(text);
}

void CAltExportDlg::AppendInformationText(const std::string& text) {
  HWND box = Item(kInfo);
  if (!box) return;
  const int length = GetWindowTextLengthA(box);
  std::string old(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  GetWindowTextA(box, old.data(), static_cast<int>(old.size()));
  old.resize(std::strlen(old.c_str()));
  const std::string shown = old.empty() ? text : old + " \r\n" + text;
  SetWindowTextA(box, shown.c_str());
}

std::string CAltExportDlg::ErrorText(LONG code) const {
  static const std::map<LONG, int> kStrings = {
      {-10001, IDS_ERR_NO_ROUTE},       {-10002, IDS_ERR_NO_FILENAME},   {-10003, IDS_ERR_FEATURE_TABLE},
      {-10004, IDS_ERR_PALETTE},        {-10005, IDS_ERR_NO_DEVICE},     {-10006, IDS_ERR_NO_VECTOR},
      {-10007, IDS_ERR_NO_RASTER},      {-10008, IDS_ERR_NO_DIRECTIONS}, {-10009, IDS_ERR_NO_ROUTEWEAVE},
      {-10010, IDS_ERR_COM},            {-10012, IDS_ERR_NO_SELECTION},  {-10014, IDS_ERR_FILE_IO},
      {-10015, IDS_ERR_BAD_SERIALIZER}, {-10017, IDS_ERR_QUAD},          {-10018, IDS_ERR_DATA_CONNECTION},
      {-10019, IDS_ERR_REGISTRY},       {-10020, IDS_ERR_NO_PATH},       {kSelectionGridError, IDS_ERR_SELECTION_GRID},
      {kOutOfMemory, IDS_ERR_OUT_OF_MEMORY},
  };
  if (code == kRefusedOverwrite) return {};
  if (code == kNameLengthError)
    return FormatPageText(LoadText(IDS_ERR_NAME_LENGTH).c_str(), static_cast<int>(kMapNameCut));
  if (const auto it = kStrings.find(code); it != kStrings.end()) return LoadText(it->second);
  return "Unknown error " + std::to_string(code) + " encountered.";
}

void CAltExportDlg::ShowExportError(LONG code) {
  if (code == kRefusedOverwrite) return;
  ShowInformation(ErrorText(code));
}

// --- The component's other commands --------------------------------------------------------------

void CAltExportDlg::Refresh(LONG) { ShowFolder(); }

void CAltExportDlg::SetProgress(LONG) { PumpExchange(); }
void CAltExportDlg::SetProgressRange(LONG, LONG) { PumpExchange(); }

void CAltExportDlg::PumpExchange() {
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

void CAltExportDlg::SetUnitSystem(LONG units) {
  unitSystem_ = units;
  ApplyKind(kind_, false);
}

void CAltExportDlg::SelectFile(LONG item) { ChooseById(item); }

void CAltExportDlg::ClearFileList() {
  if (HWND files = Item(kMapFile)) SendMessageA(files, CB_RESETCONTENT, 0, 0);
  ShowFolder();
}

void CAltExportDlg::AddFile(const std::string& name, LONG) {
  HWND files = Item(kMapFile);
  if (!files || name.empty()) return;
  COMBOBOXEXITEMA entry{};
  entry.mask = CBEIF_TEXT;
  entry.iItem = 0;
  entry.pszText = const_cast<char*>(name.c_str());
  SendMessageA(files, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry));
}

void CAltExportDlg::RemoveFileNamed(const std::string& name) {
  HWND files = Item(kMapFile);
  const LRESULT n = files ? SendMessageA(files, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT length = SendMessageA(files, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0 || static_cast<std::size_t>(length) != name.size()) continue;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(files, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    if (text == name) {
      SendMessageA(files, CBEM_DELETEITEM, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

void CAltExportDlg::SetSelectCheck(LONG state) { SetSelect(state != 0); }
void CAltExportDlg::ShowSelectUnchecked() { SetSelect(false); }
void CAltExportDlg::ShowSelectChecked() { SetSelect(true); }

void CAltExportDlg::ShowAreaSize(double, double) {
  if (HWND area = Item(kAreaSize)) SetWindowTextA(area, "");
  const std::string text = std::string("Files at zoom level ") + FilesLevelText(kind_);
  if (HWND level = Item(kFilesLevel)) SetWindowTextA(level, text.c_str());
}

// --- State --------------------------------------------------------------------------------------

void CAltExportDlg::ApplyState(const ControlState& state) {
  const Raised busy(busy_);
  selectOnKept_ = state.export_select_check != 0;
  SetSelect(selectOnKept_);
  if (control()) control()->RequestCapture(selectOnKept_);
  SetUnitSystem(state.unit_system);
  ReloadMapName();
  ChooseById(state.export_map_curmapid);
  ApplyKind(state.export_zoom_level, true);
}

ExportPageState CAltExportDlg::ReadState() const {
  ExportPageState s;
  s.selectCheck = this->HasLiveWindow() ? selectOn() : selectOnKept_;
  s.zoomChoice = kind_;
  if (HWND levels = Item(kLevel)) {
    const LRESULT at = SendMessageA(levels, CB_GETCURSEL, 0, 0);
    if (at >= 0)
      s.zoomChoice = static_cast<std::int32_t>(SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  }
  s.mapId = selectedFileId_;
  s.fileBoxText = NameText(kNameFieldLimit);
  return s;
}

// --- Messages -------------------------------------------------------------------------------------

bool CAltExportDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_DESTROY:
      selectOnKept_ = selectOn();
      return false;
    case WM_SIZE:
      Layout();
      *result = 0;
      return true;
    case WM_COMMAND:
      return (OnCommand(LOWORD(wParam), HIWORD(wParam)), true);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->idFrom != static_cast<UINT_PTR>(kMapFile)) return false;
      if (header->code == CBEN_BEGINEDIT) {
        if (IsWindowEnabled(Item(kMapFile))) this->SetDefaultButton(Item(kSave), true);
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

void CAltExportDlg::OnCommand(int id, int code) {
  switch (id) {
    case kExchange:
      // While a run is under way the Exchange button, whose messages alone
      // the run lets through, cancels it.
      if (running_) {
        if (control()) control()->RequestCancel();
        cancel_ = true;
      } else {
        StartTransferWizard(control(), &wizard_);
      }
      return;
    case kSave:
      Save();
      return;
    case kNew:
      NewFile();
      return;
    case kDelete:
      Delete();
      return;
    case kBrowse:
      ChooseFolder();
      return;
    case kClearAll:
      ClearAll();
      return;
    case kSelectTool:
      FlipSelectTool();
      return;
    case kLevel:
      if (code == CBN_SELCHANGE) LevelChanged();
      return;
    case kMapFile:
      if (code == CBN_SELCHANGE && control() && !busy_) control()->RequestShowCurrentMapAreas();
      return;
    default:
      return;
  }
}

// --- Save, the export run, Delete, the folder --------------------------------------------------------

LONG CAltExportDlg::Save() {
  const LONG result = RunExport();
  if (result < 0 || !NameEdit()) return result;
  std::string name = NameText(kNameFieldLimit);
  if (name.empty()) {
    ChooseById(0);
    return result;
  }
  // The file was saved under the name cut as the run cut it.
  name.resize(std::min(name.size(), kMapNameCut));
  HWND files = Item(kMapFile);
  const LRESULT at =
      SendMessageA(files, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0) ChooseByPosition(static_cast<LONG>(at));
  return result;
}

LONG CAltExportDlg::RunExport() {
  if (!control()) return kNotDone;
  cancel_ = false;
  if (!settings_) {
    ShowExportError(kRegistryError);
    return kRegistryError;
  }
  const Raised running(running_);
  std::string folder = DatabasePath();
  if (folder.empty()) {
    BrowseForDeviceFolder(*settings_, control(), LoadText(IDS_TIP_LOCATION).c_str());
    ShowFolder();
    folder = DatabasePath();
    if (folder.empty()) {
      ShowExportError(kNoPathError);
      return kNoPathError;
    }
  }
  std::string name = NameText(kNameFieldLimit);
  name.resize(std::min(name.size(), kMapNameCut));
  if (name.empty()) {
    ShowExportError(kNameLengthError);
    return kNameLengthError;
  }
  if (settings_->SupportsLongNames(kSettingsCurrentDevice))
    settings_->SetLastName(name.c_str(), kSettingsCurrentDevice);

  const std::string mapName = name + "-Map";
  LONG size = 0;
  const LONG result = control()->RequestExportMap(mapName, false, &size);
  std::string message;
  if (cancel_)
    message = "Export canceled";
  else if (result == 0)
    // A map that was not written is not reported as written: its error
    // text stands alone.
    message = WrittenText(LoadText(IDS_MAP_WRITTEN), mapName, folder, size);
  const std::string error = result != 0 ? ErrorText(result) : std::string();
  if (message.empty()) {
    ShowInformation(error);
  } else {
    ShowInformation(message);
    if (!error.empty()) AppendInformationText(error);
  }
  return result;
}

void CAltExportDlg::Delete() {
  if (!control()) return;
  const std::string name = NameText(kNameFieldLimit);
  const LONG answer = control()->RequestDeleteFile(name);
  if (name.empty() || answer < 0) {
    ShowInformation(WithText(LoadText(IDS_DELETE_NOT_FOUND), name.empty() ? "empty" : name + kMapFileSuffix));
  } else if (answer == kDeleteCancelled) {
    ShowInformation("Deletion cancelled.");
  } else {
    ChooseById(0);
    ShowFolder();
    ShowInformation(WithText(LoadText(IDS_FILE_DELETED), name + kMapFileSuffix));
  }
  if (HWND edit = NameEdit()) SetFocus(edit);
}

LONG CAltExportDlg::ChooseFolder() {
  if (!settings_) return kNotDone;
  BrowseForDeviceFolder(*settings_, control(), LoadText(IDS_TIP_LOCATION).c_str());
  ShowFolder();
  // The saved files the component lists follow the folder.
  ApplyKind(kind_, true);
  return 0;
}

// --- Keys, focus, drawing, tooltips ----------------------------------------------------------------

bool CAltExportDlg::OnEnterKey() {
  if (!control()) return false;
  HWND button = this->GetDefaultButton();
  switch (button ? GetDlgCtrlID(button) : 0) {
    case kMapFile:
    case kSave: {
      HWND field = Item(kMapFile);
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
    case kBrowse:
      ChooseFolder();
      return true;
    case kDelete:
      Delete();
      return true;
    default:
      return false;
  }
}

void CAltExportDlg::OnControlFocused(HWND focused) {
  HWND page = this->window();
  HWND child = focused;
  while (child && GetParent(child) != page) child = GetParent(child);
  const int id = child ? GetDlgCtrlID(child) : 0;
  const bool own = id == kSelectTool || id == kBrowse || id == kDelete || id == kSave;
  this->SetDefaultButton(own ? Item(id) : nullptr, true);
}

bool CAltExportDlg::DrawItem(const DRAWITEMSTRUCT& item) { return Painter().Draw(item, this->Painting()); }

bool CAltExportDlg::KeepsEditColours(HWND control) {
  if (!control) return false;
  for (int id : {kMapFile, kLevel}) {
    HWND c = Item(id);
    if (c && (control == c || IsChild(c, control))) return true;
  }
  return false;
}
