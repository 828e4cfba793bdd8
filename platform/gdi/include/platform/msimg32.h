// The imaging module "msimg32.dll", loaded at run time by its users
// (LoadLibraryA, GetProcAddress): AlphaBlend and TransparentBlt.
//
// AlphaBlend: AC_SRC_OVER with a constant source alpha a (AlphaFormat 0):
// each channel of the destination becomes (s a + d (255 - a) + 127) / 255,
// rounded to nearest. Source and destination sizes may differ (the source
// pixel under each destination pixel's centre). FALSE for per-pixel alpha,
// another operation, a negative size, a source area outside the source
// surface or an unknown context.
// TransparentBlt: copies, stretching like COLORONCOLOR, every source pixel
// whose colour is not `key`. FALSE like AlphaBlend.
#pragma once

#include "platform/gdi.h"

using AlphaBlendFn = BOOL (*)(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                              int srcHeight, BLENDFUNCTION blend);
using TransparentBltFn = BOOL (*)(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                  int srcWidth, int srcHeight, UINT key);
