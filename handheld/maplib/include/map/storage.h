// The storage manager: how the map code and the handheld program name, find,
// open and read databases without caring where they are stored.
//
// Its model has numbered volumes. Volume 1 is the database store (the
// databases of the active folder, see dm.h); other numbers stand for file
// volumes, which this system does not have: every operation on another
// volume gives 0x8500, the volume count is 0 and a full search finds only
// volume-1 databases. The volume-aware shape stays so that callers (map data
// sources, the catalogues, the router) are written once.
//
// Codes are 16-bit, 0 success; 0x8500 not supported (another volume, or an
// operation not available at all); 259 the manager record is missing
// (DStorageMgrInit not called); the database layer's codes pass through.
// Every call takes the library lock.
#pragma once

#include "map/dm.h"
#include "map/types.h"

// A database reference, passed by value: volume 1 is the database store,
// card number (always 0 here) and local id (the database's slot number).
struct DataSourceDBRef {
  Int32 volume;
  UInt16 cardNo;
  LocalID localID;
};

// An open database: the reference it was opened from, its volume again and
// the database layer's open reference.
struct DataSourceDBOpenRef {
  DataSourceDBRef source;
  Int32 volume;
  DmOpenRef dbRef;
};

// The volume of the database store.
constexpr Int32 kDStorageMgrDmVolume = 1;

// A search over the database store (and, for the full form, the volumes).
// Opaque; made by the DStorageMgrSearchInit calls, freed by
// DStorageMgrSearchDeInit.
struct DStorageMgrSearchType;
using DStorageMgrSearchPtr = DStorageMgrSearchType*;

using DStorageMgrNotificationHandler = void (*)(void* notification);

// --- The manager record. ---

// Makes the manager record and its name pool. Call once at start; a second
// call keeps the existing record and returns 0.
MAP_API Err DStorageMgrInit();
// Frees every pooled text, the pool, the volume names and the record. 259
// when there is none.
MAP_API Err DStorageMgrDeInit();
// Keeps the handler's address in a table of 8; 0x8500 when 8 are kept. The
// handlers are never called: notifications are not supported.
MAP_API Err DStorageMgrAddNotificationHandler(DStorageMgrNotificationHandler handler);
MAP_API Err DStorageMgrHandleNotification(void* notification);  // 0x8500

// --- Volumes (none but the store). ---

MAP_API UInt16 DStorageMgrGetVolumeCount();        // 0
MAP_API Int32 DStorageMgrGetVolumeID(UInt16 index);  // 0xDEAD for any index
MAP_API Boolean DStorageMgrVolumeIsWritable(Int32 volume);  // false
MAP_API Err DStorageMgrVolumeGetType(Int32 volume, UInt32* type);  // 0x8500

// --- Stubs of file volumes: all 0x8500. ---

MAP_API Err DStorageMgrCopyDbToVolume(DataSourceDBRef source, Int32 volume, DataSourceDBRef* copy);
MAP_API Err DStorageMgrFileWrite(DataSourceDBOpenRef ref, UInt32 offset, const void* buffer, UInt32* size);
MAP_API Err DStorageMgrSerializeDB(DataSourceDBRef source, void* stream);
MAP_API Err DStorageMgrFileWriteProc(void* stream, const void* buffer, UInt32 size);
MAP_API Err DStorageMgrFileReadProc(void* stream, void* buffer, UInt32 size);
MAP_API Err DStorageMgrSerializedDBRefsSize(const DataSourceDBRef* refs, UInt16 count, UInt32* size);
MAP_API Err DStorageMgrSerializeDBRefs(const DataSourceDBRef* refs, UInt16 count, void* buffer);
MAP_API Err DStorageMgrDeSerializeDBRefs(const void* buffer, DataSourceDBRef* refs, UInt16* count);
// 0x8500 (259 without the manager record).
MAP_API Err DStorageMgrFileRead(DataSourceDBOpenRef ref, UInt32 offset, void* buffer, UInt32* size);
MAP_API Err DStorageMgrFileDRead(DataSourceDBOpenRef ref, UInt32 offset, void* buffer, UInt32* size);
// Reading a file volume's size is not supported: 0x8500 with the size set to
// 0 (259 without the manager record), so no caller acts on an unset size.
MAP_API Err DStorageMgrFileSize(DataSourceDBOpenRef ref, UInt32* size);
// Would read the record list through DStorageMgrFileRead, so gives its code.
MAP_API Err DStorageMgrGetRecordOffset(DataSourceDBOpenRef ref, UInt16 index, UInt32* offset, UInt32* size);

// --- References. ---

