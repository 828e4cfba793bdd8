// The open and save file dialogs: modal dialogs of the window stand-in over
// the handheld's files (platform/files.h). The user browses folders (a tap
// on "[name]" opens it, on "[..]" goes up), picks a type from the filter
// pairs, and types or taps a name; OK forms the path (the default extension
// added to a name without one) and copies it into the caller's buffer.
//
// - A path that does not fit the buffer (nMaxFile characters, terminator
//   included) is never written: the call fails and CommDlgExtendedError()
//   answers FNERR_BUFFERTOOSMALL.
// - Save with OFN_OVERWRITEPROMPT asks before naming an existing file; open
//   with OFN_FILEMUSTEXIST refuses a missing one. Either way the dialog
//   stays open.
// - OFN_RENAME (this stand-in's rename mode, used with the save dialog):
//   the initial file is renamed to the chosen name by the dialog itself,
//   never over an existing file (refused with a message, the dialog stays
//   open); the call succeeds only when the rename happened, with the new
//   path in the buffer. A failed rename leaves the file where it was.
// - Cancel, or an OK that names the initial file itself in rename mode,
//   answers FALSE with CommDlgExtendedError() 0.
// The headless driver answers the dialog like a message box: it puts the
// name into the edit kFileDialogName and answers IDOK (or IDCANCEL).
#pragma once

#include "platform/ui.h"

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and patterns ("*.a;*.b"), ended by an empty text
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 is the first
  LPWSTR lpstrFile;    // in: initial file (a name or a path); out: the path chosen
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;  // out: the chosen file's name, when given
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;  // null: "Open" or "Save As"
  DWORD Flags;
  WORD nFileOffset;     // out: where the name starts in lpstrFile
  WORD nFileExtension;  // out: where the extension starts (after the dot), or 0
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
};
using OPENFILENAME = OPENFILENAMEW;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_RENAME = 0x00800000;

constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The dialog's controls, for the test driver and for people reading it.
constexpr int kFileDialogFolder = 1088;  // static: the folder shown
constexpr int kFileDialogList = 1120;    // list box: folders and files
constexpr int kFileDialogName = 1152;    // edit: the file name
constexpr int kFileDialogType = 1136;    // drop-down list: the filter

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEW* ofn) { return GetOpenFileNameW(ofn); }
inline BOOL GetSaveFileName(OPENFILENAMEW* ofn) { return GetSaveFileNameW(ofn); }
// The reason the last call of the calling thread answered FALSE (0: cancelled).
DWORD CommDlgExtendedError();
