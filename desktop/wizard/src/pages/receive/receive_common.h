// What the receive pages share: the way back to the start page when there
// is nothing to receive (and ShownFileName, wizard/receive_pages.h).
#pragma once

#include "platform/ui.h"
#include "wizard/receive_pages.h"

namespace wizard {

// Posted to a page that found nothing to receive while being shown: the
// frame is still showing it then, so the way back waits until the frame
// is done.
inline constexpr int kBackToStartCommand = 0x7F01;
inline void PostBackToStart(HWND page) { PostMessageW(page, WM_COMMAND, MAKEWPARAM(kBackToStartCommand, 0), 0); }

}  // namespace wizard
