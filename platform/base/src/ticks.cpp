/*
 * Counts milliseconds on the steady clock from static initialisation, wrapping to 0 after 2^32 ms
 * (about 49.7 days), and sleeps in real time.
 */
#include "platform/ticks.h"

#include <chrono>
#include <thread>

namespace {
const auto g_start = std::chrono::steady_clock::now();
}

std::uint32_t GetTickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
