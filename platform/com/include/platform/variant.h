// VARIANT over the types the desktop deliverables pass (VT_EMPTY, VT_I4,
// VT_R8, VT_BSTR, VT_BOOL, VT_UI1, VT_ERROR), its conversions, the 8-bit
// forms of BSTR, and a checked wrapper that throws ComError.
//
// The conversion table of VariantChangeType (source down, target across):
//
//            EMPTY  I4      R8      BSTR     BOOL    UI1     ERROR
//   EMPTY    yes    0       0.0     ""       false   0       mismatch
//   I4       mism.  copy    exact   decimal  nz->-1  range   mismatch
//   R8       mism.  round   copy    decimal  nz->-1  round   mismatch
//   BSTR     mism.  parse   parse   copy     parse   parse   mismatch
//   BOOL     mism.  -1/0    -1/0    "-1"/"0" copy    range   mismatch
//   UI1      mism.  exact   exact   decimal  nz->-1  copy    mismatch
//   ERROR    mism.  mism.   mism.   mism.    mism.   mism.   copy
//
// - mismatch: DISP_E_TYPEMISMATCH. Only EMPTY becomes EMPTY and only ERROR
//   becomes ERROR.
// - range: the value must fit the target (I4: -2^31 to 2^31-1; UI1: 0 to
//   255), else DISP_E_OVERFLOW; VARIANT_TRUE is -1, so it does not fit UI1.
// - round: R8 to an integer rounds to the nearest, a half to the even
//   neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), then the range applies; NaN
//   and infinities overflow.
// - nz->-1: any non-zero value (NaN too) becomes VARIANT_TRUE (-1), zero
//   becomes VARIANT_FALSE (0); a BOOL holding any non-zero value reads as -1.
// - decimal: integers as "-123"; R8 in the shortest form that reads back as
//   the same double ("0.1", "1e+20", "-0"); a NaN or infinite R8 has no
//   decimal form (DISP_E_OVERFLOW).
// - parse: the text (a null BSTR is "") must be one decimal number, blanks
//   and tabs around it allowed: an optional sign, digits with an optional
//   point (at least one digit), an optional exponent "e" or "E" with an
//   optional sign and digits. Anything else, empty text or an embedded zero
//   included, is DISP_E_TYPEMISMATCH. The number is then converted as an R8
//   would be (rounded, range-checked, non-zero to -1); a text too large for
//   a double is DISP_E_OVERFLOW, one too small becomes 0.
// - Any other VARTYPE, as source or target: DISP_E_BADVARTYPE.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/com.h"

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using USHORT = std::uint16_t;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_UI1 = 17,
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;           // VT_I4
    BYTE bVal;           // VT_UI1
    double dblVal;       // VT_R8
    VARIANT_BOOL boolVal;  // VT_BOOL
    SCODE scode;         // VT_ERROR
    BSTR bstrVal;        // VT_BSTR, owned by the variant
  };
};
using VARIANTARG = VARIANT;

// VT_EMPTY, nothing else read or freed.
void VariantInit(VARIANT* v);
// Frees what the variant owns and makes it VT_EMPTY. E_INVALIDARG for null,
// DISP_E_BADVARTYPE (nothing changed) for a type outside the list.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then copies `src` into it (a BSTR is copied whole).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts `src` to `vt` into `dest` (which may be `src` itself) by the
// table above; `flags` are accepted and ignored. On failure `dest` is left
// as it was.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

namespace platform::com {

// 8-bit text and BSTR, by the project's rule: each byte widens to one
// character, each character narrows to its low byte. Embedded zeros are kept.
BSTR BstrFromNarrow(std::string_view text);
std::string NarrowFromBstr(BSTR text);
std::u16string_view BstrView(BSTR text);

// A failed HRESULT carried as an exception, for the checked forms below.
// Code that implements an interface method catches it and returns hr():
// it never leaves a method.
class ComError : public std::exception {
 public:
  explicit ComError(HRESULT hr) : hr_(hr) {}
  HRESULT hr() const { return hr_; }
  const char* what() const noexcept override { return "COM call failed"; }

 private:
  HRESULT hr_;
};

// Throws ComError for a failed code.
inline void Check(HRESULT hr) {
  if (FAILED(hr)) throw ComError(hr);
}

// A VARIANT that frees itself. The conversions are the table's, checked:
// a refused conversion throws ComError with its code.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  explicit Variant(const VARIANT& other);
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(this); }

  static Variant I4(LONG value);
  static Variant R8(double value);
  static Variant Bool(bool value);
  static Variant UI1(BYTE value);
  static Variant Error(SCODE code);
  static Variant Text(std::u16string_view text);
  static Variant NarrowText(std::string_view text);

  // Converts in place.
  void ChangeType(VARTYPE to);
  // The value as each type, the variant itself unchanged.
  LONG ToI4() const;
  double ToR8() const;
  bool ToBool() const;
  BYTE ToUI1() const;
  std::u16string ToText() const;
  std::string ToNarrow() const;
  // Hands the VARIANT over (to an out parameter) and becomes VT_EMPTY.
  VARIANT Detach();
};

}  // namespace platform::com
