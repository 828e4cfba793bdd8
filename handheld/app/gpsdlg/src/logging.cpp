// GPS Logging: starts and stops the GPS log and sets its options; the tick
// repaints it every second, which refreshes the store's figures.
#include <algorithm>
#include <cstdio>

#include "gpsdlg/logging.h"
#include "helpers/dialogs.h"
#include "platform/files.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "settings/settings.h"
#include "shell/help.h"

namespace qarnhh {

namespace {

// Three sets of data meet here: the dialog's controls, the live g_gpsSettings and the stored
// settings. Opening fills the controls from the live settings, and OK writes them to both. Start
// and Stop act on g_gpsState at once, without waiting for OK. The memory figures are set while
// WM_PAINT is handled, so invalidating the dialog is enough to bring them up to date. g_dialog
// tells outside callers whether there is a window to update.
constexpr int kHelpTopic = 7;
constexpr const char16_t* kIntervals[] = {u"2 sec", u"4 sec", u"8 sec"};

HWND g_dialog = nullptr;

// Halves round up: 1535 bytes give 1 and 1536 give 2. The largest 32-bit count gives 4194304, well
// within int.
std::int32_t RoundedKb(std::uint32_t bytes) { return static_cast<std::int32_t>(bytes / 1024.0 + 0.5); }

// Runs from both OK and WM_DESTROY. The comparison makes the second call harmless and keeps the
// handle of any other dialog opened since.
void Forget(HWND dialog) {
  if (g_dialog == dialog) g_dialog = nullptr;
}

void Open(HWND dialog) {
  DialogMakeFullScreen(dialog);
  g_dialog = dialog;
  // The range matches usedPercent, so LoggingDrawMemory can send the per cent as the bar's
  // position unchanged.
  SendDlgItemMessageW(dialog, IDC_LOGGING_MEMORY, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  // The settings may be missing: both boxes then start unchecked and the interval shows "2 sec".
  const GpsSettings* s = g_gpsSettings;
  CheckDlgButton(dialog, IDC_LOGGING_AT_CONNECT, s && s->logAtConnect ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_LOGGING_WARN, s && s->warnLowMemory ? BST_CHECKED : BST_UNCHECKED);
  HWND list = GetDlgItem(dialog, IDC_LOGGING_INTERVAL);
  for (const char16_t* text : kIntervals) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(LoggingIntervalEntry(s ? s->logInterval : 2)), 0);
  const bool logging = GpsIsLogging();
  EnableWindow(GetDlgItem(dialog, IDC_LOGGING_STOP), logging ? TRUE : FALSE);
  // On opening, Start needs a fix as well as a stopped log.
  EnableWindow(GetDlgItem(dialog, IDC_LOGGING_START), !logging && GpsHasFix() ? TRUE : FALSE);
}

void Ok(HWND dialog) {
  const bool warn = IsDlgButtonChecked(dialog, IDC_LOGGING_WARN) == BST_CHECKED;
  const bool atConnect = IsDlgButtonChecked(dialog, IDC_LOGGING_AT_CONNECT) == BST_CHECKED;
  const auto entry = static_cast<std::int32_t>(SendDlgItemMessageW(dialog, IDC_LOGGING_INTERVAL, CB_GETCURSEL, 0, 0));
  if (GpsSettings* s = g_gpsSettings) {
    s->warnLowMemory = warn ? 1 : 0;
    s->logAtConnect = atConnect ? 1 : 0;
    // The live settings hold seconds: choosing "4 sec" stores 4 here, while entry 1 goes to
    // SettingsSetLogInterval.
    s->logInterval = static_cast<std::int16_t>(LoggingIntervalSeconds(entry));
  }
  // The list's entry is what the settings keep; log at connect is for this
  // run only.
  SettingsSetLogInterval(entry);
  SettingsSetWarnLowMemory(warn ? 1 : 0);
  EndDialog(dialog, 1);
  // EndDialog only marks the dialog for closing, and the window lives on until the modal loop
  // ends. Forgetting it now keeps later button updates away from it.
  Forget(dialog);
}

BOOL Command(HWND dialog, int id) {
  switch (id) {
    case IDC_LOGGING_START:
      // The log file itself is made by the tick at the next fix.
      if (g_gpsState && !GpsIsLogging()) {
        LoggingDialogSetButtons(true);
        g_gpsState->logging = 1;
      }
      return TRUE;
    case IDC_LOGGING_STOP:
      if (g_gpsState && GpsIsLogging()) {
        GpsSetLogging(g_gpsState, 2);
        SetFocus(dialog);
      }
      return TRUE;
    case IDOK:
      Ok(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// An interval outside the list takes the last entry: 5 seconds shows as "8 sec", and OK then saves
// 8.
std::int32_t LoggingIntervalEntry(std::int32_t seconds) { return seconds == 2 ? 0 : seconds == 4 ? 1 : 2; }
std::int32_t LoggingIntervalSeconds(std::int32_t entry) { return entry == 0 ? 2 : entry == 1 ? 4 : 8; }

LoggingMemory LoggingMemoryFigures(std::uint32_t storeBytes, std::uint32_t freeBytes) {
  LoggingMemory m{RoundedKb(freeBytes), RoundedKb(storeBytes), 0};
  // A store that reports no size has no share in use.
  if (m.totalKb > 0) {
    // With 32768 KB in total and 8192 free, 24576 * 100 / 32768 gives 75. More free than total
    // would come out negative, which the clamp turns into 0.
    const std::int64_t used = static_cast<std::int64_t>(m.totalKb) - m.freeKb;
    m.usedPercent = static_cast<std::int32_t>(std::clamp<std::int64_t>(used * 100 / m.totalKb, 0, 100));
  }
  return m;
}

std::u16string LoggingMemoryText(const LoggingMemory& m) {
  char text[64];
  std::snprintf(text, sizeof text, "Free Memory %5dk out of %5dk", m.freeKb, m.totalKb);
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

HWND LoggingDialogWindow() { return g_dialog; }

void LoggingDialogSetButtons(bool logging) {
  if (!g_dialog) return;
  EnableWindow(GetDlgItem(g_dialog, IDC_LOGGING_START), logging ? FALSE : TRUE);
  EnableWindow(GetDlgItem(g_dialog, IDC_LOGGING_STOP), logging ? TRUE : FALSE);
}

void LoggingDialogInvalidate(HWND dialog) {
  if (dialog) InvalidateRect(dialog, nullptr, TRUE);
}

void LoggingDrawMemory(HWND dialog) {
  STORE_INFORMATION info{};
  // A failed query counts as a store of no size: bar at 0 and "0k" for both figures.
  if (!GetStoreInformation(&info)) info = STORE_INFORMATION{};
  const LoggingMemory m = LoggingMemoryFigures(info.dwStoreSize, info.dwFreeSize);
  SendDlgItemMessageW(dialog, IDC_LOGGING_MEMORY, PBM_SETPOS, static_cast<WPARAM>(m.usedPercent), 0);
  SetDlgItemTextW(dialog, IDC_LOGGING_MEMORY_TEXT, LoggingMemoryText(m).c_str());
}

BOOL LoggingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty BeginPaint and EndPaint pair validates the window. Without it, WM_PAINT would
      // keep coming back.
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      LoggingDrawMemory(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      return Command(dialog, LOWORD(wParam));
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      Forget(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR LoggingDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_LOGGING), owner, &LoggingDialogProc, 0);
}

}  // namespace qarnhh
