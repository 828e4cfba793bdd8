/*
 * Records sound requests in a process-wide log and plays nothing itself. PlaySoundW and
 * MessageBeep hand accepted requests to Add, which stamps the time; Log returns a copy of the
 * entries. Only a synchronous resource sound goes further, to the callback set with SetSyncPlayer.
 * One mutex guards both the log and that callback.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/resources.h"
#include "platform/ticks.h"

namespace platform::sound {
namespace {

std::mutex g_mutex;
SyncPlayer g_player;  // under g_mutex
// Callers hold g_mutex. The vector is never freed, so a sound logged during static destruction
// still finds it.
std::vector<Played>& Entries() {
  static auto* entries = new std::vector<Played>;
  return *entries;
}

}  // namespace

void Add(Played p) {
  p.time = GetTickCount();
  std::lock_guard<std::mutex> lock(g_mutex);
  Entries().push_back(std::move(p));
}

void SetSyncPlayer(SyncPlayer player) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_player = std::move(player);
}

// Returns a copy so that the player runs without g_mutex and may itself call Log or PlaySoundW
// without deadlock.
SyncPlayer CurrentPlayer() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_player;
}

DWORD WaveLength(const std::uint8_t* wave, std::size_t size) {
  auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(wave[at]) | static_cast<std::uint32_t>(wave[at + 1]) << 8 |
           static_cast<std::uint32_t>(wave[at + 2]) << 16 | static_cast<std::uint32_t>(wave[at + 3]) << 24;
  };
  if (!wave || size < 12 || std::memcmp(wave, "RIFF", 4) != 0 || std::memcmp(wave + 8, "WAVE", 4) != 0) return 0;
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::uint32_t chunk = le32(at + 4);
    if (std::memcmp(wave + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 16 <= size) byteRate = le32(at + 8 + 8);
    if (std::memcmp(wave + at, "data", 4) == 0) {
      if (byteRate == 0) return 0;
      // A cut file counts only the bytes present. The product needs 64 bits: 5,000,000 bytes times
      // 1000 no longer fits in 32.
      const std::uint64_t bytes = std::min<std::uint64_t>(chunk, size - at - 8);
      return static_cast<DWORD>(bytes * 1000 / byteRate);
    }
    if (chunk > size - at - 8) return 0;
    // Odd chunks carry a pad byte: a 3-byte body whose header is at 12 puts the next header at 24.
    at += 8 + chunk + (chunk & 1);
  }
  return 0;
}

std::vector<Played> Log() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Entries();
}

void ClearLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Entries().clear();
}

}  // namespace platform::sound

using platform::sound::Played;

BOOL PlaySoundW(LPCWSTR sound, HINSTANCE module, DWORD flags) {
  if (!sound) {
    platform::sound::Add({Played::Kind::Stop, 0, {}, flags, 0});
    return TRUE;
  }
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    auto* m = platform::ui::ModuleOf(module);
    if (!m || !IS_INTRESOURCE(sound)) return FALSE;
    int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(sound));
    const auto [data, size] = m->Binary(platform::ui::BinaryType::Sound, id);
    if (!data) return FALSE;
    Played p{Played::Kind::Resource, id, {}, flags, 0};
    p.length = platform::sound::WaveLength(data, size);
    if (!(flags & SND_ASYNC)) {
      if (auto player = platform::sound::CurrentPlayer()) {
        p.heard = true;
        // Logged before the call, so the entry is already visible while the player runs.
        platform::sound::Add(p);
        player(data, size);
        return TRUE;
      }
    }
    platform::sound::Add(p);
    return TRUE;
  }
  if (IS_INTRESOURCE(sound)) return FALSE;
  platform::sound::Add({Played::Kind::File, 0, sound, flags, 0});
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  platform::sound::Add({Played::Kind::Beep, static_cast<int>(type), {}, 0, 0});
  return TRUE;
}
