// The receiver's serial port: line settings, the settings text, the result
// codes, and a real exchange over a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/lasterror.h"
#include "port.h"
#include "testing/simreceiver.h"

namespace sp = platform::serial;
using namespace ztgps;
using testing_support::NoRealPorts;
using testing_support::SimReceiver;

namespace {

// Builds a closed port: the other fields are zeroed, and the handle is set to INVALID_HANDLE_VALUE
// because zero is not the value these tests take for "not open". Kind 1 is the serial kind, and
// data bits are fixed at 8.
_PORT SerialPort(std::uint32_t number, std::uint32_t baud = 4800, char parity = 'N', std::uint8_t stop = 1) {
  _PORT p{};
  p.kind = 1;
  p.handle = INVALID_HANDLE_VALUE;
  p.number = number;
  p.baud = baud;
  p.parity = parity;
  p.dataBits = 8;
  p.stopBits = stop;
  return p;
}

}  // namespace

// The driver's block starts with values that differ from the wanted ones, such as 110 baud and 7
// data bits, so a field PortBuildDcb failed to set would show. Mark parity and 1.5 stop bits may
// survive only where the port's letter or count is unknown; a lower-case 'n' counts as unknown.
TEST(GpsPortSettings, DcbIsAFunctionOfTheDriverAndTheSettings) {
  sp::DCB driver{};
  driver.DCBlength = 28;
  driver.BaudRate = 110;
  driver.Flags = 0xFFFF;
  driver.ByteSize = 7;
  driver.Parity = sp::MARKPARITY;
  driver.StopBits = sp::ONE5STOPBITS;
  struct Case {
    std::uint32_t baud;
    char parity;
    std::uint8_t stop;
    BYTE wantParity, wantStop;
  } cases[] = {
      {57600, 'N', 1, sp::NOPARITY, sp::ONESTOPBIT},
      {4800, 'E', 2, sp::EVENPARITY, sp::TWOSTOPBITS},
      {9600, 'O', 1, sp::ODDPARITY, sp::ONESTOPBIT},
      {9600, 'X', 3, sp::MARKPARITY, sp::ONE5STOPBITS},  // unknown: the driver's values stay
      {9600, 'n', 0, sp::MARKPARITY, sp::ONE5STOPBITS},
  };
  for (const auto& c : cases) {
    const sp::DCB dcb = PortBuildDcb(driver, SerialPort(1, c.baud, c.parity, c.stop));
    EXPECT_EQ(dcb.BaudRate, c.baud);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, c.wantParity) << c.parity;
    EXPECT_EQ(dcb.StopBits, c.wantStop) << int(c.stop);
    EXPECT_EQ(dcb.Flags, 0x9093u) << "masked bits set as chosen, the rest as the driver had them";
    EXPECT_EQ(dcb.DCBlength, 28u);
  }
  // From 0xFFFF the flags came out as 0x9093, from 0 they come out as 0x1093. Only bit 15 follows
  // the driver; the lower fifteen bits are the same either way.
  driver.Flags = 0;
  EXPECT_EQ(PortBuildDcb(driver, SerialPort(1)).Flags, 0x1093u);
}

// Parity is taken from the first letter ("Odd" gives 'O') and stop bits from the leading digits
// ("1 stop" gives 1). A missing field refuses the whole line, so the fields before it are not
// stored either.
TEST(GpsPortSettings, SettingsTextFillsThePort) {
  struct Case {
    const char* text;
    int result;
    std::uint32_t baud;
    std::uint8_t data;
    char parity;
    std::uint8_t stop;
  } cases[] = {
      {"57600,8,N,1", 0, 57600, 8, 'N', 1},
      {"4800,8,N,1", 0, 4800, 8, 'N', 1},
      {"9600,7,E,2", 0, 9600, 7, 'E', 2},
      {"9600,8,Odd,1 stop", 0, 9600, 8, 'O', 1},
      {"x,8,N,1", 0, 0, 8, 'N', 1},       // no digits: 0 (the open refuses baud 0)
      {"4800,8,N", kPortLineRefused, 1, 1, 'Q', 1},  // a field missing: line untouched
      {"", kPortLineRefused, 1, 1, 'Q', 1},
  };
  for (const auto& c : cases) {
    _NAVIGATE rec{};
    rec.port = SerialPort(1, 1, 'Q', 1);
    // Replaces the helper's 8, so that a refused text, which must leave 1 here, can be told from
    // one that stored its 8.
    rec.port.dataBits = 1;
    rec.start.comPort = 3;
    std::snprintf(rec.start.settings, sizeof rec.start.settings, "%s", c.text);
    EXPECT_EQ(PortApplySettingsText(rec), c.result) << c.text;
    EXPECT_EQ(rec.port.number, 3u) << "the port number is always taken";
    EXPECT_EQ(rec.port.baud, c.baud) << c.text;
    EXPECT_EQ(rec.port.dataBits, c.data) << c.text;
    EXPECT_EQ(rec.port.parity, c.parity) << c.text;
    EXPECT_EQ(rec.port.stopBits, c.stop) << c.text;
  }
  // A text that fills its whole field without a zero is read within it.
  _NAVIGATE rec{};
  std::memset(rec.start.settings, '9', sizeof rec.start.settings);
  // Copies eight characters without the literal's closing zero. The comma after the 1 ends the
  // stop field, so the 9 behind it cannot join in. The 48 nines in front overflow any 32-bit baud,
  // so only the result and the stop bits are checked.
  std::memcpy(rec.start.settings + 48, ",8,N,1,9", 8);
  EXPECT_EQ(PortApplySettingsText(rec), 0);
  EXPECT_EQ(rec.port.stopBits, 1);
}

