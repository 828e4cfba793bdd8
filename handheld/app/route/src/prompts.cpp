/*
 * Chooses spoken route prompts and plays them from sound resources. Tables turn a direction text
 * into a pair of clip ids, the voice setting picks one of the two, and the module supplies the
 * sound. The turn and compass prompts can be called over and over with fresh positions: g_memory
 * holds what was said last, so the same segment or clip pair stays silent until something changes
 * or PromptMemoryReset runs.
 */
#include "routes/prompts.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/sound.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"

namespace routes {

namespace {

struct Named {
  std::u16string_view text;
  ClipPair clip;
};

constexpr Named kTurns[] = {
    {u"Bear left", {235, 236}},  {u"Turn left", {221, 205}},  {u"Turn hard left", {224, 203}},
    {u"Bear right", {230, 202}}, {u"Turn right", {222, 201}}, {u"Turn hard right", {223, 204}},
    {u"Go straight", {237, 238}},
};

constexpr Named kCompass[] = {
    {u"N", {247, 248}},  {u"NE", {244, 245}}, {u"E", {246, 243}},  {u"SE", {255, 254}}, {u"S", {256, 257}},
    {u"SW", {253, 258}}, {u"W", {252, 259}},  {u"NW", {249, 250}}, {u" ", {225, 191}},
};

constexpr ClipPair kOthers[] = {kClipArrival,   kClipOffRoute,   kClipLastLegFirst, kClipLastLegSecond,
                                kTailHalfMile,  kTailUnderMile,  kTailHalfMinute,   kTailUnderMinute,
                                kTailCompassNear, kTailCompassMile};

const ClipPair* Find(const Named* table, std::size_t n, const char16_t* text) {
  if (!text) return nullptr;
  const std::u16string_view t(text);
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].text == t) return &table[i].clip;
  return nullptr;
}

// What the prompts said last.
struct Memory {
  Int32 segment = -1;
  int compassClip = 0xFFFF;
  int compassTail = 0xFFFF;
};
// A prompt that returns silently before playing leaves this untouched, so a later call with a
// better distance or time can still speak.
Memory g_memory;

// The id of the chosen voice; the caller has checked that a voice is on.
int Voice(const ClipPair& c) { return qarnhh::PrefGetVoice() == 1 ? c.first : c.second; }

// Turn prompts pass 2 as the wanted mode and compass prompts pass 1, so one mode value never lets
// both speak.
bool Speaking(Int32 mode, Int32 wanted) { return mode == wanted && qarnhh::PrefGetVoice() != 2 && GpsHasFix(); }

// Phrases of several clips must be played synchronously, because a new PlaySound call cuts off a
// clip still playing. The price is that the caller waits until the phrase ends.
void Play(HINSTANCE module, int id, bool async) {
  PlaySoundW(MAKEINTRESOURCE(id), module, SND_RESOURCE | SND_NODEFAULT | (async ? SND_ASYNC : SND_SYNC));
}

// Whole miles and the first decimal, truncated.
void SplitMiles(double miles, int* whole, int* tenths) {
  *whole = static_cast<int>(miles);
  *tenths = static_cast<int>((miles - *whole) * 10.0);
}

}  // namespace

const int* PromptClipIds(int* count) {
  // The tables hold 7, 9 and 10 pairs, 26 together, which makes 52 ids. A pair added to a table
  // needs the array size and the counts below raised with it.
  static int ids[52];
  static const bool made = [] {
    int n = 0;
    for (const Named& t : kTurns) ids[n++] = t.clip.first, ids[n++] = t.clip.second;
    for (const Named& c : kCompass) ids[n++] = c.clip.first, ids[n++] = c.clip.second;
    for (const ClipPair& c : kOthers) ids[n++] = c.first, ids[n++] = c.second;
    return n == 52;
  }();
  if (count) *count = made ? 52 : 0;
  return ids;
}

