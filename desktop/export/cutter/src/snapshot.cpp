// The raster snapshot of a cut area; nothing in the system turns it on yet.
#include "export/cutter.h"

std::int32_t CDCutter::RenderRasterSnapshot(const geoRect* area, std::int32_t /*level*/, CDSerializer* serializer,
                                            HostMapObject* map) {
  constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
  if (serializer == nullptr || map == nullptr || area == nullptr) return kFail;
  const char* palette = nullptr;
  std::int32_t bits = 0;
  if (!serializer->GetRasterFormat(&palette, &bits) || palette == nullptr) return kFail;
  return kFail;
}
