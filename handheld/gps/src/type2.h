// Binary receivers of type 2 (the handheld's default receiver): the
// 1000-series message set in the shared binary frame. Received messages fill
// the receiver record; the commands set the receiver's position and time,
// query it and set its output rate. Messages 102 and 103 go on to the type-3
// parser. Angles arrive in radians and are kept in degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "gps/gpsapi.h"

namespace ztgps::type2 {

// Message numbers.
constexpr std::uint16_t kNavigation = 1000;     // fix, time, position, velocity
constexpr std::uint16_t kChannels = 1002;       // channel summary
constexpr std::uint16_t kVisible = 1003;        // satellites in view, DOPs
constexpr std::uint16_t kTimeMark = 1102;       // time mark and measurements
constexpr std::uint16_t kInitialize = 1200;     // position and time initialization
constexpr std::uint16_t kChannelQuery = 1007;

// Results of the parser and the commands.
constexpr int kUnknownMessage = -1;
constexpr int kAnswerNotSent = -2;
constexpr int kCommandNotSent = -3;

// Flags of the commands: a log request, a query.
constexpr std::uint16_t kFlagLog = 0x6000;
constexpr std::uint16_t kFlagQuery = 0x8000;

inline constexpr char kAstralAnswer[] = "$IIGPQ,ASTRAL*73\r\n";
inline constexpr char kTorvexAnswer[] = "TORVEX";

// The 54-byte initialization (message 1200) from the start parameters.
std::vector<std::uint8_t> InitializeCommand(const _INITIAL& start);
// The 10-byte header-only queries.
std::vector<std::uint8_t> Query(std::uint16_t message);
// The 18-byte log request of message 1000, 1002 or 1003 at `rate`.
std::vector<std::uint8_t> LogRequest(std::uint16_t message, std::uint16_t rate);
// The 18-byte time-mark request.
std::vector<std::uint8_t> TimeMarkRequest();

// The start commands: initialization, channel query, time-mark query; the
// first failed write stops them with kCommandNotSent.
int SendStartCommands(_NAVIGATE& rec);
// The log requests of 1000, 1002 and 1003 at `rate` (0 stops their output);
// the first failed write stops them with kCommandNotSent.
int SendRateCommands(_NAVIGATE& rec, std::uint16_t rate);
// UpdateRate mode 2.
int SendTimeMarkRequest(_NAVIGATE& rec);

// Parses the record's packet, then runs the pending step that follows a
// wake word. Returns 0, kUnknownMessage (the pending step does not count
// it), kAnswerNotSent or kCommandNotSent. Call with the object's lock held.
int ParsePacket(_NAVIGATE& rec);

}  // namespace ztgps::type2
