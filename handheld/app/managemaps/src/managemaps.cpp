/*
 * Shows the folders as a tree that is filled on demand: expanding an item lists its folder from
 * the file system, and collapsing it deletes the children again. An item stores no path; the path
 * is rebuilt from the texts of the item and its ancestors whenever it is needed. A tap on a check
 * box edits the map folder list at once and records that something changed. Closing then unloads
 * the maps, scans every listed folder, loads the maps again and saves the list. The image lists
 * and the changed flag sit in one global, which is reset when the dialog starts.
 */
#include "managemaps/managemaps.h"

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "helpers/dialogs.h"
#include "mapview/mapview.h"
#include "platform/files.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

// The map view's loading of the catalogued maps, which the dialog asks for
// after it scanned the folders again.
namespace qarnhh::mapview_detail {
std::int32_t LoadMaps(MapView* view);
}

namespace qarnhh {
namespace {

constexpr COLORREF kMask = RGB(0, 255, 0);
constexpr int kImageOpen = 0;
constexpr int kImageFolder = 1;
constexpr int kImageProgram = 2;
constexpr int kImageFile = 3;
// State image 0 means no box at all, so the two boxes are images 1 and 2 and the bitmap needs at
// least three.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 2;
constexpr DWORD kNoMoreFiles = 18;

// State of the one running dialog. It owns both image lists, which are destroyed on WM_DESTROY.
struct Dialog {
  bool changed = false;
  HIMAGELIST images = nullptr;
  HIMAGELIST boxes = nullptr;
};
Dialog g_dialog;

HWND Tree(HWND dialog) { return GetDlgItem(dialog, IDC_MANAGEMAPS_TREE); }

// Lowers the letters A to Z only, which is enough to compare a file extension.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

bool EndsWith(const std::u16string& s, const std::u16string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::u16string Text(HWND tree, HTREEITEM item) {
  char16_t buffer[MAX_PATH] = {};
  TVITEMW get{};
  get.mask = TVIF_TEXT;
  get.hItem = item;
  get.pszText = buffer;
  get.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  return buffer;
}

// The path built from the item and its ancestors, however long.
std::u16string FullPath(HWND tree, HTREEITEM item) {
  std::vector<std::u16string> parts;
  // Walks from the item up to the root and puts each text in front, so the parts end up in order
  // from the root down.
  for (HTREEITEM p = item; p;
       p = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p))))
    parts.insert(parts.begin(), Text(tree, p));
  std::u16string path;
  for (const std::u16string& part : parts) {
    // The root's own text is already a backslash, so none is added after it: "\", "Maps", "City"
    // gives "\Maps\City".
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += part;
  }
  return path;
}

bool CopyOut(const std::u16string& text, char16_t* out, int size) {
  if (!out || size <= 0) return false;
  // Equal lengths fail as well, since the zero needs a place: "\Maps" has 5 characters and needs a
  // size of 6.
  if (static_cast<int>(text.size()) >= size) {
    out[0] = 0;
    return false;
  }
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return true;
}

void SetImages(HWND tree, HTREEITEM item, int image) {
  TVITEMW set{};
  set.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  set.hItem = item;
  // Both images are set alike, so selecting an item does not change its picture.
  set.iImage = set.iSelectedImage = image;
  SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set));
}

UINT StateImage(HWND tree, HTREEITEM item) {
  TVITEMW get{};
  get.mask = TVIF_STATE;
  get.hItem = item;
  get.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  // The index of the state image is in bits 12 to 15: 0x2000 shifted right by 12 is 2, the checked
  // box.
  return (get.state & TVIS_STATEIMAGEMASK) >> 12;
}

// Fills the folder just before the control opens it, then sets its own box again from the map
// folder list. If the pattern does not fit, the item gets the open image but no children.
void Expanding(HWND tree, HTREEITEM item) {
  SetImages(tree, item, kImageOpen);
  char16_t pattern[MAX_PATH];
  if (!FolderTreePattern(tree, item, pattern, MAX_PATH)) return;
  FolderTreeList(tree, pattern, item);
  std::u16string path = pattern;
  // The root has no check box, so there is nothing to set.
  if (path == u"\\*.*") return;
  path.resize(path.size() - 4);  // the "\*.*"
  FolderTreeSetCheck(tree, item, MapFolderListContains(path.c_str()));
}

