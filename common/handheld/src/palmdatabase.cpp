/*
 * Builds a Palm OS database file in two stages. Callers first put big-endian values into a scratch
 * store, in memory or in a file, and may mark where records begin with AddRecord; starts_ and
 * sizes_ describe those records within the store. Create then writes the header, the record list
 * and the data to the output path or a caller's stream. With no records marked, it cuts the store
 * into records of a fixed size instead. A failure noted in failed_ makes Create refuse, and a
 * successful Create gives up the store, so it comes last.
 */
#include "handheld/palmdatabase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "platform/files.h"

namespace pdb {

void StoreWord(std::uint8_t* out, std::uint16_t value) { platform::PutBE16(out, value); }
void StoreDWord(std::uint8_t* out, std::uint32_t value) { platform::PutBE32(out, value); }
void StoreFloat(std::uint8_t* out, float value) { platform::PutBE32(out, std::bit_cast<std::uint32_t>(value)); }
// The high half goes first, which makes the eight bytes one big-endian number.
void StoreQWord(std::uint8_t* out, std::uint32_t low, std::uint32_t high) {
  platform::PutBE32(out, high);
  platform::PutBE32(out + 4, low);
}

}  // namespace pdb

namespace {

// These three sizes must match the bytes WriteHeader puts out, because the record offsets are
// worked out from them before the header is written.
constexpr std::uint32_t kHeaderSize = 78;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kGap = 2;
// WriteRecords reads a whole record into a buffer of this size, so it must not be smaller than
// kMaxRecordSize.
constexpr std::uint32_t kCopyBuffer = 65536;
constexpr std::uint32_t kTableSize = 65536;
// Seconds from 1904-01-01 (the handheld's epoch) to 1970-01-01.
constexpr std::int64_t kEpochShift = 2082844800;

// The drive and folder of a path, ending in a separator: the folder a file
// beside it goes into. A path without either gives "\", the current drive's
// root.
std::string FolderOf(const std::string& path) {
  // "C:\out\a.pdb" gives "C:\out\", and "C:a.pdb" gives "C:\".
  const std::size_t cut = path.find_last_of("\\/");
  std::string folder;
  if (cut != std::string::npos)
    folder = path.substr(0, cut + 1);
  else if (path.size() >= 2 && path[1] == ':')
    folder = path.substr(0, 2);
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

}  // namespace

// A nonzero `memory` keeps the store in memory, growing by 1024 bytes at a time. Otherwise it is a
// file of a fixed name beside the output, so two such databases in one folder would use the same
// file; the other constructor takes a name of its own.
CPalmDatabase::CPalmDatabase(const char* outputPath, const char* name, std::uint32_t type,
                             std::uint32_t creator, int memory) {
  Init(outputPath, name, type, creator);
  memory_ = memory;
  if (memory) {
    scratch_ = std::make_unique<CMemFile>(1024);
    return;
  }
  OpenScratchFile(FolderOf(outputPath_) + kScratchName);
}

// A bare scratch name is placed beside the output file, while one with a separator is used as the
// path it is. Null means kScratchName.
CPalmDatabase::CPalmDatabase(const char* outputPath, const char* name, std::uint32_t type,
                             std::uint32_t creator, const char* scratchName) {
  Init(outputPath, name, type, creator);
  const std::string scratch = scratchName ? scratchName : kScratchName;
  if (scratch.find_first_of("\\/") == std::string::npos)
    OpenScratchFile(FolderOf(outputPath_) + scratch);
  else
    OpenScratchFile(scratch);
}

void CPalmDatabase::Init(const char* outputPath, const char* name, std::uint32_t type, std::uint32_t creator) {
  // A name that fills the field is stored without a terminating zero.
  if (name) std::memcpy(name_, name, strnlen(name, sizeof name_));
  outputPath_ = outputPath ? outputPath : "";
  if (outputPath_.size() > 259) outputPath_.resize(259);
  type_ = type;
  creator_ = creator;
  // Both tables get their full size at once, so AddRecord can store by index without growing them.
  starts_.assign(kTableSize, 0);
  sizes_.assign(kTableSize, 0);
}

// Empties a scratch file that already exists. When the file cannot be opened scratch_ stays null,
// and Create then returns 0.
void CPalmDatabase::OpenScratchFile(const std::string& path) {
  scratchPath_ = path;
  auto file = std::make_unique<CFile>();
  if (file->Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
    scratch_ = std::move(file);
}

CPalmDatabase::~CPalmDatabase() {
  // The file has to be closed before it can be removed, and Abort closes it without throwing,
  // which matters in a destructor. After a successful Create the store is already gone and only
  // the removal is left.
  if (scratch_) scratch_->Abort();
  scratch_.reset();
  if (!memory_ && !scratchPath_.empty()) {
    try {
      CFile::Remove(scratchPath_.c_str());
    } catch (const CFileException&) {
      // A scratch file that cannot be removed is left behind.
    }
  }
}

// ---------------------------------------------------------------- records --

int CPalmDatabase::AddRecord() {
  // The table has a fixed number of places. The check comes before any change, so the records
  // already there keep their starts and sizes.
  if (count_ >= kTableSize) {
    // The record the caller is about to write has no place: the database
    // would lose it, so it is not written at all.
    failed_ = true;
    return static_cast<int>(kTableSize - 1);
  }
  // A record starts at the end of the store, not at the current position. If 10 bytes were written
  // since record 0 began at 0, record 1 starts at 10 and record 0 gets the size 10.
  const std::uint32_t start = GetTempFileLength();
  starts_[count_] = start;
  // A record whose end a removal fixed keeps that end: the dropped bytes
  // after it are no part of it.
  if (count_ > 0 && !lastEnded_) sizes_[count_ - 1] = start - starts_[count_ - 1];
  // The new record is open: its size is measured from the store until the next AddRecord or
  // RemoveLast fixes it.
  lastEnded_ = false;
  sizes_[count_] = 0;
  ++count_;
  return static_cast<int>(count_ - 1);
}

// Takes back only the table entry; the bytes stay in the store. With starts 0 and 10 and a length
// of 25, record 0 keeps 10 bytes and the next record starts at 25. Returns the index of the record
// now last, or -1 when none is left.
int CPalmDatabase::RemoveLast() {
  if (count_ > 0) {
    --count_;
    // The record before the dropped one ends where the dropped one began.
    if (count_ > 0) {
      sizes_[count_ - 1] = starts_[count_] - starts_[count_ - 1];
      lastEnded_ = true;
    }
  }
  return static_cast<int>(count_) - 1;
}

// Takes hold once the record has a successor or RemoveLast has fixed its end; before that,
// AddRecord and RecordSize work the size out again. An index out of range changes nothing.
int CPalmDatabase::SetRecordSize(int index, std::uint32_t size) {
  if (index >= 0 && static_cast<std::uint32_t>(index) < count_) sizes_[index] = size;
  return 0;
}

// The index must be below count_; the callers check this. The size of an open last record is also
// stored in sizes_, which WriteRecords relies on.
std::uint32_t CPalmDatabase::RecordSize(std::uint32_t index) {
  if (index + 1 == count_ && !lastEnded_) {
    // The last record runs to the end of the scratch store.
    const std::uint32_t length = GetTempFileLength();
    // A store shortened to before the record's start gives 0 instead of a wrapped difference.
    sizes_[index] = length >= starts_[index] ? length - starts_[index] : 0;
  }
  return sizes_[index];
}

// Returns a copy that the caller must free with delete[], or null on failure. *size is the number
// of bytes really read.
std::uint8_t* CPalmDatabase::GetRecord(int index, std::uint32_t* size) {
  if (size) *size = 0;
  if (index < 0 || static_cast<std::uint32_t>(index) >= count_ || !scratch_) return nullptr;
  const std::uint32_t want = RecordSize(static_cast<std::uint32_t>(index));
  // An empty record still gets one byte, so it yields a buffer of its own with size 0.
  auto* buffer = new (std::nothrow) std::uint8_t[want ? want : 1];
  if (!buffer) return nullptr;
  std::uint32_t got = 0;
  try {
    // The position is put back after the read, so that a caller in the middle of writing goes on
    // where it was.
    const ULONGLONG keep = scratch_->GetPosition();
    scratch_->Seek(starts_[index], CFile::begin);
    got = scratch_->Read(buffer, want);
    scratch_->Seek(static_cast<LONGLONG>(keep), CFile::begin);
  } catch (const CFileException&) {
    failed_ = true;
    delete[] buffer;
    return nullptr;
  }
  if (size) *size = got;
  return buffer;
}

void CPalmDatabase::GetRecordInfo(int index, std::uint32_t* start, std::uint16_t* size) {
  const bool valid = index >= 0 && static_cast<std::uint32_t>(index) < count_;
  if (start) *start = valid ? starts_[index] : 0;
  // The size is handed out in 16 bits, so it is exact only up to 65535 bytes.
  if (size) *size = valid ? static_cast<std::uint16_t>(RecordSize(static_cast<std::uint32_t>(index))) : 0;
}

// Moves the store's position for later reads or writes. Go back to the end before adding a record,
// because AddRecord takes the end as the start while Write goes to the current position.
void CPalmDatabase::SeekRecord(int index, std::uint16_t offset) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= count_) return;
  SetTempFilePosition(std::int64_t{starts_[index]} + offset, CFile::begin);
}

