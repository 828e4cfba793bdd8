#include "prefs/prefs.h"

#include "settings/settings.h"

namespace qarnhh {
namespace {

// The live record: every field 16-bit, as the readers expect.
struct LivePrefs {
  std::int16_t format = kPrefFormatLatLon;
  std::int16_t font = 0;
  std::int16_t orientation = 0;
  std::int16_t voice = 0;
};

LivePrefs g_prefs;

}  // namespace


// The dialog's OK writes the live record through this.
void PrefsSetLive(std::int16_t format, std::int16_t font, std::int16_t orientation, std::int16_t voice) {
  g_prefs = {format, font, orientation, voice};
}

void PrefsApply() {
  g_prefs.font = static_cast<std::int16_t>(SettingsGetFont());
  g_prefs.orientation = static_cast<std::int16_t>(SettingsGetOrientation());
  g_prefs.format = static_cast<std::int16_t>(SettingsGetFormat());
  g_prefs.voice = static_cast<std::int16_t>(SettingsGetVoice());
}

std::int16_t PrefGetFormat() { return g_prefs.format; }
std::int16_t PrefGetFont() { return g_prefs.font; }
std::int16_t PrefGetOrientation() { return g_prefs.orientation; }
std::int16_t PrefGetVoice() { return g_prefs.voice; }

}  // namespace qarnhh
