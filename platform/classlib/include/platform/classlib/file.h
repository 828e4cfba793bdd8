// Desktop files of the class library: CFile over platform/files, CMemFile over
// memory, and the CFileException that both throw.
//
// Paths are 8-bit desktop paths ("C:\Maps\x.pdb"). A path without a drive
// means the current drive, "C:": "\Maps\x.pdb" and "x.pdb" name
// "C:\Maps\x.pdb" and "C:\x.pdb" (platform/files would otherwise take a
// drive-less path for a handheld one).
//
// CFile buffers writes: the database and map writers store one field at a
// time, and each would otherwise be a call into the file layer. Reads, seeks,
// GetPosition and GetLength see the buffered bytes exactly as if they had
// been written; a write error may therefore surface at the next Read, Seek to
// another place, SetLength, Flush or Close rather than at the Write itself.
// The destructor closes without throwing (a late error is then lost: call
// Close or Flush where it matters).
//
// Every failure throws CFileException by value; callers catch it by
// reference and turn it into their own result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/object.h"
#include "platform/wintypes.h"

using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;

class CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
  explicit CFileException(int cause = none, LONG osError = -1, std::string_view fileName = {})
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
  // The cause that a platform error code stands for.
  static int OsErrorToException(LONG osError);
  // Throws the exception for a platform error code.
  [[noreturn]] static void ThrowOsError(LONG osError, std::string_view fileName = {});

  int m_cause;
  LONG m_lOsError;
  std::string m_strFileName;
};

class CFile : public CObject {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,  // as shareExclusive
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,      // create anew; an existing file is emptied ...
    modeNoTruncate = 0x2000,  // ... unless this is given too
    typeText = 0x4000,        // accepted; files are always binary
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens as Open does; throws CFileException on failure.
  CFile(const char* fileName, UINT openFlags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override;

  // Opens a file (closing one already open first). On failure returns FALSE
  // and, when `error` is given, fills it.
  virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
  // True while a file is open (a memory file always is).
  virtual bool IsOpen() const { return m_hFile != nullptr; }
  const std::string& GetFilePath() const { return path_; }

  // Reads up to `count` bytes at the position; returns the bytes read (0 at
  // the end of the file, which is no error).
  virtual UINT Read(void* buffer, UINT count);
  // Writes all `count` bytes at the position, extending the file.
  virtual void Write(const void* buffer, UINT count);
  // Moves the position from the begin, the current position or the end; a
  // position before the start throws badSeek. Returns the new position.
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  // Cuts the file, or extends it with zero bytes, to `length`; the position
  // moves to the new end.
  virtual void SetLength(ULONGLONG length);
  // Writes the buffered bytes out.
  virtual void Flush();
  // Writes the buffered bytes and closes; a failure still closes the file
  // and then throws.
  virtual void Close();
  // Closes without writing the buffered bytes and without throwing.
  virtual void Abort();

  // Deletes a file; throws on failure.
  static void Remove(const char* fileName);
  // Renames a file; an existing target is refused (throws).
  static void Rename(const char* oldName, const char* newName);

  // The handle of the open file, null when closed.
  HANDLE m_hFile = nullptr;

 private:
  void WriteOut(std::uint64_t at, const void* data, std::size_t count);
  void MoveTo(std::uint64_t at);
  [[noreturn]] void Fail() const;

  std::string path_;
  bool writable_ = false;
  std::uint64_t pos_ = 0;    // the logical position
  std::uint64_t osPos_ = 0;  // where the handle's pointer is
  std::vector<std::uint8_t> pending_;  // buffered bytes, to go at pendingAt_
  std::uint64_t pendingAt_ = 0;
};

// A file in memory that grows in steps of `growBytes` (1024 by default).
// Everything CFile does, without a name.
class CMemFile : public CFile {
 public:
  explicit CMemFile(UINT growBytes = 1024) : grow_(growBytes ? growBytes : 1024) {}
  ~CMemFile() override = default;

  // A memory file has no name to open: FALSE.
  BOOL Open(const char*, UINT, CFileException* error = nullptr) override;
  bool IsOpen() const override { return true; }
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override { return pos_; }
  ULONGLONG GetLength() const override { return size_; }
  void SetLength(ULONGLONG length) override;
  void Flush() override {}
  // Frees the memory; the file is empty afterwards.
  void Close() override;
  void Abort() override { Close(); }
  // The bytes held (capacity in whole steps of growBytes).
  std::size_t GetBufferSize() const { return data_.size(); }

 private:
  void Grow(std::uint64_t size);

  UINT grow_;
  std::vector<std::uint8_t> data_;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
};

namespace classlib {
// The wide path that platform/files takes for a desktop path: a path
// without a drive gets "C:" (and a "\" when it is relative).
std::u16string DesktopPath(std::string_view path);
}  // namespace classlib
