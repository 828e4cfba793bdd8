// Least forms of Find's settings, which the shell calls: each only notes
// the call for tests.
#include <string>

#include "qarnhh/pending.h"
#include "qarnhh/pending2.h"

namespace {
void Note(const std::u16string& call) { qarnhh::pending::TestDoubles().calls.push_back(call); }
}  // namespace

void FindSettingsReset() { Note(u"FindSettingsReset()"); }
void FindSettingsSave() { Note(u"FindSettingsSave()"); }
