#include "port.h"

#include <cstdint>
#include <mutex>

#include "receiver.h"
#include "text.h"

namespace sp = platform::serial;

namespace ztgps {

namespace {

bool HasHandle(const _PORT& port) { return port.handle && port.handle != INVALID_HANDLE_VALUE; }

// A read waits at most 10 ms in all and, once bytes come, 1 ms for the next
// one: a read of one byte waits 10 ms for it, and a read of many returns
// what has arrived (PortReadSome) instead of waiting until all of them have.
// Writes get 10 ms plus 15 ms a byte.
constexpr sp::COMMTIMEOUTS kTimeouts{1, 0, 10, 15, 10};

// Flag word: binary mode and parity checking on, DTR and RTS control
// enabled, transmit continues on XOFF; no hardware or XON/XOFF flow control,
// no error-character replacement, no null stripping, no abort on error. The
// bits outside the mask stay as the driver reported them.
constexpr DWORD kFlagsCleared = 0x6F6C;
constexpr DWORD kFlagsSet = 0x1093;

// The lock of a port, picked by the port's address from a small table.
// Two ports may share one, which costs a little waiting and nothing else.
std::mutex& PortLock(const _PORT& port) {
  static std::mutex locks[31];
  return locks[reinterpret_cast<std::uintptr_t>(&port) % 31];
}

}  // namespace

sp::DCB PortBuildDcb(const sp::DCB& current, const _PORT& port) {
  sp::DCB dcb = current;
  dcb.BaudRate = port.baud;
  dcb.Flags = (dcb.Flags & ~kFlagsCleared) | kFlagsSet;
  dcb.ByteSize = port.dataBits;
  switch (port.parity) {
    case 'E': dcb.Parity = sp::EVENPARITY; break;
    case 'N': dcb.Parity = sp::NOPARITY; break;
    case 'O': dcb.Parity = sp::ODDPARITY; break;
    default: break;  // the driver's value stays
  }
  switch (port.stopBits) {
    case 1: dcb.StopBits = sp::ONESTOPBIT; break;
    case 2: dcb.StopBits = sp::TWOSTOPBITS; break;
    default: break;
  }
  return dcb;
}

int PortOpen(_PORT& port) {
  std::lock_guard<std::mutex> hold(PortLock(port));
  if (port.kind != 1) return kPortOpenFailed;
  // A handle left open by an earlier failed open is closed first, so that
  // its exclusive hold never outlives the record's interest in it.
  if (HasHandle(port)) sp::CloseHandle(port.handle);
  port.handle = INVALID_HANDLE_VALUE;

  char16_t name[16];
  char narrow[16];
  NarrowFormat(narrow, sizeof narrow, "COM%u:", static_cast<unsigned>(port.number));
  std::size_t i = 0;
  for (; narrow[i]; ++i) name[i] = static_cast<unsigned char>(narrow[i]);
  name[i] = 0;

  HANDLE h = sp::CreateFileW(name, sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kPortOpenFailed;
  port.handle = h;

  sp::DCB dcb{};
  dcb.DCBlength = 28;
  sp::GetCommState(h, &dcb);
  dcb = PortBuildDcb(dcb, port);

  sp::COMMTIMEOUTS timeouts = kTimeouts;
  if (!sp::SetCommTimeouts(h, &timeouts)) return kPortTimeoutsRefused;
  if (!sp::SetCommState(h, &dcb)) return kPortLineRefused;
  if (!sp::EscapeCommFunction(h, sp::SETDTR)) return kPortDtrRefused;
  return 0;
}

int PortClose(_PORT& port) {
  std::lock_guard<std::mutex> hold(PortLock(port));
  if (port.kind != 1 || !HasHandle(port)) return kPortOpenFailed;
  sp::EscapeCommFunction(port.handle, sp::CLRDTR);
  sp::PurgeComm(port.handle, sp::PURGE_TXABORT | sp::PURGE_RXABORT | sp::PURGE_TXCLEAR | sp::PURGE_RXCLEAR);
  sp::CloseHandle(port.handle);
  port.handle = INVALID_HANDLE_VALUE;
  return 0;
}

int PortRead(const _PORT& port) {
  std::lock_guard<std::mutex> hold(PortLock(port));
  if (port.kind != 1 || !HasHandle(port)) return kPortReadFailed;
  std::uint8_t byte = 0;
  DWORD got = 0;
  if (!sp::ReadFile(port.handle, &byte, 1, &got, nullptr)) return kPortReadFailed;
  if (got == 0) return kPortNoData;
  return byte;
}

int PortReadSome(const _PORT& port, std::uint8_t* into, std::size_t room, void** from) {
  std::lock_guard<std::mutex> hold(PortLock(port));
  if (port.kind != 1 || !HasHandle(port) || room == 0) return kPortReadFailed;
  DWORD got = 0;
  if (!sp::ReadFile(port.handle, into, static_cast<DWORD>(room), &got, nullptr)) return kPortReadFailed;
  if (got == 0) return kPortNoData;
  *from = port.handle;
  return static_cast<int>(got);
}

int PortWrite(const _PORT& port, const void* bytes, std::int16_t count) {
  std::lock_guard<std::mutex> hold(PortLock(port));
  if (port.kind != 1 || !HasHandle(port) || count < 0 || (!bytes && count > 0)) return kPortWriteFailed;
  DWORD put = 0;
  if (!sp::WriteFile(port.handle, bytes, static_cast<DWORD>(count), &put, nullptr)) return kPortWriteFailed;
  if (put != static_cast<DWORD>(count)) return kPortWriteFailed;
  return 0;
}

int PortApplySettingsText(_NAVIGATE& rec) {
  rec.port.number = rec.start.comPort;
  // The copy's text may lack its terminating zero: read within its size.
  char text[sizeof rec.start.settings + 1];
  std::size_t len = 0;
  while (len < sizeof rec.start.settings && rec.start.settings[len]) {
    text[len] = rec.start.settings[len];
    ++len;
  }
  text[len] = 0;

  const char* field[4];
  field[0] = text;
  for (int f = 1; f < 4; ++f) {
    const char* comma = TextFindChar(field[f - 1], ',');
    if (!comma) return kPortLineRefused;
    field[f] = comma + 1;
  }
  rec.port.baud = static_cast<std::uint32_t>(DecimalInteger(field[0]));
  rec.port.dataBits = static_cast<std::uint8_t>(DecimalInteger(field[1]));
  rec.port.parity = field[2][0];
  rec.port.stopBits = static_cast<std::uint8_t>(DecimalInteger(field[3]));
  return 0;
}

bool StopAsked(CGPSapi& api) {
  return ObjectAccess::StopRequested(api).load() != 0 && ObjectAccess::ThreadRunning(api).load() != 0;
}

int PortReadPacket(CGPSapi& api, _NAVIGATE& rec, int (*frame)(_NAVIGATE& rec, std::uint8_t byte)) {
  // A stop ends the read between two bytes: bytes that keep coming without
  // making a packet (a receiver read as the wrong type, line noise) would
  // otherwise hold EndGPSThread, and the program's Disconnect with it, for
  // up to kReadRunBytes bytes, two seconds of a 4800-baud line.
  for (int i = 0; i < kReadRunBytes && !StopAsked(api); ++i) {
    const int b = PortRead(rec.port);
    if (b == kPortNoData) return -1;
    if (b < 0) return -2;
    std::lock_guard<std::recursive_mutex> hold(ObjectAccess::Lock(api));
    const int n = frame(rec, static_cast<std::uint8_t>(b));
    if (n > 0) return n;
  }
  return -1;
}

}  // namespace ztgps
