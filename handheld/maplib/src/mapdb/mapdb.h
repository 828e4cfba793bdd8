// The library's readers of a map database's header record and the things it
// points to: version, directory, flags, sections ('GS', 'CT', 'XC'), tile
// bounds, the place-name pool and whole source records; and the bit-array
// records that the router keeps in its scratch databases.
//
// Every reader works through the storage manager and unlocks every record it
// locked and closes every source it opened, on every path. Every count,
// offset and length read from the database is checked against the record
// it lies in: a damaged map gives 0x8500 (or the code named below), never a
// read outside a record.
#pragma once

#include "map/geo.h"
#include "map/mapdb.h"
#include "map/storage.h"
#include "map/types.h"

// The one data layer of a map database.
inline constexpr UInt32 kMapLayerCVec = MapFourCC("CVec");
inline constexpr UInt32 kMapLayerFVec = MapFourCC("FVec");
inline constexpr UInt16 kMapTagGS = 0x4753;  // 'GS' place list
inline constexpr UInt16 kMapTagCT = 0x4354;  // 'CT' routing data
inline constexpr UInt16 kMapTagXC = 0x5843;  // 'XC' continuation

// Where a section's data lies.
struct MapSectionLocation {
  UInt16 record;
  UInt16 offset;  // of the data, from the start of the record
  UInt16 length;  // of the data
};

// 0 when the version (u16 at 0) of the record is 351 or 352, else 0x8506;
// 0x8500 for a record shorter than 2 bytes.
Err MapCheckVersion(DataSourceDBOpenRef source, UInt16 record);
// *layers = 0 first, then 1 when the directory is not empty. 0x8500 for a
// record shorter than 54 bytes.
Err MapHasDirectory(DataSourceDBOpenRef source, UInt16 record, UInt16* layers);
// *type = 0 first; layer 0 of a non-empty directory is 'CVec'. Any other
// layer, an empty directory or a short record: 0x8500.
Err MapGetLayerType(DataSourceDBOpenRef source, UInt16 record, UInt16 layer, UInt32* type);
// *count = 0 first. The type must be 'CVec', the record at least 54 bytes
// and the count not 0, else 0x8500.
Err MapGetDirectoryCount(DataSourceDBOpenRef source, UInt16 record, UInt32 type, UInt16* count);
// Entry i of the directory; every output may be null. first, last and level
// are zeroed first; the rectangle is written only on success. 0x8500 for
// another type, an index not below the count or a record too short to hold
// the entry (54 + 22(i + 1) bytes).
Err MapGetDirectoryEntry(DataSourceDBOpenRef source, UInt16 record, UInt32 type, UInt16 index, geoRect* box,
                         UInt16* first, UInt16* last, Int8* level);
// True when some directory entry's level L (0 to 15) has bit L set in mask
// and first <= record <= last. Any failure, a negative level or one above
// 15 answers false. Opens and closes the source.
Boolean MapRecordInLevels(DataSourceDBRef source, UInt16 record, UInt16 levelMask);
// The 16 bytes at offset 2 of a tile record, read through
// DStorageMgrReadRecordBytes: 0x8500 for another type or fewer bytes.
Err MapGetTileBounds(DataSourceDBOpenRef source, UInt32 type, UInt16 record, geoRect* box);
Err MapGetTileBoundsByRef(DataSourceDBRef source, UInt32 type, UInt16 record, geoRect* box);
// Byte 51 of the header record; 0x8500 when it cannot be read.
Err MapGetFlags(DataSourceDBOpenRef source, UInt8* flags);
// The section search: the list after the directory of record 0, continued
// through 'XC' sections, walked to the end of each record (the count is
// only tested for 0). Outputs may be null. A zero count gives 0 and writes
// nothing: callers preset the outputs. The tag absent or a damaged list
// (short record, a section longer than its record, odd length, an 'XC' that
// does not point forward inside the database): 0x8500.
Err MapFindSection(DataSourceDBOpenRef source, UInt16 tag, UInt16* record, UInt16* offset, UInt16* length);

// Opens the source into *opened, finds the 'GS' section and locks its record;
// returns the section's data (its location in *location). On any failure:
// null, and the source is left closed.
const UInt8* MapLockNamePool(DataSourceDBRef source, MapSectionLocation* location, DataSourceDBOpenRef* opened);
// Unlocks the record and closes the source; the close's code.
Err MapUnlockNamePool(DataSourceDBOpenRef opened, UInt16 record);

// Opens the source into a new open reference (held by *holder) and locks the
// record; its address and size (size may be null) into the outputs. On a
// lock failure the source is closed; on any failure *holder stays null.
Err MapLockSourceRecord(DataSourceDBRef source, UInt16 record, const void** data, UInt32* size,
                        DataSourceDBOpenRef** holder);
// Unlocks the record, closes the source, frees the open reference and
// clears the holder.
Err MapUnlockSourceRecord(UInt16 record, DataSourceDBOpenRef** holder);

// --- Bit arrays in one record of an open database: bit i is bit 7 - i % 8
// of byte i / 8. ---

// The record's handle when the index is below the record count and the
// record has a non-zero local id; else 0.
MemHandle RecordIfPresent(DmOpenRef db, UInt16 index);
// Makes the record hold (bits + 7) / 8 bytes: resizes it, or creates it when
// it is missing (only at the end of the database). Added bytes are zero;
// when shrinking, the bits from `bits` to the end of the last byte are
// cleared. Asking for 0 bits counts as success even when a resize fails.
Err BitRecordResize(DmOpenRef db, UInt16 index, UInt32 bits);
// The bit, or 0 when the record is missing or the bit lies beyond it.
UInt8 BitRecordTest(DmOpenRef db, UInt16 index, UInt32 bit);
// Sets or clears the bit. Beyond the record a clear does nothing and a set
// grows the record to bit + 1 bits first.
Err BitRecordSet(DmOpenRef db, UInt16 index, UInt32 bit, Boolean value);
