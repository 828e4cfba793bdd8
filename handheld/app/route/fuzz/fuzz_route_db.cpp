// Route databases come from outside (the desktop, other handhelds): the
// record checks and the conversion must hold for any bytes, and whatever they
// accept must load into the route class.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "navigate/navigatemgr.h"
#include "routes/routedb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  routes::RecordLayout layout;
  if (!routes::CheckRecord(data, size, &layout)) return 0;
  std::vector<std::uint8_t> image(layout.size);
  if (!routes::ConvertRecord(data, size, image.data(), image.size())) __builtin_trap();
  CNavigateMgr nav;
  if (nav.create(image.data(), image.size()) != 0) __builtin_trap();
  geoPoint p{};
  for (int i = -1; i <= nav.getNumberOfItin(); ++i) {
    nav.getItinGeo(i, &p);
    (void)nav.getItinName(i);
  }
  return 0;
}