void Collapsed(HWND tree, HTREEITEM item) {
  // The next expansion lists the folder afresh.
  while (auto child = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))))
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
}

void Tapped(HWND tree) {
  // The click notification carries no position, so it is taken from the message that caused it, in
  // screen coordinates.
  const DWORD pos = GetMessagePos();
  TVHITTESTINFO hit{};
  // The casts keep the sign: a coordinate stored as 0xFFFE is -2, not 65534.
  hit.pt = POINT{static_cast<std::int16_t>(LOWORD(pos)), static_cast<std::int16_t>(HIWORD(pos))};
  ScreenToClient(tree, &hit.pt);
  SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (!hit.hItem || !(hit.flags & TVHT_ONITEMSTATEICON)) return;
  // Only state image 2 counts as checked, so a tap on any other state checks the box.
  const bool checked = StateImage(tree, hit.hItem) != kChecked;
  FolderTreeSetCheck(tree, hit.hItem, checked);
  const std::u16string path = FullPath(tree, hit.hItem);
  if (MapFolderListEdit(path.c_str(), checked ? kMapFolderAdd : kMapFolderRemove)) {
    g_dialog.changed = true;
  } else {
    // The list is as it was: so is the box, and an earlier change still
    // counts.
    FolderTreeSetCheck(tree, hit.hItem, !checked);
  }
}

void Close(HWND dialog) {
  if (g_dialog.changed) {
    // The maps are closed before the catalogue is scanned and loaded anew.
    CatalogCloseAllMaps();
    int count = 0, length = 0;
    const char16_t* list = MapFolderListData(&count, &length);
    // Scanning and saving both work from this copy, so they use the same text, count and length
    // throughout. A null list becomes an empty text.
    const std::u16string copy(list ? list : u"", list ? static_cast<std::size_t>(length) : 0);
    for (int i = 0; const char16_t* folder = MapFolderListGet(copy.c_str(), i, length); ++i)
      CatalogScanMapFolder(folder);
    // Once, after every folder: loading per folder would load the earlier
    // folders' maps twice.
    if (MapViewExists()) mapview_detail::LoadMaps(MapViewGet());
    MapFolderListSave(copy.c_str(), count, length);
  }
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog) {
  DialogMakeFullScreen(dialog);
  // Clears what an earlier run left, above all the changed flag, which would otherwise cause a new
  // scan without any change.
  g_dialog = Dialog{};
  HWND tree = Tree(dialog);
  g_dialog.images = ImageList_LoadBitmap(QarnHHInstance(), MAKEINTRESOURCE(IDB_FOLDER_TREE), 16, 0, kMask);
  g_dialog.boxes = ImageList_LoadBitmap(QarnHHInstance(), MAKEINTRESOURCE(IDB_CHECK_BOXES), 16, 0, kMask);
  // The tree uses folder images 0 to 3 and box images 0 to 2. On this early return the lists that
  // did load stay in g_dialog until WM_DESTROY.
  if (!g_dialog.images || !g_dialog.boxes || ImageList_GetImageCount(g_dialog.images) < 4 ||
      ImageList_GetImageCount(g_dialog.boxes) < 3)
    return;  // an empty dialog, without a message
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(g_dialog.images));
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(g_dialog.boxes));
  HTREEITEM root = nullptr;
  // Expanding the root sends TVN_ITEMEXPANDING back to the dialog procedure, and that is what
  // lists the top folders. The image lists must therefore be set by now.
  if (!FolderTreeInsert(tree, u"\\", nullptr, true, &root) || !root ||
      !SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)))
    MessageBoxW(dialog, u"Error in displaying directory", u"I/O Error", MB_OK | MB_ICONSTOP);
}

}  // namespace

