// Identifier text at run time.
#include <string_view>

#include "platform/com.h"
#include "platform/wtext.h"

namespace {

HRESULT Parse(LPCOLESTR text, GUID* out, HRESULT refusal) {
  if (!out) return E_POINTER;
  if (!text) return refusal;
  // Read no further than one character past the form's length: a longer
  // text is refused without walking all of it.
  std::size_t n = 0;
  while (n <= platform::com::kGuidTextLength && text[n]) ++n;
  GUID g{};
  if (!platform::com::ParseGuid(std::u16string_view(text, n), &g)) return refusal;
  *out = g;
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) { return Parse(text, out, CO_E_CLASSSTRING); }

HRESULT IIDFromString(LPCOLESTR text, IID* out) { return Parse(text, out, E_INVALIDARG); }

int StringFromGUID2(REFGUID guid, LPOLESTR out, int size) {
  constexpr int kNeeded = static_cast<int>(platform::com::kGuidTextLength) + 1;
  if (!out || size < kNeeded) return 0;
  char16_t text[kNeeded];
  platform::com::FormatGuid(guid, text);
  for (int i = 0; i < kNeeded; ++i) out[i] = text[i];
  return kNeeded;
}
