// The display list's memory (symGetDListMem), counted over a pick of the
// last draw.
#include <cstring>

#include "ztsym/ztsym.h"

namespace {

constexpr std::int64_t kRecordBytes = 31 * 4;
constexpr std::int64_t kAddressBytes = 4 * 4;
constexpr std::int64_t kPointBytes = 8;

std::int64_t HeldBytes(const pkallData& r) {
  std::int64_t n = kRecordBytes;
  // Offset of the next text. Each step includes the terminator, so "Lake" and "Blue" start at 0
  // and 5 and add 10 bytes.
  std::size_t at = 0;
  for (std::int32_t i = 0; r.texts != nullptr && i < r.textCount; ++i) {
    const std::size_t length = std::strlen(r.texts + at) + 1;
    n += static_cast<std::int64_t>(length);
    at += length;
  }
  if (r.address != nullptr) n += kAddressBytes;
  // Points count only for the two kinds that use them, whatever the other records carry in these
  // fields.
  if ((r.kind == kSymLine || r.kind == kSymArea) && r.points != nullptr && r.pointCount > 0)
    n += kPointBytes * r.pointCount;
  if (r.kind == kSymText && r.label != nullptr) n += static_cast<std::int64_t>(std::strlen(r.label)) + 1;
  return n;
}

}  // namespace

std::int64_t symGetDListMem(symContext* context) {
  symPick pick = symCreatePickAll(context, nullptr);
  if (pick == nullptr) return 0;
  std::int64_t total = 0;
  pkallData record{};
  // Each record's pointers lead into the draw that the pick holds, so the pick is closed only
  // after the last record is measured.
  for (int end = symPickFirst(pick, &record); end == 0; end = symPickNext(pick, &record)) total += HeldBytes(record);
  symClosePickAll(pick);
  return total;
}