// {1, card number, local id}.
MAP_API DataSourceDBRef DataSourceMakeSourceRef(UInt16 cardNo, LocalID localID);
// Volume 1: the card number and local id (outputs may be null), 0; else
// 0x8500.
MAP_API Err DataSourceGetDmRef(DataSourceDBRef ref, UInt16* cardNo, LocalID* localID);
MAP_API Boolean DStorageMgrSourceOnVolume(DataSourceDBRef ref, Int32 volume);  // false
// Equal volumes, card numbers and third words (local ids). Other volumes'
// third words are compared as numbers too; nothing here makes a reference
// that holds a text address.
MAP_API Boolean DStorageMgrSourcesEquivalent(DataSourceDBRef a, DataSourceDBRef b);
MAP_API Boolean DStorageMgrOpenRefsEquivalent(DataSourceDBOpenRef a, DataSourceDBOpenRef b);

// --- Opening and reading. ---

// Volume 1: opens the database (read-only); the database layer's last error
// when it cannot be opened. On success fills *opened and locks the source.
MAP_API Err DStorageMgrOpen(DataSourceDBRef ref, DataSourceDBOpenRef* opened);
// Volume 1: closes the database (its code) and unlocks the source.
MAP_API Err DStorageMgrClose(DataSourceDBOpenRef ref);
// Volume 1: locks record index; its address and size into the outputs
// (size may be null). The database layer's last error when the record
// cannot be had; 0x8500 when it cannot be locked or on another volume.
MAP_API Err DStorageMgrLockRecord(DataSourceDBOpenRef ref, UInt16 index, const void** data, UInt32* size);
MAP_API Err DStorageMgrUnlockRecord(DataSourceDBOpenRef ref, UInt16 index);
// Copies up to *size bytes of record index from offset into buffer; *size
// returns the bytes copied (0 first). An offset equal to the record's size
// copies nothing and gives 0; beyond it 259. 0x8500 on another volume.
MAP_API Err DStorageMgrReadRecordBytes(DataSourceDBOpenRef ref, UInt16 index, UInt32 offset, void* buffer,
                                       UInt32* size);

// --- Database information and management. ---

// Volume 1: the database's information (outputs may be null); the name,
// at most 259 characters, widened into a buffer of dmDBNameBufferSize wide
// characters. The database layer's code. 0x8500 on another volume, nothing
// filled.
MAP_API Err DStorageMgrDbInfo(DataSourceDBRef ref, WChar* name, UInt16* attributes, UInt16* version,
                              UInt32* crDate, UInt32* modDate, UInt32* bckUpDate, UInt32* modNum, UInt32* type,
                              UInt32* creator);
// Volume 1: record count and sizes (DmDatabaseSize); 0x8500 on another
// volume, nothing filled.
MAP_API Err DStorageMgrDbSize(DataSourceDBRef ref, UInt32* numRecords, UInt32* totalBytes, UInt32* dataBytes);
MAP_API Err DStorageMgrVerifyPDBFormat(DataSourceDBRef ref);  // volume 1: 0; else 0x8500
MAP_API Err DStorageMgrDeleteDb(DataSourceDBRef ref);          // volume 1: DmDeleteDatabase
MAP_API Boolean DStorageMgrCanDeleteDb(DataSourceDBRef ref);
// Volume 1, its information readable and the read-only attribute (0x0002)
// clear.
MAP_API Boolean DStorageMgrSourceIsWritable(DataSourceDBRef ref);
// Volume 1: renames the database (the wide name kept to its low bytes);
// the database layer's code. 0x8500 on another volume.
MAP_API Err DStorageMgrRenameDb(DataSourceDBRef ref, const WChar* newName);
// 0 when the manager record exists, else 259. They keep no count.
MAP_API Err DStorageMgrSourceLock(DataSourceDBRef* ref);
MAP_API Err DStorageMgrSourceUnlock(DataSourceDBRef ref);

// --- Searches by type and creator (0 matches any). ---

// Over the store, then every volume. 258 when no memory.
MAP_API Err DStorageMgrSearchInit(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator);
// Over the store only.
MAP_API Err DStorageMgrSearchInitDmOnly(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator);
// Over one file volume only (there are none, so it finds nothing).
MAP_API Err DStorageMgrSearchInitSingleVolume(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator,
                                              Int32 volume);
// The next match: 0, or 519 when the search is done (259 for a null state).
MAP_API Err DStorageMgrSearchGetNext(DStorageMgrSearchPtr state, DataSourceDBRef* ref);
// Frees the state, closing any directory search it still holds; 259 for
// null.
MAP_API Err DStorageMgrSearchDeInit(DStorageMgrSearchPtr state);