// No NoRealPorts guard stands here, so the test relies on the kind being refused before a device
// is looked for.
TEST(GpsPort, OtherPortKindsAreRefusedWithoutADevice) {
  _PORT p = SerialPort(1);
  p.kind = 0;
  EXPECT_EQ(PortOpen(p), kPortOpenFailed);
  EXPECT_EQ(PortClose(p), kPortOpenFailed);
  EXPECT_EQ(PortRead(p), kPortReadFailed);
  EXPECT_EQ(PortWrite(p, "x", 1), kPortWriteFailed);
}

// Port 1 leads to the simulator in each test. Members are built in order and destroyed in reverse,
// so noPorts_ is in force before gps_ exists and until after it is gone.
class GpsPortPty : public ::testing::Test {
 protected:
  NoRealPorts noPorts_;
  SimReceiver gps_;
  void SetUp() override { gps_.AttachAs(1); }
};

TEST_F(GpsPortPty, ExchangeSilenceAndUnplug) {
  _PORT p = SerialPort(1);
  ASSERT_EQ(PortOpen(p), 0);
  ASSERT_NE(p.handle, INVALID_HANDLE_VALUE);

  // The 0xFF byte must come back as 255, not sign-extended to -1, since PortRead returns data and
  // result codes through the same value.
  ASSERT_TRUE(gps_.Send("$G\xff"));
  EXPECT_EQ(PortRead(p), '$');
  EXPECT_EQ(PortRead(p), 'G');
  EXPECT_EQ(PortRead(p), 0xFF);

  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PortRead(p), kPortNoData);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150)) << "about 10 ms a byte";

  EXPECT_EQ(PortWrite(p, "$IIGPQ,ASTRAL*73\r\n", 18), 0);
  EXPECT_EQ(gps_.ReceivedBytes(18, 1000), "$IIGPQ,ASTRAL*73\r\n");
  EXPECT_EQ(PortWrite(p, "", 0), 0);
  // The port is still open and working here, so these two refusals come from the arguments alone;
  // a zero length just above is a success.
  EXPECT_EQ(PortWrite(p, nullptr, 3), kPortWriteFailed);
  EXPECT_EQ(PortWrite(p, "abc", -1), kPortWriteFailed);

  gps_.Unplug();
  EXPECT_EQ(PortRead(p), kPortReadFailed) << "a hang-up is a read failure, not silence";
  EXPECT_EQ(PortWrite(p, "x", 1), kPortWriteFailed);

  // A hang-up does not release the handle. The owner still has to close it, and that first close
  // succeeds and resets the handle, which is why the second one fails.
  EXPECT_EQ(PortClose(p), 0);
  EXPECT_EQ(p.handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(PortClose(p), kPortOpenFailed) << "closing twice";
  EXPECT_EQ(PortRead(p), kPortReadFailed);
}

TEST_F(GpsPortPty, OpenFailsForMissingAndBusyPorts) {
  _PORT missing = SerialPort(2);  // NoRealPorts: a path that does not exist
  // Cleared first, so the error read below must have been set by this open.
  SetLastError(0);
  EXPECT_EQ(PortOpen(missing), kPortOpenFailed);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.handle, INVALID_HANDLE_VALUE);

  _PORT first = SerialPort(1);
  ASSERT_EQ(PortOpen(first), 0);
  _PORT second = SerialPort(1);
  SetLastError(0);
  EXPECT_EQ(PortOpen(second), kPortOpenFailed);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "in use tells itself from absent";
  EXPECT_EQ(PortClose(first), 0);
  EXPECT_EQ(PortOpen(second), 0) << "closing released the port";
  EXPECT_EQ(PortClose(second), 0);
}

TEST_F(GpsPortPty, RefusedLineSettingsLeaveThePortOpenUntilClosed) {
  // Unlike a failed open, a refused line leaves the caller owning a handle that keeps others out
  // until PortClose.
  _PORT p = SerialPort(1, 12345);  // no such baud
  EXPECT_EQ(PortOpen(p), kPortLineRefused);
  EXPECT_NE(p.handle, INVALID_HANDLE_VALUE) << "the port stays open";
  _PORT other = SerialPort(1);
  EXPECT_EQ(PortOpen(other), kPortOpenFailed) << "and still held";

  // Opening again closes the old handle first.
  p.baud = 4800;
  // Were the old handle kept, p would find port 1 busy with its own earlier open.
  EXPECT_EQ(PortOpen(p), 0);
  EXPECT_EQ(PortClose(p), 0);
  EXPECT_EQ(PortOpen(other), 0);
  EXPECT_EQ(PortClose(other), 0);

  // Baud 0 is what a settings text without digits yields; it is refused at the open and needs the
  // same close.
  _PORT zero = SerialPort(1, 0);
  EXPECT_EQ(PortOpen(zero), kPortLineRefused);
  EXPECT_EQ(PortClose(zero), 0);
}
