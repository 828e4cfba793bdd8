#include "helpers/dialogs.h"

#include <string>

#include "coords/text.h"
#include "coords/units.h"

namespace qarnhh {

void ComboSetPosition(HWND control, double latitude, double longitude, std::int32_t format) {
  geoPoint point{};
  DegreesToGeoPoint(latitude, longitude, &point);
  std::u16string text;
  FormatPosition(point, &text, 12, format);
  SetWindowTextW(control, text.c_str());
}

}  // namespace qarnhh
