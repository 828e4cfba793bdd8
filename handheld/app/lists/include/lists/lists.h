// Helpers over the list view (report mode) and the tree view, by their
// messages: the column sets of the program's lists, rows with their text,
// image and parameter, and the tree's items.
#pragma once

#include <cstdint>

#include "platform/views.h"

namespace qarnhh {

// Rows and cells. A row of -1 is ignored where said.
bool ListViewSetItemParam(HWND list, int row, LPARAM value);
void ListViewSetItemImage(HWND list, int row, int image);  // row -1 ignored
int ListViewFindParam(HWND list, LPARAM value);            // the first row, or -1
// The first row whose text begins with the number written "%d", or -1.
int ListViewFindNumber(HWND list, int number);
int ListViewGetItemImage(HWND list, int row);
LPARAM ListViewGetItemParam(HWND list, int row);
int ListViewGetSelectedRow(HWND list);  // the first selected row, or -1
// The row's first-column text, at most size - 1 characters and a zero;
// the number of characters copied (0 and an empty text for no such row).
int ListViewGetItemText(HWND list, int row, char16_t* buffer, int size);
// Inserts a row at `row` with its text and image (column 0), or sets the
// text of another column of that row; the row, or -1.
int ListViewInsertItem(HWND list, int row, int image, const char16_t* text, int column);
bool ListViewSetItemText(HWND list, int row, int column, const char16_t* text);
// Focuses the list and selects and shows the row; row -1 is ignored.
void ListViewSelectRow(HWND list, int row);
void ListViewMarkRow(HWND list, int row);  // image 6

// Column sets, all left-aligned; false when a column cannot be inserted.
bool DataListSetColumns(HWND list);                 // "File Name" 145, "Type/Info" 81
bool FindListSetColumns(HWND list);                 // "Type  Name" 170, "Match" 45
bool FindListSetProximityColumns(HWND list);        // "Type  Name" 145, "Proximity" 70
// " ", "Road", "Leg", "Time", "Distance", "Direction": the stored widths
// when any of the `count` given is not 0 (a 0 among them becomes 3), else
// 40 each and "Road" 50.
bool ListViewAddDirectionColumns(HWND list, const std::int32_t* widths, int count);
// A small-icon list of 16 x 16 images from the program's bitmap, green
// masked; false (and no list set) when it holds fewer than `minimum`
// images. The caller destroys the list when the view goes
// (ListViewFreeImageList).
bool ListViewSetImageList(HWND list, int minimum, int bitmap);
void ListViewFreeImageList(HWND list);

// Appends an item under `parent` (null: at the root) with its text and
// parameter; with `bold` the item is bold and has a child button. Scrolls it
// into view. The item, or null.
HTREEITEM TreeViewInsertItem(HWND tree, const char16_t* text, HTREEITEM parent, LPARAM parameter, bool bold);
// The selected item with its text in item->pszText, at most
// min(item->cchTextMax, 80) characters with the terminator; null when
// nothing is selected (the text is then empty).
HTREEITEM TreeViewGetSelected(HWND tree, TVITEMW* item);

}  // namespace qarnhh
