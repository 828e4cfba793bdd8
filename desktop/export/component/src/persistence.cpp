/*
 * Turns the area list into a versioned byte stream inside a sub-storage of the host's storage, and
 * reads it back. Saving builds the whole stream in memory and writes it in one call. Loading opens
 * the same two names and parses through a bounded reader, which checks sizes found in the stream
 * against the bytes left. Writer and reader must agree on the layout: version, count, then for
 * each area four rectangle values and two sized texts, with integers least significant byte first.
 * Failures are not reported: saving stops quietly, and loading returns the records completed so
 * far.
 */
#include "component/persistence.h"

#include <cstring>

#include "platform/comptr.h"
#include "platform/wtext.h"

using platform::com::ComPtr;

namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  // Shifting fixes the byte order whatever the machine's: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// size = 4 * length + 4, then the text, its zero and zeros to the size.
void PutText(std::vector<std::uint8_t>& bytes, const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  // For "abc" the size is 4 * 3 + 4 = 16: three characters and thirteen zeros. Empty or null text
  // has size 4 and four zeros.
  const std::size_t size = 4 * length + 4;
  PutU32(bytes, static_cast<std::uint32_t>(size));
  const std::size_t start = bytes.size();
  // The new bytes are zeroed here, so the copy below needs to place only the characters;
  // terminator and padding are already there.
  bytes.resize(start + size, 0);
  if (length) std::memcpy(bytes.data() + start, text, length);
}

// A reader that never passes the end of the stream as it stood when
// reading began.
class BoundedReader {
 public:
  explicit BoundedReader(IStream* stream) : stream_(stream) {
    STATSTG stat{};
    ULARGE_INTEGER position{};
    // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed. If the size
    // or position can't be had, nothing counts as left and reading fails from the start.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position)) ||
        position.QuadPart > stat.cbSize.QuadPart) {
      left_ = 0;
    } else {
      left_ = stat.cbSize.QuadPart - position.QuadPart;
    }
  }
  std::uint64_t left() const { return left_; }

  bool Read(void* data, std::uint32_t size) {
    // A request that is too large fails without touching the stream or the count of bytes left.
    if (size > left_) return false;
    ULONG done = 0;
    if (FAILED(stream_->Read(data, size, &done)) || done != size) {
      // After a failed or short read the position is uncertain, so the remainder is dropped and
      // later reads of one byte or more fail too.
      left_ = 0;
      return false;
    }
    left_ -= size;
    return true;
  }
  bool U32(std::uint32_t* v) {
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    *v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  // A size and that many bytes; the text is what precedes the first zero,
  // or the whole field when it has none.
  bool Text(std::string* text) {
    std::uint32_t size = 0;
    // The size is checked before the string is allocated, so a damaged size can't ask for more
    // memory than the stream has bytes.
    if (!U32(&size) || size > left_) return false;
    std::string field(size, '\0');
    if (!Read(field.data(), size)) return false;
    field.resize(strnlen(field.data(), field.size()));
    *text = std::move(field);
    return true;
  }

 private:
  // Borrowed, not owned: the caller keeps the stream alive while the reader is in use.
  IStream* stream_;
  std::uint64_t left_ = 0;
};

// The smallest record: the rectangle and two empty size fields.
constexpr std::uint64_t kMinRecordBytes = 16 + 4 + 4;

}  // namespace

// The field order here must match the reads in ReadAreaStream. Texts "abc" and null give 16 + (4 +
// 16) + (4 + 4) = 44 bytes.
void AppendAreaRecord(const CKelvoExport_DatData& area, std::vector<std::uint8_t>& bytes) {
  const geoRect r = area.GetRect();
  PutU32(bytes, r.xmin);
  PutU32(bytes, r.ymin);
  PutU32(bytes, r.xmax);
  PutU32(bytes, r.ymax);
  PutText(bytes, area.Text(0));
  PutText(bytes, area.Text(1));
}

std::vector<std::uint8_t> EncodeAreaStream(const CKelvoExport_MapDrawData& areas) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, kExportStreamVersion);
  PutU32(bytes, static_cast<std::uint32_t>(areas.Count()));
  for (int i = 0; i < areas.Count(); ++i) AppendAreaRecord(areas.AreaAt(i), bytes);
  return bytes;
}

void SaveAreaList(IStorage* storage, const CKelvoExport_MapDrawData& areas) {
  if (!storage) return;
  const std::u16string storageName = platform::Widen(kExportStorageName);
  const std::u16string streamName = platform::Widen(kExportStreamName);
  IStorage* sub = nullptr;
  if (FAILED(storage->CreateStorage(storageName.c_str(), kExportSaveMode, 0, 0, &sub)) || !sub) return;
  ComPtr<IStorage> subHeld;
  // Each interface is handed to its holder as soon as it is known to be good, so the later returns
  // release it. The stream's holder is declared last and so lets go first.
  subHeld.Adopt(sub);
  IStream* stream = nullptr;
  if (FAILED(sub->CreateStream(streamName.c_str(), kExportSaveMode, 0, 0, &stream)) || !stream) return;
  ComPtr<IStream> streamHeld;
  streamHeld.Adopt(stream);
  const std::vector<std::uint8_t> bytes = EncodeAreaStream(areas);
  ULONG done = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
}

std::vector<SavedArea> ReadAreaStream(IStream* stream) {
  std::vector<SavedArea> areas;
  if (!stream) return areas;
  BoundedReader in(stream);
  std::uint32_t version = 0;
  std::uint32_t count = 0;
  if (!in.U32(&version) || version != kExportStreamVersion) return areas;
  // The count is held to what the remaining bytes could contain at the smallest record size: with
  // 48 bytes left, at most 48 / 24 = 2 records are accepted.
  if (!in.U32(&count) || count > in.left() / kMinRecordBytes) return areas;
  for (std::uint32_t i = 0; i < count; ++i) {
    SavedArea a;
    if (!in.U32(&a.rect.xmin) || !in.U32(&a.rect.ymin) || !in.U32(&a.rect.xmax) || !in.U32(&a.rect.ymax) ||
        !in.Text(&a.text1) || !in.Text(&a.text2))
      break;
    // Reached only when the whole record was read. A record cut short ends the loop, and the ones
    // before it are kept.
    areas.push_back(std::move(a));
  }
  return areas;
}

std::vector<SavedArea> LoadAreaList(IStorage* storage) {
  if (!storage) return {};
  const std::u16string storageName = platform::Widen(kExportStorageName);
  const std::u16string streamName = platform::Widen(kExportStreamName);
  IStorage* sub = nullptr;
  if (FAILED(storage->OpenStorage(storageName.c_str(), nullptr, kExportLoadMode, nullptr, 0, &sub)) || !sub)
    return {};
  ComPtr<IStorage> subHeld;
  subHeld.Adopt(sub);
  IStream* stream = nullptr;
  if (FAILED(sub->OpenStream(streamName.c_str(), nullptr, kExportLoadMode, 0, &stream)) || !stream) return {};
  ComPtr<IStream> streamHeld;
  streamHeld.Adopt(stream);
  return ReadAreaStream(stream);
}
