// The bounded reader of a map's place list and the name score.
#include <algorithm>
#include <cctype>

#include "search/search.h"

namespace maplib::search {
namespace {

// Reads a place list out of raw section bytes and scores how well a name fits a search pattern.
// PlaceListOf checks the header and cuts the entry count to what fits; PlaceEntry then yields an
// entry's three offsets, which PlaceName turns into text after its own bounds check.
// NameMatchScore stands apart from the list and gives lower scores to better matches.
UInt16 BE16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }

}  // namespace

PlaceList PlaceListOf(const UInt8* data, UInt16 length) {
  PlaceList l;
  if (!data || length < 8) return l;
  l.data = data;
  l.length = length;
  l.states = BE16(data);
  const UInt16 claimed = BE16(data + 6);
  // Entries take 6 bytes each after an 8-byte header, so a length of 30 holds at most (30 - 8) / 6
  // = 3, whatever the list claims.
  l.entries = static_cast<UInt16>(std::min<std::size_t>(claimed, (length - 8u) / 6u));
  return l;
}

bool PlaceEntry(const PlaceList& l, UInt16 i, UInt16 offsets[3]) {
  if (i >= l.entries) return false;
  const UInt8* e = l.data + 8 + 6u * i;
  for (int k = 0; k < 3; ++k) offsets[k] = BE16(e + 2 * k);
  return true;
}

bool PlaceName(const PlaceList& l, UInt16 offset, std::string* out) {
  if (!l.data || offset >= l.length) return false;
  const UInt8 n = l.data[offset];
  if (std::size_t{offset} + 1 + n > l.length) return false;
  out->assign(reinterpret_cast<const char*>(l.data + offset + 1), n);
  return true;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Narrow(const WChar* s) {
  std::string r;
  if (!s) return r;
  for (; *s; ++s) r.push_back(static_cast<char>(*s & 0xFF));
  return r;
}

bool NameMatchScore(const char* pattern, std::size_t p, const char* text, std::size_t t, UInt16* score) {
  if (p == 0) {
    *score = 0;
    return true;
  }
  if (t == 0) {
    *score = 65535;
    return false;
  }
  auto same = [&](std::size_t j, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) {
      if (std::tolower(static_cast<unsigned char>(pattern[i])) != std::tolower(static_cast<unsigned char>(text[j + i])))
        return false;
    }
    return true;
  };
  std::size_t k = std::min<std::size_t>({p, t, 3});
  std::size_t j = 0, w = 0, v = 0;
  bool found = false;
  std::size_t bestJ = 0, bestK = 0, bestW = 0, bestV = 0;
  // A longer prefix replaces the best match, but one of equal length further on does not, because
  // k has already grown. Testing k <= t first keeps t - k from wrapping.
  while (k <= t && j <= t - k) {
    if (same(j, k)) {
      found = true;
      bestJ = j;
      bestK = k;
      bestW = w;
      bestV = v;
      if (k >= p) break;
      ++k;  // try one more character from this position on
      continue;
    }
    const char c = text[j];
    w = c == ' ' ? 0 : w + 1;
    v = c == '|' ? 0 : v + 1;
    ++j;
  }
  if (!found) return false;
  std::size_t end = bestJ + bestK;
  while (end < t && text[end] != ' ') ++end;
  const std::size_t r = end - (bestJ + bestK);
  // This is 50 per unmatched pattern character, 40 per character into the word, 10 per character
  // into the '|' part and 5 per character left before the next space. "main" in "North Main" gives
  // 10 * 6 = 60.
  const std::uint64_t s = 5 * (2 * (5 * std::uint64_t(p - bestK) + 4 * bestW + bestV) + r);
  *score = static_cast<UInt16>(std::min<std::uint64_t>(s, 65535));
  return true;
}

}  // namespace maplib::search
