// CPalmDatabase: the desktop writer of handheld database files.
//
// Records are appended one after another into a scratch store (a disk file
// beside the output, or memory), patched in place and read back at will;
// Create then writes the whole database in one pass:
//
//   offset 0   name (32 bytes, no terminator when full), attributes 0x8000,
//              version 1, creation = modification = backup time (seconds
//              since 1904), modification number 1, app/sort info 0, type,
//              creator, seed 0, next list 0, record count n (u16)
//   78         n entries: u32 offset from the database's start, attribute
//              byte 0, u24 unique id = the record's index
//   78 + 8n    two zero bytes
//   80 + 8n    the records, record 0 first
//
// Everything is big-endian. Without records (split form) the whole scratch
// store becomes records of 64000 bytes each.
//
// The Write/Read family also serves as a big-endian writer on any open file:
// pass it as the last argument. Each returns the position before the
// operation, 0 on failure (so 0 is also the answer for position 0). A failed
// write, read or seek on the scratch store is remembered, and Create then
// refuses to write a database that would be missing those bytes.
//
// Create into the object's own output path writes "<path>.new" beside it and
// renames it over the path only when everything was written: a failure
// leaves no partial database and an older file of that name as it was.
//
// The record tables are allocated once at construction (65536 entries
// each); adding a record allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/file.h"
#include "platform/classlib/object.h"

// Big-endian value stores into a caller's buffer, most significant byte first.
namespace pdb {
void StoreWord(std::uint8_t* out, std::uint16_t value);
void StoreDWord(std::uint8_t* out, std::uint32_t value);
void StoreFloat(std::uint8_t* out, float value);  // IEEE single-precision bits
// A 64-bit value given as its low and high 32-bit halves.
void StoreQWord(std::uint8_t* out, std::uint32_t low, std::uint32_t high);
}  // namespace pdb

class CPalmDatabase : public CObject {
 public:
  // The most records a database holds (its record count field is 16 bits).
  static constexpr std::uint32_t kMaxRecords = 65535;
  // The largest record Create writes (readers keep 16-bit sizes).
  static constexpr std::uint32_t kMaxRecordSize = 65535;
  // Record size of the split form.
  static constexpr std::uint32_t kSplitRecordSize = 64000;
  // The scratch file's name when none is given.
  static constexpr const char* kScratchName = "ZTS_PDB.tmp";

  // With `memory` non-zero the scratch store is a memory file growing by
  // 1024 bytes; otherwise it is "ZTS_PDB.tmp" in the output path's folder
  // (the root of the current drive for a path without folder), created anew.
  CPalmDatabase(const char* outputPath, const char* name, std::uint32_t type, std::uint32_t creator,
                int memory);
  // A disk scratch store named `scratchName`: in the output path's folder
  // when the name holds no "\" and no "/", else the name is the whole path.
  CPalmDatabase(const char* outputPath, const char* name, std::uint32_t type, std::uint32_t creator,
                const char* scratchName);
  CPalmDatabase(const CPalmDatabase&) = delete;
  CPalmDatabase& operator=(const CPalmDatabase&) = delete;
  // Closes the files and removes a disk scratch file (a failure to remove
  // it is ignored).
  ~CPalmDatabase() override;

  // True while a scratch store exists (false when it could not be made, and
  // after a successful Create).
  bool IsOpen() const { return scratch_ != nullptr; }

