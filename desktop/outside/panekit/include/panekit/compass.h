// Panekit's compass directions, as far as the transfer wizard calls them.
#pragma once

#include <string>

// The text of one of the sixteen compass points, clockwise from north:
// 0 "N", 1 "NNE", 2 "NE", ... 15 "NNW"; "" for any other number. The
// handheld's guidance reads these texts back as directions.
std::string PanekitFormatCompassDirection(int sector);
