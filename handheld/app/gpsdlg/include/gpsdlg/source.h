// Where the GPS dialogs read the link: the receiver object (receiver 1) and
// whether a GPS state exists. The program's object is the default; tests
// hand in their own, driven by a simulated receiver.
#pragma once

#include <cstdint>

class CGPSapi;

namespace qarnhh {

inline constexpr std::uint32_t kGpsDialogReceiver = 1;

// The receiver object the dialogs read; never null.
CGPSapi& GpsDialogApi();
// Replaces it (null: the program's own object).
void GpsDialogSetApi(CGPSapi* api);
// 1 while the GPS state exists (the link is up); the dialogs draw and
// refresh nothing of the fix without it.
std::int32_t GpsDialogHasState();
// GPS Log Info's "Hide Duplicates", one choice for the program's run (set
// at start).
bool GpsDialogHideDuplicates();
void GpsDialogSetHideDuplicates(bool hide);

}  // namespace qarnhh
