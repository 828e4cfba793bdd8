// A handheld route file as the wizard reads it back, over any bytes: the
// input is the file. Every table read must lie inside record 0 and hold
// fewer entries than the limit; names stay within their 32 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/tempdir.h"
#include "wizard/route_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckImage(const wizard::RouteImage& image, std::size_t limit) {
  Check(image.items.size() < wizard::kRouteTableLimit && image.items.size() * 60 <= limit);
  Check(image.vias.size() < wizard::kRouteTableLimit && image.vias.size() * 40 <= limit);
  Check(image.name.size() <= 32);
  for (const auto& p : image.items) Check(p.name.size() <= 32);
  for (const auto& p : image.vias) Check(p.name.size() <= 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "C");
  (void)made;
  std::ofstream(root.path() / "C" / "Trip.RTE", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  wizard::RouteImage image;
  Check(wizard::ReadRouteFile("C:\\Trip.RTE", image));
  CheckImage(image, size);
  // The record decoder alone, over the input as record 0.
  wizard::DecodeRouteRecord(data, size, image);
  Check(image.valid == (size >= 76));
  CheckImage(image, size);
  return 0;
}
