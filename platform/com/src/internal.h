// What the class table and the objects share inside the library.
#pragma once

#include "platform/contacts.h"

namespace platform::com {
void ObjectMade();
void ObjectGone();
HRESULT CreateContactsApplication(REFIID iid, void** out);
}  // namespace platform::com
