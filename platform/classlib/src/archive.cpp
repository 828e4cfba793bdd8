/*
 * Moves bytes and numbers between a CFile and its user through one buffer, in a direction fixed at
 * construction. When storing, bytes gather in the buffer and reach the file when it is full, on
 * Flush or on Close; when loading, Read drains the buffer and Fill refills it. Load and Store turn
 * numbers into little-endian bytes on top of Read and Write. The archive does not own the file:
 * Close only drops the pointer, so the file must live until then.
 */
#include "platform/classlib/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The buffer has at least 16 bytes whatever is asked for; with an empty one, the loop in Write
// would copy nothing and never end.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : file_(file), loading_((mode & load) != 0), buffer_(static_cast<std::size_t>(std::max(bufferSize, 16))) {}

CArchive::~CArchive() {
  try {
    Close();
  } catch (const CException&) {
    // Destructors do not throw.
  }
}

// Unread bytes lie from begin_ to end_. They move to the front to make room behind them; if the
// file gives nothing more, begin_ == end_ tells Read that the end is reached.
void CArchive::Fill() {
  if (begin_ < end_) std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  if (file_) end_ += file_->Read(buffer_.data() + end_, static_cast<UINT>(buffer_.size() - end_));
}

UINT CArchive::Read(void* buffer, UINT count) {
  if (!loading_) throw CArchiveException(CArchiveException::writeOnly);
  auto* out = static_cast<std::uint8_t*>(buffer);
  UINT done = 0;
  while (done < count) {
    if (begin_ == end_) {
      Fill();
      if (begin_ == end_) break;
    }
    const std::size_t n = std::min<std::size_t>(count - done, end_ - begin_);
    std::memcpy(out + done, buffer_.data() + begin_, n);
    begin_ += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CArchive::Write(const void* buffer, UINT count) {
  if (loading_) throw CArchiveException(CArchiveException::readOnly);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (count) {
    if (end_ == buffer_.size()) Flush();
    const std::size_t n = std::min<std::size_t>(count, buffer_.size() - end_);
    std::memcpy(buffer_.data() + end_, in, n);
    end_ += n;
    in += n;
    count -= static_cast<UINT>(n);
  }
}

void CArchive::Flush() {
  if (loading_ || end_ == 0 || !file_) return;
  const std::size_t n = end_;
  // Emptied before the write, so that after a failure the destructor does not send the same bytes
  // again.
  end_ = 0;
  file_->Write(buffer_.data(), static_cast<UINT>(n));
}

void CArchive::Close() {
  if (!file_) return;
  Flush();
  file_ = nullptr;
}

template <typename T>
CArchive& CArchive::Load(T& v) {
  std::uint8_t b[sizeof(T)];
  if (Read(b, sizeof b) != sizeof b) throw CArchiveException(CArchiveException::endOfFile);
  std::uint64_t u = 0;
  // Starts from the last byte, the highest: FD FF FF FF becomes 0xFFFFFFFD, which the cast to a
  // signed 32-bit type turns into -3.
  for (std::size_t i = sizeof b; i-- > 0;) u = (u << 8) | b[i];
  if constexpr (std::is_same_v<T, float>)
    v = std::bit_cast<float>(static_cast<std::uint32_t>(u));
  else if constexpr (std::is_same_v<T, double>)
    v = std::bit_cast<double>(u);
  else
    v = static_cast<T>(u);
  return *this;
}

template <typename T>
CArchive& CArchive::Store(T v) {
  std::uint64_t u;
  if constexpr (std::is_same_v<T, float>)
    u = std::bit_cast<std::uint32_t>(v);
  else if constexpr (std::is_same_v<T, double>)
    u = std::bit_cast<std::uint64_t>(v);
  else
    u = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
  std::uint8_t b[sizeof(T)];
  for (std::size_t i = 0; i < sizeof b; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  Write(b, sizeof b);
  return *this;
}

// The template bodies are in this source file, so a type used from another one needs its
// instantiation here.
#define QARN_ARCHIVE_TYPE(T)                    \
  template CArchive& CArchive::Load<T>(T & v); \
  template CArchive& CArchive::Store<T>(T v);
QARN_ARCHIVE_TYPE(std::int32_t)
QARN_ARCHIVE_TYPE(std::uint32_t)
QARN_ARCHIVE_TYPE(std::int16_t)
QARN_ARCHIVE_TYPE(std::uint16_t)
QARN_ARCHIVE_TYPE(std::uint8_t)
QARN_ARCHIVE_TYPE(std::int64_t)
QARN_ARCHIVE_TYPE(float)
QARN_ARCHIVE_TYPE(double)
#undef QARN_ARCHIVE_TYPE
