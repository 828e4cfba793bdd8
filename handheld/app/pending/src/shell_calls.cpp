// Least forms of Find's settings and of the Data dialog, which the shell
// calls: each only notes the call for tests.
#include <string>

#include "qarnhh/pending.h"
#include "qarnhh/pending2.h"

namespace {
void Note(const std::u16string& call) { qarnhh::pending::TestDoubles().calls.push_back(call); }
}  // namespace

void FindSettingsReset() { Note(u"FindSettingsReset()"); }
void FindSettingsSave() { Note(u"FindSettingsSave()"); }

void DataDialogRun(int menuId) {
  std::u16string call = u"DataDialogRun(";
  for (char c : std::to_string(menuId)) call += static_cast<char16_t>(c);
  Note(call + u")");
}
