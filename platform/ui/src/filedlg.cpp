// The open and save file dialogs, laid out in code over the handheld's
// files: the folder, a list of its folders and matching files, the name,
// the type, OK and Cancel.
#include <algorithm>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/filedlg.h"
#include "platform/files.h"

namespace platform::ui {
namespace {

// Run checks the caller's struct, builds the dialog template in memory and runs it modally. Its
// State lives on Run's stack and reaches FileDialogProc through lParam, which keeps the pointer in
// DWL_USER; that holds because Run returns only after the dialog has closed. Fill reads the
// current folder into the list, and a chosen folder leads back to Fill. OK goes through Accept,
// which checks the typed name and writes the results into the caller's struct. An error code stays
// in t_lastError, one per thread, until the next Run clears it.
thread_local DWORD t_lastError = 0;

// One row of the type box. A file is listed when one of the patterns matches it; with no patterns
// every file is.
struct Filter {
  std::u16string description;
  std::vector<std::u16string> patterns;
};

struct State {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  bool rename = false;
  // Kept without a backslash at the end, which Join and Parent rely on.
  std::u16string folder;    // "" is the root
  std::u16string original;  // rename mode: the file renamed
  std::vector<Filter> filters;
  // entries and isFolder run in step with the list box: index i in both describes row i.
  std::vector<std::u16string> entries;  // what each list row stands for
  std::vector<bool> isFolder;
};

// A description "Text" followed by "*.txt;*.log" gives one Filter with two patterns. A null list
// gives no filters, and Fill then shows all files.
std::vector<Filter> ParseFilters(LPCWSTR text) {
  std::vector<Filter> out;
  if (!text) return out;
  // Pairs of texts, each ended by a zero, the list by an empty text.
  for (const char16_t* p = text; *p;) {
    Filter f;
    f.description = p;
    p += f.description.size() + 1;
    // A description with no patterns after it ends the list and is dropped.
    if (!*p) break;
    std::u16string patterns = p;
    p += patterns.size() + 1;
    std::size_t start = 0;
    while (start <= patterns.size()) {
      std::size_t end = patterns.find(u';', start);
      if (end == std::u16string::npos) end = patterns.size();
      // Empty pieces, as in "*.a;;*.b" or after a last semicolon, are skipped.
      if (end > start) f.patterns.push_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// The root is the empty text, so joining it with "a.txt" gives "\a.txt" with a single backslash.
std::u16string Join(const std::u16string& folder, const std::u16string& name) { return folder + u"\\" + name; }

// "\A\B" gives "\A", and "\A" gives the empty text, the root.
std::u16string Parent(const std::u16string& folder) {
  const std::size_t cut = folder.rfind(u'\\');
  return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut);
}

// *folder is written only when something is found, so callers set it to false beforehand.
bool Exists(const std::u16string& path, bool* folder) {
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  if (folder) *folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

void Fill(HWND dialog, State& s) {
  HWND list = Item(dialog, kFileDialogList);
  // Drawing stays off until the last line of Fill, so the list does not repaint for each row
  // added.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Cleared along with the list box, or the row numbers would point at entries of the folder
  // before.
  s.entries.clear();
  s.isFolder.clear();
  SetDlgItemTextW(dialog, kFileDialogFolder, s.folder.empty() ? u"\\" : s.folder.c_str());
  // Nothing chosen gives a negative index, which leaves the filter null and lets all files
  // through.
  const int type = static_cast<int>(SendDlgItemMessageW(dialog, kFileDialogType, CB_GETCURSEL, 0, 0));
  const Filter* filter = type >= 0 && type < static_cast<int>(s.filters.size()) ? &s.filters[static_cast<std::size_t>(type)]
                                                                                : nullptr;
  // Rows are added only through here, which keeps the list box, entries and isFolder the same
  // length.
  auto add = [&](const std::u16string& shown, const std::u16string& name, bool folder) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    s.entries.push_back(name);
    s.isFolder.push_back(folder);
  };
  if (!s.folder.empty()) add(u"[..]", u"..", true);
  // Gathered apart so that the folders come before the files, each in the order the search returns
  // them.
  std::vector<std::u16string> folders, files;
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW(Join(s.folder, u"*.*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folders.push_back(name);
        // In a do-while loop this goes on to the condition, so FindNextFileW still moves to the
        // next entry.
        continue;
      }
      bool match = !filter || filter->patterns.empty();
      for (std::size_t k = 0; filter && !match && k < filter->patterns.size(); ++k)
        match = platform::WildcardMatch(filter->patterns[k], name);
      if (match) files.push_back(name);
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  for (const auto& f : folders) add(u"[" + f + u"]", f, true);
  for (const auto& f : files) add(f, f, false);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// Copies at most size - 1 characters and a zero.
void CopyBounded(const std::u16string& text, LPWSTR out, DWORD size) {
  // Besides a null buffer this stops a size of 0, from which size - 1 would wrap round to a huge
  // count.
  if (!out || size == 0) return;
  const std::size_t n = std::min<std::size_t>(size - 1, text.size());
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// OK: the path from the name typed, checked for the mode. True when the
// dialog may close with it.
bool Accept(HWND dialog, State& s) {
  char16_t typed[MAX_PATH + 1] = {};
  GetDlgItemTextW(dialog, kFileDialogName, typed, MAX_PATH + 1);
  std::u16string name = typed;
  while (!name.empty() && name.back() == u' ') name.pop_back();
  while (!name.empty() && name.front() == u' ') name.erase(name.begin());
  if (name.empty()) return false;
  // A name that starts with a backslash is a full path. Either way the path now holds a backslash,
  // so the search below always finds one.
  std::u16string path = name.front() == u'\\' ? name : Join(s.folder, name);
  const std::size_t slash = path.rfind(u'\\');
  const std::u16string file = path.substr(slash + 1);
  if (file.empty()) return false;
  // With the default extension "txt", "notes" becomes "notes.txt". This comes before the existence
  // check, so the questions below are about the final name.
  if (file.find(u'.') == std::u16string::npos && s.ofn->lpstrDefExt && *s.ofn->lpstrDefExt)
    path += u"." + std::u16string(s.ofn->lpstrDefExt);
  bool folder = false;
  const bool exists = Exists(path, &folder);
  // Typing the name of a folder opens it instead of choosing it.
  if (exists && folder) {
    s.folder = path;
    SetDlgItemTextW(dialog, kFileDialogName, u"");
    Fill(dialog, s);
    return false;
  }
  // One more for the closing zero. The check stands before the rename, so a file is not moved to a
  // path that the caller could not be given.
  if (path.size() + 1 > s.ofn->nMaxFile) {
    t_lastError = FNERR_BUFFERTOOSMALL;
    EndDialog(dialog, IDABORT);
    return false;
  }
  if (s.rename) {
    // The name was left as it is, so there is nothing to rename and it counts as a cancel.
    if (path == s.original) {
      EndDialog(dialog, IDCANCEL);
      return false;
    }
    if (exists) {
      MessageBoxW(dialog, (path + u"\nalready exists. Choose another name.").c_str(), u"Rename",
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // The dialog renames the file itself; the caller gets the new path afterwards.
    if (!MoveFileW(s.original.c_str(), path.c_str())) {
      MessageBoxW(dialog, (u"Unable to rename\n" + s.original).c_str(), u"Rename", MB_OK | MB_ICONSTOP);
      return false;
    }
  } else if (s.save && exists && (s.ofn->Flags & OFN_OVERWRITEPROMPT)) {
    if (MessageBoxW(dialog, (path + u"\nalready exists. Replace it?").c_str(), u"Save As",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
  } else if (!s.save && !exists && (s.ofn->Flags & OFN_FILEMUSTEXIST)) {
    MessageBoxW(dialog, (path + u"\nFile not found.").c_str(), u"Open", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  CopyBounded(path, s.ofn->lpstrFile, s.ofn->nMaxFile);
  // For "\Docs\a.txt" the name starts at 6 and the dot is at 7, so the extension offset is 8. A
  // dot in a folder's name, as in "\v1.2\notes", lies before the name and gives 0.
  const std::size_t offset = path.rfind(u'\\') + 1;
  s.ofn->nFileOffset = static_cast<WORD>(offset);
  const std::size_t dot = path.rfind(u'.');
  s.ofn->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= offset ? dot + 1 : 0);
  CopyBounded(path.substr(offset), s.ofn->lpstrFileTitle, s.ofn->nMaxFileTitle);
  const int type = static_cast<int>(SendDlgItemMessageW(dialog, kFileDialogType, CB_GETCURSEL, 0, 0));
  // The caller's index counts from 1, the type box from 0. With nothing chosen the caller's value
  // stays.
  if (type >= 0) s.ofn->nFilterIndex = static_cast<DWORD>(type + 1);
  return true;
}

BOOL FileDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<State*>(GetWindowLongW(hwnd, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongW(hwnd, DWL_USER, lParam);
      s = reinterpret_cast<State*>(lParam);
      for (const Filter& f : s->filters)
        SendDlgItemMessageW(hwnd, kFileDialogType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
      // An index of 2 picks row 1, and 0 falls back to the first row. The row is set before Fill
      // runs, because Fill reads its filter from the box.
      const int index = s->ofn->nFilterIndex > 0 ? static_cast<int>(s->ofn->nFilterIndex) - 1 : 0;
      SendDlgItemMessageW(hwnd, kFileDialogType, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      std::u16string initial;
      if (s->ofn->lpstrFile) {
        // Stops at nMaxFile too, in case the buffer holds no closing zero.
        for (DWORD k = 0; k < s->ofn->nMaxFile && s->ofn->lpstrFile[k]; ++k) initial += s->ofn->lpstrFile[k];
      }
      std::u16string name = initial;
      const std::size_t slash = initial.rfind(u'\\');
      // A folder in the given path wins over lpstrInitialDir, and that over the built-in default.
      // "\Docs\a.txt" opens "\Docs" with "a.txt" in the name field.
      if (slash != std::u16string::npos) {
        s->folder = initial.substr(0, slash);
        name = initial.substr(slash + 1);
      } else if (s->ofn->lpstrInitialDir) {
        s->folder = s->ofn->lpstrInitialDir;
      } else {
        s->folder = u"\\My Documents";
      }
      while (!s->folder.empty() && s->folder.back() == u'\\') s->folder.pop_back();
      bool folder = false;
      // A start folder that is missing, or is a file, falls back to the root.
      if (!s->folder.empty() && !(Exists(s->folder, &folder) && folder)) s->folder.clear();
      if (s->rename) s->original = initial;
      SetDlgItemTextW(hwnd, kFileDialogName, name.c_str());
      Fill(hwnd, *s);
      SetFocus(GetDlgItem(hwnd, kFileDialogName));
      // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to its
      // own choice.
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK) {
        if (Accept(hwnd, *s)) EndDialog(hwnd, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
      } else if (id == kFileDialogType && code == CBN_SELCHANGE) {
        Fill(hwnd, *s);
      } else if (id == kFileDialogList && code == LBN_SELCHANGE) {
        const int row = static_cast<int>(SendDlgItemMessageW(hwnd, kFileDialogList, LB_GETCURSEL, 0, 0));
        // No selection comes back as a negative row.
        if (row < 0 || row >= static_cast<int>(s->entries.size())) return TRUE;
        const std::u16string entry = s->entries[static_cast<std::size_t>(row)];
        // Selecting a folder opens it at once; selecting a file only puts its name in the field,
        // and OK still has to accept it.
        if (s->isFolder[static_cast<std::size_t>(row)]) {
          s->folder = entry == u".." ? Parent(s->folder) : Join(s->folder, entry);
          Fill(hwnd, *s);
        } else {
          SetDlgItemTextW(hwnd, kFileDialogName, entry.c_str());
        }
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL Run(OPENFILENAMEW* ofn, bool save) {
  t_lastError = 0;
  // lpstrFile both brings the first name in and takes the result, so a call without room in it is
  // refused before a dialog is made.
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  State s;
  s.ofn = ofn;
  s.save = save;
  // OFN_RENAME counts only in the save dialog.
  s.rename = save && (ofn->Flags & OFN_RENAME);
  s.filters = ParseFilters(ofn->lpstrFilter);
  DialogTemplate t;
  t.style = WS_POPUP | DS_MODALFRAME;
  t.cx = 137;
  t.cy = 130;
  t.caption = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"Save As" : u"Open");
  auto item = [&](const char16_t* cls, const char16_t* text, int id, int x, int y, int cx, int cy, DWORD style) {
    DialogItem i;
    i.className = cls;
    i.text = text;
    i.id = id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.style = WS_CHILD | WS_VISIBLE | style;
    t.items.push_back(i);
  };
  item(u"STATIC", u"", kFileDialogFolder, 2, 3, 133, 9, SS_LEFT);
  // Without LBS_SORT, since sorted rows would no longer match the order of State::entries.
  item(u"LISTBOX", u"", kFileDialogList, 2, 14, 133, 68, LBS_NOTIFY | WS_TABSTOP);
  item(u"STATIC", u"Name:", -1, 2, 87, 24, 9, SS_LEFT);
  item(u"EDIT", u"", kFileDialogName, 28, 85, 107, 12, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP);
  item(u"STATIC", u"Type:", -1, 2, 101, 24, 9, SS_LEFT);
  // The height of 50 takes in the dropped list, not just the closed box.
  item(u"COMBOBOX", u"", kFileDialogType, 28, 99, 107, 50, CBS_DROPDOWNLIST | WS_TABSTOP);
  item(u"BUTTON", u"OK", IDOK, 40, 114, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  item(u"BUTTON", u"Cancel", IDCANCEL, 91, 114, 44, 14, BS_PUSHBUTTON | WS_TABSTOP);
  const INT_PTR result = DialogBoxFromTemplate(nullptr, t, ofn->hwndOwner, &FileDialogProc, reinterpret_cast<LPARAM>(&s));
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace
}  // namespace platform::ui

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return platform::ui::Run(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return platform::ui::Run(ofn, true); }
// After a FALSE, 0 here means that no error was recorded, as when the user cancels. Ask on the
// thread that ran the dialog.
DWORD CommDlgExtendedError() { return platform::ui::t_lastError; }
