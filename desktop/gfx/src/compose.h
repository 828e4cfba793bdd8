// The raster composition's testing switch (gfxRasterCompose itself is
// declared with the other raster parts in raster.h).
#pragma once

namespace gfxtesting {

// On: every pixel is projected on its own and written through a snapshot of
// the destination, as the composition always did before its row paths. The
// tests compare the two, pixel for pixel.
void ComposePixelByPixel(bool on);

}  // namespace gfxtesting