// ---------------------------------------------------------- stores, reads --

std::uint32_t CPalmDatabase::Write(const void* bytes, std::uint32_t length, CFile* file) {
  CFile* f = Target(file);
  if (!f) return 0;
  try {
    // The result is where the bytes begin, which lets a caller come back and fill in a value
    // later. A result of 0 can mean the very start or a failure.
    const auto before = static_cast<std::uint32_t>(f->GetPosition());
    f->Write(bytes, length);
    return before;
  } catch (const CFileException&) {
    NoteFailure(file);
    return 0;
  }
}

std::uint32_t CPalmDatabase::WriteByte(std::uint8_t value, CFile* file) { return Write(&value, 1, file); }

std::uint32_t CPalmDatabase::WriteWord(std::uint16_t value, CFile* file) {
  std::uint8_t b[2];
  pdb::StoreWord(b, value);
  return Write(b, 2, file);
}

std::uint32_t CPalmDatabase::WriteDWord(std::uint32_t value, CFile* file) {
  std::uint8_t b[4];
  pdb::StoreDWord(b, value);
  return Write(b, 4, file);
}

std::uint32_t CPalmDatabase::WriteFloat(float value, CFile* file) {
  std::uint8_t b[4];
  pdb::StoreFloat(b, value);
  return Write(b, 4, file);
}

