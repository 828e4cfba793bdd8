// Registration of the standard controls that live in their own files.
#pragma once

#include "platform/ui.h"
#include "platform/ui_screen.h"

namespace platform::ui {

void RegisterScrollBarClass();
void RegisterEditClass();
void RegisterComboBoxClass();
void RegisterProgressClass();
void RegisterListBoxClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterDatePickerClass();
void RegisterComboBoxExClass();
void RegisterTooltipClass();

// The id of an editable combo box's edit.
constexpr int kComboEditId = 1001;

// Closes the open list of every combo box inside the dialog, as Escape or
// Return does before it reaches the dialog; false when none was open.
bool CloseDroppedLists(HWND dialog);

// Closes every open combo list that the tap going down on `target` misses
// (neither the list nor its box), as a tap anywhere else on the screen
// should. The close is posted to the box, so it is done before the tap
// itself reaches its target on the same thread.
void CloseListsMissedBy(HWND target);

// The command Return sends a dialog: the id of its default push button
// (the first visible one in template order), IDOK when it has none, and 0
// (nothing) when that button is disabled.
int ReturnCommandOf(HWND dialog);

// The focus rectangle: an inverted dotted frame, so that drawing it twice
// leaves the control as it was.
void DrawFocusFrame(HDC hdc, const RECT& r);

}  // namespace platform::ui
