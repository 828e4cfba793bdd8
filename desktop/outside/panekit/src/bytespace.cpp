#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panekit/panekit.h"

std::string PanekitFormatByteSpace(double bytes, int /*unit*/, int decimals, int /*flags*/) {
  if (!std::isfinite(bytes)) return {};
  const char* sign = bytes < 0 ? "-" : "";
  double value = std::fabs(bytes);
  char text[512];  // room for the largest double written out whole
  if (std::round(value) < 1024) {
    const double whole = std::round(value);
    std::snprintf(text, sizeof text, "%s%.0f %s", sign, whole, whole == 1 ? "byte" : "bytes");
    return text;
  }
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  const int digits = std::clamp(decimals, 0, 6);
  const double step = std::pow(10.0, digits);
  std::size_t unit = 0;
  value /= 1024;
  // Move up while the rounded figure would read 1024 or more (1048575 bytes
  // is "1.00 MB", not "1024.00 KB").
  while (unit + 1 < std::size(kUnits) && std::round(value * step) / step >= 1024) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%s%.*f %s", sign, digits, value, kUnits[unit]);
  return text;
}
