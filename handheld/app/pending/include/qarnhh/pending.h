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

// Find's settings: emptied once while the main window is created, and
// handed to the settings and saved when it closes. The Data dialog on the
// catalogue of a Data menu command (40006-40009). Least forms: the calls
// are noted in the doubles' record (qarnhh/pending2.h).
void FindSettingsReset();
void FindSettingsSave();
void DataDialogRun(int menuId);
