// The Data dialog: QarnHH's file manager over its four catalogues. It lists
// the maps, routes, waypoint files or GPS logs (the drop-down list chooses
// which) and goes to, shows or hides, inspects, renames and deletes the
// selected item, or adds a file from elsewhere ("Find File") or chooses the
// map folders ("Directories"). The kind shown and the selections live in
// the catalogue manager, so reopening the dialog shows the last list with
// its last row selected.
#pragma once

#include "platform/ui.h"

namespace qarnhh {

// The menu commands: 40007 routes, 40008 waypoints, 40009 GPS logs, any
// other maps. Runs the dialog (template 123) over the main window and
// returns its result: 1 (OK) or 1030 (after Go To).
INT_PTR DataDialogRun(int menuId);
BOOL DataDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Actions of ConfirmDataAction.
inline constexpr int kConfirmOpen = 0;
inline constexpr int kConfirmDelete = 1;
inline constexpr int kConfirmRemove = 3;
// Asks "Confirm Continue" with Yes and No; true for Yes, and true without
// asking for an action and kind that have no question.
bool ConfirmDataAction(HWND owner, int action, int kind, const char16_t* name);

// The open-file dialog over `folder` for a kind's files; 1 with the chosen
// path in `path` (260 characters), 0 when cancelled or when the file's
// extension is not the kind's (the user is told).
int DataOpenFilePicker(int kind, char16_t* path, const char16_t* folder);

// Go To for the selected route, as CatalogOpenRouteAt reaches it: the
// tracking question, the route shown from its file and the map centred on
// its start.
void DataGoToRoute(HWND owner);

}  // namespace qarnhh
