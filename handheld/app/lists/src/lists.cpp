/*
 * Wraps list view and tree view messages in plain functions, each filling one item or column
 * structure and sending it to the control. The functions keep no state of their own: rows, texts,
 * parameters and the current image list live in the control. The column sets all go through one
 * insertion helper, and the two single-field getters share one reader. An image list is created
 * here, handed to the list view, and destroyed when it is replaced or freed.
 */
#include "lists/lists.h"

#include <algorithm>
#include <string>

#include "qarnhh/resources.h"

namespace qarnhh {
namespace {

// Pixels of this green in the bitmap become transparent in the image list.
constexpr COLORREF kMask = RGB(0, 255, 0);
constexpr int kTreeTextChars = 80;

// The control answers with the index of the new column, so anything but the index asked for counts
// as a failure.
bool InsertColumn(HWND list, int at, const char16_t* text, int width) {
  LVCOLUMNW c{};
  c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  c.fmt = LVCFMT_LEFT;
  c.cx = width;
  c.pszText = const_cast<LPWSTR>(text);
  c.iSubItem = at;
  return SendMessageW(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&c)) == at;
}

// The second column is not tried when the first fails; a first column already inserted stays when
// the second fails.
bool TwoColumns(HWND list, const char16_t* first, int firstWidth, const char16_t* second, int secondWidth) {
  return InsertColumn(list, 0, first, firstWidth) && InsertColumn(list, 1, second, secondWidth);
}

// The item starts zeroed and the result of the message is dropped, so callers cannot tell a failed
// read from an image or parameter of 0.
LVITEMW Get(HWND list, int row, UINT mask) {
  LVITEMW item{};
  item.mask = mask;
  item.iItem = row;
  SendMessageW(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  return item;
}

}  // namespace

bool ListViewSetItemParam(HWND list, int row, LPARAM value) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = value;
  return SendMessageW(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

// Since -1 is also what the find functions answer for no match, their result can be passed in
// unchecked.
void ListViewSetItemImage(HWND list, int row, int image) {
  if (row == -1) return;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  SendMessageW(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

int ListViewFindParam(HWND list, LPARAM value) {
  // The search starts after the given row, so -1 makes it begin with row 0.
  LVFINDINFOW find{LVFI_PARAM, nullptr, value};
  return static_cast<int>(SendMessageW(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

int ListViewFindNumber(HWND list, int number) {
  const std::string digits = std::to_string(number);
  // The digits and a minus sign are plain ASCII, so widening them one by one gives the right
  // UTF-16 text.
  const std::u16string text(digits.begin(), digits.end());
  // A partial match compares only the beginning of the text: 4 also finds a row "45 High St" if
  // that comes first.
  LVFINDINFOW find{LVFI_STRING | LVFI_PARTIAL, text.c_str(), 0};
  return static_cast<int>(SendMessageW(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

int ListViewGetItemImage(HWND list, int row) { return Get(list, row, LVIF_IMAGE).iImage; }
LPARAM ListViewGetItemParam(HWND list, int row) { return Get(list, row, LVIF_PARAM).lParam; }

int ListViewGetSelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListViewGetItemText(HWND list, int row, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied beforehand, so the buffer is a valid empty text even when the row does not exist.
  buffer[0] = 0;
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buffer;
  item.cchTextMax = size;
  return static_cast<int>(SendMessageW(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

// Column 0 creates the row; the other columns only set a text and need the row to be there
// already. The image is used for column 0 alone.
int ListViewInsertItem(HWND list, int row, int image, const char16_t* text, int column) {
  LVITEMW item{};
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text ? text : u"");
  if (column == 0) {
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iImage = image;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  }
  item.mask = LVIF_TEXT;
  return SendMessageW(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) ? row : -1;
}

bool ListViewSetItemText(HWND list, int row, int column, const char16_t* text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text ? text : u"");
  return SendMessageW(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

void ListViewSelectRow(HWND list, int row) {
  if (row == -1) return;
  SetFocus(list);
  LVITEMW state{};
  // The same bits in state and mask switch selection and focus on and leave the row's other state
  // bits as they are.
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  // FALSE asks for the whole row: one that is only partly visible is scrolled in too.
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ListViewMarkRow(HWND list, int row) { ListViewSetItemImage(list, row, 6); }

bool DataListSetColumns(HWND list) { return TwoColumns(list, u"File Name", 145, u"Type/Info", 81); }
bool FindListSetColumns(HWND list) { return TwoColumns(list, u"Type  Name", 170, u"Match", 45); }
bool FindListSetProximityColumns(HWND list) { return TwoColumns(list, u"Type  Name", 145, u"Proximity", 70); }

bool ListViewAddDirectionColumns(HWND list, const std::int32_t* widths, int count) {
  static const char16_t* const kTexts[6] = {u" ", u"Road", u"Leg", u"Time", u"Distance", u"Direction"};
  bool stored = false;
  // Null widths leave stored false, so the loop below never reads them; entries past the sixth are
  // ignored.
  for (int i = 0; widths && i < std::min(count, 6); ++i) stored = stored || widths[i] != 0;
  for (int i = 0; i < 6; ++i) {
    int width = i == 1 ? 50 : 40;
    if (stored) {
      // Columns beyond count are treated like a stored 0: {0, 0, 25} gives 3, 3, 25, 3, 3, 3.
      width = i < count ? widths[i] : 0;
      if (width == 0) width = 3;
    }
    if (!InsertColumn(list, i, kTexts[i], width)) return false;
  }
  return true;
}

bool ListViewSetImageList(HWND list, int minimum, int bitmap) {
  HIMAGELIST images = ImageList_LoadBitmap(QarnHHInstance(), MAKEINTRESOURCE(bitmap), 16, 0, kMask);
  if (!images) return false;
  // Counted before the list view is touched, so a bitmap with too few images leaves its current
  // image list in place.
  if (ImageList_GetImageCount(images) < minimum) {
    ImageList_Destroy(images);
    return false;
  }
  // The control hands back the list it used until now, which nothing else here holds, so it is
  // destroyed at this point.
  auto previous = reinterpret_cast<HIMAGELIST>(
      SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
  if (previous) ImageList_Destroy(previous);
  return true;
}

// Setting a null list detaches the images before they are destroyed. A second call gets null back
// and does nothing.
void ListViewFreeImageList(HWND list) {
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0));
  if (images) ImageList_Destroy(images);
}

HTREEITEM TreeViewInsertItem(HWND tree, const char16_t* text, HTREEITEM parent, LPARAM parameter, bool bold) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  ins.item.pszText = const_cast<LPWSTR>(text ? text : u"");
  ins.item.lParam = parameter;
  ins.item.state = bold ? TVIS_BOLD : 0;
  ins.item.stateMask = TVIS_BOLD;
  // Set without any child present, so the button shows before the first child is inserted.
  ins.item.cChildren = bold ? 1 : 0;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  if (item) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  return item;
}

// Fills the text, hItem, lParam and state of the caller's item and leaves its mask alone. The text
// is emptied before the selection is asked for, so no old text survives when nothing is selected.
HTREEITEM TreeViewGetSelected(HWND tree, TVITEMW* item) {
  if (!item) return nullptr;
  const int size = std::min(item->cchTextMax, kTreeTextChars);
  if (item->pszText && size > 0) item->pszText[0] = 0;
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item->hItem = selected;
  if (!selected) return nullptr;
  TVITEMW get{};
  get.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  get.hItem = selected;
  get.pszText = item->pszText;
  get.cchTextMax = size;
  get.stateMask = 0xFFFFFFFFu;
  SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  item->lParam = get.lParam;
  item->state = get.state;
  return selected;
}

}  // namespace qarnhh
