// VARIANT: clearing, copying and the one conversion table (see variant.h).
#include "platform/variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// Implements the VARIANT calls and, on top of them, the Variant class that owns its value.
// VariantChangeType has Convert build the result in a separate variant: AsNumber brings the source
// to an integer or double, and ToRange rounds and checks it for the integer targets, while ToText
// handles text. Variant's conversions go through the same path and pass results to Check. The tag
// `vt` decides which member is valid and whether a string has to be freed, so a VARIANT must be
// initialised before it is cleared or copied into.
bool Known(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_R8:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UI1:
      return true;
    default:
      return false;
  }
}

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// A source value as a number: integers exactly, R8 as it is.
struct Number {
  // Tells which of the two values below counts: `i` when true, `d` when false.
  bool integral = true;
  std::int64_t i = 0;
  double d = 0;
};

// Rounds to the nearest integer, a half to the even neighbour.
double RoundHalfEven(double d) {
  // floor goes down for negatives too, so the fraction lies from 0 up to 1. 2.5 gives 2 and 3.5
  // gives 4; -2.5 has down = -3, which is odd, and gives -2.
  const double down = std::floor(d);
  const double fraction = d - down;
  if (fraction < 0.5) return down;
  if (fraction > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// The number as an integer within [low, high], or DISP_E_OVERFLOW.
HRESULT ToRange(const Number& n, std::int64_t low, std::int64_t high, std::int64_t* out) {
  std::int64_t v = n.i;
  if (!n.integral) {
    // Infinity and NaN have no integer value, and converting them to one would be undefined.
    if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
    const double r = RoundHalfEven(n.d);
    // Rounding comes before the range test: for 0 to 255, 255.4 gives 255 and passes, while 255.5
    // rounds to the even 256 and overflows. The test is made on doubles so that the cast below is
    // defined.
    if (r < static_cast<double>(low) || r > static_cast<double>(high)) return DISP_E_OVERFLOW;
    v = static_cast<std::int64_t>(r);
  }
  if (v < low || v > high) return DISP_E_OVERFLOW;
  *out = v;
  return S_OK;
}

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Parses the text as one decimal number (see variant.h).
HRESULT ParseNumber(std::u16string_view text, double* out) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  std::string s;
  s.reserve(text.size());
  for (char16_t c : text) {
    // Refusing embedded zeros and non-ASCII characters makes the narrowing cast below lossless.
    if (c == 0 || c > 0x7F) return DISP_E_TYPEMISMATCH;
    s.push_back(static_cast<char>(c));
  }
  std::size_t at = 0;
  bool negative = false;
  // The sign is read by hand because std::from_chars does not accept a leading '+'.
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
  const std::size_t mantissa = at;
  std::size_t digits = 0;
  long long significant = 0;  // digits before the point, leading zeros left out
  long long leadingFractionZeros = 0;
  bool seenNonZero = false, afterPoint = false;
  for (; at < s.size(); ++at) {
    const char c = s[at];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!Digit(c)) break;
    // Counts zeros as well, so that "0" and ".0" pass the test below while "." does not.
    ++digits;
    if (c != '0') seenNonZero = true;
    if (!afterPoint && seenNonZero) ++significant;
    if (afterPoint && !seenNonZero) ++leadingFractionZeros;
  }
  // Also turns away "inf" and "nan", which std::from_chars would accept.
  if (digits == 0) return DISP_E_TYPEMISMATCH;
  long long exponent = 0;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    bool expNegative = false;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) expNegative = s[at++] == '-';
    const std::size_t expStart = at;
    // Digits go on being read after the exponent reaches 1000000000 but no longer add to it, so it
    // stays below 10^10 and cannot overflow.
    for (; at < s.size() && Digit(s[at]); ++at)
      if (exponent < 1000000000) exponent = exponent * 10 + (s[at] - '0');
    if (at == expStart) return DISP_E_TYPEMISMATCH;
    if (expNegative) exponent = -exponent;
  }
  // The whole text has to be used up: "12x" or "1 2" is no number.
  if (at != s.size()) return DISP_E_TYPEMISMATCH;
  if (!seenNonZero) {  // zero, whatever its exponent
    *out = negative ? -0.0 : 0.0;
    return S_OK;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data() + mantissa, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large, or too small, for a double: which one the decimal
    // magnitude tells (digits before the point, or zeros after it).
    const long long magnitude = exponent + (significant > 0 ? significant : -leadingFractionZeros);
    // For "1e400" the magnitude is 400 + 1 = 401, an overflow. For "0.001e-400" it is -400 - 2 =
    // -402, so the value becomes zero with the sign kept.
    if (magnitude > 0) return DISP_E_OVERFLOW;
    value = 0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return DISP_E_TYPEMISMATCH;
  }
  *out = negative ? -value : value;
  return S_OK;
}

