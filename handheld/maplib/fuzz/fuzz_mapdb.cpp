// Map database reading over arbitrary records. The input is a list of
// records, each a big-endian u16 length and that many bytes (the last one
// takes what is left when its length claims more). They are written as a
// 'CMap' database file, and every reader of the header record and its
// sections runs over it through the storage manager.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/storage.h"
#include "mapdb/mapdb.h"
#include "handheld_folder.h"
#include "map_file.h"
#include "platform/bytes.h"

namespace {

constexpr std::size_t kMaxRecords = 48;

// Writes the records straight into a database file of the active folder,
// in the container layout, so that the database is read as a map that came
// from the desktop (a database created through the calls in this run would
// be written back at every close).
bool WriteDatabase(const std::vector<std::vector<std::uint8_t>>& records, LocalID& id) {
  if (!fuzz_support::WriteMapFile(fuzz_support::OpenHandheld("mapdb", true) + "/fuzz.pdb", records)) return false;
  id = DmFindDatabase(0, "fuzz.pdb");
  return id != 0;
}

// Touches every byte of a located section, so a location outside its record
// shows up under the address sanitizer.
unsigned Touch(const UInt8* p, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

void ReadEverything(DataSourceDBRef ref, std::uint16_t recordCount) {
  volatile unsigned sink = 0;
  Int8 mag = 0;
  geoPoint centre{};
  MapGetStartingMagCenter(ref, &mag, &centre);
  for (UInt16 r = 0; r < recordCount + 1; ++r) MapRecordInLevels(ref, r, 0xFFFF);

  DataSourceDBOpenRef open{};
  if (DStorageMgrOpen(ref, &open) != errNone) return;
  MapCheckVersion(open, 0);
  UInt16 layers = 0, count = 0;
  UInt32 type = 0;
  MapHasDirectory(open, 0, &layers);
  MapGetLayerType(open, 0, 0, &type);
  MapGetDirectoryCount(open, 0, kMapLayerCVec, &count);
  for (UInt16 i = 0; i < count && i < 64; ++i) {
    geoRect box{};
    UInt16 first = 0, last = 0;
    Int8 level = 0;
    if (MapGetDirectoryEntry(open, 0, kMapLayerCVec, i, &box, &first, &last, &level) != errNone) continue;
    for (UInt32 t = first; t <= last && t < first + 8u; ++t) MapGetTileBounds(open, kMapLayerCVec, UInt16(t), &box);
  }
  UInt8 flags = 0;
  MapGetFlags(open, &flags);
  for (UInt16 tag : {kMapTagGS, kMapTagCT, kMapTagXC, UInt16(0x4E52)}) {
    UInt16 rec = 0xFFFF, off = 0, len = 0;
    if (MapFindSection(open, tag, &rec, &off, &len) == errNone && rec != 0xFFFF) {
      const void* p = nullptr;
      UInt32 size = 0;
      if (DStorageMgrLockRecord(open, rec, &p, &size) == errNone) {
        if (std::uint32_t{off} + len > size) std::abort();  // a location outside its record
        sink = sink + Touch(static_cast<const UInt8*>(p) + off, len);
        DStorageMgrUnlockRecord(open, rec);
      }
    }
  }
  for (UInt16 r = 0; r < recordCount + 1; ++r) {
    UInt8 buf[32];
    UInt32 n = sizeof buf;
    DStorageMgrReadRecordBytes(open, r, r * 3u, buf, &n);
  }
  DStorageMgrClose(open);

  DataSourceDBOpenRef pool{};
  MapSectionLocation loc{};
  if (const UInt8* gs = MapLockNamePool(ref, &loc, &pool)) {
    sink = sink + Touch(gs, loc.length);
    MapUnlockNamePool(pool, loc.record);
  }
  DataSourceDBOpenRef* holder = nullptr;
  const void* p = nullptr;
  UInt32 size = 0;
  if (MapLockSourceRecord(ref, static_cast<UInt16>(recordCount / 2), &p, &size, &holder) == errNone) {
    sink = sink + Touch(static_cast<const UInt8*>(p), size);
    MapUnlockSourceRecord(static_cast<UInt16>(recordCount / 2), &holder);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::OpenHandheld("mapdb", true);
  const auto records = fuzz_support::SplitRecords(data, size, kMaxRecords);
  LocalID id = 0;
  if (WriteDatabase(records, id)) ReadEverything(DataSourceMakeSourceRef(0, id), UInt16(records.size()));
  // Whatever happened, leave the table and the folder as they were: the
  // next input must be able to create the same name again.
  if (!id) id = DmFindDatabase(0, "fuzz.pdb");
  if (id && DmDeleteDatabase(0, id) != errNone) std::abort();  // a reader left the database open
  return 0;
}
