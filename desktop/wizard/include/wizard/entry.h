// One run of the wizard as an entry point makes it: the rich-edit library
// loaded, the title (string 10100), the wizard with the entry's state, run
// and destroyed. Answers 1.
#pragma once

#include "wizard/transfer_wizard.h"

namespace wizard {

int RunWizard(IUnknown* host, const EntryState& state);

}  // namespace wizard
