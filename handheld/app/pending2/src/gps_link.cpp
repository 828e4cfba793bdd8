// Least forms of what the GPS link calls of the libraries being built: the
// Directions dialog. No dialog is open.
#include "qarnhh/services.h"

<<<<<<< HEAD
using qarnhh::pending::TestDoubles;

namespace {
void Note(const char16_t* name, const std::u16string& argument = {}) {
  TestDoubles().calls.push_back(std::u16string(name) + u"(" + argument + u")");
}
std::u16string Number(std::int32_t n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}
}  // namespace


namespace qarnhh {
HWND GpsSettingsDialogWindow() { return nullptr; }
INT_PTR GpsSettingsDialogRun(HWND) {
  Note(u"GpsSettingsDialogRun");
  return 0;
}
HWND LoggingDialogWindow() { return nullptr; }
void LoggingDialogInvalidate(HWND) {}
void LoggingDialogSetButtons(bool logging) { Note(u"LoggingDialogSetButtons", Number(logging ? 1 : 0)); }
INT_PTR LoggingDialogRun(HWND) {
  Note(u"LoggingDialogRun");
  return 0;
}
}  // namespace qarnhh
=======
bool DirectionsIsOpen() { return false; }
std::int32_t DirectionsUpdateReadouts(geoPoint*, std::int32_t) { return 0; }
>>>>>>> main
