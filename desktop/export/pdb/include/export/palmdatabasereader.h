// Reading handheld database files on the desktop.
//
// PalmDatabaseReader reads the record list of a database file once (through
// any seekable stream; a CFile serves) and loads records on demand, each
// held while someone uses it. PalmDatabaseCursor walks the file byte by byte
// across record boundaries, holding one use of the record it is in.
//
//   PalmDatabaseReader r;
//   if (r.attach(&file)) {
//     PalmDatabaseCursor c = r.recordBegin(0);
//     std::uint16_t version = c.readU16();
//   }
//
// Damaged files never lead outside a buffer: a file too short for its header
// and record list is not attached; a record whose offset lies past the end
// of the file or above the next record's has size 0 and does not load; one
// that runs on past the end of the file (to a following offset there) keeps
// that size but does not load either, and nothing is set aside for it; a
// cursor outside every record, or on a record that cannot be loaded, reads 0.
// Record sizes are 16-bit: a record of more than 65535 bytes is seen with
// its size cut to the low 16 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geo/point.h"
#include "platform/classlib/file.h"

class PalmDatabaseReader;

class PalmDatabaseCursor {
 public:
  PalmDatabaseCursor() = default;
  PalmDatabaseCursor(PalmDatabaseReader* reader, std::int64_t position);
  // A copy starts at the same position but holds no record.
  PalmDatabaseCursor(const PalmDatabaseCursor& other);
  PalmDatabaseCursor& operator=(const PalmDatabaseCursor& other);
  ~PalmDatabaseCursor();

  // Byte offset from the start of the file.
  std::int64_t position() const { return position_; }
  PalmDatabaseReader* reader() const { return reader_; }

  // Ordered by position; cursors of different readers are never equal,
  // less or greater (only != holds between them).
  bool operator==(const PalmDatabaseCursor& o) const { return reader_ == o.reader_ && position_ == o.position_; }
  bool operator!=(const PalmDatabaseCursor& o) const { return !(*this == o); }
  bool operator<(const PalmDatabaseCursor& o) const { return reader_ == o.reader_ && position_ < o.position_; }
  bool operator>(const PalmDatabaseCursor& o) const { return reader_ == o.reader_ && position_ > o.position_; }
  bool operator<=(const PalmDatabaseCursor& o) const { return reader_ == o.reader_ && position_ <= o.position_; }
  bool operator>=(const PalmDatabaseCursor& o) const { return reader_ == o.reader_ && position_ >= o.position_; }

  PalmDatabaseCursor& operator++() { ++position_; return *this; }
  PalmDatabaseCursor& operator--() { --position_; return *this; }
  PalmDatabaseCursor operator++(int) { PalmDatabaseCursor old(*this); ++position_; return old; }
  PalmDatabaseCursor operator--(int) { PalmDatabaseCursor old(*this); --position_; return old; }
  PalmDatabaseCursor& operator+=(std::int64_t n) { position_ += n; return *this; }
  PalmDatabaseCursor& operator-=(std::int64_t n) { position_ -= n; return *this; }
  PalmDatabaseCursor operator+(std::int64_t n) const { return PalmDatabaseCursor(reader_, position_ + n); }
  PalmDatabaseCursor operator-(std::int64_t n) const { return PalmDatabaseCursor(reader_, position_ - n); }

  // The byte at the position: loads the record the position lies in (giving
  // back the one held before). 0 outside every record or when the record
  // cannot be loaded.
  std::uint8_t operator*();

  // Reads and advance.
  std::uint8_t readByte();
  // A raw read of up to n bytes at the position; advances by the bytes read.
  std::uint32_t read(void* buffer, std::uint32_t n);
  std::uint16_t readU16();  // big-endian
  std::uint32_t readU32();  // big-endian
  geoPoint readGeoPoint();  // x, then y

 private:
  void releaseHeld();

  PalmDatabaseReader* reader_ = nullptr;
  std::int64_t position_ = 0;
  std::uint32_t index_ = 0;  // the record the position was last found in
  std::uint32_t held_ = 0;   // the record whose use this cursor holds ...
  bool holds_ = false;       // ... when set, taken while the reader was at
  std::uint64_t heldIn_ = 0; // this attachment (a use is never given back to another file)
};

class PalmDatabaseReader {
 public:
  // A record count at or above this marks a file that is no database.
  static constexpr std::uint32_t kCountLimit = 0xFFF1;

  PalmDatabaseReader() = default;
  PalmDatabaseReader(const PalmDatabaseReader&) = delete;
  PalmDatabaseReader& operator=(const PalmDatabaseReader&) = delete;
  ~PalmDatabaseReader() { close(); }

  // Closes first; then reads the record list of `stream` (not owned). False
  // for no stream, a count of 0 or of 65521 and more, a file too short for
  // its header and record list, or a read error.
  bool attach(CFile* stream);
  bool attached() const { return attached_; }
  // Forgets the stream and frees every loaded record. Cursors still alive
  // read 0 afterwards (they must not outlive the reader itself).
  void close();

  // The file's first 32 bytes; true when all 32 were read.
  bool readName(char* buffer32);

  std::uint32_t recordCount() const { return attached_ ? static_cast<std::uint32_t>(records_.size()) : 0; }
  // 0 for an index outside the records.
  std::uint16_t recordSize(std::uint32_t index) const;
  std::uint32_t recordStart(std::uint32_t index) const;
  // The file position of byte k of record i (0 for a bad index).
  std::uint32_t filePosition(std::uint32_t index, std::uint32_t k) const;
  // Uses counted on a record (for tests and diagnostics).
  std::uint16_t useCount(std::uint32_t index) const;
  std::uint32_t dataStart() const { return dataStart_; }
  std::uint32_t fileLength() const { return fileLength_; }

  // The record's bytes (recordSize of them), loaded on first use; counts one
  // use. Null for a bad index, a damaged record, a record that cannot be
  // read whole, or one already used 65535 times (its use count is then
  // unchanged).
  const std::uint8_t* loadRecord(std::uint32_t index);
  // One use less; at zero the bytes are freed. Nothing at a count of 0.
  void releaseRecord(std::uint32_t index);

  // A raw read at an absolute position; the bytes read (0 when not attached).
  std::uint32_t readAt(std::int64_t position, std::uint32_t count, void* buffer);
  // The bytes from one cursor up to the other (0 when `to` lies before
  // `from` or the cursors belong to another reader).
  std::uint32_t readBetween(const PalmDatabaseCursor& from, const PalmDatabaseCursor& to, void* buffer);

  PalmDatabaseCursor begin() { return PalmDatabaseCursor(this, dataStart_); }
  PalmDatabaseCursor end() { return PalmDatabaseCursor(this, fileLength_); }
  PalmDatabaseCursor recordBegin(std::uint32_t index) { return PalmDatabaseCursor(this, recordStart(index)); }
  PalmDatabaseCursor recordEnd(std::uint32_t index) {
    return PalmDatabaseCursor(this, std::int64_t{recordStart(index)} + recordSize(index));
  }

 private:
  friend class PalmDatabaseCursor;
  struct Record {
    std::uint32_t start = 0;
    std::uint16_t size = 0;
    bool damaged = false;  // offset past the end or above the next record's
    std::uint16_t uses = 0;
    std::unique_ptr<std::uint8_t[]> data;
  };
  bool readIndex();

  CFile* stream_ = nullptr;
  bool attached_ = false;
  std::vector<Record> records_;
  std::uint32_t dataStart_ = 0;
  std::uint32_t fileLength_ = 0;
  std::uint64_t attachment_ = 0;  // counts attach and close calls
};
