// Panekit: the outside library's formats of numbers for people, as far as
// the export component calls them. Texts are 8-bit. Nothing keeps state;
// any thread may call.
#pragma once

#include <string>

// A byte count as text, in the largest binary unit (1024) in which it is at
// least 1 after rounding: "0 bytes", "1 byte", "1023 bytes", "1.50 KB",
// "4.00 GB"; units KB, MB, GB and TB. Bytes show whole; the larger units
// with `decimals` digits after the point (0 to 6, held to that range).
// `unit` 0 chooses the unit and `flags` 0 is the plain form: the only
// values the callers pass, and the only ones given a meaning (others act
// as 0). Negative counts show their size with a leading '-'; a count that
// is not a finite number gives "".
std::string PanekitFormatByteSpace(double bytes, int unit, int decimals, int flags);
