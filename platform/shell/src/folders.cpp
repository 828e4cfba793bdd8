// The folder browser: a modal dialog laid out in code over the desktop
// root's folders, and the shell's allocator that its item lists come from.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/resources.h"
#include "platform/shellfolders.h"
#include "platform/shelllink.h"
#include "platform/ui_screen.h"

namespace {

// The allocator: malloc'd blocks, counted so that tests see every item list freed.
class ShellMalloc final : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IMalloc ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // References are not counted because the one allocator lives as long as the process; Release
  // never destroys it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  void* Alloc(std::size_t size) override {
    // A request for 0 bytes gets 1, so that success always gives a distinct non-null block to
    // track.
    void* p = std::malloc(std::max<std::size_t>(size, 1));
    if (p) {
      std::lock_guard<std::mutex> g(lock_);
      blocks_.insert(p);
    }
    return p;
  }
  void* Realloc(void* block, std::size_t size) override {
    // Must come before the lock: Alloc takes the same mutex, which cannot be locked twice by one
    // thread.
    if (!block) return Alloc(size);
    std::lock_guard<std::mutex> g(lock_);
    if (!blocks_.count(block)) return nullptr;
    // The lock covers both the realloc and the set's update. Otherwise another thread could be
    // given the old address and record it, only for the erase here to remove it. If realloc fails,
    // the old block stays valid and stays recorded.
    void* p = std::realloc(block, std::max<std::size_t>(size, 1));
    if (p) {
      blocks_.erase(block);
      blocks_.insert(p);
    }
    return p;
  }
  void Free(void* block) override {
    if (!block) return;
    std::lock_guard<std::mutex> g(lock_);
    if (blocks_.erase(block)) std::free(block);  // a block not ours is left alone
  }
  // Sizes are not recorded, so the answer is -1 for whatever block is asked about.
  std::size_t GetSize(void*) override { return static_cast<std::size_t>(-1); }
  int DidAlloc(void* block) override {
    std::lock_guard<std::mutex> g(lock_);
    return blocks_.count(block) ? 1 : 0;
  }
  void HeapMinimize() override {}
  long Live() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<long>(blocks_.size());
  }

 private:
  std::mutex lock_;
  std::set<void*> blocks_;
};

ShellMalloc& Allocator() {
  // Never deleted, so pointers from SHGetMalloc stay usable even while the process is shutting
  // down.
  static auto* m = new ShellMalloc;
  return *m;
}

// An item list of one item: the folder's desktop path as wide characters
// with their zero, then the list's ending zero.
PIDLIST_ABSOLUTE MakeList(const std::u16string& path) {
  // For "C:\Maps", 7 characters: (7 + 1) * 2 = 16 bytes of text, cb = 18 with the size field, and
  // 20 bytes allocated with the ending zero.
  const std::size_t bytes = (path.size() + 1) * sizeof(char16_t);
  const std::size_t cb = sizeof(std::uint16_t) + bytes;
  // The item's size field has 16 bits; a longer path would wrap round and describe a shorter item.
  if (cb > 0xFFFF) return nullptr;
  auto* p = static_cast<BYTE*>(Allocator().Alloc(cb + sizeof(std::uint16_t)));
  if (!p) return nullptr;
  const auto size = static_cast<std::uint16_t>(cb);
  std::memcpy(p, &size, sizeof size);
  std::memcpy(p + sizeof size, path.c_str(), bytes);
  const std::uint16_t end = 0;
  std::memcpy(p + cb, &end, sizeof end);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(p);
}

// Undoes MakeList, reading the first item only. The bytes after cb must be a whole number of
// characters, at least one, with a zero last; cb = 18 gives 8 units, 7 after the zero is taken
// off. An empty list (cb = 0) fails the test, and on failure *out is untouched.
bool PathOf(LPCITEMIDLIST list, std::u16string* out) {
  if (!list) return false;
  std::uint16_t cb = 0;
  std::memcpy(&cb, list, sizeof cb);
  const auto* bytes = reinterpret_cast<const BYTE*>(list) + sizeof cb;
  if (cb < sizeof cb + sizeof(char16_t) || (cb - sizeof cb) % sizeof(char16_t) != 0) return false;
  std::u16string path((cb - sizeof cb) / sizeof(char16_t), u'\0');
  std::memcpy(path.data(), bytes, cb - sizeof cb);
  if (path.back() != 0) return false;
  path.pop_back();
  *out = path;
  return true;
}

// The state of one dialog. It lives on SHBrowseForFolderA's stack, and the window keeps a pointer
// to it in DWL_USER. Entry n of rows belongs to row n of the list box.
struct Browser {
  std::u16string title;
  bool editBox = false;
  std::u16string answer;  // what OK answers
  std::u16string folder;  // "" is the top: the drives
  std::vector<std::u16string> rows;  // what each list row opens
};