const ClipPair* TurnClip(const char16_t* text) { return Find(kTurns, std::size(kTurns), text); }
const ClipPair* CompassClip(const char16_t* text) { return Find(kCompass, std::size(kCompass), text); }

void PromptMemoryReset() { g_memory = Memory{}; }

}  // namespace routes

using namespace routes;

void PlayTurnPrompt(HINSTANCE module, const char16_t* text, double miles, Int32 seconds, Int32 segment, Int32 mode) {
  if (!text || !Speaking(mode, 2)) return;
  if (segment == g_memory.segment) return;
  const std::u16string_view t(text);
  if (t == u"ERROR_OFF_ROUTE") {
    Play(module, Voice(kClipOffRoute), true);
    g_memory.segment = segment;
    return;
  }
  if (t == u"Proceed to") return;

  // An unknown time (0 or below) counts as no time at all: near the turn it
  // is "now", and the tails that tell a time are not chosen.
  const bool timeKnown = seconds > 0;
  const int hours = timeKnown ? seconds / 3600 : 0;
  const int minutes = timeKnown ? seconds % 3600 / 60 : 0;
  const int secs = timeKnown ? seconds % 60 : 0;
  int whole = 0, tenths = 0;
  SplitMiles(miles, &whole, &tenths);
  const bool near = whole == 0 && tenths < 2;
  // Too early to speak: 90 seconds and 2.3 miles returns here, while 90 seconds and 0.8 miles goes
  // on to a tail.
  if (hours > 0 || (minutes >= 1 && whole > 1)) return;

  const ClipPair* tail = nullptr;
  // The tenths are truncated, so 0.59 miles still takes the half-mile tail and 0.6 the next one.
  // From one mile on only time decides: 1.4 miles with 20 seconds left gives the half-minute tail,
  // with 90 seconds none.
  if (whole == 0 && tenths <= 5) {
    tail = &kTailHalfMile;
  } else if (whole >= 1) {
    if (timeKnown && minutes == 0) tail = secs <= 30 ? &kTailHalfMinute : &kTailUnderMinute;
  } else if (tenths >= 6) {
    tail = &kTailUnderMile;
  }

  if (t == u"LAST_LEG") {
    if (secs < 5 && near) {
      Play(module, Voice(kClipArrival), true);
      g_memory.segment = segment;
      return;
    }
    // Without a tail the lead-in would say nothing about where; stay silent
    // until a tail applies.
    if (!tail) return;
    Play(module, Voice(kClipLastLegFirst), false);
    Play(module, Voice(kClipLastLegSecond), false);
    Play(module, Voice(*tail), false);
    g_memory.segment = segment;
    return;
  }

  if (secs < 5 && near) return;
  if (!tail) return;
  // An unknown turn text is not an error: the tail is spoken alone and the segment still counts as
  // said.
  if (const ClipPair* turn = TurnClip(text)) Play(module, Voice(*turn), false);
  Play(module, Voice(*tail), false);
  g_memory.segment = segment;
}

void PlayCompassPrompt(HINSTANCE module, const char16_t* text, double kilometres, std::int32_t mode) {
  if (!Speaking(mode, 1)) return;
  int clip = 0, tail = 0;
  if (kilometres < 0.005) {
    clip = Voice(kClipArrival);
  } else {
    const ClipPair* c = CompassClip(text);
    if (!c) return;
    if (kilometres * 0.6213712 >= 1.0) return;
    clip = Voice(*c);
    // The limit is half a mile in feet: 0.5 km is about 1640 feet and takes the near tail, 1 km is
    // about 3281 and takes the other.
    tail = Voice(kilometres * 3280.839895 < 2640.0 ? kTailCompassNear : kTailCompassMile);
  }
  if (clip == g_memory.compassClip && tail == g_memory.compassTail) return;
  // Zero marks arrival, which has no tail and so can play without holding up the caller.
  if (tail == 0) {
    Play(module, clip, true);
  } else {
    Play(module, clip, false);
    Play(module, tail, false);
  }
  g_memory.compassClip = clip;
  g_memory.compassTail = tail;
}
