// The serial port of a receiver: open, close, read one byte and write over
// the platform's serial calls, and the parsing of the settings text handed
// to Start. Every operation refuses a port kind other than 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gps/gpsapi.h"
#include "platform/serial.h"

namespace ztgps {

// Result codes of the port operations.
constexpr int kPortNoData = -1;         // nothing arrived within the read time-out
constexpr int kPortReadFailed = -2;     // kind not 1, read failed, or the line hung up
constexpr int kPortWriteFailed = -3;    // kind not 1, write failed or was short
constexpr int kPortOpenFailed = -4;     // kind not 1, no such port, port in use, nothing open
constexpr int kPortLineRefused = -5;    // line settings refused
constexpr int kPortTimeoutsRefused = -6;
constexpr int kPortDtrRefused = -7;

// Bytes one call of a reader takes from its port at most before it lets the
// pass go on; the framing state stays in the record, so the next pass carries
// on. A receiver that streams bytes without ever finishing a packet cannot
// hold the polling thread.
constexpr int kReadRunBytes = 1024;

// Opens "COM<number>:" and sets time-outs, line settings and DTR. On -5, -6
// and -7 the port stays open with its handle in the settings; the next close
// or open closes it. Any earlier handle is closed first.
int PortOpen(_PORT& port);
// Drops DTR, purges both directions and closes. -4 when nothing is open.
int PortClose(_PORT& port);
// One byte (0-255) within about 10 ms, or kPortNoData / kPortReadFailed.
int PortRead(const _PORT& port);
// What the port has, in one read: waits about 10 ms for a first byte, as
// PortRead does, then takes the bytes that follow it without a pause of a
// millisecond, up to `room` and within those 10 ms. Returns the count (at
// least 1), kPortNoData or kPortReadFailed; *from gets the handle read.
int PortReadSome(const _PORT& port, std::uint8_t* into, std::size_t room, void** from);
// All bytes or kPortWriteFailed.
int PortWrite(const _PORT& port, const void* bytes, std::int16_t count);
// Open, close, read and write of one port run under that port's own lock:
// the polling thread reads a port without the object's lock while a caller's
// Start may close and reopen it, and neither may see the other's handle
// half-changed. The port's handle and kind are read and written only under
// it; no code holds two port locks at once.

// True when the object's polling thread runs and has been asked to stop: a
// reader gives up its run then. A caller that polls by itself (no thread
// running) reads on whatever an earlier stop left behind.
bool StopAsked(CGPSapi& api);

// Reads bytes from the port and hands each, under the object's lock, to the
// receiver type's framer until one completes a packet. Returns the packet's
// length; -1 when the port has nothing more or 1024 bytes made no packet
// (the pass comes back for the rest); -2 when the port failed.
int PortReadPacket(CGPSapi& api, _NAVIGATE& rec, int (*frame)(_NAVIGATE& rec, std::uint8_t byte));

// Bytes a reader took from its port in one read and has not framed yet,
// kept between passes (one per receiver: the pass keeps it with the
// receiver's list node), and where the last packet framed from them lies.
// Bytes read from another handle than the port's own are stale: the port was
// closed (which purges what it had received) and perhaps opened again.
struct PortBytes {
  static constexpr std::size_t kRoom = 1024;
  void* handle = nullptr;
  std::size_t at = 0, end = 0;  // bytes[at, end) wait to be framed
  // The last packet's bytes as its parser reads them (see nmea::Sentence).
  const std::uint8_t* packet = nullptr;
  std::size_t packetLength = 0, packetReadable = 0;
  std::uint8_t bytes[kRoom];
};

// Takes the port number and the line settings from the record's copy of the
// start parameters. The settings text holds four comma-separated fields:
// baud, data bits, parity letter, stop bits (numbers are their leading
// digits, the parity its first character). Returns 0, or kPortLineRefused
// when the text lacks one of its fields; then only the port number is taken.
int PortApplySettingsText(_NAVIGATE& rec);

// The line settings for a port over the settings the driver reported: baud,
// data bits, flag word, parity ('N', 'E', 'O'; another letter leaves the
// driver's value) and stop bits (1, 2; another value leaves the driver's).
platform::serial::DCB PortBuildDcb(const platform::serial::DCB& current, const _PORT& port);

}  // namespace ztgps
