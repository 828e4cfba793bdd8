// The serial port probe against pseudo-terminals, missing devices and ports
// another opener holds; the port a connection picks from the table.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/serial.h"
#include "qarnhh/serialprobe.h"
#include "testing/simreceiver.h"

namespace {

namespace sp = platform::serial;
using testing_support::NoRealPorts;
using testing_support::SimReceiver;

using Table = std::array<std::uint8_t, kSerialPortCount>;

Table Probe() {
  Table t;
  t.fill(0xEE);  // every entry must be written
  EXPECT_EQ(SerialPortsProbe(t.data()), 1);
  return t;
}

TEST(SerialProbe, ListsTerminalsAndHeldPortsButNotMissingOnes) {
  NoRealPorts none;
  SimReceiver free1, held7, edge0, edge15;
  free1.AttachAs(1);
  held7.AttachAs(7);
  edge0.AttachAs(0);
  edge15.AttachAs(15);
  // Another opener keeps COM7: the probe's open is refused with access
  // denied, which still proves the port is there.
  HANDLE holder = sp::CreateFileW(u"COM7:", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0,
                                  nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const Table t = Probe();
  for (int n = 0; n < kSerialPortCount; ++n) {
    const bool present = n == 0 || n == 1 || n == 7 || n == 15;
    EXPECT_EQ(t[n], present ? 1 : 0) << "COM" << n;
  }

  // The probe closed what it opened: a port it found free can be opened
  // again, and the held one is still held by its owner alone.
  HANDLE again = sp::CreateFileW(u"COM1:", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0,
                                 nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  sp::CloseHandle(again);
  EXPECT_EQ(sp::CreateFileW(u"COM7:", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  sp::CloseHandle(holder);

  // A receiver pulled out later is gone from the next probe.
  free1.Unplug();
  EXPECT_EQ(Probe()[1], 0);
}

TEST(SerialProbe, NoPortsAtAllAndANullTable) {
  NoRealPorts none;
  const Table t = Probe();
  for (int n = 0; n < kSerialPortCount; ++n) EXPECT_EQ(t[n], 0) << "COM" << n;
  EXPECT_EQ(SerialPortsProbe(nullptr), 0);
}

TEST(SerialProbe, ChoosesTheWantedPortOnlyWhenPresent) {
  Table t{};
  t[0] = 1;
  t[7] = 1;
  t[15] = 1;
  const struct {
    std::int32_t port;
    std::int32_t chosen;
  } cases[] = {
      {7, 7}, {0, 0}, {15, 15}, {4, 1},  // present ones are kept; a missing one falls back to COM1
      {16, 1},                           // no entry for 16: absent, never read past the table
      {-1, 1},  {17, 0}, {255, 0},       // above 16 is no port at all
  };
  for (const auto& c : cases) EXPECT_EQ(SerialPortChoose(t.data(), c.port), c.chosen) << "port " << c.port;
  EXPECT_EQ(SerialPortChoose(nullptr, 7), 0);
}

}  // namespace
