// Swapkit's resources (its string table and dialog templates), compiled in:
// one module of the process per copy of the library, made the first time it
// is asked for and kept for the process's life.
#pragma once

#include "platform/resources.h"

namespace wizard {

platform::ui::ResourceModule& Resources();
// The handle every resource call of the wizard is given.
HINSTANCE Instance();

}  // namespace wizard
