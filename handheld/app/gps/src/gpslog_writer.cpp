// The GPS log writer and its save dialog (qarnhh/gpslog.h).
#include <string>

#include "catalog/catalog.h"
#include "gps/gpsapi.h"
#include "helpers/paths.h"
#include "platform/filedlg.h"
#include "platform/files.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/msgpanel.h"
#include "shell/gpsapi.h"

namespace qarnhh {

namespace {

// Collects fixes in a temporary log and, when logging ends, moves them to a file the user names.
// GpsLogCreate opens the log, GpsLogAppend adds one record a call and returns 0 without an open
// handle, and GpsLogCloseAndSave closes, saves and catalogues it. They share one handle, an open
// flag and the sequence counter. A save also clears the track reader if it holds the same name, so
// stale points are not shown.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// ---- writer state ----
bool g_open = false;
HANDLE g_file = INVALID_HANDLE_VALUE;
// Set by GpsLogCreate and consumed by the first append, which restarts the sequence at 0.
bool g_newLog = false;
std::uint32_t g_sequence = 0;

}  // namespace

// ---- Writer ----------------------------------------------------------------

std::uint8_t GpsLogIsOpen() { return g_open ? 1 : 0; }

void GpsLogResetState() {
  g_open = false;
  if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
  g_file = INVALID_HANDLE_VALUE;
}

std::int32_t GpsLogCreate() {
  if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);  // never leak an earlier log's handle
  g_file = CreateFileW(kGpsLogTempPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_file == INVALID_HANDLE_VALUE) {
    g_open = false;
    return 0;
  }
  g_open = true;
  g_newLog = true;
  return 1;
}

std::int32_t GpsLogAppend(CGPSapi* gps) {
  if (g_file == INVALID_HANDLE_VALUE) return 0;
  CGPSapi& api = gps ? *gps : g_GPSapi;
  if (g_newLog) {
    g_sequence = 0;
    g_newLog = false;
  }
  GpsLogRecord r{};
  r.latitude = api.Latitude(1);
  r.longitude = api.Longitude(1);
  r.elevation = api.Elevation(1);
  r.heading = api.Heading(1, 'T');
  r.speed = api.Speed(1);
  // The number is used up before the write, so a failed append leaves a gap in the sequence.
  r.sequence = g_sequence++;
  r.status = api.Status(1);
  std::uint8_t bytes[kGpsLogRecordSize];
  GpsLogRecordEncode(r, bytes);
  if (SetFilePointer(g_file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(g_file, bytes, kGpsLogRecordSize, &written, nullptr);
  // A short write leaves a partial record behind; it is a failure all the same.
  return ok && written == kGpsLogRecordSize ? 1 : 0;
}

namespace {

void ForgetIfHeld(const std::u16string& path) {
  // Case is folded for A to Z because file names ignore case here, while the reader compares its
  // name exactly.
  if (Lower(GpsLogReaderName()) == Lower(path)) GpsLogReaderClear();
}

// Copies the log beside `target` and renames the copy over it: the target
// is replaced in one step or not at all.
bool SaveLogAs(const char16_t* temp, const char16_t* target) {
  char16_t folder[kPathChars];
  PathGetFolder(target, folder);
  std::u16string part = folder;
  // For a target in the root the folder is a lone backslash; clearing it avoids a doubled one in
  // the joined path.
  if (part == u"\\") part.clear();
  // A target itself called Qarn.new would collide with the copy, so the copy then takes another
  // name.
  part += Lower(PathGetFileName(target)) == u"qarn.new" ? u"\\Qarn.ne_" : u"\\Qarn.new";
  if (part.size() >= static_cast<std::size_t>(kPathChars)) return false;
  if (!CopyFileW(temp, part.c_str(), FALSE)) {
    // A copy that fails partway, as on a full store, can leave a partial file behind.
    DeleteFileW(part.c_str());
    return false;
  }
  if (!MoveFileExW(part.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(part.c_str());
    return false;
  }
  return true;
}

}  // namespace

void GpsLogCloseAndSave(HWND owner) {
  if (!g_open || g_file == INVALID_HANDLE_VALUE) return;
  g_open = false;
  char16_t defaultName[kPathChars];
  MakeUniqueFileName(defaultName, kMyDocuments, u"Qarn", u".gpl");
  // The handle was opened without delete sharing, so it must be closed before the log can be
  // renamed or deleted below.
  CloseHandle(g_file);
  g_file = INVALID_HANDLE_VALUE;

  char16_t chosen[kPathChars];
  std::u16string(defaultName).copy(chosen, kPathChars - 1);
  // copy() adds no terminator, so the zero is placed by hand at the default name's length.
  chosen[std::char_traits<char16_t>::length(defaultName)] = 0;
  // The filter is a list of zero-separated pairs ended by a double zero; the literal's own
  // terminator supplies the second one.
  static const char16_t kFilter[] = u"Log Files(*.gpl)\0*.gpl\0All\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = kPathChars;
  ofn.lpstrInitialDir = kMyDocuments;
  ofn.lpstrTitle = u"Save Logfile As";
  ofn.lpstrDefExt = u"gpl";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  if (GetSaveFileNameW(&ofn)) {
    if (SaveLogAs(kGpsLogTempPath, chosen)) {
      ForgetIfHeld(chosen);
      CatalogAddFile(kKindLogs, chosen, DataSourceDBRef{});
    } else {
      const std::u16string text = u"Error saving log file: " + std::u16string(chosen);
      MessageBoxW(nullptr, text.c_str(), u"I/O error", MB_OK | MB_ICONSTOP);
      // The log is kept: a rename needs no room, and the next log would
      // replace Qarn.tmp.
      if (MoveFileW(kGpsLogTempPath, defaultName)) {
        ForgetIfHeld(defaultName);
        CatalogAddFile(kKindLogs, defaultName, DataSourceDBRef{});
      }
    }
  }
  // After a successful copy this removes the surplus original, and after Cancel it is what
  // discards the log. After the fallback rename the name no longer exists.
  DeleteFileW(kGpsLogTempPath);
  MsgPanelRedraw();
}

}  // namespace qarnhh
