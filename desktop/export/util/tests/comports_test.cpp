/*
 * Runs EnumerateComPorts against simulated receivers, once for each way it finds ports. The
 * fixture first hides the machine's own ports; each test then attaches receivers, adds device
 * names or sets the system version, and compares the whole result in order. Names and version
 * outlive a test object, so the destructor puts them back.
 */
#include "export/util/comports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/serial.h"
#include "platform/sysinfo.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"

namespace {

namespace sp = platform::serial;
using testing_support::ScopedEnv;
using testing_support::SimReceiver;

// Every port the probe may open points at a missing path while the fixture
// lives, so that only the pseudo-terminals a test attaches are found.
class ComPorts : public ::testing::Test {
 protected:
  ComPorts() {
    for (unsigned n = 0; n <= sp::kMaxDevicePort; ++n)
      noPorts_.push_back(std::make_unique<ScopedEnv>("QARN_COM" + std::to_string(n),
                                                     testing_support::NoRealPorts::MissingPath()));
  }
  ~ComPorts() override {
    sp::ClearDosDeviceNames();
    platform::RestoreSystemVersion();
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> noPorts_;
};

TEST_F(ComPorts, FromTheDosDeviceNames) {
  SimReceiver com3, com12;
  com3.AttachAs(3);
  com12.AttachAs(12);
  // Both receivers show up as names ahead of these three. "COMX" has no digits and gives 0, and
  // "com12" repeats 12, since duplicates are kept.
  for (const char* name : {"COM", "COMX", "com12"}) sp::AddDosDeviceName(name);
  // The stale 99 must vanish, which shows that the vector is emptied first.
  std::vector<int> ports = {99};
  EnumerateComPorts(ports);
  EXPECT_EQ(ports, (std::vector<int>{3, 12, 0, 12})) << "in the list's order, \"COM\" skipped";

  platform::SetSystemVersion(VER_PLATFORM_WIN32_NT, 5, 0, 2195);
  sp::ClearDosDeviceNames();
  // A list longer than the 65535 characters the search reads: no list, no ports.
  for (int i = 0; i < 10000; ++i) sp::AddDosDeviceName("COM" + std::to_string(i));
  EnumerateComPorts(ports);
  EXPECT_TRUE(ports.empty());
}

TEST_F(ComPorts, ByOpeningOnOtherPlatforms) {
  platform::SetSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0B00);
  SimReceiver free5, held7, held255;
  free5.AttachAs(5);
  held7.AttachAs(7);
  // 255 is the last number probed, so this catches a loop that ends one short.
  held255.AttachAs(255);
  auto open = [](const char* name) {
    return sp::CreateFileA(name, sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr);
  };
  // Held open across the call, so that the probe's unshared open of 7 and 255 is refused while 5
  // stays free.
  HANDLE other7 = open("\\\\.\\COM7");
  HANDLE other255 = open("\\\\.\\COM255");
  ASSERT_NE(other7, INVALID_HANDLE_VALUE);
  ASSERT_NE(other255, INVALID_HANDLE_VALUE);
  sp::AddDosDeviceName("COM9");  // not asked on this platform

  std::vector<int> ports = {99};
  EnumerateComPorts(ports);
  EXPECT_EQ(ports, (std::vector<int>{5, 7, 255})) << "free, in use, in use; the missing ones skipped";
  HANDLE again = open("\\\\.\\COM5");
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the probe closed the free port again";
  sp::CloseHandle(again);
  sp::CloseHandle(other7);
  sp::CloseHandle(other255);
}

}  // namespace
