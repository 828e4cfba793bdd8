// Reads arbitrary bytes as a help page. Whatever it gives must hold together:
// no empty run, no empty block but a list item, levels in range, and every
// link's page a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/helpview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::shell::HelpBlock;
  const auto page = platform::shell::ParseHelpPage(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const HelpBlock& b : page.blocks) {
    if (b.runs.empty() && b.kind != HelpBlock::Kind::kItem) std::abort();
    if (b.kind == HelpBlock::Kind::kHeading && (b.level < 1 || b.level > 6)) std::abort();
    if (b.kind == HelpBlock::Kind::kItem && (b.level < 1 || b.level > 8)) std::abort();
    for (const auto& r : b.runs)
      if (r.text.empty()) std::abort();
  }
  for (const auto& link : platform::shell::HelpPageLinks(page)) {
    const std::u16string file = platform::shell::HelpLinkPage(link);
    if (file.find_first_of(u"\\/:#") != std::u16string::npos || file == u"." || file == u"..") std::abort();
  }
  return 0;
}
