// Parses arbitrary text as a hive file. Whatever parses must write back to a
// text that parses to the same hive, so a hive never changes by being loaded
// and saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../src/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto root = platform::registry::ReadHive(text);
  if (!root) return 0;
  const std::string written = platform::registry::WriteHive(*root);
  auto again = platform::registry::ReadHive(written);
  if (!again || platform::registry::WriteHive(*again) != written) std::abort();
  return 0;
}
