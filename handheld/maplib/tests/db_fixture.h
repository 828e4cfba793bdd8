// A fresh handheld root with "\My Documents" as the active folder for each
// database test, and helpers to make and read database files byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/table.h"
#include "map/dm.h"
#include "map/mem.h"
#include "platform/bytes.h"
#include "testing/tempdir.h"

namespace dbtest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A database file as a writer of the format makes it: header, record list
// with the given offsets (computed back to back after `gap` padding bytes
// when empty), then the records.
inline Bytes MakePdb(const std::string& name, std::uint32_t type, std::uint32_t creator,
                     const std::vector<Bytes>& records, std::size_t gap = 0,
                     std::vector<std::uint32_t> offsets = {}) {
  platform::ByteWriter w;
  w.FixedText(name, 32);
  w.Zeros(28);  // attributes .. sort info
  w.BE32(type);
  w.BE32(creator);
  w.Zeros(8);
  w.BE16(static_cast<std::uint16_t>(records.size()));
  std::uint32_t at = static_cast<std::uint32_t>(78 + 8 * records.size() + gap);
  for (std::size_t i = 0; i < records.size(); ++i) {
    w.BE32(offsets.empty() ? at : offsets[i]);
    w.BE32(0x40000000u | static_cast<std::uint32_t>(i + 1));  // attribute byte and unique id
    at += static_cast<std::uint32_t>(records[i].size());
  }
  w.Zeros(gap);
  for (const Bytes& r : records) w.Bytes(r.data(), r.size());
  return w.bytes();
}

class DbFixture : public ::testing::Test {
 protected:
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  fs::path docs = root.path() / "My Documents";

  // The tables are process-wide, and tests of other suites may run before
  // in any order: start from an empty table and leave one behind.
  void SetUp() override {
    FreeAllSlots();
    fs::create_directories(docs);
    ASSERT_EQ(DmSuppSetActivePath(u"\\My Documents\\"), 0);
  }
  void TearDown() override { FreeAllSlots(); }
  // Every slot down from the highest is freed, free ones too: the counter
  // drops by one only when the highest slot is freed, so a hole left by an
  // earlier test would otherwise keep it above zero.
  static void FreeAllSlots() {
    for (int i = maplib::HighestSlot(); i >= 1; --i) maplib::FreeSlot(i);
  }

  Bytes Read(const std::string& name) const {
    std::ifstream in(docs / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(docs / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  }
  bool Exists(const std::string& name) const { return fs::exists(docs / name); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(docs)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Creates a database with the given records through the API and closes it.
  LocalID Create(const char* name, const std::vector<std::string>& records,
                 std::uint32_t type = kTypeDirectRoute) {
    EXPECT_EQ(DmCreateDatabase(0, name, kCreatorQarn, type, 0), 0);
    LocalID id = DmFindDatabase(0, name);
    DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
    EXPECT_NE(db, nullptr);
    for (const std::string& r : records) AddRecord(db, r);
    EXPECT_EQ(DmCloseDatabase(db), 0);
    return id;
  }
  static void AddRecord(DmOpenRef db, const std::string& data) {
    UInt16 at = 0;
    MemHandle h = DmNewRecord(db, &at, static_cast<UInt32>(data.size()));
    ASSERT_NE(h, 0);
    void* p = MemHandleLock(h);
    EXPECT_EQ(DmWrite(p, 0, data.data(), static_cast<UInt32>(data.size())), 0);
    MemHandleUnlock(h);
    EXPECT_EQ(DmReleaseRecord(db, at, 1), 0);
  }
  // The record's bytes, or "<err N>" when it cannot be read.
  static std::string RecordText(DmOpenRef db, UInt16 index) {
    MemHandle h = DmQueryRecord(db, index);
    if (!h) return "<err " + std::to_string(DmGetLastErr()) + ">";
    auto* p = static_cast<const char*>(MemHandleLock(h));
    std::string s(p, MemHandleSize(h));
    MemHandleUnlock(h);
    return s;
  }
  // Every record of a database by name, through open and query.
  std::vector<std::string> Records(const char* name) {
    std::vector<std::string> out;
    DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, name), dmModeReadOnly);
    if (!db) return {"<open " + std::to_string(DmGetLastErr()) + ">"};
    for (UInt16 i = 0; i < DmNumRecords(db); ++i) out.push_back(RecordText(db, i));
    DmCloseDatabase(db);
    return out;
  }
};

}  // namespace dbtest
