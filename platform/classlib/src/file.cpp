// CFile over platform/files with a write buffer, CMemFile over a vector.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/classlib/file.h"
#include "platform/files.h"
#include "platform/lasterror.h"
#include "platform/wtext.h"

namespace {

// Big enough that field-by-field writers reach the file layer once per
// 64 KB, small enough to stay out of the way of callers' own buffers.
constexpr std::size_t kWriteBuffer = 64 * 1024;

// A null name counts as an empty one, which DesktopPath turns into the root of C:.
std::u16string Wide(const char* name) { return classlib::DesktopPath(name ? name : ""); }

}  // namespace

namespace classlib {

std::u16string DesktopPath(std::string_view path) {
  std::u16string wide = platform::Widen(path);
  // Only a letter followed by a colon counts as a drive. "C:x.pdb" therefore passes unchanged,
  // with no separator added.
  const bool hasDrive = wide.size() >= 2 && wide[1] == u':' &&
                        ((wide[0] >= u'A' && wide[0] <= u'Z') || (wide[0] >= u'a' && wide[0] <= u'z'));
  if (hasDrive) return wide;
  if (!wide.empty() && (wide[0] == u'\\' || wide[0] == u'/')) return u"C:" + wide;
  return u"C:\\" + wide;
}

}  // namespace classlib

// ------------------------------------------------------------ exceptions --

int CFileException::OsErrorToException(LONG osError) {
  // Several codes can share one cause, and an unlisted code becomes genericException; the
  // exception's m_lOsError still tells them apart.
  switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_WRITE_FAULT: return hardIO;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG osError, std::string_view fileName) {
  throw CFileException(OsErrorToException(osError), osError, fileName);
}

// ------------------------------------------------------------------ CFile --

CFile::CFile(const char* fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile() {
  // A memory file never sets m_hFile and leaves here. For a disk file, the call below runs
  // CFile::Close, since the derived part of the object is already gone.
  if (!m_hFile) return;
  try {
    Close();
  } catch (const CFileException&) {
    // Destructors do not throw; callers that care close explicitly.
  }
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  if (m_hFile) Abort();
  DWORD access = GENERIC_READ;
  // The low two bits choose the access. modeRead is 0 and has no bit to test, so it is the
  // default.
  switch (openFlags & 3) {
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
  }
  DWORD share = 0;
  // The flags say what others are denied, while the system wants what they are allowed: denying
  // writes means sharing reads. shareCompat and shareExclusive keep 0, which shares nothing.
  switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: break;
  }
  DWORD disposition = OPEN_EXISTING;
  // modeNoTruncate matters only together with modeCreate: OPEN_ALWAYS then opens an existing file
  // with its contents, or makes a new one.
  if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  const std::u16string wide = Wide(fileName);
  HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The code is fetched before anything else is called, since a later system call could replace
    // it.
    const LONG os = static_cast<LONG>(GetLastError());
    if (error) *error = CFileException(CFileException::OsErrorToException(os), os, fileName ? fileName : "");
    return FALSE;
  }
  m_hFile = h;
  path_ = fileName ? fileName : "";
  writable_ = (access & GENERIC_WRITE) != 0;
  pos_ = osPos_ = 0;
  pending_.clear();
  return TRUE;
}

// Must directly follow the failed call, because it reads that call's error code.
void CFile::Fail() const { CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), path_); }

// Brings the handle's pointer to a position. Nothing is called when it is already there, so
// reading or writing straight on costs no seeks.
void CFile::MoveTo(std::uint64_t at) {
  if (at == osPos_) return;
  // The position is passed in two 32-bit halves: 0x100000005 goes as high 1 and low 5.
  LONG high = static_cast<LONG>(at >> 32);
  // The failure value 0xFFFFFFFF is also a valid low half, for instance of position 4294967295.
  // Only the error code tells the two apart, so it has to be cleared first.
  SetLastError(ERROR_SUCCESS);
  const DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(static_cast<DWORD>(at)), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) Fail();
  osPos_ = at;
}

