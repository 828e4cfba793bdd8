/*
 * Opens terminals as exclusive raw ports and keeps them in a table from handle to shared Port,
 * which the other calls search before they touch the descriptor. Time-outs are not given to the
 * terminal: they are stored with the port, and ReadFile and WriteFile turn them into poll waits on
 * a non-blocking descriptor. One mutex guards the table and the stored time-outs and flags, and it
 * is not held while a read or write waits. Most calls leave the last error alone on success, so
 * callers must test the return value first.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "termios_map.h"

namespace platform::serial {

namespace {

// One open port. The descriptor closes when the last user lets go, so a
// CloseHandle on one thread never pulls the descriptor from under a read
// that another thread has in progress: that read ends at its time-out.
struct Port {
  // Stays -1 until an open succeeds; from then on the Port owns the descriptor.
  int fd = -1;
  COMMTIMEOUTS timeouts{};
  // The last flag word SetCommState accepted; GetCommState passes it to TermiosToDcb beside the
  // terminal's own settings.
  DWORD flags = DCB_fBinary | 0x0010 /* DTR enabled */ | 0x1000 /* RTS enabled */;
  ~Port() {
    if (fd >= 0) ::close(fd);  // also releases the advisory lock
  }
};

std::mutex g_mutex;
std::map<std::uintptr_t, std::shared_ptr<Port>> g_ports;
// Grows by 4 with each open (0x5e0000, 0x5e0004, ...) and does not step back on a close, so a
// stale handle fails the look-up instead of reaching a newer port.
std::uintptr_t g_nextHandle = 0x5e0000;

// Returns a shared reference, not a bare pointer: it keeps the descriptor open for the caller
// after the lock is released, even if another thread closes the handle. Callers must hold on to it
// while they use the descriptor.
std::shared_ptr<Port> Lookup(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_ports.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == g_ports.end()) return nullptr;
  return it->second;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int MsLeft(Clock::time_point deadline) {
  // The cast drops fractions, so 0.9 ms left already counts as 0.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// "COMn" with an optional ":" (the handheld's form), or "\\.\COMn" (the
// desktop's device form, which takes no ":"); `device` tells which.
bool ParsePortNumber(LPCWSTR name, unsigned& n, bool& device) {
  if (!name) return false;
  // Each test runs only if the one before it matched, so a short name is not read past its ending
  // zero.
  device = name[0] == u'\\' && name[1] == u'\\' && name[2] == u'.' && name[3] == u'\\';
  if (device) name += 4;
  auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
  if (up(name[0]) != u'C' || up(name[1]) != u'O' || up(name[2]) != u'M') return false;
  const char16_t* p = name + 3;
  if (*p < u'0' || *p > u'9') return false;
  unsigned v = 0;
  int digits = 0;
  while (*p >= u'0' && *p <= u'9') {
    v = v * 10 + static_cast<unsigned>(*p - u'0');
    // A fourth digit fails, leading zeros included: "COM007" gives 7, "COM0007" is refused. The
    // value therefore stays at 999 or below and cannot overflow.
    if (++digits > 3) return false;
    ++p;
  }
  if (*p == u':' && !device) ++p;
  // Nothing may follow the number. In the device form a ":" has not been skipped above, so it
  // fails here.
  if (*p != 0) return false;
  n = v;
  return true;
}

}  // namespace

std::string DevicePath(LPCWSTR name) {
  unsigned n;
  bool device = false;
  if (!ParsePortNumber(name, n, device)) return {};
  // The limit holds for the device form alone: "COM300:" still maps to /dev/ttyS299, while
  // "\\.\COM300" has no path.
  if (device && (n == 0 || n > kMaxDevicePort)) return {};
  std::string var = "QARN_COM" + std::to_string(n);
  // A variable set to an empty string also wins over the default, and callers then see a port
  // without a device.
  if (const char* v = std::getenv(var.c_str())) return v;
  if (n == 0) return {};
  return "/dev/ttyS" + std::to_string(n - 1);
}

