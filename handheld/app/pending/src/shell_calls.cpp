// Find's settings as the shell calls them: the calls of qarnhh_find, each
// also noted in the doubles' record for tests.
#include <string>

#include "find/find.h"
#include "qarnhh/pending.h"
#include "qarnhh/pending2.h"

namespace {
void Note(const std::u16string& call) { qarnhh::pending::TestDoubles().calls.push_back(call); }
}  // namespace

void FindSettingsReset() {
  Note(u"FindSettingsReset()");
  qarnhh::FindSettingsReset();
}
void FindSettingsSave() {
  Note(u"FindSettingsSave()");
  qarnhh::FindSettingsSave();
}
