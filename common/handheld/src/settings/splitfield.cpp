// The field splitter of the settings' list values.
#include <algorithm>
#include <cstring>

#include "handheld/handheldsettings.h"

// Returns the offset just past the field's separator, or the length plus one for the last field,
// and -1 when there is no field `n`: "a,b" gives 2 for field 0 and 4 for field 1.
int SplitField(const char* text, char* out, std::size_t outSize, int n, char separator) {
  if (out && outSize > 0) out[0] = '\0';
  if (!text || n < 0) return -1;
  const std::size_t length = std::strlen(text);
  std::size_t start = 0;
  for (int skipped = 0; skipped < n; ++skipped) {
    const void* found = std::memchr(text + start, separator, length - start);
    if (!found) return -1;
    start = static_cast<std::size_t>(static_cast<const char*>(found) - text) + 1;
  }
  const void* next = std::memchr(text + start, separator, length - start);
  const std::size_t end = next ? static_cast<std::size_t>(static_cast<const char*>(next) - text) : length;
  if (out && outSize > 0) {
    // Cutting the copy does not change the result, which follows the field's full length.
    const std::size_t copied = std::min(end - start, outSize - 1);
    std::memcpy(out, text + start, copied);
    out[copied] = '\0';
  }
  return static_cast<int>(end + 1);
}