void CFile::WriteOut(std::uint64_t at, const void* data, std::size_t count) {
  MoveTo(at);
  DWORD done = 0;
  const BOOL ok = WriteFile(m_hFile, data, static_cast<DWORD>(count), &done, nullptr);
  // Counts the bytes that did get out even when the write failed, so osPos_ still matches the
  // handle and the next MoveTo decides correctly.
  osPos_ = at + done;
  if (!ok || done != count) Fail();
}

UINT CFile::Read(void* buffer, UINT count) {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  if (count == 0) return 0;
  // Buffered bytes must be in the file before it is read. This may move the handle's pointer, so
  // MoveTo comes after it.
  Flush();
  MoveTo(pos_);
  DWORD done = 0;
  if (!ReadFile(m_hFile, buffer, count, &done, nullptr)) Fail();
  pos_ += done;
  osPos_ = pos_;
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  // Refused at once, not later at a flush, so the caller sees it here.
  if (!writable_) throw CFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, path_);
  if (count == 0) return;
  // The buffer holds a single unbroken run of bytes. With 11 bytes buffered from 0 and the
  // position moved back to 0, the run would go on at 11, so it is written out before a new one
  // starts.
  if (!pending_.empty() && pendingAt_ + pending_.size() != pos_) Flush();
  // A block as large as the buffer skips it. Older bytes go out first to keep the order of the
  // writes, and pos_ moves only when the block has been written.
  if (count >= kWriteBuffer) {
    Flush();
    WriteOut(pos_, buffer, count);
    pos_ += count;
    return;
  }
  if (pending_.empty()) {
    pending_.reserve(kWriteBuffer);
    pendingAt_ = pos_;
  }
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  pending_.insert(pending_.end(), p, p + count);
  pos_ += count;
  // The check follows the insert, so the buffer can pass its reserved size for a moment: 65535
  // bytes held plus 65535 new ones make 131070. The vector grows to take them.
  if (pending_.size() >= kWriteBuffer) Flush();
}

void CFile::Flush() {
  if (!m_hFile || pending_.empty()) return;
  // The buffered bytes are gone either way: a failed write is reported
  // once, not again at every later call.
  std::vector<std::uint8_t> out;
  out.swap(pending_);
  WriteOut(pendingAt_, out.data(), out.size());
  out.clear();
  pending_.swap(out);  // keeps the capacity
}

// Changes only the logical position; the handle follows at the next read or write. A position past
// the end is accepted and does not lengthen the file.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  std::int64_t base = 0;
  switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<std::int64_t>(pos_); break;
    case end: base = static_cast<std::int64_t>(GetLength()); break;
    default: throw CFileException(CFileException::badSeek, -1, path_);
  }
  // From position 5 an offset of -6 would give -1 and is refused. The upper limit is tested by
  // subtraction, because adding first could overflow the signed sum.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
    throw CFileException(CFileException::badSeek, -1, path_);
  pos_ = static_cast<std::uint64_t>(base + offset);
  return pos_;
}

ULONGLONG CFile::GetPosition() const {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  return pos_;
}

ULONGLONG CFile::GetLength() const {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  DWORD high = 0;
  // Cleared for the same reason as in MoveTo: a size whose low half is 0xFFFFFFFF looks like a
  // failure.
  SetLastError(ERROR_SUCCESS);
  const DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) Fail();
  std::uint64_t size = (std::uint64_t{high} << 32) | low;
  // Buffered bytes count only where they reach past the end on disk. In a file of 100 bytes, 10
  // bytes waiting at 95 make the length 105, while 10 waiting at 20 leave it at 100.
  if (!pending_.empty()) size = std::max<std::uint64_t>(size, pendingAt_ + pending_.size());
  return size;
}