HANDLE CreateFileW(LPCWSTR name, DWORD /*access*/, DWORD /*shareMode*/, void* /*security*/,
                   DWORD /*disposition*/, DWORD /*flags*/, HANDLE /*templateFile*/) {
  unsigned n;
  bool device = false;
  // Parsed here as well as in DevicePath, because an empty path alone cannot tell a malformed name
  // from a port without a device, and the two set different errors.
  if (!ParsePortNumber(name, n, device)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = DevicePath(name);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
  // EAGAIN instead of blocking, which leaves all waiting to poll. O_NOCTTY keeps the port from
  // becoming the process's controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    SetLastError((e == EBUSY || e == EACCES || e == EPERM) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto port = std::make_shared<Port>();
  // Handed over before the checks below, so each failing return closes the descriptor and drops
  // the lock through ~Port.
  port->fd = fd;
  if (!::isatty(fd)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The advisory lock is what keeps a second opener out even where the
  // terminal's exclusive mode does not (a privileged opener ignores it).
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  ::ioctl(fd, TIOCEXCL);
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return INVALID_HANDLE_VALUE;
  }
  cfmakeraw(&t);
  // CLOCAL ignores the modem's carrier line, so a device that does not raise it still works; CREAD
  // turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return INVALID_HANDLE_VALUE;
  }
  // The port enters the table only once fully set up, so no other thread can find it half
  // configured.
  std::lock_guard<std::mutex> lock(g_mutex);
  std::uintptr_t h = g_nextHandle;
  g_nextHandle += 4;
  g_ports.emplace(h, std::move(port));
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(h);
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile) {
  std::u16string wide;
  // The cast to unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. A null
  // name stays null, and CreateFileW refuses it.
  if (name)
    for (; *name; ++name) wide.push_back(static_cast<unsigned char>(*name));
  return CreateFileW(name ? wide.c_str() : nullptr, access, shareMode, security, disposition, flags,
                     templateFile);
}

BOOL CloseHandle(HANDLE h) {
  // Declared outside the locked block so that the descriptor, if this is the last reference,
  // closes after the mutex is released; closing a terminal can take time. While another thread's
  // read still holds the port, a new open fails with ERROR_ACCESS_DENIED.
  std::shared_ptr<Port> port;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_ports.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == g_ports.end()) return Fail(ERROR_INVALID_HANDLE);
    port = std::move(it->second);
    g_ports.erase(it);
  }
  return TRUE;  // the descriptor closes with the last reference
}

BOOL GetCommState(HANDLE h, DCB* dcb) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!dcb) return Fail(ERROR_INVALID_PARAMETER);
  termios t{};
  if (::tcgetattr(port->fd, &t) != 0) return Fail(ERROR_GEN_FAILURE);
  std::lock_guard<std::mutex> lock(g_mutex);
  TermiosToDcb(t, port->flags, *dcb);
  return TRUE;
}

BOOL SetCommState(HANDLE h, const DCB* dcb) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!dcb) return Fail(ERROR_INVALID_PARAMETER);
  termios t{};
  // Starts from the current settings, so whatever DcbToTermios does not change is kept. If it
  // refuses the DCB, neither the terminal nor the stored flags have changed.
  if (::tcgetattr(port->fd, &t) != 0) return Fail(ERROR_GEN_FAILURE);
  if (!DcbToTermios(*dcb, t)) return Fail(ERROR_INVALID_PARAMETER);
  if (::tcsetattr(port->fd, TCSANOW, &t) != 0) return Fail(ERROR_GEN_FAILURE);
  std::lock_guard<std::mutex> lock(g_mutex);
  port->flags = dcb->Flags;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE h, const COMMTIMEOUTS* timeouts) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_mutex);
  // A read or write under way works on its own copy; new values count from the next call.
  port->timeouts = *timeouts;
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE h, COMMTIMEOUTS* timeouts) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_mutex);
  *timeouts = port->timeouts;
  return TRUE;
}

BOOL EscapeCommFunction(HANDLE h, DWORD function) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // TIOCMBIS and TIOCMBIC set or clear just the bits named here, so RTS keeps its state.
  int bits = TIOCM_DTR;
  unsigned long request;
  if (function == SETDTR) request = TIOCMBIS;
  else if (function == CLRDTR) request = TIOCMBIC;
  else return Fail(ERROR_INVALID_PARAMETER);
  if (::ioctl(port->fd, request, &bits) != 0) {
    // A device without modem lines (a pseudo-terminal) has no DTR to move.
    if (errno == ENOTTY || errno == EINVAL) return TRUE;
    return Fail(ERROR_GEN_FAILURE);
  }
  return TRUE;
}

