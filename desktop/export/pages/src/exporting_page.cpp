// What the two exporting pages share (export/pages/exporting_page.h).
#include "export/pages/exporting_page.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "component/host_lookup.h"
#include "export/pages/export_page_texts.h"
#include "export/pages/page_services.h"
#include "export/res/alt_export_page.h"
#include "export/res/export_page.h"
#include "platform/comptr.h"
#include "platform/desktopctl.h"

namespace {

// As a LONG this is negative (-2147024882), the form in which ErrorText receives it and looks it
// up.
constexpr LONG kOutOfMemory = static_cast<LONG>(0x8007000Eu);
constexpr LONG kSelectionGridError = -10021;
// The area kinds of the level list.
constexpr LONG kKindMajorRoads = 3;  // MAG10_AREA
constexpr LONG kKindAllRoads = 4;    // MAG12_AREA

// Turns an area kind into the zoom level asked of the host. Kind 3 has no case of its own and gets
// its 10 from the default, as does any unlisted kind.
LONG LevelOfKind(LONG kind) {
  switch (kind) {
    case 0: return 4;
    case 1: return 6;
    case 2: return 8;
    case 4: return 12;
    default: return 10;
  }
}

}  // namespace

// --- Helpers over the page's controls ---------------------------------------------------------

template <int ID>
HWND CKelvoExport_ExportingPage<ID>::Item(int id) const {
  return this->window() ? GetDlgItem(this->window(), id) : nullptr;
}

