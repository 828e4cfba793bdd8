// The NMEA 0183 receiver (type 0) over a receiver record: the reader that
// frames sentences out of the port's bytes, the parsers that turn them into
// the record's fix, satellites and channels, and the commands sent to the
// receiver (the wake-word answer, the initialization sentence, the rate set).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gps/gpsapi.h"
#include "port.h"

namespace ztgps::nmea {

// Result codes of the parser and the rate commands.
constexpr int kUnrecognized = -1;      // a sentence of no known class
constexpr int kAnswerNotSent = -2;     // the wake-word answer could not be written
constexpr int kInitNotSent = -3;       // the initialization sentence could not be written
constexpr int kRateRefused = -1;       // the receiver's make is not 0
constexpr int kRateNotSent = -4;       // a rate command could not be written

// A framed sentence as its parser reads it: `length` bytes from `data`, of
// which the first `readable` may be loaded (length <= readable).
struct Sentence {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::size_t readable = 0;
};

// Frames bytes that arrived together into the record (nmea_frame.h), up to
// the first packet they finish. When one is finished it is copied into the
// record's packet with its length, and *sentence (when given) tells where its
// fields are read: for a sentence that lay whole in the bytes, there, up to
// its checksum; otherwise the record's packet. Returns the packet length or
// -1; *used gets the bytes taken (all of them when no packet was finished).
// Call with the object's lock held.
int FrameBlockInto(_NAVIGATE& rec, const std::uint8_t* bytes, std::size_t count, std::size_t* used,
                   Sentence* sentence);

// One byte of FrameBlockInto, as the polling pass reads a port.
int FrameInto(_NAVIGATE& rec, std::uint8_t byte);

// Frames the receiver's pending bytes, at most `limit` of them, up to the
// first packet they finish (FrameBlockInto): returns its length, with
// in.packet telling where its fields are read, or -1 when every byte (or the
// limit) is taken. *taken grows by the bytes framed. Bytes read from another
// handle than the port's are dropped unframed. Call with the object's lock
// held.
int FramePending(_NAVIGATE& rec, PortBytes& in, std::size_t limit, std::size_t* taken);

// Reads the port until a sentence is complete or the port has nothing more:
// frames what an earlier read left over first, then reads what the port has
// (PortReadSome, without the object's lock) and frames it in place under the
// lock, at most kReadRunBytes bytes a call. A stop of the polling thread ends
// the run between two reads. Returns the packet length, -1 when no packet is
// complete, -2 when the port read failed.
int ReadPacket(CGPSapi& api, _NAVIGATE& rec, PortBytes& in);

// ParseSentence of the packet the last ReadPacket or FramePending finished,
// where it lies. Call with the object's lock held.
int ParseRead(_NAVIGATE& rec, const PortBytes& in);

// Classifies a sentence, runs its parser on the record, then the pending
// initialization step. Returns 0, kUnrecognized, kAnswerNotSent or
// kInitNotSent. Call with the object's lock held.
int ParseSentence(_NAVIGATE& rec, const Sentence& sentence);
// ParseSentence of the record's packet.
int ParsePacket(_NAVIGATE& rec);

// Sends the "$PRWIILOG" set for rate r: GGA r, GSA 2r, GSV r/2, RMC r,
// ZCH r. Refused unless the make is 0; stops at the first failed write.
// Call with the object's lock held.
int SendRateCommands(_NAVIGATE& rec, unsigned rate);

}  // namespace ztgps::nmea
