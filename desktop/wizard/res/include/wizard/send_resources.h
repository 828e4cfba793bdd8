// The resources of sending to a device: the route file for a handheld and
// the send pages (their templates, controls and texts). They join Swapkit's
// module the first time a send asks for them (SendResources).
#pragma once

#include "platform/resources.h"

namespace wizard {

// --- A route to a handheld ----------------------------------------------------------
constexpr int IDS_ROUTE_EXISTS = 11984;
constexpr int IDS_ROUTE_SEND_FAILED = 12036;
constexpr int IDS_ROUTE_SENT = 12037;
constexpr int IDS_ROUTE_HOTSYNC = 12058;

// Adds the strings and templates to the module once; the module.
platform::ui::ResourceModule& SendResources();

}  // namespace wizard
