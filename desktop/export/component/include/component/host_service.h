// The process-wide host service: the framework that the export component
// was last attached to, and its service interface {F04359A1}, shared by
// everything in the component's file. Attach sets it, Detach clears it.
// Both pointers are held with a reference while set. One thread (the
// host's user-interface thread).
#pragma once

#include "hostcom/hostcom.h"

// Keeps `framework` (null clears) and the service interface it gives, in
// place of what was kept before.
void SetHostService(IUnknown* framework);
void ClearHostService();
// What is kept (no reference added); null when nothing is.
IUnknown* HostServiceFramework();
IVantrel_FrameworkService* HostService();
