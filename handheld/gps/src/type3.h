// Binary receivers of type 3: the 100-series message set in the shared
// binary frame (messages 102 and 103 in, the start command 201 out), with
// the two floating-point formats of their own.
//
// Four-byte float: b0 the exponent (excess 128), b3 bit 7 the sign, then a
// 23-bit fraction from b3 bits 6-0, b2, b1 (most significant first); value =
// (-1)^sign * (1/2 + F * 2^-24) * 2^(e - 128); a b0 of 0, 1 or 2 is 0.0.
// Six-byte float: likewise with a 39-bit fraction from b5 bits 6-0, b4, b3,
// b2, b1 and 2^-40; a b0 of 0 is 0.0.
#pragma once

#include <cstdint>
#include <vector>

#include "gps/gpsapi.h"

namespace ztgps::type3 {

constexpr std::uint16_t kSatellites = 102;
constexpr std::uint16_t kNavigation = 103;
constexpr std::uint16_t kStart = 201;

constexpr int kUnknownMessage = -1;
constexpr int kStartNotSent = -3;

double ReadFloat4(const std::uint8_t (&b)[4]);
double ReadFloat6(const std::uint8_t (&b)[6]);
// 0.0 (and -0.0 and NaN) are all-zero bytes. Other values take the exponent
// and fraction of their binary form; fraction bits that do not fit are
// dropped (truncated toward zero). A value too large for the exponent byte
// is written as the largest value of its sign; one too small for it, as 0.0.
void WriteFloat4(double value, std::uint8_t (&b)[4]);
void WriteFloat6(double value, std::uint8_t (&b)[6]);

// The 72-byte start command (message 201) from the record's copy of the
// start parameters: reference position, time and date.
std::vector<std::uint8_t> StartCommand(const _INITIAL& start);

// Sends the start command; 0 or kStartNotSent.
int SendStartCommand(_NAVIGATE& rec);

// Parses the record's packet: 102 fills the satellites in view, 103 the
// time, position, speed and course, fix status and five channels. After the
// first of them (the start copy's flag word still 0) the start command goes
// out once and the flag word becomes 1. Returns 0, kUnknownMessage for any
// other packet, or kStartNotSent. Call with the object's lock held.
int ParsePacket(_NAVIGATE& rec);

}  // namespace ztgps::type3