  // Starts a record at the scratch store's current length and fixes the
  // size of the one before. At 65536 records it adds nothing, answers 65535
  // and remembers the failure (Create then refuses). Returns the new
  // record's index; a caller tells a refusal by the unchanged count.
  int AddRecord();
  // Drops the last record from the tables; returns the new count - 1. Its
  // bytes stay in the scratch store but belong to no record: the record
  // before keeps only its own bytes, and the next record starts after them.
  int RemoveLast();
  // True once a write, read or seek on the scratch store failed or a record
  // was refused: Create will not write the database.
  bool Failed() const { return failed_; }
  // Replaces the size of record `index` (ignored outside 0 .. count - 1).
  int SetRecordSize(int index, std::uint32_t size);
  // A copy of record `index` that the caller frees with delete[], or null
  // (and size 0) for a bad index or no memory. The last record's size is
  // recomputed from the scratch length first; a short read gives the bytes
  // read. The scratch position is kept.
  std::uint8_t* GetRecord(int index, std::uint32_t* size);
  // Start offset and (16-bit) size of record `index`; both 0 outside
  // 0 .. count - 1.
  void GetRecordInfo(int index, std::uint32_t* start, std::uint16_t* size);
  // Moves the scratch position to the record's start plus `offset`; does
  // nothing for an index outside 0 .. count - 1.
  void SeekRecord(int index, std::uint16_t offset);
  std::uint32_t GetRecordCount() const { return count_; }

  // Writes at the position of `file`, or of the scratch store when null.
  std::uint32_t Write(const void* bytes, std::uint32_t length, CFile* file = nullptr);
  std::uint32_t WriteByte(std::uint8_t value, CFile* file = nullptr);
  std::uint32_t WriteWord(std::uint16_t value, CFile* file = nullptr);
  std::uint32_t WriteDWord(std::uint32_t value, CFile* file = nullptr);
  std::uint32_t WriteFloat(float value, CFile* file = nullptr);
  std::uint32_t WriteDouble(double value, CFile* file = nullptr);
  // The text's bytes and one zero byte (a null text writes the zero only).
  std::uint32_t WriteChars(const char* text, CFile* file = nullptr);
  // Reads at the position; bytes past the end are left zero.
  std::uint32_t Read(void* buffer, std::uint32_t length, CFile* file = nullptr);
  std::uint32_t ReadByte(std::uint8_t* value, CFile* file = nullptr);
  std::uint32_t ReadWord(std::uint16_t* value, CFile* file = nullptr);
  std::uint32_t ReadDWord(std::uint32_t* value, CFile* file = nullptr);

  // origin: CFile::begin, CFile::current or CFile::end.
  void SetTempFilePosition(std::int64_t offset, UINT origin, CFile* file = nullptr);
  std::uint32_t GetTempFilePosition();
  std::uint32_t GetTempFileLength();
  // Cuts or zero-extends the scratch store; false without one.
  bool SetTempFileLength(std::uint32_t length);

  // Writes the database: into `target` at its position when given (offsets
  // count from the database's start; the file stays open), else into the
  // output path. `length` (optional) receives the output file's length.
  // Returns 1 when written, 0 when not: no scratch store, a remembered
  // scratch failure, more than 65535 records, a record over 65535 bytes or
  // one that cannot be read whole, an empty store in the split form, or a
  // failed write. After success the scratch store is closed.
  int Create(CFile* target = nullptr, std::uint32_t* length = nullptr);

 private:
  void Init(const char* outputPath, const char* name, std::uint32_t type, std::uint32_t creator);
  void OpenScratchFile(const std::string& path);
  CFile* Target(CFile* file) { return file ? file : scratch_.get(); }
  void NoteFailure(CFile* file) {
    if (!file) failed_ = true;
  }
  std::uint32_t RecordSize(std::uint32_t index);
  bool WriteRecords(CFile& out);
  bool WriteSplit(CFile& out);
  void WriteHeader(CFile& out, std::uint32_t n, const std::vector<std::uint32_t>& offsets);

  std::unique_ptr<CFile> scratch_;
  int memory_ = 0;
  char name_[32] = {};
  std::string outputPath_;
  std::uint32_t type_ = 0;
  std::uint32_t creator_ = 0;
  std::string scratchPath_;
  std::uint32_t count_ = 0;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> sizes_;
  bool failed_ = false;
  // The last record's end was fixed by RemoveLast (it does not run to the
  // end of the scratch store).
  bool lastEnded_ = false;
};
