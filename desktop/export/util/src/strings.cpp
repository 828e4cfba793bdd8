// String resources and the byte-count text.
#include <cstring>

#include "export/util/strings.h"
#include "panekit/panekit.h"

namespace {

constexpr int kStringChars = 256;

HINSTANCE g_stringModule = nullptr;

}  // namespace

void SetStringModule(HINSTANCE module) { g_stringModule = module; }
HINSTANCE StringModule() { return g_stringModule; }

void LoadStringText(UINT id, std::string& out) {
  // The zeroes matter when nothing is loaded: the buffer then still reads as an empty text.
  char buffer[kStringChars] = {};
  LoadStringA(g_stringModule, id, buffer, kStringChars);
  out = buffer;
}

void LoadCString(UINT id, CString& out) {
  LoadStringA(g_stringModule, id, out.GetBuffer(kStringChars), kStringChars);
  // Sets the length again from the zero in the buffer, as GetBuffer's writer bypassed it.
  out.ReleaseBuffer();
}

void AppendByteCount(std::string& text, std::uint32_t bytes) {
  text += PanekitFormatByteSpace(static_cast<double>(bytes), 0, 2, 0);
}

bool WithinTolerance(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance) {
  // Subtracting the smaller from the larger keeps the unsigned result from wrapping; tolerance 0
  // rejects even equal values.
  return (a > b ? a - b : b - a) < tolerance;
}