void CFile::SetLength(ULONGLONG length) {
  if (!m_hFile) throw CFileException(CFileException::invalidFile, -1, path_);
  // Bytes left in the buffer could be written later beyond the new end and lengthen the file
  // again. SetEndOfFile then works at the handle's pointer, hence the move before it.
  Flush();
  MoveTo(length);
  if (!SetEndOfFile(m_hFile)) Fail();
  pos_ = length;
}

void CFile::Close() {
  if (!m_hFile) return;
  bool failed = false;
  LONG os = 0;
  try {
    Flush();
  } catch (const CFileException& e) {
    // The error is only noted here, so that the handle is closed and the object reset before it is
    // thrown. path_ is kept for the exception to name.
    failed = true;
    os = e.m_lOsError;
  }
  CloseHandle(m_hFile);
  m_hFile = nullptr;
  pos_ = osPos_ = 0;
  if (failed) CFileException::ThrowOsError(os, path_);
}

void CFile::Abort() {
  if (!m_hFile) return;
  pending_.clear();
  CloseHandle(m_hFile);
  m_hFile = nullptr;
  pos_ = osPos_ = 0;
}

void CFile::Remove(const char* fileName) {
  const std::u16string wide = Wide(fileName);
  if (!DeleteFileW(wide.c_str())) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

void CFile::Rename(const char* oldName, const char* newName) {
  const std::u16string from = Wide(oldName);
  const std::u16string to = Wide(newName);
  // A failure is reported under the old name, even if the new one caused it.
  if (!MoveFileW(from.c_str(), to.c_str())) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

// --------------------------------------------------------------- CMemFile --

BOOL CMemFile::Open(const char*, UINT, CFileException* error) {
  if (error) *error = CFileException(CFileException::invalidFile);
  return FALSE;
}

void CMemFile::Grow(std::uint64_t size) {
  if (size <= data_.size()) return;
  // Rounds up to whole steps: 5001 bytes in steps of 4096 need 2 steps, or 8192 bytes. Only the
  // storage grows; size_ is left to the caller.
  const std::uint64_t steps = (size + grow_ - 1) / grow_;
  // Keeps the product of steps and grow_ within what size_t can hold.
  if (steps > std::numeric_limits<std::size_t>::max() / 2 / grow_)
    throw CFileException(CFileException::diskFull);
  try {
    data_.resize(static_cast<std::size_t>(steps * grow_));
  } catch (const std::bad_alloc&) {
    throw CFileException(CFileException::diskFull);
  }
}

UINT CMemFile::Read(void* buffer, UINT count) {
  if (pos_ >= size_ || count == 0) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(count, size_ - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  // Comes before any other change, so that when memory runs out the contents, length and position
  // stay as they were.
  Grow(pos_ + count);
  // Bytes between the old end and a position sought past it read as zeros.
  if (pos_ > size_) std::memset(data_.data() + size_, 0, static_cast<std::size_t>(pos_ - size_));
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
  size_ = std::max(size_, pos_);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  std::int64_t base = 0;
  switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<std::int64_t>(pos_); break;
    case end: base = static_cast<std::int64_t>(size_); break;
    default: throw CFileException(CFileException::badSeek);
  }
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
    throw CFileException(CFileException::badSeek);
  pos_ = static_cast<std::uint64_t>(base + offset);
  return pos_;
}

void CMemFile::SetLength(ULONGLONG length) {
  Grow(length);
  // Storage past size_ can still hold bytes from before a cut. Cutting "Jello world!" to 5 and
  // extending it to 7 must give two zeros, not the old " w".
  if (length > size_) std::memset(data_.data() + size_, 0, static_cast<std::size_t>(length - size_));
  size_ = length;
  pos_ = length;
}

void CMemFile::Close() {
  data_.clear();
  // Clearing alone would keep the allocation; this asks for it to be given back.
  data_.shrink_to_fit();
  size_ = pos_ = 0;
}
