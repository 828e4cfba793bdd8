// Attaches arbitrary bytes as a handheld database, walks cursors forward and
// back across every record, loads and releases records and reads ranges.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/palmdatabasereader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file;
  if (size) file.Write(data, static_cast<UINT>(size));
  PalmDatabaseReader r;
  if (!r.attach(&file)) return 0;
  char name[32];
  r.readName(name);
  const std::uint32_t count = r.recordCount();
  // Bounded walks: the file may claim records far apart.
  constexpr std::int64_t kSteps = 1 << 16;
  unsigned sum = 0;
  PalmDatabaseCursor c = r.begin();
  for (std::int64_t i = 0; i < kSteps && c < r.end(); ++i, ++c) sum += *c;
  PalmDatabaseCursor back = r.end();
  for (std::int64_t i = 0; i < kSteps && back > r.begin(); ++i) sum += *--back;
  for (std::uint32_t i = 0; i < count && i < 256; ++i) {
    const std::uint8_t* p = r.loadRecord(i);
    if (p && r.recordSize(i)) sum += p[r.recordSize(i) - 1];
    PalmDatabaseCursor a = r.recordBegin(i), e = r.recordEnd(i);
    sum += *a + *e + a.readU32();
    PalmDatabaseCursor copy = a - 3;
    sum += copy.readU16() + copy.readGeoPoint().x;
    if (p) r.releaseRecord(i);
    r.releaseRecord(i);  // one too many: must be harmless
    std::vector<std::uint8_t> buf(r.recordSize(i));
    r.readBetween(r.recordBegin(i), r.recordEnd(i), buf.data());
  }
  (void)sum;
  return 0;
}
