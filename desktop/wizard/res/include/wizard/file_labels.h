// The labels of the destination file list, shared by the pages that send
// points to a handheld and those that receive them back. Both halves of
// the wizard join the module on their own first use, so each registers
// these texts; the ids and texts live here once.
#pragma once

#include "platform/resources.h"

namespace wizard {

constexpr int IDS_WAYPOINT_FILE_LABEL = 11950;
constexpr int IDS_TRACK_FILE_LABEL = 11951;
constexpr int IDS_DRAW_FILE_LABEL = 11952;

inline void AddFileLabelStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_WAYPOINT_FILE_LABEL, u" Waypoint File:");
  m.AddString(IDS_TRACK_FILE_LABEL, u" Track File:");
  m.AddString(IDS_DRAW_FILE_LABEL, u" Draw File:");
}

}  // namespace wizard
