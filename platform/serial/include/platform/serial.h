// Serial ports "COMn:" over Linux terminals, in the shape of the calls the
// system's code makes on a serial port: CreateFileW, GetCommState,
// SetCommState, SetCommTimeouts, EscapeCommFunction, PurgeComm, ReadFile,
// WriteFile, CloseHandle.
//
// The calls live in namespace platform::serial so that they never meet the
// file stand-ins of the same names; a caller names them qualified.
//
// Device mapping: "COMn:" opens the path in the environment variable
// QARN_COMn when it is set, otherwise /dev/ttyS{n-1} for n from 1; COM0 has
// no device. The desktop's device form "\\.\COMn" (no colon) names the
// same port for n from 1 to 255. Tests point every port they may reach at
// a pseudo-terminal or at a path that does not exist, never at the
// machine's real ports.
//
// Semantics the system relies on:
// - An open is exclusive (the terminal's exclusive mode and an advisory
//   lock): a second opener fails. The last error then tells the cases
//   apart: ERROR_ACCESS_DENIED for a port another opener holds,
//   ERROR_FILE_NOT_FOUND for a port that does not exist (or is not a
//   terminal), ERROR_INVALID_PARAMETER for a name that is no "COMn:".
// - The terminal is raw; SetCommState sets baud, data bits, parity, stop
//   bits and parity checking; an unsupported baud or data-bit count fails.
// - ReadFile waits as the time-outs say (total = multiplier x bytes +
//   constant; all zero waits without limit; an interval of MAXDWORD with no
//   total returns at once) and returns TRUE with fewer bytes, even 0, when
//   the time runs out. End of file or a hang-up (an unplugged receiver, a
//   closed pseudo-terminal) fails with ERROR_HANDLE_EOF / ERROR_READ_FAULT.
// - WriteFile writes within its total time-out and returns TRUE with the
//   count written, fewer when the time ran out; a hang-up fails.
// - EscapeCommFunction raises and drops DTR where the device has the line;
//   a device without it (a pseudo-terminal) counts as success.
// - An unknown handle fails with ERROR_INVALID_HANDLE; nothing crashes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/lasterror.h"
#include "platform/wintypes.h"

namespace platform::serial {

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// The highest port the device form "\\.\COMn" names.
constexpr unsigned kMaxDevicePort = 255;

// QueryDosDeviceA's result for a buffer too short for the list.
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;

// EscapeCommFunction
constexpr DWORD SETDTR = 5;
constexpr DWORD CLRDTR = 6;
// PurgeComm
constexpr DWORD PURGE_TXABORT = 0x1;
constexpr DWORD PURGE_RXABORT = 0x2;
constexpr DWORD PURGE_TXCLEAR = 0x4;
constexpr DWORD PURGE_RXCLEAR = 0x8;

// DCB.Parity and DCB.StopBits
constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// Bits of DCB.Flags, the flag word of the line settings.
constexpr DWORD DCB_fBinary = 0x0001;
constexpr DWORD DCB_fParity = 0x0002;          // check parity on input
constexpr DWORD DCB_fOutxCtsFlow = 0x0004;     // hardware flow control
constexpr DWORD DCB_fOutxDsrFlow = 0x0008;
constexpr DWORD DCB_fDtrControlMask = 0x0030;  // 0 disable, 0x10 enable, 0x20 handshake
constexpr DWORD DCB_fDsrSensitivity = 0x0040;
constexpr DWORD DCB_fTXContinueOnXoff = 0x0080;
constexpr DWORD DCB_fOutX = 0x0100;            // XON/XOFF on output
constexpr DWORD DCB_fInX = 0x0200;             // XON/XOFF on input
constexpr DWORD DCB_fErrorChar = 0x0400;
constexpr DWORD DCB_fNull = 0x0800;
constexpr DWORD DCB_fRtsControlMask = 0x3000;
constexpr DWORD DCB_fAbortOnError = 0x4000;

// Line settings. DCBlength is 28 in the layout callers set.
struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD Flags;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;   // 5-8
  BYTE Parity;     // NOPARITY ...
  BYTE StopBits;   // ONESTOPBIT ...
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};

// Milliseconds.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};

// Opens a "COMn:" port. Access, share mode and disposition are taken as the
// system passes them (read and write, no sharing, existing device); the
// port is exclusive whatever the share mode says. Returns a handle or
// INVALID_HANDLE_VALUE with the last error set.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// The desktop's 8-bit form: each byte is the character of the same number.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL CloseHandle(HANDLE port);

BOOL GetCommState(HANDLE port, DCB* dcb);
BOOL SetCommState(HANDLE port, const DCB* dcb);
BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts);
BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
BOOL PurgeComm(HANDLE port, DWORD flags);

BOOL ReadFile(HANDLE port, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE port, const void* buffer, DWORD count, DWORD* written, void* overlapped);

// The Linux path a port name maps to ("" when there is none: COM0, or a
// name that is no "COMn:" or "\\.\COMn" up to 255).
std::string DevicePath(LPCWSTR name);

// The MS-DOS device names, with `deviceName` null: into `buffer` of `size`
// characters, each name with its zero and one more zero at the end; returns
// the characters stored, both last zeros counted. The list is "AUX", "NUL",
// "PRN", "LPT1", "C:", then "COMn" for each n from 1 to 255 whose path
// (DevicePath) exists, then the names added by AddDosDeviceName in their
// order. A short buffer gives 0 with ERROR_INSUFFICIENT_BUFFER; a device
// name (the look-up of one name's target) is not offered: 0 with
// ERROR_INVALID_PARAMETER.
DWORD QueryDosDeviceA(const char* deviceName, char* buffer, DWORD size);

// Test aids: names QueryDosDeviceA lists after the ports (empty names are
// ignored), until cleared.
void AddDosDeviceName(const std::string& name);
void ClearDosDeviceNames();

}  // namespace platform::serial
