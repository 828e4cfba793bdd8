// The export component's vector export, as the map cutter needs it: the
// host map object from the host, the map descriptor, the progress callback
// that shows the overall percent and carries the cancel, and the export that
// runs the cutter over every chosen area and level. The full component (its
// dialogs, registry settings and built-in serializers) builds on these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/cutter.h"
#include "handheld/exportareainfo.h"
#include "host/host_object.h"

namespace cmapser {
class PalmSerializer2;
}

// The drawing engine the host's map interface gives (its fourth operation),
// or null when the host offers no map interface.
HostMapObject* GetHostMapObject(host::HostObject* host);

// The 34-byte descriptor handed to a vector map serializer: version 2,
// length 32, then big-endian: the product id, the device-kind value (3 or
// 1), a 64-bit value most significant byte first, the start centre's y and
// x, a word whose low byte is the start magnification, and 4 zero bytes.
using MapDescriptor = std::array<std::uint8_t, 34>;
MapDescriptor MakeMapDescriptor(std::uint32_t productId, std::uint32_t deviceKind, std::uint64_t value,
                                geoPoint center, std::uint8_t magnification);

// What the progress callback reads and writes of the component.
struct ExportComponent {
  bool cancel = false;              // set by the user (tests set it)
  std::int32_t levelIndex = 0;      // the level being cut, from 0
  std::int32_t levels = 1;          // how many levels the export cuts
  std::vector<std::int32_t> shown;  // every percent shown on the export page
  host::HostObject* host = nullptr; // its progress service is refreshed around each update
};

// (done, total, component): false for a null component or a set cancel
// flag; otherwise shows truncate(((level index + done / total) / levels) *
// 100) and answers true.
bool ExportProgressCallback(std::int32_t done, std::int32_t total, void* component);

struct VectorExport {
  // The street map product: the export builds the second map serializer
  // ("QarnHH Rareves") and sets it up itself; makeSerializer is not used.
  // Any other product gets the first map serializer ('VMap', version 2.0),
  // unless makeSerializer gives another one (a test's recorder).
  bool streetMap = false;
  bool routing = false;                // the street map carries its road network
  ExportAreaInfo areaInfo{};           // handed to either map serializer
  std::function<CDSerializer*()> makeSerializer;  // any other serializer to cut into
  std::vector<geoRect> areas;
  std::uint32_t levelMask = 0;         // bit L: cut level L; levels run upwards
  std::string outputPath;              // a desktop path
  std::string notice;                  // the notice text
  std::string cutterName;
  std::vector<std::uint32_t> filterClasses;  // the data set's two classes (second serializer)
  const MapDescriptor* descriptor = nullptr;
  std::int32_t colourDepth = 8;
};

// Export results besides 0 (done).
inline constexpr std::int32_t kExportOpenFailed = -10015;
inline constexpr std::int32_t kExportCancelled = -1;
// A cut that failed, or a serializer whose Finish answered 0 (no map written).
inline constexpr std::int32_t kExportCutFailed = -2;

// The desktop path of a folder of the host's (a Linux path) that lies in a
// drive folder of the desktop root ("<root>/D/conn" gives "D:\conn"); any
// other path as it is.
std::string DesktopPathOf(const std::string& linuxPath);

// The street map serializer, set up as the component sets it up: the host
// for its progress, postal and phone services and the export area (the
// descriptor and the depth follow, as for every serializer).
cmapser::PalmSerializer2* MakeStreetMapSerializer(host::HostObject& host, const ExportAreaInfo& areaInfo);
// For a map with routing: the road source (the host's first source that
// carries roads) and the routing connectivity folder.
void SetUpRoads(host::HostObject& host, cmapser::PalmSerializer2& s);

// Runs the cutter for every area and level into the serializer on the output
// file. The output file is deleted when the export is cancelled or fails,
// including when the serializer's Finish answers 0 (the map was not written).
std::int32_t RunVectorExport(host::HostObject& host, ExportComponent& component, const VectorExport& job);
