// Any bytes as a contacts file: the reader must never step outside its
// input, and every text it keeps stays within the record's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cards = platform::com::ParseVCards(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& c : cards) {
    for (const auto* t : {&c.first, &c.middle, &c.last, &c.business.street, &c.business.city, &c.business.state,
                          &c.business.postalCode, &c.home.street, &c.home.city, &c.home.state, &c.home.postalCode})
      if (t->size() > platform::com::kVCardTextMax) std::abort();
  }
  return 0;
}
