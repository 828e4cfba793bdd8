// Calls of Parts not built yet, in their least form. When the Part lands,
// its library declares and defines the call and the pending file goes.
#pragma once

// Help: starts the help viewer on a topic. Until the program shell lands
// it only records the last topic asked for (-1 for none), which tests read.
int ShowHelpTopic(void* owner, int topic);
int PendingLastHelpTopic();

// Find from the menu: runs the Find dialog. Until the Find dialog lands it
// only counts the calls, which tests read.
int FindDialogShow(void* parent);
int PendingFindDialogShows();
