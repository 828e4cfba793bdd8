// Calls of Parts not built yet, in their least form. When the Part lands,
// its library declares and defines the call and the pending file goes.
#pragma once

// Find from the menu: runs the Find dialog (qarnhh_find's FindDialogShow),
// counting the calls, which tests read.
int FindDialogShow(void* parent);
int PendingFindDialogShows();

// Find's settings: emptied once while the main window is created, and
// handed to the settings and saved when it closes (qarnhh_find's calls);
// each call is also noted in the doubles' record (qarnhh/pending2.h).
void FindSettingsReset();
void FindSettingsSave();
