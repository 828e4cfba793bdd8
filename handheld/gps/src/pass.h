// What the receiver object asks of the per-type dispatch: serial defaults,
// rate and start commands, and the type-2 time-mark request. The polling
// thread and the pass themselves are the CGPSapi methods RunGPSThread,
// EndGPSThread and GPS_Run, defined beside these functions.
//
// Every function here is called with the object's lock held.
#pragma once

#include <cstdint>

#include "gps/gpsapi.h"

namespace ztgps {

// The serial defaults of the record's type, applied only when its port kind
// is 1: type 0 4800,8,N,1; types 1, 2 and 5 9600,8,N,1; type 3 9600,8,O,1;
// any other type 8,N,1 with the baud unchanged.
void ApplySerialDefaults(_NAVIGATE& rec);

// Applies an update rate: the type's rate commands (NMEA with make 0, type 2).
// Returns 0, or a negative code when a command could not be written.
int ApplyRate(_NAVIGATE& rec, std::uint16_t rate);

// The type's start commands (types 2 and 3). Returns 0, or a negative code
// when a command could not be written.
int SendStartCommands(_NAVIGATE& rec);

// The time-mark request of a type-2 receiver (UpdateRate mode 2). Returns 0,
// or a negative code when it could not be written.
int SendTimeMarkRequest(_NAVIGATE& rec);

}  // namespace ztgps
