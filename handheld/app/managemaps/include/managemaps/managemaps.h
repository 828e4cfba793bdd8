// The Manage Maps dialog: the handheld's folders as a tree with a check box
// on every folder below the root; a checked folder is in the map folder
// list. Closing it after a change unloads every map and scans the maps
// catalogue again from the new list. The folder-tree helpers are its own.
#pragma once

#include "platform/views.h"

namespace qarnhh {

// Runs the dialog (template 177) modally over `owner`; 1 when it closed.
INT_PTR ManageMapsDialogRun(HWND owner);
BOOL ManageMapsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Appends `name` under `parent` (null: at the root): a folder gets the
// closed-folder image and a child button, and below the root its check box
// (checked when its path is in the map folder list); a file gets the
// program image (".exe" in any case) or the file image. "." and ".." are
// skipped: true without an item. False when the tree refuses the item.
bool FolderTreeInsert(HWND tree, const char16_t* name, HTREEITEM parent, bool isFolder, HTREEITEM* out = nullptr);
// Lists a folder under its item from a search pattern ("\x\*.*"). An empty
// folder loses its child button. False when the folder cannot be listed or
// an insert fails; the search is closed either way.
bool FolderTreeList(HWND tree, const char16_t* pattern, HTREEITEM item);
// The item's search pattern "<path>\*.*" ("\*.*" for the root), at most
// size - 1 characters; false (and an empty text) when it does not fit.
bool FolderTreePattern(HWND tree, HTREEITEM item, char16_t* out, int size);
// The item's full path: the texts of it and its ancestors joined by "\",
// without one after the root "\". False (and an empty text) when it does
// not fit `size` characters with its zero.
bool FolderTreePath(HWND tree, HTREEITEM item, char16_t* out, int size);
// State image 2 (checked) or 1 (unchecked).
void FolderTreeSetCheck(HWND tree, HTREEITEM item, bool checked);

}  // namespace qarnhh
