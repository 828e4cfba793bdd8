// The raster tile cutter as the export driver takes it (handheld::
// RasterTiles): a FesoRasterCutter on the driver's map stream, and the
// export's tile compression (CompressTileHook).
#pragma once

#include "handheld/rastertiles.h"

namespace raster {

handheld::RasterTiles DriverRasterTiles();

}  // namespace raster
