// The desktop shell's folder browser and the item lists it answers with.
//
// SHBrowseForFolderA runs a modal dialog laid out in code, like the file
// dialogs, over the desktop root's folders (platform/files.h): the title,
// the folder open now, a list of its sub-folders ("[..]" goes up; a tap on
// a folder opens it; at the top the drives, "C:" and so on) and OK and
// Cancel. Only folders are listed. OK answers the folder open now as an
// item list, which SHGetPathFromIDListA turns into its desktop path
// ("C:\Maps\Palm") and the shell's allocator frees (SHGetMalloc, then
// IMalloc::Free); OK at the top, where no folder is open, does nothing.
// Cancel answers null. The owner may be any window or none; the dialog
// stands in the middle of its owner.
//
// With BIF_EDITBOX the dialog has an edit box under the list, emptied
// whenever another folder opens. OK with text in it answers what the text
// names: a name inside the folder open now, or a whole desktop path
// ("C:\Maps"); that may be a file (a shortcut, say) or nothing at all,
// which the caller is left to check. The shell's own classes (the link
// object of platform/shelllink.h) join the class table when it runs.
//
// The headless driver answers it with answerFolder: it opens the folder
// (the stand-in's kFolderGo, platform/ui_screen.h) and answers IDOK.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/ui.h"

struct SHITEMID {
  std::uint16_t cb;  // bytes of this item, cb included
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // kept null: the desktop root
  char* pszDisplayName;    // out, MAX_PATH bytes: the chosen folder's name
  const char* lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;  // not called
  LPARAM lParam;
  int iImage;
};
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

// The shell's allocator: every item list the browser hands out is its.
struct IMalloc : IUnknown {
  virtual void* Alloc(std::size_t size) = 0;
  virtual void* Realloc(void* block, std::size_t size) = 0;
  virtual void Free(void* block) = 0;
  virtual std::size_t GetSize(void* block) = 0;
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};
inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);
// The desktop path of the folder an item list names, at most MAX_PATH
// bytes with the zero; FALSE (and an empty path) for a null or damaged list.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
// The allocator (one for the process; its references are not counted).
HRESULT SHGetMalloc(IMalloc** out);

// The dialog's controls.
constexpr int kFolderDialogTitle = 1201;  // static: the caller's title
constexpr int kFolderDialogPath = 1202;   // static: the folder open now
constexpr int kFolderDialogList = 1203;   // list box: its sub-folders
constexpr int kFolderDialogEdit = 1204;   // edit box (BIF_EDITBOX): a name or path typed

namespace platform::shell {
// Blocks of the shell's allocator not yet freed: item lists left behind.
long LiveShellBlocks();
}  // namespace platform::shell
