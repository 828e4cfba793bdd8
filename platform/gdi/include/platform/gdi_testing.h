// Tests only: switches for the GDI's fast paths that few files need (the
// general paths' switch is in gdi.h), and what the GDI keeps open.
#pragma once

#include <cstddef>

namespace platform::gdi::testing {
// On, PlgBlt's stepped turns go one pixel at a time even where the
// processor could take four at once.
void UseScalarTurns(bool on);
// On, a wide polyline's stretches along a row or a column are followed one
// point at a time even where the processor could look at four at once.
void UseScalarStretches(bool on);
// On, a wide polyline's rows are worked out four at a time even where the
// processor could take eight.
void UseFourRowFills(bool on);
// On, a wide polyline's slanted steps are kept as their walk rows' runs and
// the dot's rows laid over those when the chain ends, even where the
// processor could fold each step's stamps into target rows as it comes.
void UseWalkRowChains(bool on);
// On, the finished spans of a slanted chain are stored by stores chosen by
// their length even where the processor could store any span of up to
// eight pixels as one masked store.
void UseBranchedSpans(bool on);
// How many font faces are open: those of live fonts and a few let go last.
std::size_t OpenFaceCount();
}  // namespace platform::gdi::testing

namespace platform::gdi::for_tests {
// On, each step of a slanted chain is tested in the fold's loop (inside the
// grown view, short enough, in or after the chain's last row) even where the
// first two tests could be made for eight points at once and the last for
// a run's first step alone.
void UseStepByStepFolds(bool on);
// On, long runs of a direct surface are stored sixteen bytes at a time even
// where the processor could store thirty-two.
void UseNarrowFills(bool on);
// On, the points of a wide polyline beyond one side of the view are passed
// over one at a time even where the processor could look at four at once.
void UseScalarSkips(bool on);
// On, FillRows fills each row of a direct surface through a call, even where
// the processor could store the rows inline with masked stores.
void UseRowFillCalls(bool on);
}  // namespace platform::gdi::for_tests
