// The Monitor GPS dialog: a compass with the heading needle, the position,
// the speed as three seven-segment digits, heading and elevation texts and
// the receiver's raw packet. The one-second tick calls MonitorRefresh and
// the 250 ms packet timer MonitorShowPacket.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui.h"

namespace qarnhh {

BOOL MonitorDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR MonitorDialogRun(HWND owner);
// The open dialog, null while it is closed.
HWND MonitorDialogWindow();
void MonitorRefresh();
void MonitorShowPacket();

LRESULT CompassPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PositionPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SpeedPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam);

// The texts, from the receiver's numbers. A number that is not finite or
// lies far outside what a receiver reports gives "N\A".
std::u16string MonitorHeadingText(double heading);
std::u16string MonitorElevationText(double feet);
// The packet line from RawPacket's text of `length` characters: the line
// end (the last two characters) dropped, the 34th character a line feed.
std::u16string MonitorPacketText(const char* raw, std::int32_t length);

// The speed pane's geometry: for each digit cell an upper and a lower box.
struct DigitBox {
  std::int32_t x0, x1, ya, yb;
};
struct SpeedDigitGeometry {
  DigitBox upper[3];
  DigitBox lower[3];
};
SpeedDigitGeometry SpeedDigitsLayout(const RECT& client);
// The lit segments of a digit, bits a (1) to g (64).
std::uint8_t SevenSegmentBits(std::int32_t digit);
// The polygon of segment `s` (0 a ... 6 g) of digit cell k; its point count.
std::int32_t SevenSegmentPolygon(const SpeedDigitGeometry& g, std::int32_t k, std::int32_t s, POINT out[6]);
// The speed shown in whole mph: 0 without a fix or below 1, at most 999.
std::int32_t MonitorSpeedShown(bool fix, double mph);
// The compass pane's centre and circle radius for its client size.
struct CompassGeometry {
  std::int32_t cx, cy, radius;
};
CompassGeometry CompassLayout(std::int32_t width, std::int32_t height);

}  // namespace qarnhh
