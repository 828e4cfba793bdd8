// Window handle shared by the stand-ins that deal with windows (drawing
// surfaces now, windows and messages later). Opaque: only the stand-ins
// that make windows know what a handle points to.
#pragma once

struct HWND__;
using HWND = HWND__*;