std::uint32_t CPalmDatabase::WriteDouble(double value, CFile* file) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint8_t b[8];
  pdb::StoreQWord(b, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
  return Write(b, 8, file);
}

// Writes the text with its terminating zero: "ab" takes three bytes, and null or empty text takes
// one.
std::uint32_t CPalmDatabase::WriteChars(const char* text, CFile* file) {
  const std::size_t n = text ? std::strlen(text) : 0;
  CFile* f = Target(file);
  if (!f) return 0;
  try {
    const auto before = static_cast<std::uint32_t>(f->GetPosition());
    if (n) f->Write(text, static_cast<UINT>(n));
    const char zero = 0;
    f->Write(&zero, 1);
    return before;
  } catch (const CFileException&) {
    NoteFailure(file);
    return 0;
  }
}

std::uint32_t CPalmDatabase::Read(void* buffer, std::uint32_t length, CFile* file) {
  CFile* f = Target(file);
  if (!f) return 0;
  try {
    const auto before = static_cast<std::uint32_t>(f->GetPosition());
    const UINT got = f->Read(buffer, length);
    // The part that could not be read is zeroed, so the typed readers decode a defined value at
    // the end of the data.
    if (got < length) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, length - got);
    return before;
  } catch (const CFileException&) {
    NoteFailure(file);
    return 0;
  }
}

