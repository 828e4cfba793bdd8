#include "platform/sound.h"

#include <mutex>

#include "platform/resources.h"
#include "platform/ticks.h"

namespace platform::sound {
namespace {

std::mutex g_mutex;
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
    if (!m->Binary(platform::ui::BinaryType::Sound, id).first) return FALSE;
    platform::sound::Add({Played::Kind::Resource, id, {}, flags, 0});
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
