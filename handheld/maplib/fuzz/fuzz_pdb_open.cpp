// Fuzzes the database file reader: the input is a database file in the
// handheld folder, which is found, opened, described, read record by record,
// written back with one more record and read again, then deleted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "handheld_folder.h"
#include "map/dm.h"
#include "map/mem.h"

namespace {

std::string g_docs;

#define Check(ok)                                                        \
  do {                                                                   \
    if (!(ok)) {                                                         \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #ok); \
      std::abort();                                                      \
    }                                                                    \
  } while (0)

// Reads every record (up to a bound) and returns how many could be read.
int ReadAll(DmOpenRef db) {
  int readable = 0;
  UInt16 n = DmNumRecords(db);
  for (UInt16 i = 0; i < n && i < 300; ++i) {
    MemHandle h = DmQueryRecord(db, i);
    if (!h) {
      Err e = DmGetLastErr();
      Check(e == dmErrInvalidParam || e == memErrNotEnoughSpace);
      continue;
    }
    const auto* p = static_cast<const std::uint8_t*>(MemHandleLock(h));
    UInt32 size = MemHandleSize(h);
    volatile std::uint8_t sum = 0;
    for (UInt32 k = 0; k < size; ++k) sum = static_cast<std::uint8_t>(sum + p[k]);
    MemHandleUnlock(h);
    ++readable;
  }
  return readable;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_docs = fuzz_support::OpenHandheld("pdb", false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(g_docs + "/fuzz.pdb", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DmSuppSetActivePath(u"\\My Documents\\");
  DmSearchStateType state{};
  UInt16 card = 0;
  LocalID found = 0;
  DmGetNextDatabaseByTypeCreator(1, &state, 0, 0, 0, &card, &found);
  if (state.search) DmGetNextDatabaseByTypeCreator(0, &state, 0, 0, 0, &card, &found);

  LocalID id = DmFindDatabase(0, "fuzz.pdb");
  Check(id != 0);
  char name[dmDBNameBufferSize];
  UInt16 attr = 0;
  UInt32 type = 0, creator = 0, count = 0, bytes = 0;
  DmDatabaseInfo(0, id, name, &attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, &creator);
  DmDatabaseSize(0, id, &count, &bytes, nullptr);

  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  Check(db != nullptr);
  int readable = ReadAll(db);
  UInt16 n = DmNumRecords(db);
  if (n > 0 && n < 300) DmRemoveRecord(db, static_cast<UInt16>(n / 2));
  UInt16 at = 0;
  MemHandle h = DmNewRecord(db, &at, 3);
  if (h) {
    DmWrite(MemHandleLock(h), 0, "new", 3);
    MemHandleUnlock(h);
    DmReleaseRecord(db, at, 1);
  }
  Err closed = DmCloseDatabase(db);
  // Every record readable: the write-back must succeed.
  if (n < 300 && readable == n) Check(closed == errNone);
  if (closed == errNone && h) {
    // Written back: the new file reads in full.
    db = DmOpenDatabase(0, id, dmModeReadOnly);
    Check(db != nullptr);
    UInt16 written = DmNumRecords(db);
    Check(written >= 300 || ReadAll(db) == written);
    DmCloseDatabase(db);
  }
  Check(DmDeleteDatabase(0, id) == errNone);
  return 0;
}