HRESULT AsNumber(const VARIANT& v, Number* n) {
  switch (v.vt) {
    case VT_EMPTY:
      *n = Number{};
      return S_OK;
    case VT_I4:
      *n = Number{true, v.lVal, 0};
      return S_OK;
    case VT_UI1:
      *n = Number{true, v.bVal, 0};
      return S_OK;
    // True counts as -1, whichever nonzero value boolVal holds.
    case VT_BOOL:
      *n = Number{true, v.boolVal ? -1 : 0, 0};
      return S_OK;
    case VT_R8:
      *n = Number{false, 0, v.dblVal};
      return S_OK;
    case VT_BSTR: {
      double d = 0;
      // Text becomes a double even when it looks whole, so "2.5" to I4 is rounded just as the R8
      // value 2.5 is.
      if (HRESULT hr = ParseNumber(platform::com::BstrView(v.bstrVal), &d); FAILED(hr)) return hr;
      *n = Number{false, 0, d};
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

BSTR Allocate(std::string_view ascii) { return platform::com::BstrFromNarrow(ascii); }

// The decimal text of a source that is not a BSTR.
HRESULT ToText(const VARIANT& v, BSTR* out) {
  char buffer[64];
  std::to_chars_result r{};
  switch (v.vt) {
    case VT_EMPTY:
      *out = Allocate("");
      return *out ? S_OK : E_OUTOFMEMORY;
    case VT_I4:
      r = std::to_chars(buffer, buffer + sizeof buffer, v.lVal);
      break;
    case VT_UI1:
      r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(v.bVal));
      break;
    case VT_BOOL:
      r = std::to_chars(buffer, buffer + sizeof buffer, v.boolVal ? -1 : 0);
      break;
    case VT_R8:
      // Infinity and NaN have no text form here, though Convert still copies them from R8 to R8.
      if (!std::isfinite(v.dblVal)) return DISP_E_OVERFLOW;
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // so 0.1 gives "0.1".
      r = std::to_chars(buffer, buffer + sizeof buffer, v.dblVal);
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  if (r.ec != std::errc()) return DISP_E_OVERFLOW;
  *out = Allocate(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Converts into a fresh variant; the source is never changed.
HRESULT Convert(const VARIANT& src, VARTYPE vt, VARIANT* out) {
  if (!Known(src.vt) || !Known(vt)) return DISP_E_BADVARTYPE;
  *out = Empty();
  // Stands before the type test below, so an error or empty value can still be converted to its
  // own type.
  if (src.vt == vt) return VariantCopy(out, &src);
  if (vt == VT_EMPTY || vt == VT_ERROR || src.vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) {
    BSTR text = nullptr;
    if (HRESULT hr = ToText(src, &text); FAILED(hr)) return hr;
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
  }
  Number n;
  if (HRESULT hr = AsNumber(src, &n); FAILED(hr)) return hr;
  std::int64_t i = 0;
  switch (vt) {
    case VT_I4:
      if (HRESULT hr = ToRange(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &i);
          FAILED(hr))
        return hr;
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(i);
      return S_OK;
    case VT_UI1:
      if (HRESULT hr = ToRange(n, 0, 255, &i); FAILED(hr)) return hr;
      out->vt = VT_UI1;
      out->bVal = static_cast<BYTE>(i);
      return S_OK;
    case VT_R8:
      out->vt = VT_R8;
      out->dblVal = n.integral ? static_cast<double>(n.i) : n.d;
      return S_OK;
    case VT_BOOL:
      out->vt = VT_BOOL;
      // Tests the value without rounding: 0.4 is true here although it becomes 0 as an I4. NaN
      // counts as true.
      out->boolVal = (n.integral ? n.i != 0 : n.d != 0 || std::isnan(n.d)) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    default:
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace

// Overwrites without freeing, so it suits fresh memory or a variant whose string now belongs
// elsewhere; VariantClear is for one still in use.
void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // An unknown tag is refused before anything changes, as there is no telling what the variant
  // owns.
  if (!Known(v->vt)) return DISP_E_BADVARTYPE;
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  // Checked before the destination is cleared, so a bad source leaves the old value in place.
  if (!Known(src->vt)) return DISP_E_BADVARTYPE;
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  *dest = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    // After the plain copy both variants point at the source's string, so the destination needs
    // its own. Copying by length keeps embedded zeros.
    dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!dest->bstrVal) {
      // Reset with VariantInit and not VariantClear, so a failed copy ends up empty.
      VariantInit(dest);
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

// Source and destination may be the same variant, because the result is complete before the
// destination is cleared. The flags argument is ignored.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  VARIANT converted;
  if (HRESULT hr = Convert(*src, vt, &converted); FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  // A destination with an unknown tag cannot be cleared, so the finished result is freed instead
  // of handed over. On success its string passes to the destination with the plain copy.
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  *dest = converted;
  return S_OK;
}

namespace platform::com {

Variant::Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}

Variant::Variant(const VARIANT& other) {
  // VariantCopy clears its destination first, so this has to be a valid empty variant before the
  // call.
  VariantInit(this);
  Check(VariantCopy(this, &other));
}

// Takes over the bits, then empties the source; otherwise both would own the same string and free
// it twice.
Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) Check(VariantCopy(this, &other));
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test, a self-move would clear the value and then copy what was left.
  if (this != &other) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = other;
    VariantInit(&other);
  }
  return *this;
}

namespace {
// Serves the types whose value sits inside the variant. The text makers below do without it, since
// they must check an allocation before setting the tag.
template <class Set>
Variant Made(VARTYPE vt, Set set) {
  Variant v;
  set(v);
  v.vt = vt;
  return v;
}
}  // namespace

Variant Variant::I4(LONG value) { return Made(VT_I4, [=](VARIANT& v) { v.lVal = value; }); }
Variant Variant::R8(double value) { return Made(VT_R8, [=](VARIANT& v) { v.dblVal = value; }); }
Variant Variant::Bool(bool value) {
  return Made(VT_BOOL, [=](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}
Variant Variant::UI1(BYTE value) { return Made(VT_UI1, [=](VARIANT& v) { v.bVal = value; }); }
Variant Variant::Error(SCODE code) { return Made(VT_ERROR, [=](VARIANT& v) { v.scode = code; }); }

// Takes the length from the view, so the text may contain zeros and needs no terminator. The tag
// is set after the allocation succeeds, so a throw does not leave a variant marked as text without
// a string.
Variant Variant::Text(std::u16string_view text) {
  Variant v;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!v.bstrVal) throw ComError(E_OUTOFMEMORY);
  v.vt = VT_BSTR;
  return v;
}

Variant Variant::NarrowText(std::string_view text) {
  Variant v;
  v.bstrVal = BstrFromNarrow(text);
  if (!v.bstrVal) throw ComError(E_OUTOFMEMORY);
  v.vt = VT_BSTR;
  return v;
}

// Converts in place; when the conversion itself is refused, the old value is kept.
void Variant::ChangeType(VARTYPE to) { Check(VariantChangeType(this, this, 0, to)); }

namespace {
// Converts into a new variant, so the const accessors below leave their object as it was.
Variant As(const Variant& v, VARTYPE to) {
  Variant out;
  Check(VariantChangeType(&out, &v, 0, to));
  return out;
}
}  // namespace

LONG Variant::ToI4() const { return As(*this, VT_I4).lVal; }
double Variant::ToR8() const { return As(*this, VT_R8).dblVal; }
bool Variant::ToBool() const { return As(*this, VT_BOOL).boolVal != VARIANT_FALSE; }
BYTE Variant::ToUI1() const { return As(*this, VT_UI1).bVal; }
// The temporary lives to the end of the full expression, so the string is copied out while the
// BSTR still exists.
std::u16string Variant::ToText() const { return std::u16string(BstrView(As(*this, VT_BSTR).bstrVal)); }
std::string Variant::ToNarrow() const { return NarrowFromBstr(As(*this, VT_BSTR).bstrVal); }

// Ownership passes to the caller, who must call VariantClear on the result; this object is left
// empty so that it does not free the same string.
VARIANT Variant::Detach() {
  VARIANT out = *this;
  VariantInit(this);
  return out;
}

}  // namespace platform::com
