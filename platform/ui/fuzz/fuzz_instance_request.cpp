// The single-instance socket's request reader on any bytes: it never reads
// past what it is given, takes only one well-formed request, and reads a
// request the same way however the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../src/instance.h"

using platform::ui::instance::ReadRequest;
using platform::ui::instance::Request;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string cls;
  const Request whole = ReadRequest(bytes, &cls);
  if (whole == Request::Front) {
    // What it took is exactly one request for the class it names.
    if (cls.empty() || cls.size() > platform::ui::instance::kMaxClass) std::abort();
    if (platform::ui::instance::FormatRequest(cls) != bytes) std::abort();
  }
  if (whole == Request::Incomplete && size >= platform::ui::instance::kMaxRequest) std::abort();
  // Byte by byte, as a slow peer sends it: the reading stops at the first
  // prefix that is not incomplete; a request with bytes after it, or after
  // an invalid prefix, is invalid as a whole.
  for (std::size_t n = 0; n < size; ++n) {
    const Request r = ReadRequest(bytes.substr(0, n), nullptr);
    if (r == Request::Incomplete) continue;
    if (whole != Request::Invalid) std::abort();
    break;
  }
  return 0;
}
