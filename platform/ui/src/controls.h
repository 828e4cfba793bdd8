// Registration of the standard controls that live in their own files.
#pragma once

namespace platform::ui {

void RegisterScrollBarClass();
void RegisterEditClass();

}  // namespace platform::ui