bool FolderTreeInsert(HWND tree, const char16_t* name, HTREEITEM parent, bool isFolder, HTREEITEM* out) {
  // Cleared first, so a caller sees null both for a skipped name and for a refused item.
  if (out) *out = nullptr;
  const std::u16string text = name ? name : u"";
  if (text == u"." || text == u"..") return true;
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  ins.item.pszText = const_cast<LPWSTR>(text.c_str());
  const int image = isFolder ? kImageFolder : EndsWith(Lower(text), u".exe") ? kImageProgram : kImageFile;
  ins.item.iImage = ins.item.iSelectedImage = image;
  // Every folder starts with a button before its contents are known; FolderTreeList takes it away
  // when the folder proves empty.
  ins.item.cChildren = isFolder ? 1 : 0;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return false;
  if (out) *out = item;
  // The check comes after the insertion because the path is read from the item's place in the
  // tree.
  if (isFolder && parent) {
    const std::u16string path = FullPath(tree, item);
    FolderTreeSetCheck(tree, item, MapFolderListContains(path.c_str()));
  }
  return true;
}

bool FolderTreeList(HWND tree, const char16_t* pattern, HTREEITEM item) {
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) {
    // Read straight after the failed search, before another call can replace the error code. An
    // empty folder still returns false, just without its button.
    if (GetLastError() == kNoMoreFiles) {
      TVITEMW set{};
      set.mask = TVIF_CHILDREN;
      set.hItem = item;
      set.cChildren = 0;
      SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set));
    }
    return false;
  }
  bool ok = true;
  // The first entry is already in data, so it is inserted before the next is asked for; a refused
  // insert ends the loop.
  do {
    ok = FolderTreeInsert(tree, data.cFileName, item, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (ok && FindNextFileW(search, &data));
  FindClose(search);
  return ok;
}

bool FolderTreePattern(HWND tree, HTREEITEM item, char16_t* out, int size) {
  std::u16string path = FullPath(tree, item);
  // The root becomes "\*.*" and "\Maps" becomes "\Maps\*.*"; Expanding relies on this ending when
  // it cuts the path back.
  path += path == u"\\" ? u"*.*" : u"\\*.*";
  return CopyOut(path, out, size);
}

bool FolderTreePath(HWND tree, HTREEITEM item, char16_t* out, int size) {
  return CopyOut(FullPath(tree, item), out, size);
}

void FolderTreeSetCheck(HWND tree, HTREEITEM item, bool checked) {
  TVITEMW set{};
  set.mask = TVIF_STATE;
  set.hItem = item;
  set.state = INDEXTOSTATEIMAGEMASK(checked ? kChecked : kUnchecked);
  // The mask limits the change to the state image, so bits such as expanded or selected stay as
  // they are.
  set.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set));
}

BOOL ManageMapsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!hdr || hdr->idFrom != IDC_MANAGEMAPS_TREE) return FALSE;
      HWND tree = hdr->hwndFrom;
      if (hdr->code == TVN_ITEMEXPANDING) {
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        // Children must be in place before the control opens the item, so the listing happens in
        // this notification and not in the later one. A collapse only gets its closed-folder image
        // here.
        if (nm->action & TVE_EXPAND) Expanding(tree, nm->itemNew.hItem);
        else SetImages(tree, nm->itemNew.hItem, kImageFolder);
        // A dialog procedure returns its notification result through DWL_MSGRESULT; FALSE there
        // lets the expansion go on, while the TRUE below only says the message was handled.
        SetWindowLongW(dialog, DWL_MSGRESULT, FALSE);
        return TRUE;
      }
      if (hdr->code == TVN_ITEMEXPANDED) {
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        // The children are deleted only after the control has finished collapsing the item.
        if (nm->action & TVE_COLLAPSE) Collapsed(tree, nm->itemNew.hItem);
        return TRUE;
      }
      if (hdr->code == NM_CLICK) {
        Tapped(tree);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      // The done button; Escape too, as the list was already edited.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) Close(dialog);
      return TRUE;
    case WM_DESTROY: {
      HWND tree = Tree(dialog);
      // The tree, a child window, still exists at this point, so it lets go of both image lists
      // before they are destroyed.
      SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
      SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, 0);
      if (g_dialog.images) ImageList_Destroy(g_dialog.images);
      if (g_dialog.boxes) ImageList_Destroy(g_dialog.boxes);
      g_dialog.images = g_dialog.boxes = nullptr;
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Blocks until Close ends the dialog with IDOK, which is the 1 the caller gets.
INT_PTR ManageMapsDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_MANAGEMAPS), owner, &ManageMapsDialogProc, 0);
}

}  // namespace qarnhh