std::u16string Widen(const char* s) {
  std::u16string w;
  // The unsigned cast keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (; s && *s; ++s) w.push_back(static_cast<unsigned char>(*s));
  return w;
}

// The drives: the one-letter folders of the desktop root.
std::vector<std::u16string> Drives() {
  std::vector<std::u16string> out;
  const std::filesystem::path c(platform::MapPath(u"C:\\"));
  std::error_code ec;
  // With the error code, a root that cannot be opened gives no drives instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(c.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])) && e.is_directory(ec))
      out.push_back(std::u16string(1, static_cast<char16_t>(std::toupper(static_cast<unsigned char>(name[0])))) + u":");
  }
  // Directory iteration has no defined order, so the drives are sorted for the list.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::u16string> SubFolders(const std::u16string& folder) {
  std::vector<std::u16string> out;
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW((folder + u"\\*.*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.push_back(data.cFileName);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return out;
}

// "C:\Maps" gives "C:", and "C:" gives the empty text, which stands for the top.
std::u16string Up(const std::u16string& folder) {
  const std::size_t cut = folder.rfind(u'\\');
  return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut);
}

// Rebuilds the list and the path line from b.folder, so callers set the folder first. Rows are
// matched by position, which holds only while the list box does not sort its entries.
void Fill(HWND dialog, Browser& b) {
  HWND list = GetDlgItem(dialog, kFolderDialogList);
  // Redrawing is off while the rows change, so the list does not paint each step; it must be
  // turned on again at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  b.rows.clear();
  auto add = [&](const std::u16string& shown, const std::u16string& opens) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    b.rows.push_back(opens);
  };
  if (b.folder.empty()) {
    for (const auto& d : Drives()) add(d, d);
  } else {
    add(u"[..]", Up(b.folder));
    for (const auto& f : SubFolders(b.folder)) add(u"[" + f + u"]", b.folder + u"\\" + f);
  }
  SetDlgItemTextW(dialog, kFolderDialogPath, b.folder.empty() ? u"Desktop" : (b.folder + u"\\").c_str());
  if (b.editBox) SetDlgItemTextW(dialog, kFolderDialogEdit, u"");
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

bool IsFolder(const std::u16string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(platform::MapPath(path), ec);
}

// A path as the browser keeps it: separators as "\", no trailing one, the
// drive letter in upper case.
std::u16string Tidy(std::u16string path) {
  // Separators are unified first, so that a trailing "/" is stripped as well: "c:/maps/" becomes
  // "C:\maps". Only the drive letter changes case.
  std::replace(path.begin(), path.end(), u'/', u'\\');
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  if (path.size() >= 2 && path[1] == u':' && path[0] >= u'a' && path[0] <= u'z')
    path[0] = static_cast<char16_t>(path[0] - u'a' + u'A');
  return path;
}

