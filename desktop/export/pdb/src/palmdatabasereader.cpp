/*
 * Reads a Palm database out of an open CFile. Attaching parses the header's record count and the
 * record list into starts and sizes; after that, records are loaded on demand and shared through
 * use counts. A cursor is a file position that looks up the record around it when dereferenced,
 * holding one use at a time and giving it back when it moves to another record. Reader and cursors
 * share an attachment number that changes at every close, so a use taken earlier is never released
 * against a later file. The reader only points at the stream, which has to outlive the attachment.
 */
#include "export/palmdatabasereader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/bytes.h"

namespace {
constexpr std::uint32_t kHeaderSize = 78;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kCountOffset = 76;
}  // namespace

// ------------------------------------------------------------------ reader --

bool PalmDatabaseReader::attach(CFile* stream) {
  // Closing first moves the attachment number on, so cursors still holding a use from before
  // forget it, even when the same stream is attached again.
  close();
  if (!stream) return false;
  stream_ = stream;
  attached_ = true;
  try {
    attached_ = readIndex();
  } catch (const CFileException&) {
    attached_ = false;
  }
  if (!attached_) {
    records_.clear();
    stream_ = nullptr;
  }
  return attached_;
}

bool PalmDatabaseReader::readIndex() {
  const ULONGLONG length = stream_->SeekToEnd();
  if (length > std::numeric_limits<std::uint32_t>::max()) return false;
  fileLength_ = static_cast<std::uint32_t>(length);
  dataStart_ = fileLength_;
  if (fileLength_ < kHeaderSize) return false;
  std::uint8_t b[kEntrySize];
  stream_->Seek(kCountOffset, CFile::begin);
  if (stream_->Read(b, 2) != 2) return false;
  const std::uint32_t count = platform::GetBE16(b);
  if (count == 0 || count >= kCountLimit) return false;
  // The header and the whole record list must be there before any entry is
  // trusted.
  if (fileLength_ < kHeaderSize + kEntrySize * count) return false;
  records_.resize(count);
  std::vector<std::uint8_t> list(kEntrySize * count);
  // The count occupies the header's last two bytes, 76 and 77, so the stream already stands at 78,
  // where the list begins, and needs no seek.
  if (stream_->Read(list.data(), static_cast<UINT>(list.size())) != list.size()) return false;
  for (std::uint32_t i = 0; i < count; ++i) records_[i].start = platform::GetBE32(&list[kEntrySize * i]);
  dataStart_ = records_[0].start;
  for (std::uint32_t i = 0; i < count; ++i) {
    Record& r = records_[i];
    // No sizes are stored: a record runs to the next start and the last one to the end of the
    // file. Starts 96 and 100 in a 106-byte file give sizes 4 and 6.
    const std::uint32_t next = i + 1 < count ? records_[i + 1].start : fileLength_;
    // A damaged record keeps its start but has size 0 and does not load; the attach still
    // succeeds, so the other records stay readable.
    r.damaged = r.start > fileLength_ || r.start > next;
    r.size = r.damaged ? 0 : static_cast<std::uint16_t>(next - r.start);
  }
  return true;
}

void PalmDatabaseReader::close() {
  stream_ = nullptr;
  attached_ = false;
  records_.clear();
  dataStart_ = fileLength_ = 0;
  ++attachment_;
}

bool PalmDatabaseReader::readName(char* buffer32) {
  if (!attached_ || !buffer32) return false;
  return readAt(0, 32, buffer32) == 32;
}

std::uint16_t PalmDatabaseReader::recordSize(std::uint32_t index) const {
  return index < recordCount() ? records_[index].size : 0;
}

std::uint32_t PalmDatabaseReader::recordStart(std::uint32_t index) const {
  return index < recordCount() ? records_[index].start : 0;
}

std::uint32_t PalmDatabaseReader::filePosition(std::uint32_t index, std::uint32_t k) const {
  return index < recordCount() ? records_[index].start + k : 0;
}

std::uint16_t PalmDatabaseReader::useCount(std::uint32_t index) const {
  return index < recordCount() ? records_[index].uses : 0;
}

const std::uint8_t* PalmDatabaseReader::loadRecord(std::uint32_t index) {
  if (index >= recordCount()) return nullptr;
  Record& r = records_[index];
  // One more use at 65535 would wrap the count to 0 and lose track of the users still holding the
  // block.
  if (r.damaged || r.uses == std::numeric_limits<std::uint16_t>::max()) return nullptr;
  if (!r.data) {
    // A record that runs on to a following offset past the end of the file
    // claims up to 64 KB the file does not hold: it could never be read
    // whole, so it is refused before anything is set aside for it (a cursor
    // walking such a record asks again at every byte).
    if (std::uint64_t{r.start} + r.size > fileLength_) return nullptr;
    // For an empty record readAt returns 0, which equals the size, so the load succeeds; the
    // one-byte block supplies a pointer that differs from the null of a failure.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[r.size ? r.size : 1]);
    if (!block || readAt(r.start, r.size, block.get()) != r.size) return nullptr;
    r.data = std::move(block);
  }
  ++r.uses;
  return r.data.get();
}

