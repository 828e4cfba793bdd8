// String resources and the byte-count text.
#include <cstring>

#include "export/util/strings.h"
#include "panekit/panekit.h"

namespace {

constexpr int kStringChars = 256;

HINSTANCE g_stringModule = nullptr;

// The module's string `id` into `buffer` of `size` characters, narrowed to
// 8 bits; "" when the module has no such string.
void LoadNarrow(UINT id, char* buffer, int size) {
  char16_t wide[kStringChars] = {};
  const int n = LoadStringW(g_stringModule, id, wide, size < kStringChars ? size : kStringChars);
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(wide[i] & 0xFF);
  buffer[n > 0 ? n : 0] = '\0';
}

}  // namespace

void SetStringModule(HINSTANCE module) { g_stringModule = module; }
HINSTANCE StringModule() { return g_stringModule; }

void LoadStringText(UINT id, std::string& out) {
  char buffer[kStringChars] = {};
  LoadNarrow(id, buffer, kStringChars);
  out = buffer;
}

void LoadCString(UINT id, CString& out) {
  LoadNarrow(id, out.GetBuffer(kStringChars), kStringChars);
  out.ReleaseBuffer();
}

void AppendByteCount(std::string& text, std::uint32_t bytes) {
  text += PanekitFormatByteSpace(static_cast<double>(bytes), 0, 2, 0);
}

bool WithinTolerance(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance) {
  return (a > b ? a - b : b - a) < tolerance;
}
