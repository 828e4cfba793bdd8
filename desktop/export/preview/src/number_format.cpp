/*
 * Formats a plain decimal string with a locale's separators, grouping and negative style, taken
 * from a small built-in table. FormatNumberForLocale reads the default locale's settings through
 * GetLocaleInfoA, adjusts the decimals and hands them to GetNumberFormatA, which works on the
 * digits as text. Both calls look locales up with Find and return text through CopyOut, so they
 * share one size convention. The default locale is shared mutable state and is read afresh at each
 * lookup.
 */
#include "export/preview/number_format.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "export/preview/geometry.h"

namespace exportlocale {
namespace {

// The settings are kept as text because GetLocaleInfoA hands them out as text; Digit turns them
// into numbers where GetNumberFormatA needs them.
struct LocaleData {
  LCID id;
  const char* digits;
  const char* leadingZero;
  const char* grouping;
  const char* negative;
  const char* decimal;
  const char* thousand;
};

constexpr LocaleData kLocales[] = {
    {kLocaleEnglishUs, "2", "1", "3;0", "1", ".", ","},
    {kLocaleGerman, "2", "1", "3;0", "1", ",", "."},
};

LCID g_userDefault = kLocaleEnglishUs;

const LocaleData* Find(LCID locale) {
  // The default is resolved at lookup and SetUserDefaultLocale does not check its id, so an id
  // missing from the table makes every default-locale lookup return null and the callers return 0.
  if (locale == LOCALE_USER_DEFAULT) locale = g_userDefault;
  for (const LocaleData& data : kLocales)
    if (data.id == locale) return &data;
  return nullptr;
}

// Copies `text` with its zero into `out` as the locale calls do: the size
// needed when `size` is 0, 0 when it does not fit.
int CopyOut(const std::string& text, char* out, int size) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (!out || size < needed) return 0;
  std::memcpy(out, text.c_str(), static_cast<std::size_t>(needed));
  return needed;
}

// Reads the first character only, so the grouping "3;0" gives 3.
unsigned Digit(const char* text) { return static_cast<unsigned>(text[0] - '0'); }

}  // namespace

void SetUserDefaultLocale(LCID locale) { g_userDefault = locale; }

int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size) {
  const LocaleData* l = Find(locale);
  if (!l || size < 0) return 0;
  const char* text = nullptr;
  switch (type) {
    case LOCALE_IDIGITS: text = l->digits; break;
    case LOCALE_ILZERO: text = l->leadingZero; break;
    case LOCALE_SGROUPING: text = l->grouping; break;
    case LOCALE_INEGNUMBER: text = l->negative; break;
    case LOCALE_SDECIMAL: text = l->decimal; break;
    case LOCALE_STHOUSAND: text = l->thousand; break;
    default: return 0;
  }
  return CopyOut(text, data, size);
}

int GetNumberFormatA(LCID locale, std::uint32_t flags, const char* value, const NUMBERFMTA* format, char* out,
                     int size) {
  if (!value || size < 0 || flags != 0) return 0;
  NUMBERFMTA f{};
  if (format) {
    f = *format;
  } else {
    const LocaleData* l = Find(locale);
    if (!l) return 0;
    f = NUMBERFMTA{Digit(l->digits), Digit(l->leadingZero), Digit(l->grouping), l->decimal, l->thousand,
                   Digit(l->negative)};
  }
  // These limits hold for the caller's format and the table's alike; the switch on NegativeOrder
  // below relies on them.
  if (!f.lpDecimalSep || !f.lpThousandSep || std::strlen(f.lpDecimalSep) > 3 || std::strlen(f.lpThousandSep) > 3 ||
      f.NegativeOrder > 4 || f.NumDigits > 9 || f.Grouping > 9)
    return 0;

  // Split and check the value: an optional minus, digits, an optional
  // point with digits after it.
  const char* p = value;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string whole;
  std::string fraction;
  while (*p >= '0' && *p <= '9') whole += *p++;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') fraction += *p++;
  }
  // The whole text must have been consumed, so "1e5", "+1" and "1,000" are refused, while "5." and
  // ".5" pass.
  if (*p != '\0' || (whole.empty() && fraction.empty())) return 0;

  // Round half away from zero to NumDigits decimals, on the digits
  // themselves so that no precision is lost on long numbers.
  const bool roundUp = fraction.size() > f.NumDigits && fraction[f.NumDigits] >= '5';
  fraction.resize(f.NumDigits, '0');
  if (roundUp) {
    // Whole and fraction are joined so that a carry can cross the point: "9.96" to one decimal
    // becomes "99", then "00", then "100", which splits into "10" and "0".
    std::string digits = whole + fraction;
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<std::size_t>(i)];
    whole = digits.substr(0, digits.size() - fraction.size());
    fraction = digits.substr(digits.size() - fraction.size());
  }
  // Leading zeros go before grouping, which counts the remaining digits; a whole part of zeros
  // becomes empty.
  const std::size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? std::string() : whole.substr(lead);
  // Tested after rounding, so "-0.001" to two decimals prints without a sign.
  const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  // Without decimals a zero is written even if LeadingZero is off, since the result would
  // otherwise be empty.
  if (whole.empty() && (f.LeadingZero || f.NumDigits == 0)) whole = "0";

  std::string number;
  if (f.Grouping == 0) {
    number = whole;
  } else {
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // A separator goes in where the digits left are a multiple of the group: "1234567" in threes
      // gets one before the 2 and one before the 5.
      if (i > 0 && (whole.size() - i) % f.Grouping == 0) number += f.lpThousandSep;
      number += whole[i];
    }
  }
  if (f.NumDigits > 0) number += f.lpDecimalSep + fraction;

  if (negative && !zero) {
    switch (f.NegativeOrder) {
      case 0: number = "(" + number + ")"; break;
      case 1: number = "-" + number; break;
      case 2: number = "- " + number; break;
      case 3: number += "-"; break;
      default: number += " -"; break;
    }
  }
  return CopyOut(number, out, size);
}

}  // namespace exportlocale

bool FormatNumberForLocale(const std::string& in, std::string* out) {
  using namespace exportlocale;
  // From here on a failure leaves the input text in *out, so the caller still has something to
  // show.
  if (!out) return false;
  *out = in;
  auto number = [](LCTYPE type, unsigned* value) {
    char text[16];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) == 0) return false;
    // SGROUPING reads "3;0": only its first number is used.
    *value = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return true;
  };
  char decimal[8];
  char thousand[8];
  NUMBERFMTA format{};
  if (!number(LOCALE_IDIGITS, &format.NumDigits) || !number(LOCALE_ILZERO, &format.LeadingZero) ||
      !number(LOCALE_SGROUPING, &format.Grouping) || !number(LOCALE_INEGNUMBER, &format.NegativeOrder) ||
      GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal) == 0 ||
      GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, sizeof thousand) == 0)
    return false;
  // The format only points at these local buffers, so it must not outlive this call.
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousand;
  // Whole numbers stay whole: in US English "1234" gives "1,234" but "1234.5" gives "1,234.50".
  if (in.find('.') == std::string::npos) format.NumDigits = 0;
  char text[99];
  // A result longer than 98 characters does not fit and counts as a failure.
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, in.c_str(), &format, text, sizeof text) == 0) return false;
  *out = text;
  return true;
}
