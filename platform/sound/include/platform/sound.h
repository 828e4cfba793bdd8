// PlaySound and MessageBeep. Nothing is heard: each call is logged (what
// was asked for, the flags, the clock's tick count), so that tests can
// check which prompt played when. A resource sound must exist in the
// module the call names (platform/resources.h, type Sound).
//
// A resource played without SND_ASYNC is synchronous: the call returns when
// the clip has been heard. With a player set (the presenter sets one) the
// player plays it and waits for it to drain; without one it is logged at
// once. Either way the log gives the clip's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// A null sound stops what plays (logged as such). FALSE, and nothing
// logged, for a resource the module does not hold.
BOOL PlaySoundW(LPCWSTR sound, HINSTANCE module, DWORD flags);
inline BOOL PlaySound(LPCWSTR sound, HINSTANCE module, DWORD flags) { return PlaySoundW(sound, module, flags); }
// MB_OK, MB_ICONHAND... or 0xFFFFFFFF; logged as a beep of that type.
BOOL MessageBeep(UINT type);

namespace platform::sound {

struct Played {
  enum class Kind { Resource, File, Stop, Beep } kind;
  int id = 0;             // resource id, or the beep's type
  std::u16string name;    // a file or alias name
  DWORD flags = 0;
  DWORD time = 0;         // GetTickCount() at the call
  DWORD length = 0;       // milliseconds of a resource's WAVE data, 0 when unreadable
  bool heard = false;     // played synchronously by the player already
};

// The milliseconds of PCM data in a WAVE image (its "fmt " byte rate and its
// "data" chunk), 0 when the image is not one.
DWORD WaveLength(const std::uint8_t* wave, std::size_t size);

// The player of synchronous clips: plays the WAVE image and returns once it
// has been heard. An empty function removes it.
using SyncPlayer = std::function<void(const std::uint8_t* wave, std::size_t size)>;
void SetSyncPlayer(SyncPlayer player);

std::vector<Played> Log();
void ClearLog();

}  // namespace platform::sound
