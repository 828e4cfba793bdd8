// Group name pools and header section buffers.
#include "export/cmapgroups.h"

#include <algorithm>
#include <array>

#include "handheld/palmdatabase.h"
#include "platform/bytes.h"

namespace cmap {

// Gives the index of the triple of string offsets, adding strings and triple as needed. On -1
// nothing has changed, because the pools, triples_ and data_ are touched only after the last limit
// check.
int GroupSummary::AddNames(const char* first, const char* second, const char* third) {
  const char* given[3] = {first, second, third};
  if (!first || !second || !third) return -1;
  std::array<std::uint16_t, 3> offsets{};
  std::string names[3];
  bool found[3] = {false, false, false};
  std::size_t grow = 0;
  for (int k = 0; k < 3; ++k) {
    // Data stores a string's length in one byte, so longer names are cut before the search. Names
    // that agree in their first 255 bytes share one string.
    names[k] = std::string(given[k]).substr(0, 255);
    const Pool& pool = pools_[k];
    std::size_t at = 0;
    for (const std::string& s : pool.strings) {
      if (s == names[k]) {
        found[k] = true;
        break;
      }
      // A string takes its length byte and its characters: after "A" and "Main" the next one
      // starts at 2 + 5 = 7. When nothing matches, `at` ends where the new string will be
      // appended.
      at += s.size() + 1;
    }
    if (!found[k]) {
      if (pool.strings.size() >= kMaxStrings) return -1;
      grow += names[k].size() + 1;
    }
    offsets[k] = static_cast<std::uint16_t>(at);
  }
  // A triple can repeat only when all three strings were already there.
  if (found[0] && found[1] && found[2]) {
    auto it = std::find(triples_.begin(), triples_.end(), offsets);
    if (it != triples_.end()) return static_cast<int>(it - triples_.begin());
  }
  if (triples_.size() >= kMaxTriples) return -1;
  // Every offset and record 0 itself must stay within 16 bits.
  if (data_ + 6 + grow > kMaxData) return -1;
  triples_.push_back(offsets);
  data_ += 6 + grow;
  for (int k = 0; k < 3; ++k) {
    if (found[k]) continue;
    pools_[k].bytes += names[k].size() + 1;
    pools_[k].strings.push_back(names[k]);
  }
  return static_cast<int>(triples_.size() - 1);
}

std::vector<std::uint8_t> GroupSummary::Data() const {
  platform::ByteWriter w;
  for (const Pool& p : pools_) w.BE16(static_cast<std::uint16_t>(p.strings.size()));
  w.BE16(static_cast<std::uint16_t>(triples_.size()));
  // Four count words, then 6 bytes per triple: with two triples the strings start at 20. The pools
  // follow one another, so the second and third names also add the sizes of the pools before
  // theirs.
  const std::size_t base = 8 + 6 * triples_.size();
  for (const auto& t : triples_) {
    w.BE16(static_cast<std::uint16_t>(base + t[0]));
    w.BE16(static_cast<std::uint16_t>(base + pools_[0].bytes + t[1]));
    w.BE16(static_cast<std::uint16_t>(base + pools_[0].bytes + pools_[1].bytes + t[2]));
  }
  for (const Pool& p : pools_) {
    for (const std::string& s : p.strings) {
      w.U8(static_cast<std::uint8_t>(s.size()));
      w.Bytes(s.data(), s.size());
    }
  }
  if (w.size() & 1) w.U8(0);
  return std::move(w.bytes());
}

std::size_t GroupSummary::Write(CPalmDatabase& db) const {
  const std::vector<std::uint8_t> data = Data();
  db.Write(data.data(), static_cast<std::uint32_t>(data.size()));
  return data.size();
}

void GroupSummary::Reset() {
  triples_.clear();
  for (Pool& p : pools_) p = Pool{};
  // The four count words that Data writes even when there are no triples.
  data_ = 8;
}

void SectionBuffer::Align() {
  if (bytes_.size() & 1) bytes_.push_back(0);
}

void SectionBuffer::PushWord(std::uint16_t v) {
  Align();
  std::uint8_t b[2];
  platform::PutBE16(b, v);
  bytes_.insert(bytes_.end(), b, b + 2);
}

void SectionBuffer::PushDWord(std::uint32_t v) {
  Align();
  std::uint8_t b[4];
  platform::PutBE32(b, v);
  bytes_.insert(bytes_.end(), b, b + 4);
}

void SectionBuffer::PushRect(const geoRect& r) {
  PushDWord(r.xmin);
  PushDWord(r.ymin);
  PushDWord(r.xmax);
  PushDWord(r.ymax);
}

// Overwrites the first four bytes with the tag and the length after them, so those four must
// already be in the buffer.
const std::vector<std::uint8_t>& SectionBuffer::Finish() {
  platform::PutBE16(bytes_.data(), tag_);
  platform::PutBE16(bytes_.data() + 2, static_cast<std::uint16_t>(bytes_.size() - 4));
  return bytes_;
}

}  // namespace cmap
