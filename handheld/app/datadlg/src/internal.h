// What the Data dialog's files share.
#pragma once

#include <string>

#include "catalog/catalog.h"
#include "platform/ui.h"

namespace qarnhh::datadlg {

// The selected item of a kind: its remembered path and position, the item
// behind the position, and whether there is one.
struct Selected {
  bool any = false;
  std::u16string path;
  int position = -1;
  int index = -1;
  CatalogItemInfo info{};
};
Selected SelectionOf(int kind);

std::u16string BaseName(const char16_t* path);

// The list and buttons of the open dialog.
void FillList(HWND dialog, int kind);
void SelectRemembered(HWND dialog, int kind);
void UpdateButtons(HWND dialog, int kind);
void DisableActions(HWND dialog);

// The commands; each returns when done, the dialog possibly ended.
void GoTo(HWND dialog, int kind);
void Show(HWND dialog, int kind);
void Hide(HWND dialog, int kind);
void Details(HWND dialog, int kind);
void Delete(HWND dialog, int kind);
void Rename(HWND dialog, int kind);
void FindFileOrDirectories(HWND dialog, int kind);

}  // namespace qarnhh::datadlg