// The name control is a ComboBoxEx, whose typed text lives in an inner edit window. Text and focus
// checks have to use that window, which this asks the control for.
template <int ID>
HWND CKelvoExport_ExportingPage<ID>::NameEdit() const {
  HWND c = Item(ids_.name);
  return c ? reinterpret_cast<HWND>(SendMessageA(c, CBEM_GETEDITCONTROL, 0, 0)) : nullptr;
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::SetNameText(const std::string& text) {
  if (HWND edit = NameEdit()) SetWindowTextA(edit, text.c_str());
}

// Reads at most `limit` characters; the extra byte holds the terminating zero. Longer text is cut,
// and a null window gives an empty string.
template <int ID>
std::string CKelvoExport_ExportingPage<ID>::WindowText(HWND window, std::size_t limit) {
  if (!window) return {};
  std::vector<char> text(limit + 1, '\0');
  GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

template <int ID>
std::string CKelvoExport_ExportingPage<ID>::LoadText(int id) const {
  return PageString(this->module(), id);
}

template <int ID>
std::string CKelvoExport_ExportingPage<ID>::DatabasePath() const {
  // settings_ is null until StartControls has run with a control, and the path is then empty.
  if (!settings_) return {};
  char folder[kSettingsPathBytes] = {};
  settings_->GetDatabasePath(folder, kSettingsCurrentDevice);
  return folder;
}

// The painter's toggle for the tool button is what holds the select state; SetSelect writes the
// same one, so the picture and the state agree.
template <int ID>
bool CKelvoExport_ExportingPage<ID>::selectOn() const {
  return Painter().Toggle(ids_.selectTool);
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::SetSelect(bool on) {
  if (this->window()) Painter().SetToggle(this->window(), ids_.selectTool, on);
}

// Climbs from `window` to the direct child of the page that contains it, so the edit inside a
// combo box yields the combo's id. A window outside the page, or the page itself, runs out of
// parents and gives 0.
template <int ID>
int CKelvoExport_ExportingPage<ID>::PageChildId(HWND window) const {
  HWND page = this->window();
  HWND child = window;
  while (child && GetParent(child) != page) child = GetParent(child);
  return child ? GetDlgCtrlID(child) : 0;
}

// Index of the first entry that carries `datum`, or -1 when none does or there is no list.
template <int ID>
LRESULT CKelvoExport_ExportingPage<ID>::EntryWithDatum(HWND list, LPARAM datum) {
  const LRESULT n = list ? SendMessageA(list, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == datum) return i;
  return -1;
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::InsertEntry(HWND list, const std::string& text, int at,
                                                 std::optional<LPARAM> datum) {
  if (!list) return;
  COMBOBOXEXITEMA item{};
  // Without a datum the lParam flag is left out, so the control ignores the 0 put in item.lParam.
  item.mask = datum ? CBEIF_TEXT | CBEIF_LPARAM : CBEIF_TEXT;
  // An index of -1 appends the entry at the end of the list.
  item.iItem = at;
  item.pszText = const_cast<char*>(text.c_str());
  item.lParam = datum.value_or(0);
  SendMessageA(list, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// --- Start, levels ------------------------------------------------------------------------------

template <int ID>
void CKelvoExport_ExportingPage<ID>::StartControls() {
  if (control()) settings_ = &control()->settings();
  CKelvoExport_SubTabControl<ID>::InitControls();
  SubclassTabTargets(*this, this->window(), this->tabOrder());
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::OnInitControls() {
  // Controls may be set up more than once; the earlier tooltip window is destroyed first so that
  // it is not left behind.
  if (HWND old = this->Tooltip(); old && IsWindow(old)) DestroyWindow(old);
  this->SetToolTipWindow(CreatePageToolTips(this->window(), this->module(), this->toolTips()));
}

// Stores each kind as its entry's datum. ApplyKind finds the entry by that datum and ChosenKind
// reads it back, so neither depends on the order of the list.
template <int ID>
void CKelvoExport_ExportingPage<ID>::AddLevelChoices() {
  HWND levels = Item(ids_.level);
  for (const auto& [id, kind] : {std::pair{IDS_LEVEL_10, kKindMajorRoads}, std::pair{IDS_LEVEL_12, kKindAllRoads}})
    InsertEntry(levels, LoadText(id), -1, kind);
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::FollowHostZoom() {
  if (!control() || !control()->framework()) return;
  void* p = nullptr;
  if (FAILED(FindHostComponentInterface(control()->componentCookie(), control()->framework(), IID_IVantrel_Map2D_Get,
                                        &p)))
    return;
  platform::com::ComPtr<IVantrel_Map2D_Get> map;
  map.Adopt(static_cast<IVantrel_Map2D_Get*>(p));
  LONG zoom = 0;
  double scale = 1.0;
  map->Map2D_Get_Zoom(&zoom, &scale);
  // Levels up to 10 select the major roads, 11 and above all roads. Because `send` is true the
  // host is then moved to the kind's own level: a host at 11 gets kind 4 and is asked for 12.
  ApplyKind(zoom < 11 ? kKindMajorRoads : kKindAllRoads, true);
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::ApplyKind(LONG kind, bool send) {
  kind_ = kind;
  HWND levels = Item(ids_.level);
  // For a kind not in the list EntryWithDatum gives -1, which CB_SETCURSEL takes as clearing the
  // selection.
  if (levels) SendMessageA(levels, CB_SETCURSEL, static_cast<WPARAM>(EntryWithDatum(levels, kind)), 0);
  if (send && control()) control()->RequestZoom(LevelOfKind(kind));
}

template <int ID>
std::optional<LONG> CKelvoExport_ExportingPage<ID>::ChosenKind() const {
  HWND levels = Item(ids_.level);
  const LRESULT at = levels ? SendMessageA(levels, CB_GETCURSEL, 0, 0) : -1;
  // No list or no selection gives no kind, which keeps it apart from kind 0.
  if (at < 0) return std::nullopt;
  return static_cast<LONG>(SendMessageA(levels, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::SetUnitSystem(LONG units) {
  unitSystem_ = units;
  // Selects the current kind again without sending, so a change of units does not move the host's
  // zoom.
  ApplyKind(kind_, false);
}

// --- The information box, errors -----------------------------------------------------------------

template <int ID>
void CKelvoExport_ExportingPage<ID>::AppendInformationText(const std::string& text) {
  HWND box = Item(ids_.info);
  if (!box) return;
  const int length = GetWindowTextLengthA(box);
  std::string old(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  GetWindowTextA(box, old.data(), static_cast<int>(old.size()));
  old.resize(std::strlen(old.c_str()));
  // The separator goes in only when the box already holds text, so the first message does not
  // start on a second line.
  const std::string shown = old.empty() ? text : old + " \r\n" + text;
  SetWindowTextA(box, shown.c_str());
}

// The special codes are tested before the table. A refused overwrite gives an empty text, and the
// name length message has the page's longest name formatted in. The selection grid code has its
// own text only on pages with gridErrors; elsewhere it falls through to "Unknown error -10021
// encountered.", as does any other code missing from the table.
template <int ID>
std::string CKelvoExport_ExportingPage<ID>::ErrorText(LONG code) const {
  static const std::map<LONG, int> kStrings = {
      {-10001, IDS_ERR_NO_ROUTE},        {-10002, IDS_ERR_NO_FILENAME},    {-10003, IDS_ERR_FEATURE_TABLE},
      {-10004, IDS_ERR_PALETTE},         {-10005, IDS_ERR_NO_DEVICE},      {-10006, IDS_ERR_NO_VECTOR},
      {-10007, IDS_ERR_NO_RASTER},       {-10008, IDS_ERR_NO_DIRECTIONS},  {-10009, IDS_ERR_NO_ROUTEWEAVE},
      {-10010, IDS_ERR_COM},             {-10012, IDS_ERR_NO_SELECTION},   {-10014, IDS_ERR_FILE_IO},
      {-10015, IDS_ERR_BAD_SERIALIZER},  {-10017, IDS_ERR_QUAD},           {-10018, IDS_ERR_DATA_CONNECTION},
      {-10019, IDS_ERR_REGISTRY},        {-10020, IDS_ERR_NO_PATH},        {kOutOfMemory, IDS_ERR_OUT_OF_MEMORY},
  };
  if (code == kRefusedOverwrite) return {};
  if (code == kNameLengthError) return FormatPageText(LoadText(IDS_ERR_NAME_LENGTH).c_str(), ids_.longestName);
  if (code == kSelectionGridError && ids_.gridErrors) return LoadText(IDS_ERR_SELECTION_GRID);
  if (const auto it = kStrings.find(code); it != kStrings.end()) return LoadText(it->second);
  return "Unknown error " + std::to_string(code) + " encountered.";
}

// --- The run's pump, the Exchange button, the wizard ---------------------------------------------------

template <int ID>
void CKelvoExport_ExportingPage<ID>::PumpExchange() {
  HWND exchange = Item(ids_.exchange);
  if (!exchange) return;
  MSG msg{};
  // The window filter takes only messages for the Exchange button. Input posted to the page's
  // other controls stays in the queue, so they do not react in the middle of a run.
  while (PeekMessage(&msg, exchange, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(this->window(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::ExchangeClicked() {
  // While a run is under way the Exchange button, whose messages alone the
  // run lets through, cancels it.
  if (running_) {
    if (control()) control()->RequestCancel();
    // Clicking only asks for the cancel and returns at once; the run goes on until it notices the
    // request.
    cancel_ = true;
  } else {
    StartWizard();
  }
}

template <int ID>
void CKelvoExport_ExportingPage<ID>::StartWizard() {
  StartTransferWizard(control(), &wizard_);
}

// --- Messages, Enter, drawing ----------------------------------------------------------------------

template <int ID>
bool CKelvoExport_ExportingPage<ID>::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_DESTROY:
      KeepControlState();
      return false;
    case WM_SIZE:
      Layout();
      *result = 0;
      return true;
    case WM_COMMAND:
      return (OnCommand(LOWORD(wParam), HIWORD(wParam)), true);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->idFrom != static_cast<UINT_PTR>(ids_.name)) return false;
      if (header->code == CBEN_BEGINEDIT) {
        // While the name is being edited Save is the default button, but only if the gate control
        // is enabled.
        if (IsWindowEnabled(Item(ids_.editGate))) this->SetDefaultButton(Item(ids_.save), true);
        *result = 0;
        return true;
      }
      if (header->code == CBEN_ENDEDITA || header->code == CBEN_ENDEDITW) {
        // The end of an edit takes the default button away again, unless the focus is still in the
        // name's edit window.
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

template <int ID>
void CKelvoExport_ExportingPage<ID>::EnterOnSave(HWND field) {
  HWND focus = GetFocus();
  // The focus can be on the field or on a window inside it, such as a combo's edit.
  if (focus && field && (focus == field || IsChild(field, focus))) {
    bool any = false;
    // A failed request and a map without areas both end here, before the user is asked anything.
    if (control()->RequestHasAreas(&any) != 0 || !any) return;
    const std::string name = NameText(kNameFieldLimit);
    bool yes = false;
    if (control()->RequestAskYesNo("Save file?", "Save file " + name + "?", &yes) == 0 && yes) RunExport();
  } else if (IsWindowEnabled(Item(ids_.save))) {
    Save();
  }
}

template <int ID>
bool CKelvoExport_ExportingPage<ID>::DrawItem(const DRAWITEMSTRUCT& item) {
  return Painter().Draw(item, this->Painting());
}

// The template's members are defined in this source file, so other files can link only against the
// ids instantiated here. A page with another id needs its own line.
template class CKelvoExport_ExportingPage<216>;
template class CKelvoExport_ExportingPage<228>;
