// GPS Log Info: the track reader's log as a tree, a top-level item with the
// position of each fix and under it a line with its number, speed,
// elevation and heading. Go To ends the Data dialog that opened it and
// centres the map on the chosen fix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "datadlg/datadlg.h"
#include "gpsdlg/logging.h"
#include "gpsdlg/source.h"
#include "helpers/dialogs.h"
#include "helpers/paths.h"
#include "lists/lists.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "prefs/prefs.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/help.h"

namespace qarnhh {

namespace {

constexpr int kHelpTopic = 8;
constexpr const char16_t* kMyDocuments = u"\\My Documents";

HWND g_dialog = nullptr;
HWND g_parent = nullptr;
std::int32_t g_record = 0;
// Set while the tree is filled and from OK on, when the tree's selection
// changes say nothing about the user's choice.
bool g_filling = false;
// The log GpsLogInfoDialogRun was given when it could not be loaded (empty
// otherwise): that failure has been reported once already, so opening shows
// the log's name without reading it, and reporting it, again.
std::u16string g_unreadable;

std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// A number of the file as a whole number: what is not finite counts as 0,
// the rest is held within int before it is truncated.
int Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

HWND Tree(HWND dialog) { return GetDlgItem(dialog, IDC_LOGINFO_TREE); }

void ShowName(HWND dialog, const char16_t* path) {
  char16_t base[kPathChars];
  PathGetBaseName(path, base);
  SetDlgItemTextW(dialog, IDC_LOGINFO_NAME, base);
}

bool HideDuplicates(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_LOGINFO_HIDEDUP) == BST_CHECKED; }

// The catalogue lists a log of the path's base name (it then refuses to add
// the path again).
bool LogListed(const char16_t* path) {
  char16_t base[kPathChars], own[kPathChars];
  PathGetBaseName(path, base);
  for (int i = 0; i < CatalogCount(kKindLogs); ++i) {
    const std::u16string name = CatalogItemName(kKindLogs, i);
    PathGetBaseName(name.c_str(), own);
    if (std::u16string_view(own) == base) return true;
  }
  return false;
}

void FindFile(HWND dialog) {
  char16_t path[kPathChars] = {};
  if (DataOpenFilePicker(kKindLogs, path, kMyDocuments)) {
    // A log the catalogue already lists is shown as well: adding it again
    // is refused, yet it is the log the user asked for.
    if (CatalogAddAndLoad(kKindLogs, path) || LogListed(path)) LogInfoShowFile(dialog, path);
  }
  SetFocus(Tree(dialog));
}

void GoTo(HWND dialog) {
  const std::int32_t record = g_record;
  // A remembered record that the log now shown does not have has no
  // position to go to.
  if (record < 0 || record >= GpsLogReaderCount()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (g_parent) EndDialog(g_parent, IDC_LOGINFO_GOTO);
  EndDialog(dialog, IDC_LOGINFO_GOTO);
  g_parent = nullptr;
  geoPoint at{};
  GpsLogReaderPointAt(record, &at);
  std::u16string text;
  FormatPosition(at, &text, 12, PrefGetFormat());
  MsgPanelShow(reinterpret_cast<const WCHAR*>(text.c_str()), nullptr, kMsgPanelUpdate);
  MapGotoPoint(MapViewGet(), at, u"", 1);
}

void Open(HWND dialog) {
  DialogMakeFullScreen(dialog);
  g_dialog = dialog;
  g_filling = true;
  CheckDlgButton(dialog, IDC_LOGINFO_HIDEDUP, GpsDialogHideDuplicates() ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(GetDlgItem(dialog, IDC_LOGINFO_CLOSING), SW_HIDE);
  if (!g_unreadable.empty()) {
    ShowName(dialog, g_unreadable.c_str());
  } else {
    const std::u16string name = GpsLogReaderName();
    LogInfoShowFile(dialog, name.c_str());
  }
  g_unreadable.clear();
  g_filling = false;
}

BOOL Command(HWND dialog, int id) {
  switch (id) {
    case IDC_LOGINFO_FINDFILE:
      FindFile(dialog);
      return TRUE;
    case IDC_LOGINFO_HIDEDUP:
      GpsDialogSetHideDuplicates(HideDuplicates(dialog));
      LogInfoFillTree(dialog, true);
      return TRUE;
    case IDC_LOGINFO_GOTO:
      GoTo(dialog);
      return TRUE;
    case IDOK:
    case IDCANCEL: {
      HWND closing = GetDlgItem(dialog, IDC_LOGINFO_CLOSING);
      ShowWindow(closing, SW_SHOW);
      UpdateWindow(closing);
      EndDialog(dialog, 1);
      g_filling = true;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

HWND LogInfoDialogWindow() { return g_dialog; }
std::int32_t LogInfoRememberedRecord() { return g_record; }
void LogInfoSetRememberedRecord(std::int32_t index) { g_record = index; }

std::u16string LogInfoChildText(std::int32_t index, const GpsLogRecord& record) {
  const int elevation = Whole(record.elevation);
  std::u16string point;
  // A heading far outside a turn still has a compass point: its remainder.
  CompassText(Whole(std::fmod(std::isfinite(record.heading) ? record.heading : 0.0, 360.0)), &point);
  char text[96];
  std::snprintf(text, sizeof text, "(%d), %d mph, %d ft, ", index + 1, Whole(record.speed),
                elevation < 0 ? 0 : elevation);
  return Widen(text) + point;
}

void LogInfoFillTree(HWND dialog, bool clearFirst) {
  HWND tree = Tree(dialog);
  if (!tree) return;
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  const int format = PrefGetFormat();
  if (clearFirst) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const bool hide = HideDuplicates(dialog);
  // Nothing is listed before the first record: a point kept from an
  // earlier fill would hide a log's first fix whenever it ended where the
  // log now begins.
  bool listedAny = false;
  geoPoint last{};
  const std::int32_t count = GpsLogReaderCount();
  std::int32_t i = 0;
  for (; i < count; ++i) {
    geoPoint at{};
    GpsLogReaderPointAt(i, &at);
    GpsLogRecord record{};
    GpsLogReaderRecordAt(i, &record);
    if (hide) {
      if (listedAny && at.x == last.x && at.y == last.y) continue;
      last = at;
      listedAny = true;
    }
    std::u16string position;
    FormatPosition(at, &position, 12, format);
    HTREEITEM parent = TreeViewInsertItem(tree, position.c_str(), nullptr, i, true);
    if (!parent) break;
    if (!TreeViewInsertItem(tree, LogInfoChildText(i, record).c_str(), parent, i, false)) break;
  }
  if (i == count) {
    auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (first) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(first));
  }
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

void LogInfoShowFile(HWND dialog, const char16_t* path) {
  if (!path) path = u"";
  ShowName(dialog, path);
  if (std::u16string_view(path) != GpsLogReaderName()) GpsLogReaderSetName(path);
  if (!GpsLogReaderLoad(path)) {
    const std::u16string message = u"Error reading track " + std::u16string(path);
    MessageBoxW(dialog, message.c_str(), u"File I/O Error", MB_OK | MB_ICONSTOP);
    return;
  }
  // The tree holds the log now held: items of a log shown before would
  // carry record numbers of the wrong file.
  LogInfoFillTree(dialog, true);
}

std::int32_t LogInfoSelectedRecord(HWND, const NMHDR* notification, std::int32_t* index) {
  if (!notification || notification->code != TVN_SELCHANGED || !MapViewExists()) return 0;
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(notification);
  if (!change->itemNew.hItem) return 0;
  if (index) *index = static_cast<std::int32_t>(change->itemNew.lParam);
  return 1;
}

BOOL LogInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_COMMAND:
      return Command(dialog, LOWORD(wParam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      std::int32_t index = 0;
      if (!g_filling && header && header->idFrom == static_cast<UINT_PTR>(IDC_LOGINFO_TREE) &&
          LogInfoSelectedRecord(dialog, header, &index)) {
        g_record = index;
      }
      return FALSE;
    }
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      if (g_dialog == dialog) g_dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qarnhh

std::int32_t GpsLogInfoDialogRun(HWND owner, const char16_t* path) {
  qarnhh::g_unreadable.clear();
  if (!qarnhh::GpsLogEnsureLoaded(path) && path) qarnhh::g_unreadable = path;
  qarnhh::g_parent = owner;
  return static_cast<std::int32_t>(DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_LOGINFO), owner,
                                                   &qarnhh::LogInfoDialogProc, 0));
}
