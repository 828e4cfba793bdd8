// The projection library's raster object and the image buffer that a data
// callback hands the graphics library (projRasterInfo's two pointers).
//
// Geographic positions are in units of 2^-23 degree (0x5A000000 is 180
// degrees east, 0xB4000000 a full turn); y grows to the north. Devices
// map them affinely: a scale in device pixels per unit, the window centre
// where the view's geographic centre lands, and a rotation in radians about
// that centre (positive turns the map counter-clockwise on the screen).
#pragma once

#include <cmath>
#include <cstdint>

#include "symrec/records.h"

struct projObject {
  double rotation = 0.0;       // radians
  std::int32_t rasterKind = 1;  // the projection's kind code
  double pixelsPerUnitX = 1.0, pixelsPerUnitY = 1.0;
  double centreGeoX = 0.0, centreGeoY = 0.0;  // the view's geographic centre
  devPoint windowCentre{0, 0};               // where it lands on the device
  // The raster's geographic extent: west, north, east, south (east may lie
  // below west across the 180-degree meridian).
  std::int32_t west = 0, north = 0, east = 0, south = 0;
};

// The image buffer: a DIB of bottom-up rows padded to 4 bytes, 1, 4, 8
// (with `colours`), 16 (5-5-5), 24 or 32 bits per pixel, `size` bytes at
// `bits`. Everything here comes from the caller and is checked before use.
struct rasterImage {
  const std::uint8_t* bits = nullptr;
  std::uint32_t size = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t bitsPerPixel = 0;
  std::int32_t colourCount = 0;
  const std::uint8_t* colours = nullptr;  // colourCount blue, green, red, unused quads
  std::int32_t hasKey = 0;                // the key colour below is set
  std::uint8_t keyRed = 0, keyGreen = 0, keyBlue = 0;
};

inline double projGetRotation(const projObject* p) { return p->rotation; }
inline void projSetRotation(projObject* p, double radians) { p->rotation = radians; }
inline devPoint projGetWindowCenter(const projObject* p) { return p->windowCentre; }
inline std::int32_t projGetRasterKind(const projObject* p) { return p->rasterKind; }

// The cosine and sine of a rotation, kept for the last rotation asked
// about: drawing asks for one rotation millions of times.
inline void projRotationTerms(double rotation, double* c, double* s) {
  thread_local double last = 0.0, lastCos = 1.0, lastSin = 0.0;
  if (!(rotation == last)) {
    lastCos = std::cos(rotation);
    lastSin = std::sin(rotation);
    last = rotation;
  }
  *c = lastCos;
  *s = lastSin;
}

// Device position of a geographic one.
inline void projGeoToDev(const projObject* p, double gx, double gy, double* dx, double* dy) {
  const double ux = (gx - p->centreGeoX) * p->pixelsPerUnitX;
  const double uy = -(gy - p->centreGeoY) * p->pixelsPerUnitY;
  double c = 0, s = 0;
  projRotationTerms(p->rotation, &c, &s);
  *dx = p->windowCentre.x + ux * c + uy * s;
  *dy = p->windowCentre.y - ux * s + uy * c;
}

// Geographic position of a device one (the inverse of projGeoToDev).
inline void projDevToGeo(const projObject* p, double dx, double dy, double* gx, double* gy) {
  const double ax = dx - p->windowCentre.x, ay = dy - p->windowCentre.y;
  double c = 0, s = 0;
  projRotationTerms(p->rotation, &c, &s);
  const double ux = ax * c - ay * s, uy = ax * s + ay * c;
  *gx = p->centreGeoX + ux / p->pixelsPerUnitX;
  *gy = p->centreGeoY - uy / p->pixelsPerUnitY;
}

// The raster's device rectangle, unrotated: its north-west corner's pixel
// to its south-east corner's, inclusive (right and bottom one less than the
// exact edges).
inline devRect projGetDeviceRect(const projObject* p) {
  double l = 0, t = 0, r = 0, b = 0;
  projObject flat = *p;
  flat.rotation = 0.0;
  projGeoToDev(&flat, p->west, p->north, &l, &t);
  projGeoToDev(&flat, p->east, p->south, &r, &b);
  return devRect{static_cast<std::int32_t>(std::lround(l)), static_cast<std::int32_t>(std::lround(t)),
                 static_cast<std::int32_t>(std::lround(r)) - 1, static_cast<std::int32_t>(std::lround(b)) - 1};
}
