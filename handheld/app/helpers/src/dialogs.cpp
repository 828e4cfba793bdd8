/*
 * Puts a dialog into the device's full-screen layout, sends the key-up that keeps the device
 * awake, and writes a position on a control.
 */
#include "helpers/dialogs.h"

#include <string>

#include "coords/text.h"
#include "coords/units.h"
#include "platform/shell.h"

namespace qarnhh {

void DialogMakeFullScreen(HWND dialog) {
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                     SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  SHInitDialog(&info);
  SHFullScreen(dialog, SHFS_SHOWSIPBUTTON);
}

void KeepAwakeKey() { keybd_event(115, 0, KEYEVENTF_KEYUP, 0); }

void ComboSetPosition(HWND control, double latitude, double longitude, std::int32_t format) {
  geoPoint point{};
  // FormatPosition takes a geoPoint, so the degrees are converted first.
  DegreesToGeoPoint(latitude, longitude, &point);
  std::u16string text;
  FormatPosition(point, &text, 12, format);
  SetWindowTextW(control, text.c_str());
}

}  // namespace qarnhh
