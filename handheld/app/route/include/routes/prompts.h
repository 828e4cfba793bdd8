// Spoken prompts: recorded clips of the program's sound resources, played
// while the map view tracks. The Voice preference picks the first voice (1),
// the second (0) or silence (2). A clip followed by another plays
// synchronously (the interface thread waits for it); a lone arrival or
// off-route clip plays asynchronously.
//
// Both prompts act only in their caller's mode (2 tracking a route, 1
// tracking to a location), with the voice on and a GPS fix of 2D or better.
// They remember what they last said and do not repeat it: the turn prompt
// the segment, the compass prompt the pair of clips.
#pragma once

#include <cstdint>

#include "map/types.h"
#include "platform/ui.h"

namespace routes {

// The two recordings of each prompt: (Voice 1, Voice 0).
struct ClipPair {
  int first;
  int second;
};

inline constexpr ClipPair kClipArrival{233, 234};
inline constexpr ClipPair kClipOffRoute{226, 209};
inline constexpr ClipPair kClipLastLegFirst{227, 211};
inline constexpr ClipPair kClipLastLegSecond{231, 232};
inline constexpr ClipPair kTailHalfMile{262, 251};        // within 0.5 mile
inline constexpr ClipPair kTailUnderMile{229, 200};       // 0.6 to 0.9 mile
inline constexpr ClipPair kTailHalfMinute{260, 261};      // a mile or more, 30 s or less
inline constexpr ClipPair kTailUnderMinute{228, 207};     // a mile or more, 31 to 59 s
inline constexpr ClipPair kTailCompassNear{239, 240};     // under 2640 feet
inline constexpr ClipPair kTailCompassMile{241, 242};     // 2640 feet to a mile

// Every clip id the prompts use (52), first voices first.
const int* PromptClipIds(int* count);

// The turn clip of a turn text ("Turn left" ...), null for any other text.
const ClipPair* TurnClip(const char16_t* text);
// The direction clip of a compass text (" ", "N", "NE" ... "NW"), or null.
const ClipPair* CompassClip(const char16_t* text);

// Forgets what was said last (the process starts so).
void PromptMemoryReset();

}  // namespace routes

// The turn prompt of the guidance step: the turn text (or "ERROR_OFF_ROUTE",
// "LAST_LEG", "Proceed to"), the distance in miles already rounded to
// hundredths, the seconds to the turn (0 or below: unknown), the next item's
// index (-999 off route, 999 the last leg) and the caller's mode.
void PlayTurnPrompt(HINSTANCE module, const char16_t* text, double miles, Int32 seconds, Int32 segment, Int32 mode);
// The compass prompt of tracking to a location: the compass text and the
// distance in kilometres to the target.
void PlayCompassPrompt(HINSTANCE module, const char16_t* text, double kilometres, std::int32_t mode);