void PalmDatabaseReader::releaseRecord(std::uint32_t index) {
  if (index >= recordCount()) return;
  Record& r = records_[index];
  if (r.uses == 0) return;
  if (--r.uses == 0) r.data.reset();
}

std::uint32_t PalmDatabaseReader::readAt(std::int64_t position, std::uint32_t count, void* buffer) {
  if (!attached_ || position < 0 || count == 0 || !buffer) return 0;
  try {
    stream_->Seek(position, CFile::begin);
    return stream_->Read(buffer, count);
  } catch (const CFileException&) {
    return 0;
  }
}

std::uint32_t PalmDatabaseReader::readBetween(const PalmDatabaseCursor& from, const PalmDatabaseCursor& to,
                                              void* buffer) {
  if (from.reader() != this || to.reader() != this || to < from) return 0;
  const std::int64_t n = to.position() - from.position();
  if (n > std::numeric_limits<std::uint32_t>::max()) return 0;
  return readAt(from.position(), static_cast<std::uint32_t>(n), buffer);
}

// ------------------------------------------------------------------ cursor --

PalmDatabaseCursor::PalmDatabaseCursor(PalmDatabaseReader* reader, std::int64_t position)
    : reader_(reader), position_(position) {}

// The use itself is not copied, so each use is given back by the one cursor that took it; a copy
// takes its own when first dereferenced.
PalmDatabaseCursor::PalmDatabaseCursor(const PalmDatabaseCursor& other)
    : reader_(other.reader_), position_(other.position_), index_(other.index_) {}

PalmDatabaseCursor& PalmDatabaseCursor::operator=(const PalmDatabaseCursor& other) {
  if (this == &other) return *this;
  // This has to come before reader_ is replaced, because the use belongs to the old reader.
  releaseHeld();
  reader_ = other.reader_;
  position_ = other.position_;
  index_ = other.index_;
  return *this;
}

PalmDatabaseCursor::~PalmDatabaseCursor() { releaseHeld(); }

void PalmDatabaseCursor::releaseHeld() {
  if (holds_ && reader_ && heldIn_ == reader_->attachment_) reader_->releaseRecord(held_);
  holds_ = false;
}

std::uint8_t PalmDatabaseCursor::operator*() {
  if (!reader_) return 0;
  if (holds_ && heldIn_ != reader_->attachment_) holds_ = false;  // the reader was closed since
  const std::uint32_t count = reader_->recordCount();
  if (count == 0) return 0;
  // index_ remembers the last record found, so a step to a neighbouring byte needs little
  // searching. It is clamped because a newly attached file may have fewer records.
  if (index_ >= count) index_ = count - 1;
  while (position_ < reader_->recordStart(index_) && index_ > 0) --index_;
  // Empty and damaged records, with size 0, are stepped over here. With four bytes at 96 and the
  // next record at 100, position 100 is not below 96 + 4, so the index moves on.
  while (position_ >= std::int64_t{reader_->recordStart(index_)} + reader_->recordSize(index_) &&
         index_ + 1 < count)
    ++index_;
  const std::int64_t start = reader_->recordStart(index_);
  if (position_ < start || position_ >= start + reader_->recordSize(index_)) return 0;
  if (!holds_ || held_ != index_) {
    releaseHeld();
    if (!reader_->loadRecord(index_)) return 0;
    holds_ = true;
    held_ = index_;
    heldIn_ = reader_->attachment_;
  }
  return reader_->records_[index_].data[static_cast<std::size_t>(position_ - start)];
}

std::uint8_t PalmDatabaseCursor::readByte() {
  const std::uint8_t b = **this;
  ++position_;
  return b;
}

std::uint32_t PalmDatabaseCursor::read(void* buffer, std::uint32_t n) {
  if (!reader_) return 0;
  // This reads straight from the file across record boundaries and loads nothing. The position
  // moves only by the bytes obtained, while readByte always moves by one.
  const std::uint32_t got = reader_->readAt(position_, n, buffer);
  position_ += got;
  return got;
}

std::uint16_t PalmDatabaseCursor::readU16() {
  // The high byte is read in its own statement because the operands of | may be evaluated in
  // either order.
  const std::uint16_t hi = readByte();
  return static_cast<std::uint16_t>((hi << 8) | readByte());
}

std::uint32_t PalmDatabaseCursor::readU32() {
  const std::uint32_t hi = readU16();
  return (hi << 16) | readU16();
}

geoPoint PalmDatabaseCursor::readGeoPoint() {
  geoPoint p;
  p.x = readU32();
  p.y = readU32();
  return p;
}
