// The alternate export page (export/pages/alt_export_dlg.h).
#include "export/pages/alt_export_dlg.h"

#include <algorithm>
#include <cstring>

#include "export/pages/export_page_texts.h"
#include "export/pages/page_layout.h"
#include "export/pages/page_services.h"
#include "export/res/alt_export_page.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"
#include "platform/desktopctl.h"

namespace {

// Runs the page on which the user picks grid cells at a zoom level, names them and saves them as a
// map file in the device's folder. The component's commands arrive through the ExportPage
// overrides, the user's through OnCommand and OnEnterKey, and both end in the same helpers for the
// kind, the select toggle, the chosen file and the information box. These share kind_,
// selectedFileId_ and busy_; busy_ is raised while the page fills itself in, so that choosing a
// file then asks nothing of the component. A save runs from Save through RunExport to the
// control's RequestExportMap, and then picks the saved file in the list.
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

// The component's answer to a delete the user said No to.
constexpr LONG kDeleteCancelled = 1;
// Goes into the name field wherever it would otherwise be empty, because RunExport refuses an
// empty name.
constexpr char kExportedMap[] = "Exported Map";
// Used for the text of messages only. The export request adds just "-Map", and the delete request
// passes the bare name.
constexpr char kMapFileSuffix[] = "-Map.pdb";
// The level a kind shows as in "Files at zoom level ...".
const char* FilesLevelText(LONG kind) {
  // The text is 4 + 2 x kind for kinds 1 to 4, so kind 3 gives "10". A kind outside that range
  // shows as "?" instead of failing.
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

// Every row is of kind 2, the module string, so textId stays 0. The row targets match those of
// kTabOrder for the level and name lists, since the mouse moves arrive at the inner combo or edit.
// The page keeps only a span of this table, which therefore has to be static.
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

// The order of the rows is the order in which Tab walks the page. The folder and information
// fields have no row, so Tab does not stop at them.
constexpr TabOrderRow kTabOrder[] = {
    {kLevel, 1, RowTarget::kCombo}, {kSelectTool, 1, RowTarget::kControl}, {kClearAll, 1, RowTarget::kControl},
    {kMapFile, 1, RowTarget::kEdit}, {kSave, 1, RowTarget::kControl},      {kNew, 1, RowTarget::kControl},
    {kDelete, 1, RowTarget::kControl}, {kExchange, 1, RowTarget::kControl}, {kBrowse, 1, RowTarget::kControl},
};

// The controls in the parts both exporting pages share. The name list
// gates Save as the default button; names are cut at 27 characters, and the
// selection grid's error has its own text.
constexpr ExportingPageIds kShared = {.level = kLevel, .selectTool = kSelectTool, .name = kMapFile, .save = kSave,
                                      .exchange = kExchange, .info = kInfo, .editGate = kMapFile,
                                      .longestName = static_cast<int>(kMapNameCut), .gridErrors = true};

// Sets `flag` for the life of the object.
struct Raised {
  bool& flag;
  // The earlier value is put back, not false, so a guard nested inside another does not lower the
  // flag while the outer one still needs it.
  bool before;
  explicit Raised(bool& f) : flag(f), before(f) { flag = true; }
  ~Raised() { flag = before; }
};

}  // namespace

// --- Construction and tables ----------------------------------------------------------------

CAltExportDlg::CAltExportDlg(CKelvoExport_Control* owner)
    : CKelvoExport_ExportingPage<228>(owner, kToolTips, kTabOrder, g_ownerDraw, kShared) {}

// Destroying the window here, and not leaving it to the base destructor, means that messages sent
// during the destruction still reach this class's overrides and live members.
CAltExportDlg::~CAltExportDlg() {
  // The window goes first, so the hooked windows inside the ComboBoxExes
  // are destroyed through their hooks, which name this page.
  DestroyPageWindow();
  ForgetTabTargets(*this);
}

// Any kind other than Alternate gets null. The page holds a plain pointer to the control, so the
// control has to outlive it.
ExportPageFactory CAltExportDlg::Factory() {
  return [](ExportPageKind kind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    if (kind != ExportPageKind::Alternate) return nullptr;
    return std::make_unique<CAltExportDlg>(&owner);
  };
}

// The table is writable and shared by the pages of this class, so a change to a row through this
// pointer shows in all of them.
OwnerDrawRow* CAltExportDlg::OwnerDrawTable() { return g_ownerDraw; }
// The all-zero last row is counted too: seven buttons and that row make 8.
std::size_t CAltExportDlg::OwnerDrawRows() { return std::size(g_ownerDraw); }
// `count` is written without a test and must not be null.
const ToolTipRow* CAltExportDlg::ToolTipTable(std::size_t* count) {
  *count = std::size(kToolTips);
  return kToolTips;
}
const TabOrderRow* CAltExportDlg::TabOrderTable(std::size_t* count) {
  *count = std::size(kTabOrder);
  return kTabOrder;
}

// --- Small helpers -----------------------------------------------------------------------------

std::string CAltExportDlg::NameText(std::size_t limit) const { return WindowText(NameEdit(), limit); }

void CAltExportDlg::ShowFolder() {
  if (HWND folder = Item(kFolder)) SetWindowTextA(folder, DatabasePath().c_str());
}

// --- Initialisation ---------------------------------------------------------------------------

void CAltExportDlg::InitControls() {
  // Held to the end of the set-up, so that AfterChoice and the name list's notification send no
  // request to show map areas meanwhile.
  const Raised busy(busy_);
  StartControls();
  // The folder field is outside the tab order: its tip needs its moves.
  RelayToolTipMoves(*this, this->window(), kToolTips);
  ReloadMapName();
  // The kept toggle comes from KeepControlState or ApplyState, so the select tool's state survives
  // the window being destroyed and made again.
  SetSelect(selectOnKept_);
  ShowFolder();
  Layout();
  FillLevels();
  ShowStringId(IDS_GRID_PAGE_HELP);
}

void CAltExportDlg::ReloadMapName() {
  if (HWND name = Item(kMapFile)) SendMessageA(name, EM_LIMITTEXT, kMapNameCut, 0);
  // Zeroed first, so the field ends up empty, not filled with stray bytes, should the settings
  // write nothing.
  char last[kSettingsPathBytes] = {};
  if (settings_) {
    settings_->GetLastName(last, kSettingsCurrentDevice);
  } else {
    std::strcpy(last, kExportedMap);
  }
  SetNameText(last);
}

void CAltExportDlg::FillLevels() {
  if (!Item(kLevel)) return;
  AddLevelChoices();
  FollowHostZoom();
}

void CAltExportDlg::Layout() {
  HWND page = this->window();
  if (!page) return;
  RECT client{};
  GetClientRect(page, &client);
  // The sizes are read from the live controls on each call, then turned into rectangles for the
  // page's present client area, so this can be run again after any resize.
  ApplyPlacements(page, PlaceAltExportPage(client, AltExportPageControlSizes(page)));
  InvalidateRect(page, nullptr, TRUE);
}

// --- Levels, the select tool, the file list -----------------------------------------------------

void CAltExportDlg::LevelChanged() {
  // Without a chosen entry there is no kind to move to, and nothing changes.
  const std::optional<LONG> kind = ChosenKind();
  if (!kind) return;
  // The toggle and the capture are dropped together, so the button does not show the tool as on
  // after the capture was given back.
  if (selectOn()) {
    SetSelect(false);
    if (control()) control()->RequestCapture(false);
  }
  ApplyKind(*kind, true);
  // Cells of one level mean nothing at another: the selection goes.
  if (control()) control()->RequestClearAreas();
}

void CAltExportDlg::FlipSelectTool() {
  const bool on = !selectOn();
  SetSelect(on);
  if (control()) control()->RequestCapture(on);
  // Only switching the tool on supplies a name; a name already typed is kept.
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
  // An id without an entry leaves the list and selectedFileId_ as they were. AfterChoice still
  // runs, so with selectedFileId_ at -1 and an empty field the default name appears.
  if (const LRESULT at = EntryWithDatum(files, id); at >= 0) {
    SendMessageA(files, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    selectedFileId_ = id;
  }
  AfterChoice();
}

void CAltExportDlg::ChooseByPosition(LONG position) {
  // The list's entries carry no data (the component adds them by name), so
  // a file found by its name is chosen where it stands.
  if (HWND files = Item(kMapFile)) SendMessageA(files, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  // From here on selectedFileId_ holds a list position, and ReadState hands that out as mapId.
  selectedFileId_ = position;
  AfterChoice();
}

void CAltExportDlg::AfterChoice() {
  if (selectedFileId_ == -1 && NameText(kNameFieldLimit).empty()) SetNameText(kExportedMap);
  ShowFolder();
  // CB_SETCURSEL sends no CBN_SELCHANGE, so a choice made by code has to ask for the map areas
  // itself. The user's own choice asks in OnCommand.
  if (control() && selectedFileId_ >= 0 && !busy_) control()->RequestShowCurrentMapAreas();
}

// --- The information box --------------------------------------------------------------------------

void CAltExportDlg::ShowInformation(const std::string& text) {
  std::string shown = text;
  LONG count = 0;
  // The count line is put in front only when the request succeeds and at least one cell is
  // selected. With 3 cells the box shows the line for 3, a blank line and then the text; with
  // none, the text alone.
  if (control() && control()->RequestAreaCount(&count) == 0 && count > 0)
    shown = FormatPageText(LoadText(IDS_RECTANGLES_SELECTED).c_str(), static_cast<int>(count)) + "\r\n\r\n" + text;
  if (HWND box = Item(kInfo)) SetWindowTextA(box, shown.c_str());
  if (this->window()) {
    InvalidateRect(this->window(), nullptr, TRUE);
    // Paints at once, without waiting for the message loop, so the text is visible even if the
    // caller goes on working.
    UpdateWindow(this->window());
  }
  // Every message shown this way also moves the focus to the name edit, so a caller that wants it
  // elsewhere must set it afterwards.
  if (HWND edit = NameEdit()) SetFocus(edit);
}

void CAltExportDlg::ShowStringId(int id) { ShowInformation(LoadText(id)); }

void CAltExportDlg::SetInformationText(const std::string& text) {
  if (text.empty())
    ShowStringId(IDS_GRID_PAGE_HELP);
  else
    ShowInformation(text);
}

void CAltExportDlg::ShowExportError(LONG code) {
  // This code leaves the box's present text in place.
  if (code == kRefusedOverwrite) return;
  ShowInformation(ErrorText(code));
}

// --- The component's other commands --------------------------------------------------------------

void CAltExportDlg::Refresh(LONG) { ShowFolder(); }

// The page shows no progress figure: the values are dropped, and a report only gives PumpExchange
// its turn.
void CAltExportDlg::SetProgress(LONG) { PumpExchange(); }
void CAltExportDlg::SetProgressRange(LONG, LONG) { PumpExchange(); }

void CAltExportDlg::SelectFile(LONG item) { ChooseById(item); }

void CAltExportDlg::ClearFileList() {
  if (HWND files = Item(kMapFile)) SendMessageA(files, CB_RESETCONTENT, 0, 0);
  ShowFolder();
}

void CAltExportDlg::AddFile(const std::string& name, LONG) {
  // The number that comes with the name is ignored, so Save later finds a file by its text and not
  // by an id.
  if (!name.empty()) InsertEntry(Item(kMapFile), name, 0);
}

void CAltExportDlg::RemoveFileNamed(const std::string& name) {
  HWND files = Item(kMapFile);
  const LRESULT n = files ? SendMessageA(files, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT length = SendMessageA(files, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // Comparing lengths first saves fetching texts that cannot match.
    if (length < 0 || static_cast<std::size_t>(length) != name.size()) continue;
    // One byte more than the length, for the terminator CB_GETLBTEXT writes; the resize below
    // drops it again so that the comparison sees the name alone.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(files, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    // The match is case-sensitive, and only the first one is removed. Returning right away also
    // keeps the loop from going on with positions that the deletion has shifted.
    if (text == name) {
      SendMessageA(files, CBEM_DELETEITEM, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

// Sets the toggle without requesting the capture, unlike FlipSelectTool, which does both.
void CAltExportDlg::SetSelectCheck(LONG state) { SetSelect(state != 0); }
void CAltExportDlg::ShowSelectUnchecked() { SetSelect(false); }
void CAltExportDlg::ShowSelectChecked() { SetSelect(true); }

// Both sizes are ignored. The area field is emptied and the level line follows kind_: kind 2 gives
// "Files at zoom level 8".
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
  // The remembered name goes in before the file is chosen: a file found by its id then replaces it
  // in the field, and otherwise it stays.
  ReloadMapName();
  ChooseById(state.export_map_curmapid);
  ApplyKind(state.export_zoom_level, true);
}

ExportPageState CAltExportDlg::ReadState() const {
  ExportPageState s;
  // Without a live window the toggle cannot be relied on, so the kept value stands in for it. The
  // zoom choice likewise falls back to kind_ when no level is chosen.
  s.selectCheck = this->HasLiveWindow() ? selectOn() : selectOnKept_;
  s.zoomChoice = ChosenKind().value_or(kind_);
  s.mapId = selectedFileId_;
  s.fileBoxText = NameText(kNameFieldLimit);
  return s;
}

// --- Messages -------------------------------------------------------------------------------------

void CAltExportDlg::KeepControlState() { selectOnKept_ = selectOn(); }

void CAltExportDlg::OnCommand(int id, int code) {
  switch (id) {
    case kExchange:
      ExchangeClicked();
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
  // A negative result leaves the list's selection as it was.
  if (result < 0 || !NameEdit()) return result;
  std::string name = NameText(kNameFieldLimit);
  if (name.empty()) {
    ChooseById(0);
    return result;
  }
  // The file was saved under the name cut as the run cut it.
  name.resize(std::min(name.size(), kMapNameCut));
  HWND files = Item(kMapFile);
  // The start value -1 searches the whole list from the top. The search ignores case, and a name
  // that is not found changes nothing.
  const LRESULT at =
      SendMessageA(files, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0) ChooseByPosition(static_cast<LONG>(at));
  return result;
}

LONG CAltExportDlg::RunExport() {
  if (!control()) return kNotDone;
  // Cleared before the run, since its value afterwards decides whether the outcome is reported as
  // cancelled.
  cancel_ = false;
  if (!settings_) {
    ShowExportError(kRegistryError);
    return kRegistryError;
  }
  // Raised from here to whichever return is taken, the time in the folder browser included.
  const Raised running(running_);
  std::string folder = DatabasePath();
  if (folder.empty()) {
    BrowseForDeviceFolder(*settings_, control(), LoadText(IDS_TIP_LOCATION).c_str());
    ShowFolder();
    // The path is read again in place of testing the browser's answer; if it is still empty, the
    // export ends with kNoPathError.
    folder = DatabasePath();
    if (folder.empty()) {
      ShowExportError(kNoPathError);
      return kNoPathError;
    }
  }
  std::string name = NameText(kNameFieldLimit);
  // With the 27-character cut a name of 30 characters loses its last 3, and "-Map" brings the
  // result to 31 at most.
  name.resize(std::min(name.size(), kMapNameCut));
  if (name.empty()) {
    ShowExportError(kNameLengthError);
    return kNameLengthError;
  }
  // The name is stored before the export runs, so it is remembered even when the export fails.
  if (settings_->SupportsLongNames(kSettingsCurrentDevice))
    settings_->SetLastName(name.c_str(), kSettingsCurrentDevice);

  const std::string mapName = name + "-Map";
  LONG size = 0;
  const LONG result = control()->RequestExportMap(mapName, false, &size);
  std::string message;
  // Cancelling wins over the result. Cancelled with result 0 shows the cancel text alone;
  // cancelled with an error shows it with the error appended; an error without cancelling shows
  // only the error text.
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
  // Read before the request, because ChooseById(0) below can change the field while the message
  // still needs the deleted file's name.
  const std::string name = NameText(kNameFieldLimit);
  // The request goes out for an empty name too, but the answer is then reported as not found
  // whatever it was. For "Farm" the messages name "Farm-Map.pdb".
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

// Returns 0 even when the user closes the browser without choosing; the folder and the list are
// then simply read again.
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
  // Enter acts on the default button, not on the focused window. Without a default button the id
  // is 0 and the key is reported as not handled.
  switch (button ? GetDlgCtrlID(button) : 0) {
    case kMapFile:
    case kSave:
      EnterOnSave(Item(kMapFile));
      return true;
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
  const int id = PageChildId(focused);
  // Only these four buttons become the default by taking the focus. Focus on any other control
  // clears it, and the two buttons concerned are redrawn at once.
  const bool own = id == kSelectTool || id == kBrowse || id == kDelete || id == kSave;
  this->SetDefaultButton(own ? Item(id) : nullptr, true);
}

bool CAltExportDlg::KeepsEditColours(HWND control) {
  if (!control) return false;
  for (int id : {kMapFile, kLevel}) {
    HWND c = Item(id);
    // The window asking for colours may be the edit nested inside the ComboBoxEx, so descendants
    // at any depth count as the control itself.
    if (c && (control == c || IsChild(c, control))) return true;
  }
  return false;
}
