// GPS logs: the writer the one-second tick feeds while logging is on, and
// the one track reader through which the map view and the dialogs read a
// saved log.
//
// A log (".gpl") is a run of 56-byte little-endian records, one per logged
// fix, without header or trailer (GpsLogRecord). The writer appends to
// "\My Documents\Qarn.tmp"; when logging stops the user names the log in
// "Save Logfile As" and the temporary file goes away.
//
// Main (user-interface) thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coords/geopoint.h"
#include "platform/ui.h"

class CGPSapi;

namespace qarnhh {

inline constexpr std::size_t kGpsLogRecordSize = 56;

// One record as it lies in the file.
struct GpsLogRecord {
  std::int32_t status;  // fix status of receiver 1 as read (-1: not registered)
  std::uint32_t zero1;
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
  double elevation;  // feet
  double heading;    // degrees true
  double speed;      // mph
  std::uint32_t sequence;  // from 0 in each new log
  std::uint32_t zero2;
};
static_assert(sizeof(GpsLogRecord) == kGpsLogRecordSize);

// The record's 56 bytes, little-endian, and back.
void GpsLogRecordEncode(const GpsLogRecord& record, std::uint8_t out[kGpsLogRecordSize]);
GpsLogRecord GpsLogRecordDecode(const std::uint8_t* bytes);

// The temporary log.
inline constexpr const char16_t* kGpsLogTempPath = u"\\My Documents\\Qarn.tmp";

// ---- Writer ---------------------------------------------------------------

// 1 while a temporary log is open.
std::uint8_t GpsLogIsOpen();
// The start state: not open, no handle (one still open is closed; the
// temporary file stays).
void GpsLogResetState();
// Creates (replacing) \My Documents\Qarn.tmp for writing, shared for
// reading. 1 and open (the next record is sequence 0), or 0 and closed.
std::int32_t GpsLogCreate();
// Appends one record read from receiver 1 of `gps` (the program's object
// when null): latitude, longitude, elevation, heading ('T'), speed, then
// the sequence number and the fix status. Non-zero when all 56 bytes were
// written; a short write (a full store) is a failure.
std::int32_t GpsLogAppend(CGPSapi* gps = nullptr);
// When a log is open: closes it and asks the user for a name in "Save
// Logfile As" (owned by `owner`), offering the first free of
// \My Documents\Qarn.gpl, Qarn1.gpl, ... On OK the log is copied to a new
// file beside the chosen one and renamed over it, so a failure leaves an
// existing file whole; when that fails ("Error saving log file: %s") the
// log is renamed to the offered name instead and that name is catalogued.
// Cancel discards the log. The temporary file is gone afterwards either
// way, and a saved log replaces whatever the track reader held under its
// name.
void GpsLogCloseAndSave(HWND owner);

// ---- Track reader -----------------------------------------------------------

// Holds at most this many records; the rest of a longer log is not read
// (the count is a signed 16-bit number).
inline constexpr std::int32_t kGpsLogReaderMaxRecords = 32767;

void GpsLogReaderClear();
// When `path` differs from the held name (exact comparison): clears, then
// holds the path (at most 259 characters).
void GpsLogReaderSetName(const char16_t* path);
// Reads the whole file: 1 loaded (count = size / 56, a partial record at
// the end ignored), 0 failed. A file that cannot be opened leaves the
// reader as it was; an empty or unreadable one clears it. A record whose
// position is not finite or outside -90..90, -180..180 takes the point of
// the record before it (the first such record: 0, 0 degrees).
std::int32_t GpsLogReaderLoad(const char16_t* path);
const char16_t* GpsLogReaderName();
const geoPoint* GpsLogReaderPoints();
std::int32_t GpsLogReaderCount();
// The point of record `index`; the output is left alone for an index
// outside 0..count-1.
void GpsLogReaderPointAt(std::int32_t index, geoPoint* out);
// 1 with the record copied, 0 for an index outside 0..count-1.
std::int32_t GpsLogReaderRecordAt(std::int32_t index, GpsLogRecord* out);

// Makes the reader hold and load `path` unless it holds that name already;
// a failed load shows "Error reading track %s" ("File I/O Error"). 1 when
// the reader holds the log loaded afterwards.
std::int32_t GpsLogEnsureLoaded(const char16_t* path);
// The points of the log and their count, or null and 0 when it has none.
const geoPoint* GpsLogPoints(const char16_t* path, std::int32_t* count);
// The log's first point; the output is left alone when it has none.
void GpsLogFirstPoint(const char16_t* path, geoPoint* out);

}  // namespace qarnhh