BOOL PurgeComm(HANDLE h, DWORD flags) {
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // Reads and writes are synchronous, so there is nothing to abort; the
  // clear flags drop what the terminal still holds.
  const bool rx = flags & PURGE_RXCLEAR;
  const bool tx = flags & PURGE_TXCLEAR;
  // Abort flags alone, such as 0x3, succeed without touching the terminal.
  if (!rx && !tx) return TRUE;
  const int which = (rx && tx) ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
  if (::tcflush(port->fd, which) != 0) return Fail(ERROR_GEN_FAILURE);
  return TRUE;
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD count, DWORD* read, void* /*overlapped*/) {
  // Cleared first, so every failing return reports 0 bytes.
  if (read) *read = 0;
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer && count) return Fail(ERROR_INVALID_PARAMETER);
  COMMTIMEOUTS to;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    to = port->timeouts;
  }
  const bool immediate =
      to.ReadIntervalTimeout == MAXDWORD && to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
  const bool hasTotal = to.ReadTotalTimeoutMultiplier != 0 || to.ReadTotalTimeoutConstant != 0;
  // One deadline covers the whole call. The product is taken in 64 bits so that a large count does
  // not wrap. Multiplier 10, constant 100 and 8 bytes give 180 ms.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::uint64_t{to.ReadTotalTimeoutMultiplier} * count +
                                                                 to.ReadTotalTimeoutConstant);
  const bool hasInterval = to.ReadIntervalTimeout != 0 && to.ReadIntervalTimeout != MAXDWORD;

  auto* out = static_cast<std::uint8_t*>(buffer);
  DWORD got = 0;
  while (got < count) {
    // To poll, -1 means no limit; it stays when neither a total nor a running interval applies.
    int wait = -1;
    if (immediate) {
      wait = 0;
    } else {
      if (hasTotal) wait = MsLeft(deadline);
      // The interval counts only between bytes, so it starts after the first arrival, and the
      // shorter wait wins: interval 20 with 150 ms left waits 20, with 5 ms left waits 5.
      if (hasInterval && got > 0) {
        int gap = static_cast<int>(to.ReadIntervalTimeout);
        wait = (wait < 0 || gap < wait) ? gap : wait;
      }
    }
    pollfd p{port->fd, POLLIN, 0};
    int r = ::poll(&p, 1, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail(ERROR_READ_FAULT);
    }
    if (r == 0) break;  // time-out: what arrived so far
    // Tested before the hang-up bits, so bytes still held by the terminal are read before the
    // hang-up is reported.
    if (p.revents & POLLIN) {
      ssize_t n = ::read(port->fd, out + got, count - got);
      if (n > 0) {
        got += static_cast<DWORD>(n);
      } else if (n == 0) {
        return Fail(ERROR_HANDLE_EOF);  // the other end is gone
      } else if (errno != EAGAIN && errno != EINTR) {
        return Fail(ERROR_READ_FAULT);  // EIO: the line hung up
      }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return Fail(ERROR_READ_FAULT);
    }
    // One pass takes what is already there, even if fewer bytes than asked.
    if (immediate) break;
  }
  if (read) *read = got;
  return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD count, DWORD* written, void* /*overlapped*/) {
  if (written) *written = 0;
  auto port = Lookup(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer && count) return Fail(ERROR_INVALID_PARAMETER);
  COMMTIMEOUTS to;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    to = port->timeouts;
  }
  const bool hasTotal = to.WriteTotalTimeoutMultiplier != 0 || to.WriteTotalTimeoutConstant != 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::uint64_t{to.WriteTotalTimeoutMultiplier} * count +
                                                                 to.WriteTotalTimeoutConstant);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  DWORD put = 0;
  while (put < count) {
    pollfd p{port->fd, POLLOUT, 0};
    int r = ::poll(&p, 1, hasTotal ? MsLeft(deadline) : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail(ERROR_WRITE_FAULT);
    }
    if (r == 0) break;  // time-out: a short count
    if (p.revents & POLLOUT) {
      // May take only part of the data; the loop then offers the rest from in + put. The count
      // means bytes the terminal accepted, not bytes already sent on the line.
      ssize_t n = ::write(port->fd, in + put, count - put);
      if (n > 0) {
        put += static_cast<DWORD>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return Fail(ERROR_WRITE_FAULT);
      }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return Fail(ERROR_WRITE_FAULT);
    }
    // Needed because poll with a wait of 0 still reports a ready terminal: without this a slow but
    // steady line could carry the call past its deadline.
    if (hasTotal && MsLeft(deadline) == 0 && put < count) break;
  }
  if (written) *written = put;
  return TRUE;
}

}  // namespace platform::serial