// The position moves on even when `value` is null, so a byte can be skipped this way.
std::uint32_t CPalmDatabase::ReadByte(std::uint8_t* value, CFile* file) {
  std::uint8_t b = 0;
  const std::uint32_t at = Read(&b, 1, file);
  if (value) *value = b;
  return at;
}

std::uint32_t CPalmDatabase::ReadWord(std::uint16_t* value, CFile* file) {
  std::uint8_t b[2] = {};
  const std::uint32_t at = Read(b, 2, file);
  if (value) *value = platform::GetBE16(b);
  return at;
}

std::uint32_t CPalmDatabase::ReadDWord(std::uint32_t* value, CFile* file) {
  std::uint8_t b[4] = {};
  const std::uint32_t at = Read(b, 4, file);
  if (value) *value = platform::GetBE32(b);
  return at;
}

void CPalmDatabase::SetTempFilePosition(std::int64_t offset, UINT origin, CFile* file) {
  CFile* f = Target(file);
  if (!f) return;
  try {
    f->Seek(offset, origin);
  } catch (const CFileException&) {
    // Writes that follow would land in the wrong place.
    NoteFailure(file);
  }
}

std::uint32_t CPalmDatabase::GetTempFilePosition() {
  if (!scratch_) return 0;
  try {
    return static_cast<std::uint32_t>(scratch_->GetPosition());
  } catch (const CFileException&) {
    failed_ = true;
    return 0;
  }
}

// Gives 0 both without a store and after an error; the error also sets failed_, so a wrong record
// start never reaches a finished file.
std::uint32_t CPalmDatabase::GetTempFileLength() {
  if (!scratch_) return 0;
  try {
    return static_cast<std::uint32_t>(scratch_->GetLength());
  } catch (const CFileException&) {
    failed_ = true;
    return 0;
  }
}

bool CPalmDatabase::SetTempFileLength(std::uint32_t length) {
  if (!scratch_) return false;
  try {
    scratch_->SetLength(length);
  } catch (const CFileException&) {
    failed_ = true;
  }
  return true;
}

// ----------------------------------------------------------------- Create --

void CPalmDatabase::WriteHeader(CFile& out, std::uint32_t n, const std::vector<std::uint32_t>& offsets) {
  // The header counts seconds from 1904, so the time 0 of 1970 is stored as 2082844800.
  const auto stamp = static_cast<std::uint32_t>(CTime::GetCurrentTime().GetTime() + kEpochShift);
  platform::ByteWriter w;
  w.Bytes(name_, sizeof name_);
  w.BE16(0x8000);  // attributes
  w.BE16(1);       // version
  w.BE32(stamp);   // creation
  w.BE32(stamp);   // modification
  w.BE32(stamp);   // last backup
  w.BE32(1);       // modification number
  w.BE32(0);       // application info
  w.BE32(0);       // sort info
  w.BE32(type_);
  w.BE32(creator_);
  w.BE32(0);  // unique id seed
  w.BE32(0);  // next record list
  w.BE16(static_cast<std::uint16_t>(n));
  // Each entry holds the record's offset, an attribute byte and its index as a 24-bit id: record
  // 300 gets the bytes 00 01 2C.
  for (std::uint32_t i = 0; i < n; ++i) {
    w.BE32(offsets[i]);
    w.U8(0);  // attributes
    w.U8(static_cast<std::uint8_t>(i >> 16));
    w.BE16(static_cast<std::uint16_t>(i));
  }
  // These bytes are counted in the record offsets, so they cannot be left out here alone.
  w.Zeros(kGap);
  out.Write(w.bytes().data(), static_cast<UINT>(w.size()));
}

