// Where the transfers exchange files with the handheld: the route, waypoint
// and GPS transfer paths (defaults, replaced from the Palm OS key of the
// handheld-export settings only when that key names a DatabasePath), and
// the page titles that name the device. Texts are 8-bit.
#pragma once

#include <string>

class CExportDriver;
class HandheldSettings;

namespace wizard {

inline constexpr char kDefaultRouteTransferFolder[] = "C:\\Vantrel Docs\\Mobile Maps\\Route Transfer\\";
inline constexpr char kDefaultPointSendFile[] = "C:\\Vantrel Docs\\Mobile Maps\\Wpts Transfer\\QarnHHWptsSend.txt";
inline constexpr char kDefaultPointReceiveFile[] = "C:\\Vantrel Docs\\Mobile Maps\\Wpts Transfer\\QarnHHWptsRcv.txt";
inline constexpr char kDefaultGpsTransferFolder[] = "C:\\Vantrel Docs\\Mobile Maps\\GPS Transfer\\";

// The host's document folder of its GPS logs.
inline constexpr char kGpsLogsFolderName[] = "?Docs.GPSLogs";

struct TransferPaths {
  std::string routeFolder = kDefaultRouteTransferFolder;
  std::string pointSendFile = kDefaultPointSendFile;
  std::string pointReceiveFile = kDefaultPointReceiveFile;
  std::string gpsFolder = kDefaultGpsTransferFolder;
};

// Appends "\" unless the text already ends with one (an empty text gets it).
void EndWithBackslash(std::string& text);

// The transfer paths from the settings; the folders the settings name are
// created (one level; a failure is left to the transfer that writes there).
TransferPaths ReadTransferPaths(HandheldSettings& settings);
// Hands them to the driver: route folder, send file, receive file, GPS folder.
void HandTransferPaths(const TransferPaths& paths, CExportDriver& driver);

// String `id` (at most 99 characters), a blank unless it ends with one, and
// the device's name: "GPS", "Palm", "Pocket PC", or "Device" for another kind.
std::string DeviceTitle(int id, int deviceKind);

}  // namespace wizard
