// Calls of Parts not built yet, in their least form. When the Part lands,
// its library declares and defines the call and the pending file goes.
#pragma once

// The map view: moves the bottom of its display area down by `pixels`
// (up for a negative number) and redraws. Until the map view exists it
// only adds the pixels to a running total that tests read.
void MapViewGrowDisplayArea(int pixels);
int PendingDisplayAreaGrowth();

// Help: starts the help viewer on a topic. Until the program shell lands
// it only records the last topic asked for (-1 for none), which tests read.
int ShowHelpTopic(void* owner, int topic);
int PendingLastHelpTopic();