// Writes the marked records in table order. Bytes of the store that belong to no record, such as
// those of a removed one, are left behind.
bool CPalmDatabase::WriteRecords(CFile& out) {
  if (count_ > kMaxRecords) return false;
  // Called for its effect: it fixes the size of an open last record in sizes_ before the offsets
  // are added up.
  RecordSize(count_ - 1);
  std::vector<std::uint32_t> offsets(count_);
  // Records of 10 and 20 bytes start at 78 + 2 * 8 + 2 = 96 and at 106. The sum has 64 bits, so
  // passing the 32-bit limit is noticed instead of wrapping. Sizes and offsets are checked before
  // the first byte goes out.
  std::uint64_t at = kHeaderSize + kEntrySize * std::uint64_t{count_} + kGap;
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (sizes_[i] > kMaxRecordSize || at > 0xFFFFFFFFu) return false;
    offsets[i] = static_cast<std::uint32_t>(at);
    at += sizes_[i];
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBuffer]);
  if (!buffer) return false;
  WriteHeader(out, count_, offsets);
  for (std::uint32_t i = 0; i < count_; ++i) {
    scratch_->Seek(starts_[i], CFile::begin);
    // A record cut short (a size set past the data) would shift every
    // record after it.
    if (scratch_->Read(buffer.get(), sizes_[i]) != sizes_[i]) return false;
    out.Write(buffer.get(), sizes_[i]);
  }
  return true;
}

bool CPalmDatabase::WriteSplit(CFile& out) {
  const ULONGLONG length = scratch_->GetLength();
  // Rounds up: one byte more than kSplitRecordSize makes two records, the last one shorter. An
  // empty store makes none and is refused.
  const ULONGLONG n = (length + kSplitRecordSize - 1) / kSplitRecordSize;
  if (n == 0 || n > kMaxRecords) return false;
  const auto records = static_cast<std::uint32_t>(n);
  std::vector<std::uint32_t> offsets(records);
  const std::uint32_t first = kHeaderSize + kEntrySize * records + kGap;
  for (std::uint32_t i = 0; i < records; ++i) offsets[i] = first + kSplitRecordSize * i;
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBuffer]);
  if (!buffer) return false;
  WriteHeader(out, records, offsets);
  scratch_->SeekToBegin();
  ULONGLONG copied = 0;
  // The records lie back to back, so the store is copied in one run, and the buffer size need not
  // match the record size.
  while (UINT got = scratch_->Read(buffer.get(), kCopyBuffer)) {
    out.Write(buffer.get(), got);
    copied += got;
  }
  return copied == length;
}

// Returns 1 on success. The store is then released, so a second call returns 0. After a failed
// write the store is kept. A caller's stream keeps whatever was written to it before a failure.
int CPalmDatabase::Create(CFile* target, std::uint32_t* length) {
  if (!scratch_ || failed_) return 0;
  // Into the output path: a new file beside it, renamed over the path only
  // once complete.
  const std::string temp = outputPath_ + ".new";
  std::unique_ptr<CFile> own;
  if (!target) {
    own = std::make_unique<CFile>();
    if (!own->Open(temp.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
  }
  CFile& out = target ? *target : *own;
  bool ok = false;
  std::uint32_t written = 0;
  try {
    const ULONGLONG start = out.GetPosition();
    ok = count_ > 0 ? WriteRecords(out) : WriteSplit(out);
    if (ok) {
      out.Flush();
      // For a caller's stream this is its whole length, including anything in front of the
      // database; for the own file it is the bytes written here.
      written = static_cast<std::uint32_t>(target ? out.GetLength() : out.GetPosition() - start);
      // The file must be closed before the rename, and an error on closing throws, which keeps the
      // old output file in place.
      if (own) own->Close();
    }
  } catch (const CFileException&) {
    ok = false;
  }
  if (own) {
    if (ok) {
      const std::u16string from = classlib::DesktopPath(temp);
      const std::u16string to = classlib::DesktopPath(outputPath_);
      ok = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok) {
      own->Abort();
      try {
        CFile::Remove(temp.c_str());
      } catch (const CFileException&) {
        // Nothing more can be done about a leftover temporary file.
      }
    }
  }
  if (!ok) return 0;
  if (length) *length = written;
  // Closes the store now; a scratch file itself is removed by the destructor.
  scratch_->Abort();
  scratch_.reset();
  return 1;
}
