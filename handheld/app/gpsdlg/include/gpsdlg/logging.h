// The GPS Logging dialog (starts and stops the GPS log, its interval, the
// log-at-connect and low-memory options, the store's use) and the GPS Log
// Info dialog (a GPS log as a tree, a branch per fix, and Go To one of
// them). The Data dialog opens Log Info through GpsLogInfoDialogRun.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui.h"
#include "platform/views.h"
#include "qarnhh/gpslog.h"

namespace qarnhh {

// ---- GPS Logging ----------------------------------------------------------------

BOOL LoggingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR LoggingDialogRun(HWND owner);
// The open dialog, null while it is closed.
HWND LoggingDialogWindow();
// When the dialog is open: "Start Log" enabled exactly when `logging` is
// off, "Stop Log" exactly when it is on.
void LoggingDialogSetButtons(bool logging);
// The tick's refresh: the whole dialog invalidated with erasing.
void LoggingDialogInvalidate(HWND dialog);
// The memory bar and its line of figures.
void LoggingDrawMemory(HWND dialog);

// The interval list: "2 sec", "4 sec", "8 sec". The entry of an interval in
// seconds (2 first, 4 second, anything else third), and back (first 2,
// second 4, anything else 8).
std::int32_t LoggingIntervalEntry(std::int32_t seconds);
std::int32_t LoggingIntervalSeconds(std::int32_t entry);
// The store's figures: free and total in kilobytes, each rounded, and the
// bar's per cent in use (0 for a store of no size).
struct LoggingMemory {
  std::int32_t freeKb;
  std::int32_t totalKb;
  std::int32_t usedPercent;
};
LoggingMemory LoggingMemoryFigures(std::uint32_t storeBytes, std::uint32_t freeBytes);
// "Free Memory %5dk out of %5dk".
std::u16string LoggingMemoryText(const LoggingMemory& m);

// ---- GPS Log Info ----------------------------------------------------------------


BOOL LogInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The open dialog, null while it is closed.
HWND LogInfoDialogWindow();
// The name field and the tree for a log: the track reader takes the path
// and loads it ("Error reading track %s" when it cannot, the tree left as
// it is).
void LogInfoShowFile(HWND dialog, const char16_t* path);
// Fills the tree from the track reader's log, deleting the items first when
// asked. Every fill starts with nothing listed before it.
void LogInfoFillTree(HWND dialog, bool clearFirst);
// 1 and the record index of the newly selected item for a selection change
// while the map view exists; else 0.
std::int32_t LogInfoSelectedRecord(HWND dialog, const NMHDR* notification, std::int32_t* index);
// The record Go To takes (0 at start, kept between dialogs); -1 for none.
std::int32_t LogInfoRememberedRecord();
void LogInfoSetRememberedRecord(std::int32_t index);
// The child text of a record: "(%d), %d mph, %d ft, %s" counted from 1,
// a negative elevation as 0, the compass point of the heading. Numbers
// that are not finite count as 0 and the rest are held within int.
std::u16string LogInfoChildText(std::int32_t index, const GpsLogRecord& record);

}  // namespace qarnhh

// Runs GPS Log Info on a log, owned by `owner`: 1, or the Go To id.
std::int32_t GpsLogInfoDialogRun(HWND owner, const char16_t* path);
