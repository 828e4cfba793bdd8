// Which serial ports the handheld has: the probe behind the GPS Settings
// dialog's "Comport:" list and the port a connection opens.
//
// Main (user-interface) thread only.
#pragma once

#include <cstdint>

// Ports "COM0:" to "COM15:"; a presence table has one byte per port.
inline constexpr std::int32_t kSerialPortCount = 16;

// Opens each port for reading and writing, unshared, as an existing device,
// and closes it again at once. Entry n becomes 1 when port n opened or is
// held by another opener (access denied: the port exists), 0 on any other
// failure. 1, or 0 (nothing probed) for a null table.
std::int32_t SerialPortsProbe(std::uint8_t* table);

// The port to open for a wanted one: `port` itself when the table lists it
// as present, 1 when it does not, 0 for a null table or a number above 16.
// Numbers outside 0-15 (16 and negative ones) are never present: the table
// has no entry for them.
std::int32_t SerialPortChoose(const std::uint8_t* table, std::int32_t port);
