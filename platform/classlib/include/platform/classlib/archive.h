// CArchive: a buffered stream of binary values over a CFile, loading or
// storing. Values are little-endian, as the desktop wrote them. A load past
// the end of the file throws CArchiveException(endOfFile); a load from a
// storing archive (or the reverse) throws readOnly / writeOnly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/file.h"
#include "platform/classlib/object.h"

class CArchiveException : public CException {
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none) : m_cause(cause) {}
  int m_cause;
};

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1 };

  // `bufferSize` bytes are read ahead or gathered before they reach the file.
  CArchive(CFile* file, UINT mode, int bufferSize = 4096);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  // Flushes a storing archive (errors are lost: call Close where they matter).
  ~CArchive();

  bool IsLoading() const { return loading_; }
  bool IsStoring() const { return !loading_; }
  CFile* GetFile() const { return file_; }

  // Raw bytes: Read answers the bytes read (fewer at the end, no throw).
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  // Writes what a storing archive holds to the file.
  void Flush();
  // Flushes and detaches from the file (which stays open).
  void Close();

  CArchive& operator>>(std::int32_t& v) { return Load(v); }
  CArchive& operator>>(std::uint32_t& v) { return Load(v); }
  CArchive& operator>>(std::int16_t& v) { return Load(v); }
  CArchive& operator>>(std::uint16_t& v) { return Load(v); }
  CArchive& operator>>(std::uint8_t& v) { return Load(v); }
  CArchive& operator>>(std::int64_t& v) { return Load(v); }
  CArchive& operator>>(float& v) { return Load(v); }
  CArchive& operator>>(double& v) { return Load(v); }
  CArchive& operator<<(std::int32_t v) { return Store(v); }
  CArchive& operator<<(std::uint32_t v) { return Store(v); }
  CArchive& operator<<(std::int16_t v) { return Store(v); }
  CArchive& operator<<(std::uint16_t v) { return Store(v); }
  CArchive& operator<<(std::uint8_t v) { return Store(v); }
  CArchive& operator<<(std::int64_t v) { return Store(v); }
  CArchive& operator<<(float v) { return Store(v); }
  CArchive& operator<<(double v) { return Store(v); }

 private:
  template <typename T>
  CArchive& Load(T& v);
  template <typename T>
  CArchive& Store(T v);
  void Fill();

  CFile* file_;
  bool loading_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // unread bytes of a loading archive; held bytes of a storing one
};
