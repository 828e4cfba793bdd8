// The reader of vCard files (versions 2.1, 3.0 and 4.0) behind the contacts.
//
// Only what the contacts give is kept: the name parts (N: family, given,
// additional) and two addresses: the first ADR typed WORK is the business
// address, the first typed HOME, or with neither type, the home address.
// Folded lines, quoted-printable soft breaks, backslash escapes and
// quoted-printable bytes are undone; the bytes are read as UTF-8 (a byte
// that is no part of a UTF-8 sequence stands for itself, as Latin-1 does).
// Each text is cut to kVCardTextMax characters. A damaged file gives the
// cards that parse: a card is kept once its END is seen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

inline constexpr std::size_t kVCardTextMax = 255;

struct VCardAddress {
  std::u16string street, city, state, postalCode;
};

struct VCard {
  std::u16string first, middle, last;
  VCardAddress business, home;
  bool hasBusiness = false, hasHome = false;
};

std::vector<VCard> ParseVCards(std::string_view bytes);

}  // namespace platform::com
