// Calls of Parts not built yet, in their least form. When the Part lands,
// its library declares and defines the call and the pending file goes.
#pragma once

// The map view: moves the bottom of its display area down by `pixels`
// (up for a negative number) and redraws. Until the map view exists it
// only adds the pixels to a running total that tests read.
void MapViewGrowDisplayArea(int pixels);
int PendingDisplayAreaGrowth();
