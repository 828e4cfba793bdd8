#include "shell/gpsapi.h"

// A static object: made by the C runtime's start, before WinMain.
CGPSapi g_GPSapi;
