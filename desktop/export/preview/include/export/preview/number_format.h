// The locale queries and number formatting that the preview's size texts
// go through, shaped like the desktop's GetLocaleInfo and GetNumberFormat so
// that FormatNumberForLocale reads as it would against the real calls.
//
// The user-default locale is English (United States) unless a test chooses
// another; German is known too, so that a locale whose separators are the
// other way round can be checked. Any other locale has no data: its queries
// fail, as they would for a locale that is not installed.
//
// Host user-interface thread only (the chosen locale is process-wide).
#pragma once

#include <cstdint>

namespace exportlocale {

using LCID = std::uint32_t;
using LCTYPE = std::uint32_t;

inline constexpr LCID kLocaleEnglishUs = 0x0409;
inline constexpr LCID kLocaleGerman = 0x0407;
// The user's default locale, whichever it is.
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// What a locale is asked for.
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
inline constexpr LCTYPE LOCALE_SGROUPING = 0x10;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x11;
inline constexpr LCTYPE LOCALE_ILZERO = 0x12;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;

// How GetNumberFormatA lays a number out. Grouping is the size of every
// digit group left of the decimal separator (0: none). NegativeOrder:
// 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -".
struct NUMBERFMTA {
  unsigned NumDigits;
  unsigned LeadingZero;
  unsigned Grouping;
  const char* lpDecimalSep;
  const char* lpThousandSep;
  unsigned NegativeOrder;
};

// Chooses the locale that LOCALE_USER_DEFAULT stands for (tests).
void SetUserDefaultLocale(LCID locale);

// The locale's text for `type` into `data` (at most `size` characters with
// the terminating zero); the characters written, zero included. With
// `size` 0 only the size needed. 0 for a locale without data, an unknown
// type or a buffer too small.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size);

// `value` ("-"? digits ("." digits)?) laid out by `format` (or by the
// locale's own settings without one) into `out`, rounded half away from
// zero to the number of decimals asked for; the characters written, zero
// included. With `size` 0 only the size needed. 0 for a malformed value,
// a locale without data, a separator longer than three characters, or a
// buffer too small (nothing useful is left in `out` then).
int GetNumberFormatA(LCID locale, std::uint32_t flags, const char* value, const NUMBERFMTA* format, char* out,
                     int size);

}  // namespace exportlocale
