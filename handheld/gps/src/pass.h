// The per-type dispatch that the receiver object goes through (serial
// defaults, rate and start commands, the type-2 time-mark request) and the
// clock of the polling pass. The polling thread and the pass themselves are
// the CGPSapi methods RunGPSThread, EndGPSThread and GPS_Run (pass.cpp,
// thread.cpp).
//
// Every dispatch function is called with the object's lock held.
#pragma once

#include <cstdint>

#include "gps/gpsapi.h"

namespace ztgps {

// The serial defaults of the record's type, applied only when its port kind
// is 1: type 0 4800,8,N,1; types 1, 2 and 5 9600,8,N,1; type 3 9600,8,O,1;
// any other type 8,N,1 with the baud unchanged.
void ApplySerialDefaults(_NAVIGATE& rec);

// Applies an update rate: the type's rate commands (NMEA with make 0, type 2).
// Returns 0, or a negative code when a command was refused or could not be
// written.
int ApplyRate(_NAVIGATE& rec, std::uint16_t rate);

// The type's start commands (types 2 and 3). Returns 0, or a negative code
// when a command could not be written.
int SendStartCommands(_NAVIGATE& rec);

// The time-mark request of a type-2 receiver (UpdateRate mode 2). Returns 0,
// or a negative code when it could not be written.
int SendTimeMarkRequest(_NAVIGATE& rec);

// The pass measures silence with a clock of milliseconds into the month.
// A test installs its own (null restores the system clock) so that
// time-outs and auto-detection run in simulated time; the first pass after
// a switch sees no time pass when the new clock lies behind a receiver's
// stamp.
// What the polling thread runs: over each receiver, passes until one parses
// nothing, under one hold of the object's lock, so that what arrived
// together is read together.
void RunPassesOverBursts(CGPSapi& api);

using PassClock = double (*)();
void SetPassClock(PassClock clock);

}  // namespace ztgps
