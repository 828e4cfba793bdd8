// The device options page (export/pages/device_dlg.h).
#include "export/pages/device_dlg.h"

#include "export/pages/page_services.h"
#include "export/res/alt_export_page.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"
#include "platform/desktopctl.h"

namespace {

// The enum has int as its underlying type and is unscoped, so its names serve as case labels on
// LOWORD(wParam) and as Win32 id arguments without casts.
enum : int {
  kExportTo = IDC_DEVICE_EXPORT_TO,
  kSyncGpsLog = IDC_DEVICE_SYNC_GPS_LOG,
  kSyncMarks = IDC_DEVICE_SYNC_MARKS,
  kUseColor = IDC_DEVICE_USE_COLOR,
  kFolder = IDC_DEVICE_FOLDER,
  kInformation = IDC_DEVICE_INFORMATION,
};

// Each constant is one bit of a shared options word. SyncBit changes the one it is given and keeps
// the others: with options 2 stored, ticking the GPS log box stores 3.
constexpr int kSyncGpsLogBit = 1;
constexpr int kSyncMarksBit = 2;
// Depth and tile size belong together: UseColor writes a pair from one row or the other, never a
// mix. Refresh looks at the depth alone to decide the tick.
constexpr int kColourDepth = 8, kColourTile = 64;
constexpr int kMonoDepth = 1, kMonoTile = 256;

constexpr ToolTipRow kToolTips[] = {
    {kSyncGpsLog, IDS_TIP_SYNC_GPS_LOG, 0, 2, RowTarget::kControl},
    {kSyncMarks, IDS_TIP_SYNC_MARKS, 0, 2, RowTarget::kControl},
    {kUseColor, IDS_TIP_USE_COLOR, 0, 2, RowTarget::kControl},
    {kFolder, IDS_TIP_DEVICE_FOLDER, 0, 2, RowTarget::kControl},
    {kExportTo, IDS_TIP_LOCATION, 0, 2, RowTarget::kControl},
    {kInformation, IDS_TIP_DEVICE_INFORMATION, 0, 2, RowTarget::kControl},
};

constexpr TabOrderRow kTabOrder[] = {
    {kExportTo, 1, RowTarget::kControl},
    {kSyncGpsLog, 1, RowTarget::kControl},
    {kSyncMarks, 1, RowTarget::kControl},
    {kUseColor, 1, RowTarget::kControl},
};

}  // namespace

CDeviceDlg::CDeviceDlg(CKelvoExport_Control* owner)
    : CKelvoExport_QuietPage(owner, kToolTips, kTabOrder) {}

// The window goes first, while the object is still a whole CDeviceDlg and this class's overrides
// can answer what the teardown sends.
CDeviceDlg::~CDeviceDlg() {
  DestroyPageWindow();
  ForgetTabTargets(*this);
}

// The kind argument is ignored, so this factory makes a device page whatever kind is asked for.
ExportPageFactory CDeviceDlg::Factory() {
  return [](ExportPageKind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    return std::make_unique<CDeviceDlg>(&owner);
  };
}

const ToolTipRow* CDeviceDlg::ToolTipTable(std::size_t* count) {
  *count = std::size(kToolTips);
  return kToolTips;
}
const TabOrderRow* CDeviceDlg::TabOrderTable(std::size_t* count) {
  *count = std::size(kTabOrder);
  return kTabOrder;
}

bool CDeviceDlg::Checked(int id) const { return this->window() && IsDlgButtonChecked(this->window(), id) != 0; }

void CDeviceDlg::InitControls() {
  CKelvoExport_SubTabControl<213>::InitControls();
  // The folder and the information box are outside the tab order: their
  // tips need their mouse moves.
  RelayToolTipMoves(*this, this->window(), kToolTips);
  // Borrowed from the owner, not owned. Without an owner settings_ is not set here, and while it
  // is null Refresh does nothing and the commands return E_FAIL.
  if (this->owner()) settings_ = &this->owner()->settings();
  Refresh();
}

