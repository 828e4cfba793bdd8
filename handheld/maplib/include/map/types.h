// Basic types and result codes of the map library's handheld database API.
//
// The library offers the handheld's database, memory and string calls over
// files in a folder, so code written against that API runs unchanged. The
// widths below are the handheld's: 16-bit codes, 16-bit memory handles,
// 32-bit local ids. Every result code is an unsigned 16-bit number, 0 meaning
// success.
#pragma once

#include <cstdint>

#include "map/api.h"
#include "platform/wintypes.h"

using UInt8 = std::uint8_t;
using Int8 = std::int8_t;
using UInt16 = std::uint16_t;
using Int16 = std::int16_t;
using UInt32 = std::uint32_t;
using Int32 = std::int32_t;
using Boolean = std::uint8_t;  // 0 false, anything else true
using Char = char;             // 8-bit text; no code page
using WChar = char16_t;        // 16-bit (wide) text
using MemPtr = void*;

// A result code: 0 success, otherwise one of the codes below.
using Err = UInt16;
// A database's local id: its slot number in the database table (1 to 999),
// 0 for none.
using LocalID = UInt32;
// A memory handle: a 16-bit entry number of the handle table, 0 for none.
using MemHandle = UInt16;
// An open database: the address of its slot in the database table, null
// for none. Opaque to callers.
using DmOpenRef = void*;

// --- Codes of the database and memory layer (DmGetLastErr). ---
constexpr Err errNone = 0;
constexpr Err memErrChunkLocked = 257;     // MemHandleFree of a locked handle
constexpr Err memErrNotEnoughSpace = 258;  // no memory, or the handle table is full
constexpr Err memErrInvalidParam = 259;    // invalid handle (or unlock of an unlocked one)
constexpr Err dmErrMemError = 513;         // no memory for a record; file not deleted
constexpr Err dmErrIndexOutOfRange = 514;  // record index not below the record count
constexpr Err dmErrInvalidParam = 515;     // not open, bad id or argument, record unreadable
constexpr Err dmErrDatabaseOpen = 517;     // delete of an open database
constexpr Err dmErrCantOpen = 518;         // the database's file cannot be opened
constexpr Err dmErrCantFind = 519;         // no such database; search exhausted
constexpr Err dmErrAlreadyExists = 537;    // the name is already known
constexpr Err dmErrCantCreate = 538;       // the file cannot be (re)written
constexpr Err dmErrNotSupported = 612;     // resource databases; see DmOpenDatabaseInfo

// --- The library's own codes. ---
constexpr Err mapErrBadData = 0x8500;       // bad data or format; operation not supported
constexpr Err mapErrCancelled = 0x8501;
constexpr Err mapErrNoPath = 0x8502;        // a route leg has no path
constexpr Err mapErrStopOutside = 0x8503;   // a stop lies outside every routing record
constexpr Err mapErrTableFull = 0x8504;     // database table full
constexpr Err mapErrVersion = 0x8506;       // unsupported map version
constexpr Err mapErrNoViewMemory = 0x8203;  // no memory for a map view
constexpr Err mapErrNothingPicked = 0x8204; // nothing picked, or no graphics context
constexpr Err mapErrNoView = 0x8205;
constexpr Err mapErrBadArgument = 0x8206;
constexpr Err mapErrViewNotSupported = 0x8208;

// Four-character codes as stored: the big-endian bytes spell the code.
constexpr UInt32 MapFourCC(const char (&s)[5]) {
  return (UInt32(UInt8(s[0])) << 24) | (UInt32(UInt8(s[1])) << 16) | (UInt32(UInt8(s[2])) << 8) |
         UInt32(UInt8(s[3]));
}
constexpr UInt32 kCreatorQarn = MapFourCC("Qarn");
constexpr UInt32 kTypeMap = MapFourCC("CMap");
constexpr UInt32 kTypeRoadRoute = MapFourCC("RteS");
constexpr UInt32 kTypeDirectRoute = MapFourCC("RteP");
constexpr UInt32 kTypeScratch = MapFourCC("TEMP");
