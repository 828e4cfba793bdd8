// The About and License dialogs.
#include <algorithm>
#include <cstdio>
#include <string>

#include "helpers/dialogs.h"
#include "internal.h"
#include "platform/files.h"
#include "qarnhh/resource_ids.h"
#include "shell/about.h"

namespace qarnhh {
namespace {

// Indexed by month number less one, so the order must stay January to December. The entries differ
// in length, and "May " carries its own trailing space, which adds to the one that starts the day
// text.
constexpr const char16_t* kMonths[12] = {u"Jan.", u"Feb.", u"Mar.", u"Apr.", u"May ", u"June",
                                         u"July", u"Aug.", u"Sept.", u"Oct.", u"Nov.", u"Dec."};
constexpr const char16_t* kProduct = u"Qarn\u00AE Handheld";
constexpr const char16_t* kEdition = u"Wendmoor\u00AE Edition";

// Goes through unsigned char so that a byte above 127 widens to 128-255 and is not sign-extended
// on a platform where char is signed.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

void SetProductTexts(HWND dialog) {
  SetDlgItemTextW(dialog, IDC_ABOUT_PRODUCT, kProduct);
  SetDlgItemTextW(dialog, IDC_ABOUT_EDITION, kEdition);
}

}  // namespace

// Puts the line together in a string and then cuts it to fit `out`. 5 May 2010, 09:07:03 gives
// "Build: May  5, 2010 09:07:03 v1.4(RS)". `out` is emptied before the time is checked, so a
// refused time leaves a valid empty text.
void FormatBuildLine(const SYSTEMTIME* time, char16_t* out, std::size_t count) {
  if (!out || count == 0) return;
  out[0] = 0;
  if (!time || time->wMonth < 1 || time->wMonth > 12) return;
  char digits[64];
  // The fields are 16-bit, at most five digits each, so the longest result is 32 characters and
  // fits the buffer.
  std::snprintf(digits, sizeof digits, " %d, %d %02d:%02d:%02d ", time->wDay, time->wYear, time->wHour,
                time->wMinute, time->wSecond);
  std::u16string line = u"Build: ";
  line += kMonths[time->wMonth - 1];
  line += Widen(digits);
  line += kVersionText;
  // copy() writes no terminator, so the next line adds it, after the text or in the last place.
  // With a count of 8, "Build: " fills seven characters and out[7] ends it.
  line.copy(out, count - 1);
  out[std::min(line.size(), count - 1)] = 0;
}

bool ModuleFileTime(const char16_t* moduleName, SYSTEMTIME* local) {
  char16_t path[MAX_PATH] = {};
  HMODULE module = GetModuleHandleW(moduleName);
  if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written{}, localWritten{};
  // The file system keeps the time in UTC, so it is shifted to local time before being split into
  // fields. The chain stops at the first failure, and the handle is closed either way.
  const bool ok = GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &localWritten) &&
                  FileTimeToSystemTime(&localWritten, local);
  CloseHandle(file);
  return ok;
}

namespace shell {

// Fills the texts once, when the dialog starts, and ends only on IDOK. FALSE leaves a message to
// the dialog manager's own handling.
BOOL AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      DialogMakeFullScreen(dialog);
      SetProductTexts(dialog);
      // A file time that cannot be read leaves the line empty rather than
      // formatting whatever the time record happened to hold.
      SYSTEMTIME time{};
      char16_t line[128] = {};
      if (ModuleFileTime(u"QarnHH.exe", &time)) FormatBuildLine(&time, line, 128);
      SetDlgItemTextW(dialog, IDC_ABOUT_BUILD, line);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL LicenseDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      DialogMakeFullScreen(dialog);
      SetProductTexts(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace shell
}  // namespace qarnhh
