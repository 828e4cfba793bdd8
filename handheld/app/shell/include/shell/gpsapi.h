// The program's one receiver object. It is built with the other static
// objects before WinMain runs and lives until the process ends; the shell
// asks it whether receiver 1 is connected, and the GPS link drives it.
#pragma once

#include "gps/gpsapi.h"

extern CGPSapi g_GPSapi;
