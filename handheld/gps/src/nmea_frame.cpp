#include "nmea_frame.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ztgps::nmea {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::uint8_t kWakeWord[8] = {'A', 'S', 'T', 'R', 'A', 'L', '\r', '\n'};

// The ordinary body bytes from p: how many come before the first CR, LF or
// '*' (at most `limit`), and their xor in *x. Sixteen bytes are looked at
// together; no branch depends on where in them the stop lies.
std::size_t ScanBody(const std::uint8_t* p, std::size_t limit, std::uint8_t* x) {
  std::size_t i = 0;
  std::uint8_t acc = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), star = _mm_set1_epi8('*');
  __m128i folded = _mm_setzero_si128();
  for (; i + 16 <= limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, star));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) {
      const auto k = static_cast<std::size_t>(__builtin_ctz(mask));
      for (std::size_t j = 0; j < k; ++j) acc ^= p[i + j];
      i += k;
      limit = i;  // found: the loops below end at once
      break;
    }
    folded = _mm_xor_si128(folded, v);
  }
  // The sixteen lanes of the xor folded into one byte.
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 8));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 4));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 2));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 1));
  acc ^= static_cast<std::uint8_t>(_mm_cvtsi128_si32(folded));
#endif
  for (; i < limit; ++i) {
    const std::uint8_t b = p[i];
    if (b == '\r' || b == '\n' || b == '*') break;
    acc ^= b;
  }
  *x = acc;
  return i;
}

// The window of the wake word (the assembly buffer's first eight bytes)
// after hunting over `count` bytes, each shifted in last. True, with the
// index of the byte that completed it, when the window read the wake word
// after one of them; the window then stands as it was after that byte.
bool HuntOver(std::uint8_t* window, const std::uint8_t* run, std::size_t count, std::size_t* completedAt) {
  // The first seven shifts still hold bytes of the old window.
  std::size_t j = 0;
  for (; j < count && j < 7; ++j) {
    std::memmove(window, window + 1, 7);
    window[7] = run[j];
    if (std::memcmp(window, kWakeWord, 8) == 0) {
      *completedAt = j;
      return true;
    }
  }
  if (j == count) return false;
  // From then on the window is the run's last eight bytes: only an LF can end
  // the word.
  for (const std::uint8_t* lf = run + j; (lf = static_cast<const std::uint8_t*>(std::memchr(lf, '\n', count - (lf - run)))) != nullptr; ++lf) {
    if (std::memcmp(lf - 7, kWakeWord, 8) == 0) {
      std::memcpy(window, lf - 7, 8);
      *completedAt = static_cast<std::size_t>(lf - run);
      return true;
    }
  }
  std::memcpy(window, run + count - 8, 8);
  return false;
}

}  // namespace

std::size_t StoredForm(const std::uint8_t* raw, std::size_t rawLength, std::uint8_t* out, std::size_t most) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < rawLength && k < most; ++i) {
    if (raw[i] == '*') {
      i += 2;  // the checksum characters are not stored
      continue;
    }
    out[k++] = raw[i];
  }
  return k;
}

