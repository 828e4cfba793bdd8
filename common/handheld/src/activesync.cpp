// The start of a synchronisation with the handheld's desktop companion.
#include <cstdint>

#include "handheld/exportdriver.h"
#include "platform/shellexecute.h"

bool StartActiveSync(HWND window) {
  const HINSTANCE answer = ShellExecute(window, "open", "syncmgr.exe", "/syncnow", nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<std::intptr_t>(answer) > 31;
}
