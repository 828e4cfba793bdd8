// Reads the input as GPS log records and makes GPS Log Info's child line of
// each, and the Logging dialog's store figures of its first eight bytes:
// whatever a damaged file holds, every number becomes an int without an
// out-of-range conversion (the sanitizers stop the run on one), the line
// starts with its record number, an elevation is never below 0 and the
// share in use stays within 0 to 100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gpsdlg/logging.h"
#include "qarnhh/gpslog.h"

using namespace qarnhh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t index = 0;
  for (std::size_t at = 0; at + kGpsLogRecordSize <= size; at += kGpsLogRecordSize, ++index) {
    const GpsLogRecord record = GpsLogRecordDecode(data + at);
    const std::u16string line = LogInfoChildText(index, record);
    const std::string number = "(" + std::to_string(index + 1) + "), ";
    if (line.size() < number.size()) std::abort();
    for (std::size_t i = 0; i < number.size(); ++i) {
      if (line[i] != static_cast<char16_t>(number[i])) std::abort();
    }
    if (line.find(u" ft, ") == std::u16string::npos) std::abort();
    const std::size_t ft = line.find(u" ft, ");
    const std::size_t comma = line.rfind(u", ", ft - 1);
    if (comma == std::u16string::npos || line[comma + 2] == u'-') std::abort();
  }
  if (size >= 8) {
    std::uint32_t store = 0, free = 0;
    std::memcpy(&store, data, 4);
    std::memcpy(&free, data + 4, 4);
    const LoggingMemory m = LoggingMemoryFigures(store, free);
    if (m.usedPercent < 0 || m.usedPercent > 100 || m.freeKb < 0 || m.totalKb < 0) std::abort();
    if (LoggingMemoryText(m).rfind(u"Free Memory ", 0) != 0) std::abort();
  }
  return 0;
}
