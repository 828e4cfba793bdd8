// Calls of Parts not built yet, in their least form. When the Part lands,
// its library declares and defines the call and the pending file goes.
#pragma once

// Find from the menu: runs the Find dialog. Until the Find dialog lands it
// only counts the calls, which tests read.
int FindDialogShow(void* parent);
int PendingFindDialogShows();

// Find's settings: emptied once while the main window is created, and
// handed to the settings and saved when it closes. Least forms: the calls
// are noted in the doubles' record (qarnhh/pending2.h).
void FindSettingsReset();
void FindSettingsSave();
