/*
 * Moves single values between a registry key the caller has opened and plain memory, and converts
 * or copies texts within fixed limits. The readers compare the size the registry reports with
 * their buffer before they hand anything over. The writers produce the same layouts that the
 * readers expect.
 */
#include "registryvalues.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace handheld_settings {

bool ReadNumber(HKEY key, const char* name, std::uint32_t* out) {
  if (!key) return false;
  BYTE bytes[4] = {};
  DWORD size = sizeof bytes;
  // `size` goes in as the buffer's capacity and comes back as the stored length: a longer value
  // fails the call, a shorter one the size test.
  if (RegQueryValueExA(key, name, nullptr, nullptr, bytes, &size) != 0 || size != sizeof bytes) return false;
  *out = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

bool ReadText(HKEY key, const char* name, char* out, std::size_t size) {
  if (!key || !out || size == 0) return false;
  std::vector<char> text(size);
  DWORD got = static_cast<DWORD>(size);
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &got) != 0)
    return false;
  const auto end = text.begin() + got;
  const auto zero = std::find(text.begin(), end, '\0');
  if (zero == end && got == size) return false;  // fills the buffer with no room for its end
  // With `size` 4, a stored "abc" without a zero gives 3, which leaves out[3] for the terminator.
  const auto length = static_cast<std::size_t>(zero - text.begin());
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return true;
}

void WriteNumber(HKEY key, const char* name, std::uint32_t value) {
  if (!key) return;
  // Lowest byte first whatever the host's order, as ReadNumber puts it together: 0x12345678
  // becomes 78 56 34 12.
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
}

void WriteText(HKEY key, const char* name, const char* text) {
  if (!key || !text) return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

int ParseInt(const char* text) {
  if (!text) return 0;
  const long long v = std::strtoll(text, nullptr, 10);
  // "3000000000" fits long long and is held to 2147483647 here; longer digit runs already stop at
  // strtoll's own limits.
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void CopyText(char* out, std::size_t size, const char* text) {
  if (!out || size == 0) return;
  const std::size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace handheld_settings
