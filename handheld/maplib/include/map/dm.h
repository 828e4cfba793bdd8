// Handheld databases: the database API over database files in a folder.
//
// A database is one file in the big-endian container layout (a 78-byte
// header, 8 bytes per record in the record list, then the record data back
// to back). The library keeps one table of 1000 slots for the process; a
// database's local id is its slot number (1 to 999) and an open database is
// referred to by its slot (DmOpenRef). A database is known by its name alone
// (the file name, extension included, compared with letter case): the table
// is searched by name whatever folder a slot was made in.
//
// Every call here takes the library lock, so the calls may come from several
// threads; the last error (DmGetLastErr) is the calling thread's own. Card
// numbers are accepted and ignored (there is one card, 0). Nearly every call
// sets the last error to 0 on entry and to its code on failure.
//
// Records are written at the last close of a changed database (write-back):
// the new file is written beside the old one under a temporary name and then
// renamed over it, so a failure part-way leaves the old file as it was and is
// reported; the records stay in memory and the next last close tries again.
#pragma once

#include "map/types.h"
#include "platform/files.h"

// Open modes (accepted and ignored: every open database is read-write).
constexpr UInt16 dmModeReadOnly = 0x0001;
constexpr UInt16 dmModeWrite = 0x0002;
constexpr UInt16 dmModeReadWrite = 0x0003;

// Database attribute bit for a read-only database.
constexpr UInt16 dmHdrAttrReadOnly = 0x0002;

// Bytes of the name field in the file header (31 characters and a NUL).
constexpr UInt16 dmDBNameLength = 32;
// Bytes a caller's buffer must hold for the name output of DmDatabaseInfo:
// database names are file names of up to 259 characters.
constexpr UInt16 dmDBNameBufferSize = 260;
// Characters of a folder or a name, terminator included.
constexpr UInt16 dmPathLength = 260;

// The state of a search by type and creator: the directory search in progress
// (null when none) and the entry it found last. Zero it before the first
// search; a search that ends closes its directory search and sets `search`
// back to null.
struct DmSearchStateType {
  HANDLE search;
  WIN32_FIND_DATAW entry;
};

// Registers a new database of the given name (8-bit, or wide converted to
// 8-bit first by keeping the low byte of each character). A name with a
// backslash makes the part before the last backslash the active folder. No
// file is touched: the file comes into being at the last close, replacing any
// file of that name in the folder. Codes: 612 resource flag set, 537 name
// already in the table, 0x8504 table full, 515 empty or over-long name.
MAP_API Err DmCreateDatabase(UInt16 cardNo, const Char* name, UInt32 creator, UInt32 type, Boolean resDB);
MAP_API Err DmCreateDatabase(UInt16 cardNo, const WChar* name, UInt32 creator, UInt32 type, Boolean resDB);

// The local id of the database of that name: a slot already holding the name
// (the file is not looked at), else a new slot for the file in the active
// folder. 0 when not found (519), the table is full (0x8504) or the name is
// over-long (515); an empty name gives 0 with last error 0.
MAP_API LocalID DmFindDatabase(UInt16 cardNo, const Char* name);
MAP_API LocalID DmFindDatabase(UInt16 cardNo, const WChar* name);

// Deletes the database's file and frees its slot. 517 when open, 513 when the
// file cannot be deleted (a database never written has none), 515 for an id
// that names no database.
MAP_API Err DmDeleteDatabase(UInt16 cardNo, LocalID dbID);

// Opens a database (a second open counts up). Null with last error 518 when
// its file cannot be opened or the id names no database. The file stays open
// for reading while the database is open; records are read on first use. A
// file too short to hold its record count opens with 0 records.
MAP_API DmOpenRef DmOpenDatabase(UInt16 cardNo, LocalID dbID, UInt16 mode);

// Closes a database; the last close of a changed database writes its file
// (see above) and frees every unlocked record handle. 515 when not open;
// 538 the new file cannot be created or written (or renamed into place);
// 515 a record could not be read from the old file; 513 the new file is in
// place but the file of the old name (after a rename) could not be deleted.
// On 538 and 515 the database is left closed with its records in memory and
// the old file untouched. Once changed, a database is rewritten at every
// later last close in this run.
MAP_API Err DmCloseDatabase(DmOpenRef db);

// Finds the next database file of the active folder (".pdb" or ".rte", any
// case) whose type and creator match (0 matches any), registers it with
// DmFindDatabase and gives its card (0) and local id. 519 when nothing (more)
// is found; the directory search is then closed. `newSearch` starts afresh
// (closing a search still held in the state). `onlyLatestVers` is ignored.
MAP_API Err DmGetNextDatabaseByTypeCreator(Boolean newSearch, DmSearchStateType* state, UInt32 type,
                                           UInt32 creator, Boolean onlyLatestVers, UInt16* cardNo,
                                           LocalID* dbID);

// Information from the database's header; every output may be null. The name
// is the current name, at most 259 characters and a NUL (the buffer must hold
// dmDBNameBufferSize bytes). The other fields are read from the file: 518
// when it cannot be opened, 515 when it is too short for a field asked for.
// A database not yet written gives zeros and its type and creator.
MAP_API Err DmDatabaseInfo(UInt16 cardNo, LocalID dbID, Char* name, UInt16* attributes, UInt16* version,
                           UInt32* crDate, UInt32* modDate, UInt32* bckUpDate, UInt32* modNum,
                           LocalID* appInfoID, LocalID* sortInfoID, UInt32* type, UInt32* creator);

