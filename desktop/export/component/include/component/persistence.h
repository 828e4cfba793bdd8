// What the export component keeps in the host document: the list of its export
// areas in a stream of a sub-storage of the storage the host passes.
//
// Stream layout, every number a little-endian u32:
//   version 1, count, then per area:
//     x, y of the outline's point 0 and x, y of its point 2 (all four 0
//       when the outline has fewer than three points),
//     size 1, text 1: the area's text 0 and its zero, then filler zeros up
//       to size 1 = 4 * length + 4 bytes,
//     size 2, text 2: the area's text 1, laid out the same way.
// A missing text is saved as an empty one.
//
// Nothing read is kept (the component rebuilds its area list from the
// saved map files); reading checks the stream's bytes all the same, and the
// records it gives back serve the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/dataobjects/mapdrawdata.h"
#include "geo/point.h"
#include "platform/storage.h"

// The element names as the host document holds them (widened to 16 bits
// for the storage calls).
inline constexpr char kExportStorageName[] = "KELVO_EXPORT_STORAGE_NAME";
inline constexpr char kExportStreamName[] = "KELVO_EXPORT_STREAM_NAME";
// Save creates both elements (create, exclusive, write); Load opens both
// (exclusive, read).
inline constexpr DWORD kExportSaveMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
inline constexpr DWORD kExportLoadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;
inline constexpr std::uint32_t kExportStreamVersion = 1;

// One area as the stream holds it.
struct SavedArea {
  geoRect rect{0, 0, 0, 0};
  std::string text1;
  std::string text2;
};

// The stream's bytes for `areas`, in their order.
std::vector<std::uint8_t> EncodeAreaStream(const CKelvoExport_MapDrawData& areas);
// One area's record appended to `bytes`.
void AppendAreaRecord(const CKelvoExport_DatData& area, std::vector<std::uint8_t>& bytes);

// Writes the stream into a new sub-storage of `storage` (replacing what the
// names held). Nothing for a null storage; a storage or stream that cannot
// be created ends it without writing; a failing write ends it.
void SaveAreaList(IStorage* storage, const CKelvoExport_MapDrawData& areas);

// Reads the stream from its current position: the version, and with
// version 1 the count and every record, each text up to its zero (a text
// without one is taken whole). Reading stops quietly at another version, a
// count or a record that the bytes left in the stream cannot hold, or a
// failing read; the records read in full until then are returned. Nothing
// is read past the stream's end and nothing is allocated beyond its size.
std::vector<SavedArea> ReadAreaStream(IStream* stream);

// Opens the sub-storage and its stream in `storage` and reads them as
// ReadAreaStream does; nothing for a null storage or a missing element.
std::vector<SavedArea> LoadAreaList(IStorage* storage);
