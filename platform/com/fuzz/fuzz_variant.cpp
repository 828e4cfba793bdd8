// Any bytes as text, twice (pairs of bytes as 16-bit characters, and each
// byte as one character by the 8-bit rule), read as a BSTR and as
// identifier text. The BSTR goes into every type and back: a conversion
// that succeeds must give a value that survives the way back to text and
// again; an identifier that parses must print and parse to itself. The
// sanitizers watch for overruns and leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/variant.h"
#include "platform/wtext.h"

namespace {

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_UI1, VT_ERROR};

bool Same(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_I4:
      return a.lVal == b.lVal;
    case VT_R8:
      return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_BOOL:
      return a.boolVal == b.boolVal;
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_BSTR:
      return platform::com::BstrView(a.bstrVal) == platform::com::BstrView(b.bstrVal);
    default:
      return true;
  }
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void Types(BSTR text) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = text;  // owned by `source` from here
  for (VARTYPE vt : kTypes) {
    VARIANT value, back, again;
    VariantInit(&value);
    VariantInit(&back);
    VariantInit(&again);
    if (SUCCEEDED(VariantChangeType(&value, &source, 0, vt))) {
      Check(value.vt == vt);
      Check(vt != VT_EMPTY && vt != VT_ERROR);
      // Its text, and from the text the same value again.
      Check(SUCCEEDED(VariantChangeType(&back, &value, 0, VT_BSTR)));
      Check(SUCCEEDED(VariantChangeType(&again, &back, 0, vt)));
      Check(Same(value, again));
      // An integer read from the text is the text's double, rounded.
      if (vt == VT_I4) {
        VARIANT viaDouble;
        VariantInit(&viaDouble);
        Check(SUCCEEDED(VariantChangeType(&viaDouble, &source, 0, VT_R8)));
        Check(SUCCEEDED(VariantChangeType(&viaDouble, &viaDouble, 0, VT_I4)));
        Check(viaDouble.lVal == value.lVal);
      }
    }
    VariantClear(&value);
    VariantClear(&back);
    VariantClear(&again);
  }
  VariantClear(&source);
}

void Identifier(const char16_t* text) {
  CLSID id{};
  if (CLSIDFromString(text, &id) != S_OK) return;
  char16_t printed[39];
  Check(StringFromGUID2(id, printed, 39) == 39);
  for (int i = 0; i < 38; ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
    Check(printed[i] == c);
  }
  CLSID again{};
  Check(CLSIDFromString(printed, &again) == S_OK && again == id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string pairs(size / 2, u'\0');
  if (!pairs.empty()) std::memcpy(pairs.data(), data, pairs.size() * 2);
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  Types(SysAllocStringLen(pairs.data(), static_cast<UINT>(pairs.size())));
  Types(platform::com::BstrFromNarrow(bytes));
  const std::u16string widened = platform::Widen(bytes);
  Identifier(pairs.c_str());
  Identifier(widened.c_str());

  // The 8-bit parse and the 16-bit parse of the same text agree.
  GUID narrow{}, wide{};
  Check(platform::com::ParseGuid(std::string_view(bytes), &narrow) ==
        platform::com::ParseGuid(std::u16string_view(widened), &wide));
  Check(narrow == wide);
  return 0;
}