// Renames a database; every argument but the name is ignored (a null name
// changes nothing). A database that is not open is opened and closed again at
// once, which writes its file under the new name and deletes the old one; an
// open database is written under the new name at its last close. Codes: 537
// when another database or another file of the folder already has the name,
// 515 for an empty or over-long name, a name with a folder, or a bad id; 518
// when it cannot be opened; otherwise the close's code (on failure the old
// name is kept).
MAP_API Err DmSetDatabaseInfo(UInt16 cardNo, LocalID dbID, const Char* name, const UInt16* attributes,
                              const UInt16* version, const UInt32* crDate, const UInt32* modDate,
                              const UInt32* bckUpDate, const UInt32* modNum, const LocalID* appInfoID,
                              const LocalID* sortInfoID, const UInt32* type, const UInt32* creator);

// The record count stored in the file and its size in bytes (both total and
// data bytes); every output may be null. 518 when the file cannot be opened,
// 515 when it is too short to hold the count. A database not yet written
// gives its current record count and 0 bytes.
MAP_API Err DmDatabaseSize(UInt16 cardNo, LocalID dbID, UInt32* numRecords, UInt32* totalBytes,
                           UInt32* dataBytes);

// For an open database that has no file yet: its local id, open count and
// card number (0). 515 when not open; 612 when it has a file or when the mode
// or resource flag is asked for (non-null pointers).
MAP_API Err DmOpenDatabaseInfo(DmOpenRef db, LocalID* dbID, UInt16* openCount, UInt16* mode,
                               UInt16* cardNo, Boolean* resDB);

// The calling thread's last error of the database and memory calls.
MAP_API Err DmGetLastErr();

// The active folder (initially "\My Documents\"): where new slots find and
// create their files. Setting it takes up to 259 characters (515 for a longer
// or null one). Get returns a copy valid until this thread's next call.
MAP_API Err DmSuppSetActivePath(const WChar* path);
MAP_API const WChar* DmSuppGetActivePath();

// The full file name of a database: its slot's folder, "\", its current name.
// The text lives in a buffer of the calling thread that the next call
// overwrites; an id or reference that names no database gives an empty text
// (last error 515).
MAP_API const WChar* DmSuppGetFullFilename(UInt16 cardNo, LocalID dbID);
MAP_API const WChar* DmSuppGetFullFilename(DmOpenRef db);
// The folder of a database's slot, in the same kind of buffer.
MAP_API const WChar* DmSuppGetPath(UInt16 cardNo, LocalID dbID);
MAP_API const WChar* DmSuppGetPath(DmOpenRef db);

// --- Records. Every call below needs an open database (else 515). ---

// The record's handle, read from the file on first use. 0 with 514 for an
// index not below the count, 515 when the record cannot be read (a damaged
// list or a short file), 258 when the handle table is full.
MAP_API MemHandle DmQueryRecord(DmOpenRef db, UInt16 index);
// As DmQueryRecord, and marks the record busy.
MAP_API MemHandle DmGetRecord(DmOpenRef db, UInt16 index);
// Clears the busy mark; a non-zero `dirty` marks the record and the database
// changed. 514 for an index out of range.
MAP_API Err DmReleaseRecord(DmOpenRef db, UInt16 index, Boolean dirty);
// A zero-filled chunk owned by the database, not yet a record (index 0xDEAD).
// 0 with 513 when it cannot be made.
MAP_API MemHandle DmNewHandle(DmOpenRef db, UInt32 size);
// Appends a chunk (from DmNewHandle or MemHandleNew) as the last record,
// whatever position was asked for; `*at` gets the index given. `oldH` is not
// used. 515 for a handle that is invalid or already a record, 513 when the
// database holds 65535 records.
MAP_API Err DmAttachRecord(DmOpenRef db, UInt16* at, MemHandle newH, MemHandle* oldH);
// A new zero-filled record of `size` bytes, busy, at the end; `*at` (may be
// null) gets its index whatever it asked for. 0 with 513 when no memory.
MAP_API MemHandle DmNewRecord(DmOpenRef db, UInt16* at, UInt32 size);
// Removes a record; later records move down by one. A locked record's memory
// stays with its holder as a free-standing chunk (unlock and MemHandleFree
// it); it never comes back as the data of another record. 514 out of range,
// 515 when a later record cannot be read.
MAP_API Err DmRemoveRecord(DmOpenRef db, UInt16 index);
// Resizes a record (MemHandleResize); 0 on failure with the code in the last
// error. New bytes are zero.
MAP_API MemHandle DmResizeRecord(DmOpenRef db, UInt16 index, UInt32 newSize);
// Copies `bytes` bytes into the record whose data begins at `recordP`, at
// `offset` (overlap allowed), and marks the record and its database changed.
// 515 when `recordP` is not the start of a handle's data or the bytes do not
// lie inside it; nothing is written then.
MAP_API Err DmWrite(void* recordP, UInt32 offset, const void* src, UInt32 bytes);
// Fills bytes of a record; marks nothing. Checked like DmWrite.
MAP_API Err DmSet(void* recordP, UInt32 offset, UInt32 bytes, UInt8 value);
// Copies an 8-bit text with its terminator into a record; marks nothing.
// Checked like DmWrite.
MAP_API Err DmStrCopy(void* recordP, UInt32 offset, const Char* src);
// The record count; a database that is not open gives 515 (as the count too).
MAP_API UInt16 DmNumRecords(DmOpenRef db);
// Attributes 0x40, unique id 1 and chunk id 1 for every record; outputs may
// be null. 514 out of range.
MAP_API Err DmRecordInfo(DmOpenRef db, UInt16 index, UInt16* attr, UInt32* uniqueID, LocalID* chunkID);
