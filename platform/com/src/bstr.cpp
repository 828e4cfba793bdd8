// BSTR: a 32-bit byte count, the 16-bit characters, and a zero character.
// The BSTR points at the first character; the count sits just before it.
#include <cstdlib>
#include <cstring>

#include "platform/com.h"
#include "platform/variant.h"
#include "platform/wtext.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// Longest text, in characters, whose byte count the prefix can hold.
constexpr std::size_t kMaxLength = (0xFFFFFFFFu - kPrefix - sizeof(char16_t)) / sizeof(char16_t);

std::uint32_t ByteCount(BSTR text) {
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - kPrefix, kPrefix);
  return bytes;
}

}  // namespace

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  if (length > kMaxLength) return nullptr;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(char16_t));
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(platform::WideLen(text)));
}

UINT SysStringByteLen(BSTR text) { return text ? ByteCount(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / static_cast<UINT>(sizeof(char16_t)); }

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

namespace platform::com {

std::u16string_view BstrView(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : u""; }

BSTR BstrFromNarrow(std::string_view text) {
  const std::u16string wide = Widen(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string NarrowFromBstr(BSTR text) { return Narrow(BstrView(text)); }

}  // namespace platform::com
