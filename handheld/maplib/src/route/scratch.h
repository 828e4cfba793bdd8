// Routing's scratch storage: temporary handheld databases (type 'TEMP',
// creator 'Qarn') whose records serve as growable byte arrays: the route's
// node list. The search's own working state lives in memory
// (search_space.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "map/dm.h"
#include "db/folder_names.h"
#include "map/types.h"

namespace maplib::route {

// Largest size of one record: a record's size is a 16-bit number.
inline constexpr UInt32 kMaxRecordBytes = 65535;

// Creates QarnTEMP-<n> for the first n that is not found, opens it
// read-write and stores the open reference. 1 on success; 0 (and a null
// handle) when it cannot be created or found again. With `names` (a listing
// of the folder's QarnTEMP-* entries, see ScratchFolderNames) a name that
// neither the database table nor the listing holds is taken without a
// look for its file.
int TempDbCreate(DmOpenRef* db, FolderNames* names = nullptr);
// The listing for TempDbCreate's names.
inline FolderNames ScratchFolderNames() { return FolderNames(u"QarnTEMP-*"); }
// Closes and deletes a temporary database; the handle becomes null. A null
// handle does nothing.
void TempDbDelete(DmOpenRef* db);
// Deletes every 'TEMP'/'Qarn' database of the active folder (left behind
// by an earlier run); one that cannot be deleted is passed over.
void TempDbDeleteStale();

// Appends empty records until the database has n; 0 when an append fails.
int EnsureRecordCount(DmOpenRef db, UInt32 n);
// Reads `length` bytes at `offset` of a record into out, zero-filling what
// the record does not hold (a missing record reads as zeros). Returns 1.
int RecordRead(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out);
// Writes bytes into a record, first growing it (zero-filled) to
// offset + length + 1 bytes when it is not longer than offset + length.
// Returns 0 when the record cannot be made (or would pass 65,535 bytes).
int RecordWrite(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data);
// The record's handle when it is present: below the count, with record
// information and a local id; 0 when missing.
MemHandle PresentRecord(DmOpenRef db, UInt16 record);
// The record's size; 0 when missing.
UInt16 RecordSize(DmOpenRef db, UInt16 record);

}  // namespace maplib::route
