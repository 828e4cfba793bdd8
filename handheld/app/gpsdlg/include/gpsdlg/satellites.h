// The GPS Channel Info and GPS Sky View dialogs: the satellites the
// receiver reports as a list and as a polar sky plot. Both read a snapshot
// of the satellite and channel tables taken from the receiver object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gps/gpsapi.h"
#include "platform/ui.h"

namespace qarnhh {

inline constexpr std::int32_t kGpsTableEntries = 64;
inline constexpr std::int32_t kUsedInSolution = 12;

// Channel status bits.
inline constexpr std::uint32_t kChannelNavigation = 1;
inline constexpr std::uint32_t kChannelEphemeris = 2;
inline constexpr std::uint32_t kChannelTrack = 4;

struct GpsSatelliteTables {
  std::int32_t fixStatus = 0;
  std::int32_t satCount = 0;
  std::int32_t chanCount = 0;
  double pdop = 0.0;
  _SAT_VIEW sats[kGpsTableEntries]{};
  _CHANNEL chans[kGpsTableEntries]{};
  std::int32_t usedInSolution[kUsedInSolution]{};
};

// Receiver 1's tables now.
GpsSatelliteTables GpsSatelliteTablesRead(CGPSapi& api);

// The status of the channel that tracks `prn`; 0 when none does or there
// is no fix.
std::uint32_t ChannelStatusOf(const GpsSatelliteTables& t, std::uint32_t prn);
// The status bits shown for satellite i: from its channel, or without
// channels bit 0 alone when its PRN is used in the solution.
std::uint32_t SatelliteStatusBits(const GpsSatelliteTables& t, std::int32_t i);
// "NET" with "-" for each bit not set.
std::u16string ChannelStatusText(std::uint32_t bits);
// "%d.%d" of PDOP + 0.05 within 0 to 10, else "N\A".
std::u16string ChannelPdopText(double pdop);
// The list's lines; false when the list is to stay as it is (no fix, or
// counts that do not fit).
bool ChannelLines(const GpsSatelliteTables& t, std::vector<std::u16string>* lines);

BOOL ChannelDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ChannelDialogRun(HWND owner);
HWND ChannelDialogWindow();
void ChannelRefresh();

// The sky plot record: centre and radius of the horizon circle.
struct SkyPlotRecord {
  std::int32_t cx;
  std::int32_t cy;
  std::int32_t radius;
};
SkyPlotRecord* SkyPlotRecordGet();
// Frees the record (GPS shut-down calls it too).
void SkyViewRelease();

// Where a satellite is plotted; false when it is not (5 degrees or less
// above the horizon).
bool SkyPlotPoint(const SkyPlotRecord& plot, std::uint32_t elevation, std::uint32_t azimuth, POINT* out);
// The marker of satellite i: 0 none, 1 black (navigation), 2 light grey
// (ephemeris), 3 white (in track).
std::int32_t SkyMarkerKind(const GpsSatelliteTables& t, std::int32_t i);

BOOL SkyViewDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR SkyViewDialogRun(HWND owner);
HWND SkyViewDialogWindow();
HWND SkyPlotPane();
LRESULT SkyPlotPaneProc(HWND pane, UINT msg, WPARAM wParam, LPARAM lParam);
void SkyViewInvalidate();

}  // namespace qarnhh
