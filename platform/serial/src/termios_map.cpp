/*
 * Translates line settings both ways between a DCB and a termios, with one speed table serving
 * both directions. Going to termios, the fields are checked into locals first, then a copy is
 * edited and assigned at the end, so a refusal halfway cannot leave the caller's termios partly
 * changed. Going back cannot fail: a speed outside the table becomes baud 0.
 */
#include "termios_map.h"

namespace platform::serial {

namespace {
struct BaudSpeed {
  DWORD baud;
  speed_t speed;
};
constexpr BaudSpeed kSpeeds[] = {
    {110, B110},     {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400},
};
}  // namespace

bool BaudToSpeed(DWORD baud, speed_t& speed) {
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      speed = s.speed;
      return true;
    }
  }
  return false;
}

DWORD SpeedToBaud(speed_t speed) {
  for (const auto& s : kSpeeds) {
    if (s.speed == speed) return s.baud;
  }
  return 0;
}

bool DcbToTermios(const DCB& dcb, termios& t) {
  speed_t speed;
  if (!BaudToSpeed(dcb.BaudRate, speed)) return false;
  tcflag_t size;
  switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
  }
  tcflag_t parity;
  switch (dcb.Parity) {
    case NOPARITY: parity = 0; break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
    case MARKPARITY: parity = PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: parity = PARENB | CMSPAR; break;
    default: return false;
  }
  tcflag_t stop;
  switch (dcb.StopBits) {
    case ONESTOPBIT: stop = 0; break;
    case ONE5STOPBITS:  // a terminal has no 1.5: two is the nearest it sends
    case TWOSTOPBITS: stop = CSTOPB; break;
    default: return false;
  }

  termios n = t;
  // Must run before the flags are merged: cfmakeraw itself sets CS8 and clears PARENB, so a later
  // call would undo 7 data bits with parity.
  cfmakeraw(&n);
  n.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem's carrier line and CREAD turns the receiver on; without CREAD no
  // input arrives.
  n.c_cflag |= size | parity | stop | CLOCAL | CREAD;
  n.c_iflag &= ~(INPCK | IXON | IXOFF | IGNPAR | PARMRK);
  if (dcb.Flags & DCB_fParity) n.c_iflag |= INPCK;
  if (dcb.Flags & DCB_fOutX) n.c_iflag |= IXON;
  if (dcb.Flags & DCB_fInX) n.c_iflag |= IXOFF;
  if (dcb.Flags & DCB_fOutxCtsFlow) n.c_cflag |= CRTSCTS;
  // With both at zero, read() returns at once with whatever is there, even nothing, so any waiting
  // is up to the caller.
  n.c_cc[VMIN] = 0;
  n.c_cc[VTIME] = 0;
  cfsetispeed(&n, speed);
  cfsetospeed(&n, speed);
  t = n;
  return true;
}

void TermiosToDcb(const termios& t, DWORD flags, DCB& dcb) {
  dcb.BaudRate = SpeedToBaud(cfgetospeed(&t));
  dcb.Flags = flags;
  switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
  }
  if (!(t.c_cflag & PARENB)) {
    dcb.Parity = NOPARITY;
  } else if (t.c_cflag & CMSPAR) {
    dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  } else {
    dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  }
  // ONE5STOPBITS does not survive a round trip: it was stored as CSTOPB and comes back as
  // TWOSTOPBITS.
  dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
}

}  // namespace platform::serial
