// The NMEA reader and parsers as they stood before sentences were framed in
// place: a copy kept for the benchmark's baseline line, which frames byte by
// byte into the assembly buffer and copies each sentence into the record's
// packet before its fields are read. Not built into any program but the
// benchmark.
// The NMEA 0183 receiver (type 0) over a receiver record: the reader that
// frames sentences out of the port's bytes, the parsers that turn them into
// the record's fix, satellites and channels, and the commands sent to the
// receiver (the wake-word answer, the initialization sentence, the rate set).
#pragma once

#include <cstdint>

#include "gps/gpsapi.h"

namespace ztgps::nmea_before {

// Result codes of the parser and the rate commands.
constexpr int kUnrecognized = -1;      // a sentence of no known class
constexpr int kAnswerNotSent = -2;     // the wake-word answer could not be written
constexpr int kInitNotSent = -3;       // the initialization sentence could not be written
constexpr int kRateRefused = -1;       // the receiver's make is not 0
constexpr int kRateNotSent = -4;       // a rate command could not be written

// Frames one byte into the record (framing state, assembly buffer) and, when
// a packet is complete, copies it into the record's packet with its length.
// Returns the packet length or -1. Call with the object's lock held.
int FrameInto(_NAVIGATE& rec, std::uint8_t byte);

// Reads the port until a sentence is complete or the port has nothing more.
// The port is read without the object's lock; every byte is framed under
// it. Returns the packet length, -1 when no packet is complete, -2 when the
// port read failed.
int ReadPacket(CGPSapi& api, _NAVIGATE& rec);

// Classifies the record's packet, runs its parser, then the pending
// initialization step. Returns 0, kUnrecognized, kAnswerNotSent or
// kInitNotSent. Call with the object's lock held.
int ParsePacket(_NAVIGATE& rec);

// Sends the "$PRWIILOG" set for rate r: GGA r, GSA 2r, GSV r/2, RMC r,
// ZCH r. Refused unless the make is 0; stops at the first failed write.
// Call with the object's lock held.
int SendRateCommands(_NAVIGATE& rec, unsigned rate);

}  // namespace ztgps::nmea_before
