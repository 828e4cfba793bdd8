// The serial ports of the desktop machine, found as the GPS device setup
// offers them.
#pragma once

#include <vector>

// Empties `ports` and fills it with the numbers of the serial ports
// present. On the Windows NT platform (GetVersionExA's platform id 2) they
// come from the MS-DOS device names (QueryDosDeviceA): every name longer
// than 3 characters that starts with "COM" in any case gives the number
// after it (0 without digits), in the list's order; no list, no ports. On
// other platforms each "\\.\COMn" for n from 1 to 255 is opened for reading
// and writing without sharing: a port that opens (closed again at once) or
// that is refused as in use (ERROR_ACCESS_DENIED) is present.
void EnumerateComPorts(std::vector<int>& ports);
