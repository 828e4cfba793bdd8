// Translation between the line settings (DCB) and a terminal's termios, kept
// apart from the device so that it is a pure function tested without
// hardware.
#pragma once

#include <termios.h>

#include "platform/serial.h"

namespace platform::serial {

// The termios speed of a baud rate; false when the terminal has none.
bool BaudToSpeed(DWORD baud, speed_t& speed);
// The baud rate of a termios speed (0 when unknown).
DWORD SpeedToBaud(speed_t speed);

// Puts the DCB's baud, data bits, parity, stop bits, parity checking and
// flow control into t, keeping it raw. False (t unchanged) when the DCB
// asks for something the terminal cannot do (an unknown baud, data bits
// outside 5-8, an unknown parity or stop-bit code).
bool DcbToTermios(const DCB& dcb, termios& t);
// Reads baud, data bits, parity and stop bits of t into dcb; the flag word
// is the one last set (the terminal keeps no DTR or RTS modes).
void TermiosToDcb(const termios& t, DWORD flags, DCB& dcb);

}  // namespace platform::serial
