/*
 * Exercises the serial calls at two levels: name mapping and DCB translation as plain functions,
 * and open, read, write and close against a simulated receiver on a pseudo-terminal. The SerialPty
 * fixture attaches that receiver as COM1, so its tests open COM1, set short timeouts where they
 * read, and drive the far end through gps_. Two ideas recur: a quiet line is a successful read of
 * zero bytes while a hang-up is a failed read, and the last error is cleared before a call whose
 * error code is then checked.
 */
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "termios_map.h"
#include "testing/simreceiver.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"

namespace sp = platform::serial;
using testing_support::NoRealPorts;
using testing_support::Pace;
using testing_support::ScopedEnv;
using testing_support::SimReceiver;
using testing_support::TempDir;

namespace {

// Gives the test the handle, or INVALID_HANDLE_VALUE with the last error untouched by anything
// after the call; closing is the test's job.
HANDLE Open(const char16_t* name) {
  return sp::CreateFileW(name, sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr);
}

void SetShortTimeouts(HANDLE h) {
  // In the Win32 field order this lets a read wait 10 ms for each byte asked for, and a write 15
  // ms a byte plus 10 ms, so a one-byte read on a silent line ends after about 10 ms.
  sp::COMMTIMEOUTS to{0, 10, 0, 15, 10};
  ASSERT_TRUE(sp::SetCommTimeouts(h, &to));
}

// Reads until `n` bytes came or a second passed.
std::string ReadN(HANDLE h, std::size_t n) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
    char buf[256];
    DWORD got = 0;
    // Never asks for more than is still missing, so bytes after the first n stay on the line for a
    // later read.
    DWORD want = static_cast<DWORD>(n - out.size() < sizeof buf ? n - out.size() : sizeof buf);
    // A read that succeeds with nothing is retried until the deadline; only a failed one ends the
    // loop early, and the caller then sees a short string.
    if (!sp::ReadFile(h, buf, want, &got, nullptr)) break;
    out.append(buf, got);
  }
  return out;
}

}  // namespace

TEST(SerialDevicePath, MapsPortNamesToDevices) {
  ScopedEnv com3("QARN_COM3", "/tmp/some-pty");
  ScopedEnv com0("QARN_COM0", "");
  // Port n is device n - 1, so COM12: gives /dev/ttyS11, unless a QARN_COMn variable names another
  // path, as for COM3. An empty path means the name is refused.
  struct Case {
    const char16_t* name;
    const char* path;
  } cases[] = {
      {u"COM1:", "/dev/ttyS0"},  {u"COM2:", "/dev/ttyS1"},  {u"COM12:", "/dev/ttyS11"},
      {u"com2:", "/dev/ttyS1"},  {u"COM3:", "/tmp/some-pty"}, {u"COM0:", ""},
      {u"COMX:", ""},            {u"COM1:x", ""},          {u"LPT1:", ""},
      {u"COM", ""},              {u"COM1234:", ""},
      // The desktop's device form: ports 1 to 255, no colon.
      {u"\\\\.\\COM1", "/dev/ttyS0"}, {u"\\\\.\\com3", "/tmp/some-pty"}, {u"\\\\.\\COM255", "/dev/ttyS254"},
      {u"\\\\.\\COM256", ""},        {u"\\\\.\\COM0", ""},             {u"\\\\.\\COM1:", ""},
      {u"\\\\?\\COM1", ""},          {u"\\\\.\\LPT1", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sp::DevicePath(c.name), c.path) << platform::ToUtf8(c.name);
  }
  EXPECT_EQ(sp::DevicePath(nullptr), "");
}

