// The path helpers over arbitrary folder and file bytes, with and without
// lead bytes. Every destination is a heap block of exactly 260 bytes, so a
// byte written past it is a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "export/paths/paths.h"

namespace {

using export_paths::kPathMax;

std::unique_ptr<char[]> Block(const std::string& text) {
  auto block = std::make_unique<char[]>(kPathMax);
  const std::size_t n = text.size() < kPathMax - 1 ? text.size() : kPathMax - 1;
  std::memcpy(block.get(), text.data(), n);
  block[n] = '\0';
  return block;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: which lead-byte test, and whether folder and file are null.
  const std::uint8_t flags = data[0];
  const export_paths::LeadByteTest lead = (flags & 1) != 0 ? export_paths::IsLeadByteTwoByteCodePage : nullptr;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  std::string folder = rest.substr(0, split);
  std::string file = split == std::string::npos ? std::string() : rest.substr(split + 1);
  if (const std::size_t z = file.find('\0'); z != std::string::npos) file.resize(z);

  auto dest = Block("");
  const char* result = PathCombineDbcs(dest.get(), (flags & 2) != 0 ? nullptr : folder.c_str(),
                                       (flags & 4) != 0 ? nullptr : file.c_str(), lead);
  if (result != nullptr) Check(std::strlen(result) < kPathMax);

  for (const std::string& text : {folder, file}) {
    auto canon = Block("");
    auto source = Block(text);
    PathCanonicalizeDbcs(canon.get(), source.get(), lead);
    Check(std::strlen(canon.get()) < kPathMax);

    auto added = Block(text);
    const std::size_t before = std::strlen(added.get());
    char* end = PathAddBackslashDbcs(added.get(), lead);
    if (end != nullptr) Check(*end == '\0' && std::strlen(added.get()) <= before + 1);

    auto stripped = Block(text);
    PathStripToRootDbcs(stripped.get(), lead);
    auto removed = Block(text);
    PathRemoveFileSpecDbcs(removed.get(), lead);
    Check(std::strlen(removed.get()) <= before);
    PathIsRootDbcs(source.get(), lead);
    PathIsRelativeDbcs(source.get(), lead);
  }
  return 0;
}