BOOL BrowserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Holds the state only once WM_INITDIALOG has stored it; that case therefore takes the pointer
  // from lParam instead.
  auto* b = reinterpret_cast<Browser*>(GetWindowLongW(hwnd, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongW(hwnd, DWL_USER, lParam);
      b = reinterpret_cast<Browser*>(lParam);
      SetDlgItemTextW(hwnd, kFolderDialogTitle, b->title.c_str());
      Fill(hwnd, *b);
      SetFocus(GetDlgItem(hwnd, kFolderDialogList));
      // FALSE because the focus was set by hand; TRUE would let the dialog manager put it on its
      // own choice of control.
      return FALSE;
    case platform::ui::kFolderGo: {
      const auto* path = reinterpret_cast<const char16_t*>(lParam);
      const std::u16string want = path ? Tidy(path) : std::u16string();
      // An empty path means the top and needs no check. Anything else must be an existing folder,
      // or the dialog stays where it was.
      if (!want.empty() && !IsFolder(want)) return FALSE;
      b->folder = want;
      Fill(hwnd, *b);
      // The sender's answer travels in DWL_MSGRESULT; the TRUE returned below only says that the
      // message was handled.
      SetWindowLongW(hwnd, DWL_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        char16_t typed[MAX_PATH] = {};
        if (b->editBox) GetDlgItemTextW(hwnd, kFolderDialogEdit, typed, MAX_PATH);
        // Without an edit box the text stays empty, and so does one of nothing but backslashes
        // once tidied; both then answer the open folder.
        const std::u16string name = Tidy(typed);
        if (!name.empty()) {
          const bool whole = (name.size() >= 2 && name[1] == u':') || name[0] == u'\\';
          // A bare name needs an open folder to join: "Town" in "C:\Maps" answers "C:\Maps\Town".
          // At the top there is none, so the dialog stays open.
          if (whole || !b->folder.empty()) {
            b->answer = whole ? name : b->folder + u"\\" + name;
            EndDialog(hwnd, IDOK);
          }
        } else if (!b->folder.empty()) {  // the top is no folder
          b->answer = b->folder;
          EndDialog(hwnd, IDOK);
        }
      } else if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
      } else if (id == kFolderDialogList && HIWORD(wParam) == LBN_SELCHANGE) {
        const int row = static_cast<int>(SendDlgItemMessageW(hwnd, kFolderDialogList, LB_GETCURSEL, 0, 0));
        // LB_GETCURSEL gives -1 when no row is selected.
        if (row >= 0 && row < static_cast<int>(b->rows.size())) {
          // Copied out before Fill, which clears rows.
          b->folder = b->rows[static_cast<std::size_t>(row)];
          Fill(hwnd, *b);
        }
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) return nullptr;
  // Its result is not looked at; browsing goes on even if the class could not be registered.
  platform::shell::RegisterShellLinkClass();
  Browser b;
  b.title = Widen(info->lpszTitle);
  b.editBox = (info->ulFlags & BIF_EDITBOX) != 0;
  using platform::ui::DialogItem;
  platform::ui::DialogTemplate t;
  t.style = WS_POPUP | DS_MODALFRAME;
  t.cx = 180;
  t.cy = 170;
  t.caption = u"Browse for Folder";
  t.fontName = u"Arial";
  constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
  t.items = {DialogItem{u"STATIC", u"", kFolderDialogTitle, 6, 5, 168, 24, kShown | SS_LEFT},
             DialogItem{u"STATIC", u"", kFolderDialogPath, 6, 31, 168, 10, kShown | SS_LEFT},
             DialogItem{u"LISTBOX", u"", kFolderDialogList, 6, 43, 168, 100, kShown | LBS_NOTIFY | WS_TABSTOP},
             DialogItem{u"BUTTON", u"OK", IDOK, 70, 150, 50, 14, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP},
             DialogItem{u"BUTTON", u"Cancel", IDCANCEL, 124, 150, 50, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP}};
  if (b.editBox) {
    // Makes room for the edit box: the list ends at 43 + 100 = 143, the box spans 147 to 159, and
    // the buttons move from 150 to 166. Items 3 and 4 must remain OK and Cancel in the list above.
    t.cy += 16;
    t.items[3].y += 16;
    t.items[4].y += 16;
    t.items.push_back(DialogItem{u"EDIT", u"", kFolderDialogEdit, 6, 147, 168, 12,
                                 kShown | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP});
  }
  // An owner handle that no longer names a window is treated as no owner.
  HWND owner = info->hwndOwner && IsWindow(info->hwndOwner) ? info->hwndOwner : nullptr;
  const INT_PTR result =
      platform::ui::DialogBoxFromTemplate(nullptr, t, owner, &BrowserProc, reinterpret_cast<LPARAM>(&b));
  if (result != IDOK || b.answer.empty()) return nullptr;
  if (info->pszDisplayName) {
    // The part after the last backslash: "C:\Maps\Palm" gives "Palm", while "C:" has none and is
    // used whole. It is cut to MAX_PATH - 1 characters to leave room for the zero.
    const std::size_t cut = b.answer.rfind(u'\\');
    const std::u16string name = cut == std::u16string::npos ? b.answer : b.answer.substr(cut + 1);
    std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    for (std::size_t i = 0; i < n; ++i) info->pszDisplayName[i] = static_cast<char>(name[i] & 0xFF);
    info->pszDisplayName[n] = 0;
  }
  // The caller owns the list and frees it through SHGetMalloc's allocator. A path too long for one
  // item gives null here too.
  return MakeList(b.answer);
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
  // Emptied first, so that each failure below leaves an empty text. The buffer must hold MAX_PATH
  // characters; a path of MAX_PATH or more is refused, not cut.
  if (path) path[0] = 0;
  std::u16string p;
  if (!path || !PathOf(list, &p) || p.size() >= MAX_PATH) return FALSE;
  std::copy(p.begin(), p.end(), path);
  path[p.size()] = 0;
  return TRUE;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path) {
  if (path) path[0] = 0;
  std::u16string p;
  if (!path || !PathOf(list, &p) || p.size() >= MAX_PATH) return FALSE;
  // Keeps the low byte of each character, the reverse of Widen, so characters up to 0xFF survive
  // the round trip.
  for (std::size_t i = 0; i < p.size(); ++i) path[i] = static_cast<char>(p[i] & 0xFF);
  path[p.size()] = 0;
  return TRUE;
}

HRESULT SHGetMalloc(IMalloc** out) {
  if (!out) return E_POINTER;
  *out = &Allocator();
  return S_OK;
}

namespace platform::shell {
long LiveShellBlocks() { return Allocator().Live(); }
}  // namespace platform::shell
