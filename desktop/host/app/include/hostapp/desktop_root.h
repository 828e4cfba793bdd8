// The desktop root the demo runs the host program on: the handheld-export
// settings a person would find after installing the export for a Palm OS
// handheld, and with `grid` the selection grid's settings around the
// extract.
#pragma once

#include <string>

namespace hostapp {

// The export component the host program loads, and the registry key below
// HKEY_LOCAL_MACHINE that the host names as its settings key.
inline constexpr char kExportComponent[] = "Vantrel.QarnHHSA.KelvoExport_Component.1";
inline constexpr char kComponentKeys[] = "Software\\Vantrel\\Host\\Components\\";

// Writes the desktop hives under `root` (a folder, made when missing):
//   Software\Vantrel\QarnHH            ExportDevice 1 (Palm OS)
//   Software\Vantrel\QarnHH\PalmOS     Version 200, DatabasePath "C:\Palm\Maps" (made)
//   the component key                  currentdevice 1
// and with `grid` in the component key SinglePackageSelectionMode 1 and, for
// each grid level (4, 6, 8, 10, 12), "Grid<level>BoundingRect0" the
// extract's bounds with a margin of 0.01 degrees. Empty on success, else
// what failed.
std::string PrepareDesktopRoot(const std::string& root, const std::string& extract, bool grid);

// What a setup program does for a component library, in the desktop root
// PrepareDesktopRoot made current: copies `library` (a file of this
// machine) to "C:\Program Files\Qarn\" under its own name and registers it
// from there (its DllRegisterServer), so that the host finds its classes
// by ProgID. Empty on success, else what failed.
std::string InstallComponent(const std::string& root, const std::string& library);

}  // namespace hostapp