TEST(SerialTermios, LineSettingsFollowTheDcb) {
  termios base{};
  cfmakeraw(&base);
  struct Case {
    DWORD baud;
    BYTE size, parity, stop;
    DWORD flags;
    bool ok;
    tcflag_t cflagSet, cflagClear, iflagSet;
  } cases[] = {
      {4800, 8, sp::NOPARITY, sp::ONESTOPBIT, 0, true, CS8, PARENB | CSTOPB, 0},
      {9600, 8, sp::ODDPARITY, sp::ONESTOPBIT, sp::DCB_fParity, true, CS8 | PARENB | PARODD, CSTOPB, INPCK},
      {57600, 7, sp::EVENPARITY, sp::TWOSTOPBITS, 0, true, CS7 | PARENB | CSTOPB, PARODD, 0},
      {9600, 8, sp::NOPARITY, sp::ONESTOPBIT, sp::DCB_fOutX | sp::DCB_fInX, true, CS8, PARENB, 0},
      {0, 8, sp::NOPARITY, sp::ONESTOPBIT, 0, false, 0, 0, 0},      // baud 0 would hang up the line
      {12345, 8, sp::NOPARITY, sp::ONESTOPBIT, 0, false, 0, 0, 0},  // no such speed
      {9600, 9, sp::NOPARITY, sp::ONESTOPBIT, 0, false, 0, 0, 0},
      {9600, 8, 7, sp::ONESTOPBIT, 0, false, 0, 0, 0},
      {9600, 8, sp::NOPARITY, 5, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    sp::DCB dcb{};
    dcb.BaudRate = c.baud;
    dcb.ByteSize = c.size;
    dcb.Parity = c.parity;
    dcb.StopBits = c.stop;
    dcb.Flags = c.flags;
    termios t = base;
    ASSERT_EQ(sp::DcbToTermios(dcb, t), c.ok) << c.baud << " " << int(c.size);
    if (!c.ok) {
      // Comparing the whole structure also covers the control characters and speeds, which a check
      // of the flag words would miss.
      EXPECT_EQ(0, memcmp(&t, &base, sizeof t)) << "a refused DCB leaves the terminal as it was";
      continue;
    }
    // CSIZE is in the mask because the size codes share bits: on Linux CS8 is 0x30 and CS7 is
    // 0x20, so a wrong CS8 masked with CS7 alone would still look like CS7.
    EXPECT_EQ(t.c_cflag & (c.cflagSet | CSIZE), c.cflagSet);
    EXPECT_EQ(t.c_cflag & c.cflagClear, 0u);
    EXPECT_EQ(t.c_iflag & INPCK, c.iflagSet & INPCK);
    EXPECT_EQ(sp::SpeedToBaud(cfgetospeed(&t)), c.baud);
    // Reading the result back must give the DCB that went in; the flag word is simply handed
    // through, since termios does not hold it.
    sp::DCB back{};
    sp::TermiosToDcb(t, c.flags, back);
    EXPECT_EQ(back.BaudRate, c.baud);
    EXPECT_EQ(back.ByteSize, c.size);
    EXPECT_EQ(back.Parity, c.parity);
    EXPECT_EQ(back.StopBits, c.stop);
    EXPECT_EQ(back.Flags, c.flags);
  }
}

// Members are built in order and SetUp runs after them, so noPorts_ is in force before the
// receiver is attached as COM1; on the way out gps_ goes first and noPorts_ last.
class SerialPty : public ::testing::Test {
 protected:
  NoRealPorts noPorts_;
  SimReceiver gps_;
  void SetUp() override { gps_.AttachAs(1); }
};

TEST_F(SerialPty, ExchangesBytesBothWays) {
  HANDLE h = Open(u"COM1:");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetShortTimeouts(h);
  sp::DCB dcb{};
  // Starts from the port's current state and changes only four fields, so the flags go back as
  // they were read.
  ASSERT_TRUE(sp::GetCommState(h, &dcb));
  dcb.BaudRate = 4800;
  dcb.ByteSize = 8;
  dcb.Parity = sp::NOPARITY;
  dcb.StopBits = sp::ONESTOPBIT;
  ASSERT_TRUE(sp::SetCommState(h, &dcb));
  EXPECT_TRUE(sp::EscapeCommFunction(h, sp::SETDTR)) << "a pseudo-terminal has no DTR: success";

  // Binary bytes pass untouched both ways (raw mode: no CR/LF or 0xFF games).
  const std::string in("\xff\x81\x03\x00\r\n$GPGGA\x11\x13", 13);
  ASSERT_TRUE(gps_.Send(in));
  EXPECT_EQ(ReadN(h, in.size()), in);

  // The length is given because the text holds a NUL, where a plain C string would end: 21
  // characters, CR LF and two binary bytes make 25.
  const std::string out("$PRWIILOG,GGA,A,T,1,0\r\n\x00\xff", 25);
  DWORD written = 0;
  ASSERT_TRUE(sp::WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &written, nullptr));
  EXPECT_EQ(written, out.size());
  EXPECT_EQ(gps_.ReceivedBytes(out.size(), 1000), out);

  EXPECT_TRUE(sp::EscapeCommFunction(h, sp::CLRDTR));
  EXPECT_TRUE(sp::PurgeComm(h, sp::PURGE_TXABORT | sp::PURGE_RXABORT | sp::PURGE_TXCLEAR | sp::PURGE_RXCLEAR));
  EXPECT_TRUE(sp::CloseHandle(h));
}

