// The serial port probe (qarnhh/serialprobe.h).
#include "qarnhh/serialprobe.h"

#include <string>

#include "platform/serial.h"

namespace sp = platform::serial;

// Finds out which COM ports exist by opening each one in turn and closing it again at once, then
// settles a wanted port number against the resulting table.
std::int32_t SerialPortsProbe(std::uint8_t* table) {
  if (!table) return 0;
  for (std::int32_t n = 0; n < kSerialPortCount; ++n) {
    std::u16string name = u"COM";
    for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
    name += u':';
    HANDLE port = sp::CreateFileW(name.c_str(), sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr,
                                  sp::OPEN_EXISTING, 0, nullptr);
    if (port != INVALID_HANDLE_VALUE) {
      sp::CloseHandle(port);
      table[n] = 1;
    } else {
      // Another program (or our own receiver thread) holding the port still
      // shows it exists.
      table[n] = GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
    }
  }
  return 1;
}

// A port that is negative, beyond the table or marked absent becomes 1, without a look at whether
// 1 is present. A number above 16 gives 0: -1 gives 1, 17 gives 0.
std::int32_t SerialPortChoose(const std::uint8_t* table, std::int32_t port) {
  if (!table || port > 16) return 0;
  if (port < 0 || port >= kSerialPortCount) return 1;
  return table[port] ? port : 1;
}
