// Tests only: switches for the GDI's fast paths that few files need (the
// general paths' switch is in gdi.h).
#pragma once

namespace platform::gdi::testing {
// On, PlgBlt's stepped turns go one pixel at a time even where the
// processor could take four at once.
void UseScalarTurns(bool on);
}  // namespace platform::gdi::testing