TEST_F(SerialPty, SilenceIsAShortReadAndHangUpIsAFailure) {
  HANDLE h = Open(u"COM1:");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetShortTimeouts(h);
  char byte;
  // Starts at a value the call cannot return for one byte, so the zero below proves that ReadFile
  // wrote the count.
  DWORD got = 99;
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(sp::ReadFile(h, &byte, 1, &got, nullptr));
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(got, 0u);
  // The read timeout is about 10 ms; the wide limit leaves room for a busy machine while still
  // catching a read that blocks.
  EXPECT_LT(waited, std::chrono::milliseconds(200));

  gps_.Unplug();
  // Cleared so that the non-zero check below cannot be met by an error left from an earlier call.
  SetLastError(0);
  EXPECT_FALSE(sp::ReadFile(h, &byte, 1, &got, nullptr));
  EXPECT_NE(GetLastError(), 0u);
  DWORD written = 0;
  EXPECT_FALSE(sp::WriteFile(h, "x", 1, &written, nullptr));
  // A hang-up does not close the handle: it stays valid and still has to be released.
  EXPECT_TRUE(sp::CloseHandle(h));
}

TEST_F(SerialPty, OpenIsExclusiveUntilClosed) {
  HANDLE first = Open(u"COM1:");
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  SetLastError(0);
  // The second open must fail with access denied, not file not found, since callers can tell a
  // busy port from an absent one by the code.
  EXPECT_EQ(Open(u"COM1:"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "in use, so present";
  ASSERT_TRUE(sp::CloseHandle(first));
  HANDLE again = Open(u"COM1:");
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "closing released the port";
  sp::CloseHandle(again);
}

TEST_F(SerialPty, TheDesktopOpensTheDeviceFormIn8BitText) {
  HANDLE first = sp::CreateFileA("\\\\.\\COM1", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr,
                                 sp::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  SetLastError(0);
  // The claim is on the device, not on the spelling: a port opened as \\.\COM1 through the 8-bit
  // call is also taken for COM1: through the wide one.
  EXPECT_EQ(Open(u"COM1:"), INVALID_HANDLE_VALUE) << "the same port";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(sp::CloseHandle(first));
  SetLastError(0);
  // COM2 is a well-formed name with nothing behind it, so the error is file not found; the null
  // name below is a bad argument instead.
  EXPECT_EQ(sp::CreateFileA("\\\\.\\COM2", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING,
                            0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(sp::CreateFileA(nullptr, 0, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SerialDosDevices, ShortBuffersAndNamedLookUpsAreRefused) {
  char buffer[16];
  SetLastError(0);
  EXPECT_EQ(sp::QueryDosDeviceA(nullptr, buffer, sizeof buffer), 0u) << "the fixed names alone take 21";
  EXPECT_EQ(GetLastError(), sp::ERROR_INSUFFICIENT_BUFFER);
  // Only the full listing, asked for with a null name, is supported; a single name gets a
  // different error from a short buffer, so the two can be told apart.
  EXPECT_EQ(sp::QueryDosDeviceA("COM1", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sp::QueryDosDeviceA(nullptr, nullptr, 0), 0u);
}

TEST_F(SerialPty, MissingPortsAndBadHandlesFailCleanly) {
  TempDir dir;
  // The file exists and can be opened, so refusing it shows that the open also checks for a
  // terminal.
  const std::string plainFile = dir.str() + "/not-a-tty";
  FILE* f = fopen(plainFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ScopedEnv com5("QARN_COM5", plainFile);

  // Well-formed port names that lead to no terminal give file not found; PRN: is not a port name
  // at all and gives invalid parameter.
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {u"COM2:", ERROR_FILE_NOT_FOUND},   // points nowhere
      {u"COM0:", ERROR_FILE_NOT_FOUND},   // NoRealPorts names a missing path
      {u"COM5:", ERROR_FILE_NOT_FOUND},   // a file, not a terminal
      {u"PRN:", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // A value that no open returned: each call has to recognise it as unknown and fail, not follow
  // it as a pointer.
  HANDLE bogus = reinterpret_cast<HANDLE>(std::uintptr_t{0x1234});
  char b;
  DWORD n = 7;
  sp::DCB dcb{};
  sp::COMMTIMEOUTS to{};
  EXPECT_FALSE(sp::ReadFile(bogus, &b, 1, &n, nullptr));
  // The count was 7 before the call, so a failed read must also reset it to zero.
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(sp::WriteFile(bogus, &b, 1, &n, nullptr));
  EXPECT_FALSE(sp::GetCommState(bogus, &dcb));
  EXPECT_FALSE(sp::SetCommState(bogus, &dcb));
  EXPECT_FALSE(sp::SetCommTimeouts(bogus, &to));
  EXPECT_FALSE(sp::EscapeCommFunction(bogus, sp::SETDTR));
  EXPECT_FALSE(sp::PurgeComm(bogus, sp::PURGE_RXCLEAR));
  EXPECT_FALSE(sp::CloseHandle(bogus));
  EXPECT_FALSE(sp::CloseHandle(INVALID_HANDLE_VALUE));
  // Checks the code of the last call only, the close of INVALID_HANDLE_VALUE.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE h = Open(u"COM1:");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(sp::CloseHandle(h));
  EXPECT_FALSE(sp::CloseHandle(h)) << "a handle is dead once closed";
}

TEST_F(SerialPty, ReplaysACaptureAtItsPace) {
  const auto capture = SimReceiver::LoadCapture("magellan315.log");
  ASSERT_FALSE(capture.empty()) << "receiver captures not found";
  ASSERT_NE(capture.front(), '#') << "the comment lines are skipped";
  HANDLE h = Open(u"COM1:");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetShortTimeouts(h);

  // A 4800-baud line carries 480 bytes a second: a 1400-byte capture takes
  // close to three seconds, so pace it faster here and check the order.
  const auto t0 = std::chrono::steady_clock::now();
  gps_.StartReplay(capture, Pace::BytesPerSecond(4000, 64));
  std::string got;
  // The five-second limit keeps a lost byte from hanging the test; the comparison below then
  // reports what is missing.
  while (got.size() < capture.size() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
    char buf[256];
    DWORD n = 0;
    const std::size_t want = capture.size() - got.size() < sizeof buf ? capture.size() - got.size() : sizeof buf;
    ASSERT_TRUE(sp::ReadFile(h, buf, static_cast<DWORD>(want), &n, nullptr));
    got.append(buf, n);
  }
  gps_.WaitReplay();
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(got, std::string(capture.begin(), capture.end()));
  // At 4000 bytes a second a 1400-byte capture needs 350 ms, and 100 ms of slack makes the lower
  // bound 250 ms.
  EXPECT_GE(took, std::chrono::milliseconds(capture.size() * 1000 / 4000 - 100)) << "the pace holds bytes back";
  sp::CloseHandle(h);
}

TEST(SimReceiverCaptures, OnlyTheCommentHeadIsSkipped) {
  ASSERT_FALSE(SimReceiver::CaptureDir().empty()) << "receiver captures not found";
  // A binary capture starts with its frame's sync word after the comments.
  const auto zodiac = SimReceiver::LoadCapture("zodiac.log");
  // Has to be an ASSERT: the two lines below index the vector and must not run on a shorter one.
  ASSERT_GE(zodiac.size(), 2u);
  EXPECT_EQ(zodiac[0], 0xFF);
  EXPECT_EQ(zodiac[1], 0x81);
  const auto lines = SimReceiver::CaptureLines("garmin48.log");
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) EXPECT_EQ(l[0], '$') << l;
  // A missing capture is an empty result and not an error, which is why tests that use one check
  // for emptiness first.
  EXPECT_TRUE(SimReceiver::LoadCapture("no-such-capture.log").empty());
}

TEST_F(SerialPty, UnplugStopsAReplayAndHangsUpThePort) {
  HANDLE h = Open(u"COM1:");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetShortTimeouts(h);
  // At 2000 bytes a second this would take 50 seconds, so the unplug below lands in the middle of
  // the replay.
  std::vector<std::uint8_t> endless(100000, 'x');
  gps_.StartReplay(endless, Pace::BytesPerSecond(2000));
  char buf[16];
  DWORD n = 0;
  ASSERT_TRUE(sp::ReadFile(h, buf, sizeof buf, &n, nullptr));
  gps_.Unplug();
  // Done here means stopped, not completed: the count sent stays below the full size.
  EXPECT_TRUE(gps_.ReplayDone());
  EXPECT_LT(gps_.ReplaySent(), endless.size());
  EXPECT_TRUE(gps_.Unplugged());
  EXPECT_FALSE(gps_.Send("late"));
  // What was on the line is dropped with the hang-up; the read fails.
  bool failed = false;
  // A few reads may still succeed before the hang-up shows, so up to 100 are tried and the first
  // failure ends the loop.
  for (int i = 0; i < 100 && !failed; ++i) failed = !sp::ReadFile(h, buf, sizeof buf, &n, nullptr);
  EXPECT_TRUE(failed);
  sp::CloseHandle(h);
}
