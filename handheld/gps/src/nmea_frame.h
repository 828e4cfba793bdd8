// NMEA framing over a block of bytes at a time: the same state machine as
// FrameByte, fed with whatever has arrived. A sentence that begins and ends
// inside the block is found where it lies: its '$', its checksum and its LF
// in one pass over the bytes, without assembling it byte by byte in the
// assembly buffer, and its fields can be read there. A sentence that runs
// past the block's end is kept in the assembly buffer, as FrameByte keeps
// every sentence, and finished from the next block.
//
// The framing fields end every call exactly as FrameByte would leave them
// after the same bytes, with one exception: of the assembly buffer, only what
// FrameByte would read again is kept: its first eight bytes (the wake word's
// window, which a later byte may complete) and, while a sentence is unfinished
// at the block's end, the bytes stored of it so far. Beyond those, the buffer
// is scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nmea_sentence.h"

namespace ztgps::nmea {

// What one call found.
struct FramedPacket {
  std::size_t used = 0;  // bytes of the block taken: up to the packet's last byte, else all
  int length = -1;       // the packet's length (as stored), -1 when no packet was finished
  // A sentence that began and ended in the block: its bytes there, from its
  // '$' to its LF, checksum parts included. Null: the packet is the first
  // `length` bytes of the assembly buffer.
  const std::uint8_t* raw = nullptr;
  std::size_t rawLength = 0;
  // For a raw sentence whose stored form is its first `fields` bytes and CR
  // LF (no checksum part, or one just before the CR): `fields` counts the
  // bytes from '$' up to that checksum's '*' or the CR, all that a parser
  // reads. False for any other raw sentence (text after a checksum, several
  // checksums), whose stored form StoredForm gives.
  bool plain = false;
  std::size_t fields = 0;
};

// Frames the bytes in order and stops after the first packet finished (a
// sentence's LF, or the eighth byte of the wake word).
FramedPacket FrameBlock(const FramingRefs& f, const std::uint8_t* bytes, std::size_t count);

// The first `most` bytes of the stored form of a raw sentence (its bytes as
// they came, from the '$'): each checksum part, a '*' and the two characters
// after it, left out. Returns how many were written.
std::size_t StoredForm(const std::uint8_t* raw, std::size_t rawLength, std::uint8_t* out, std::size_t most);

}  // namespace ztgps::nmea