void CDeviceDlg::OnInitControls() {
  if (HWND old = this->Tooltip(); old && IsWindow(old)) DestroyWindow(old);
  this->SetToolTipWindow(CreatePageToolTips(this->window(), this->module(), kToolTips));
}

// Rebuilds the boxes and the folder text from the settings. CheckDlgButton raises no click
// notification, so the command handlers can call this without being entered again.
void CDeviceDlg::Refresh() {
  HWND page = this->window();
  if (!page || !settings_) return;
  const bool colour = settings_->SupportsColor(kSettingsCurrentDevice);
  EnableWindow(GetDlgItem(page, kUseColor), colour ? TRUE : FALSE);
  // A device without colour support shows an unticked box even if the stored depth is 8.
  const bool colourOn = colour && settings_->GetBitDepth(kSettingsCurrentDevice) == kColourDepth;
  CheckDlgButton(page, kUseColor, colourOn ? BST_CHECKED : BST_UNCHECKED);
  const int sync = settings_->GetSyncOptions(kSettingsCurrentDevice);
  CheckDlgButton(page, kSyncGpsLog, (sync & kSyncGpsLogBit) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kSyncMarks, (sync & kSyncMarksBit) != 0 ? BST_CHECKED : BST_UNCHECKED);
  char folder[kSettingsPathBytes] = {};
  settings_->GetDatabasePath(folder, kSettingsCurrentDevice);
  SetDlgItemTextA(page, kFolder, folder);
}

HRESULT CDeviceDlg::ExportTo() {
  if (!settings_) return E_FAIL;
  // The browser has no owner: the device page does not ask the host for
  // its modal window.
  BrowseForDeviceFolder(*settings_, nullptr, PageString(this->module(), IDS_TIP_LOCATION).c_str());
  Refresh();
  return S_OK;
}

// Takes the box's present state and merges it into freshly read options. With 3 stored and the
// marks box unticked, 3 & ~2 stores 1.
HRESULT CDeviceDlg::SyncBit(int box, int bit) {
  if (!settings_) return E_FAIL;
  int options = settings_->GetSyncOptions(kSettingsCurrentDevice);
  options = Checked(box) ? (options | bit) : (options & ~bit);
  settings_->SetSyncOptions(options, kSettingsCurrentDevice);
  // The boxes show what the registry holds: a write that could not be made
  // (no current device, keys not writable) does not show as made.
  Refresh();
  return S_OK;
}

HRESULT CDeviceDlg::SyncGpsLog() { return SyncBit(kSyncGpsLog, kSyncGpsLogBit); }
HRESULT CDeviceDlg::SyncMarks() { return SyncBit(kSyncMarks, kSyncMarksBit); }

HRESULT CDeviceDlg::UseColor() {
  if (!settings_) return E_FAIL;
  // Read before anything else, because Refresh rewrites the box from the stored depth. Ticked
  // gives depth 8 with 64 by 64 tiles, unticked gives depth 1 with 256 by 256.
  const bool colour = Checked(kUseColor);
  const int depth = colour ? kColourDepth : kMonoDepth;
  const int tile = colour ? kColourTile : kMonoTile;
  settings_->SetBitDepth(depth, kSettingsCurrentDevice);
  settings_->SetDefaultTileWidth(tile, kSettingsCurrentDevice);
  settings_->SetDefaultTileHeight(tile, kSettingsCurrentDevice);
  Refresh();
  return S_OK;
}

// Answers WM_COMMAND for the four controls that have an action. *result is written just on that
// path; for other messages and ids the caller gets false and an untouched result.
bool CDeviceDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  if (msg != WM_COMMAND) return false;
  switch (LOWORD(wParam)) {
    case kExportTo:
      ExportTo();
      break;
    case kSyncGpsLog:
      SyncGpsLog();
      break;
    case kSyncMarks:
      SyncMarks();
      break;
    case kUseColor:
      UseColor();
      break;
    default:
      return false;
  }
  *result = 0;
  return true;
}