FramedPacket FrameBlock(const FramingRefs& f, const std::uint8_t* p, std::size_t n) {
  FramedPacket out;
  std::uint16_t state = f.state, count = f.count, digit = f.digitIndex;
  std::uint8_t checksum = f.checksum;
  std::uint8_t* const a = f.assembly;
  // A sentence whose '$' lies in this block is not copied into the assembly
  // buffer as it goes: `began` is where its '$' lies (kNone for a sentence
  // begun in an earlier block, which the buffer holds).
  std::size_t began = kNone;
  std::size_t firstStar = kNone, crAt = kNone;
  int stars = 0;
  auto keep = [&]() {
    f.state = state;
    f.count = count;
    f.digitIndex = digit;
    f.checksum = checksum;
  };
  // A sentence of this block dropped before byte `end`: the window starts
  // from the first bytes stored of it, as the buffer would hold them.
  auto dropped = [&](std::size_t end) {
    if (began != kNone) StoredForm(p + began, end - began, a, count < 8 ? count : 8);
    began = kNone;
  };
  // A byte seen while hunting; true when it completed the wake word.
  auto hunt = [&](std::uint8_t b) {
    std::memmove(a, a + 1, 7);
    a[7] = b;
    return std::memcmp(a, kWakeWord, 8) == 0;
  };
  auto wakeWord = [&](std::size_t usedUpTo) {
    keep();
    out.used = usedUpTo;
    out.length = 8;
    return out;
  };

  std::size_t i = 0;
  while (i < n) {
    switch (state) {
      case kFrameBody: {
        const std::size_t room = count < kMaxBody ? kMaxBody - count : 0;
        const std::size_t limit = n - i < room ? n - i : room;
        std::uint8_t x = 0;
        const std::size_t k = ScanBody(p + i, limit, &x);
        checksum ^= x;
        if (began == kNone) std::memcpy(a + count, p + i, k);
        count = static_cast<std::uint16_t>(count + k);
        i += k;
        if (i == n) break;
        const std::uint8_t b = p[i];
        if (count >= kMaxBody || b == '\n') {
          state = kFrameHunting;  // over-long or broken by a line feed: dropped
          dropped(i);
          ++i;
          if (hunt(b)) return wakeWord(i);
        } else if (b == '\r') {
          if (began == kNone) a[count] = b;
          ++count;
          crAt = i++;
          state = kFrameAfterCr;
        } else {  // '*'
          if (stars++ == 0) firstStar = i;
          ++i;
          state = kFrameChecksum;
          digit = 0;
        }
        break;
      }
      case kFrameChecksum: {
        const std::uint8_t b = p[i];
        if (digit < 2) f.checksumChars[digit] = static_cast<char>(b);
        if (digit >= 1) {
          const bool match = f.checksumChars[0] == kHex[checksum >> 4] && f.checksumChars[1] == kHex[checksum & 0x0F];
          state = match ? kFrameBody : kFrameHunting;
        }
        ++digit;
        if (state == kFrameHunting) {
          dropped(i);
          ++i;
          if (hunt(b)) return wakeWord(i);
        } else {
          ++i;
        }
        break;
      }
      case kFrameAfterCr: {
        const std::uint8_t b = p[i];
        if (b == '\n' && count < kAssemblySize) {
          if (began == kNone) a[count] = b;
          ++count;
          state = kFrameHunting;
          out.used = ++i;
          out.length = count;
          if (began != kNone) {
            out.raw = p + began;
            out.rawLength = i - began;
            // The window (should hunting bytes follow) starts from the
            // packet's first bytes.
            StoredForm(out.raw, out.rawLength, a, count < 8 ? count : 8);
            if (stars == 0 || (stars == 1 && firstStar + 3 == crAt)) {
              out.plain = true;
              out.fields = (stars == 0 ? crAt : firstStar) - began;
            }
          }
          keep();
          return out;
        }
        state = kFrameHunting;
        dropped(i);
        ++i;
        if (hunt(b)) return wakeWord(i);
        break;
      }
      default: {
        // Hunting: every byte up to the next '$' only moves the window.
        const void* dollar = std::memchr(p + i, '$', n - i);
        const std::size_t at = dollar ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(dollar) - p) : n;
        if (at > i) {
          state = kFrameHunting;
          std::size_t completed = 0;
          if (HuntOver(a, p + i, at - i, &completed)) return wakeWord(i + completed + 1);
          i = at;
          if (i == n) break;
        }
        began = i++;
        count = 1;
        checksum = 0;
        stars = 0;
        firstStar = crAt = kNone;
        state = kFrameBody;
        break;
      }
    }
  }
  // The block ends inside a sentence of its own: what is stored of it so far
  // goes into the buffer, where the next block goes on with it.
  if (began != kNone) StoredForm(p + began, n - began, a, count);
  keep();
  out.used = n;
  return out;
}

}  // namespace ztgps::nmea
