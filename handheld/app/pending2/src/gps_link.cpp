// Least forms of the GPS link the shell drives: no receiver is connected
// unless a test double connects one, and the dialogs only note the call.
#include <string>

#include "qarnhh/pending2.h"
#include "qarnhh/services.h"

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
void Copy(const char16_t* from, char16_t* to) {
  while ((*to++ = *from++) != 0) {
  }
}
}  // namespace

void GpsInit(HWND) { Note(u"GpsInit"); }
void GpsShutdown() { Note(u"GpsShutdown"); }
void GpsOnTimer() { Note(u"GpsOnTimer"); }

std::int32_t GpsConnect() {
  Note(u"GpsConnect");
  auto& d = TestDoubles();
  return d.gpsConnect ? d.gpsConnect() : 0;
}

void GpsDisconnect() { Note(u"GpsDisconnect"); }

std::int32_t GpsStatusIconId() {
  auto& d = TestDoubles();
  return d.gpsStatusIconId ? d.gpsStatusIconId() : 0;
}

void GpsStatusText(std::int32_t command, char16_t* text) {
  if (!text) return;
  switch (command) {
    case 1:
    case 144:
    case 145:
    case 146:
      Copy(u"Gps Status: Acquiring", text);
      break;
    case 2:
    case 148:
      Copy(u"Gps Status: 2D", text);
      break;
    case 3:
    case 147:
      Copy(u"Gps Status: 3D", text);
      break;
    default:
      Copy(u"Gps Status: No GPS", text);
      break;
  }
}

void GpsDialogRun(std::int32_t command) { Note(u"GpsDialogRun", Number(command)); }
