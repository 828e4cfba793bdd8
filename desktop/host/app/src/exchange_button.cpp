// The toolbar's "Exchange Data..." button and the wizard it runs.
#include "hostapp/exchange_button.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/module.h"
#include "platform/wtext.h"
#include "wizard/swapkit.h"

namespace hostapp {

// Puts the wizard's library into the desktop's program folder and offers it through a toolbar
// button. InstallSwapkit has to run before AddExchangeButton, which makes no button while the
// library is absent. OnExchangeCommand loads the library for a single run and unloads it
// afterwards.
std::string InstallSwapkit(const std::string& root) {
  const std::filesystem::path folder = std::filesystem::path(root) / "C" / "Program Files" / "Qarn";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::copy_file(QARN_SWAPKIT_BUILT, folder / "Swapkit.dll",
                             std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? "cannot install " QARN_SWAPKIT_BUILT ": " + ec.message() : std::string();
}

HWND AddExchangeButton(HWND frame, HINSTANCE instance, HFONT font) {
  std::error_code ec;
  if (!std::filesystem::exists(platform::MapPath(platform::Widen(kSwapkitPath)), ec)) return nullptr;
  // A child window takes its id in the menu argument; OnExchangeCommand recognises the button by
  // it.
  HWND button = CreateWindowExW(0, u"BUTTON", u"Exchange Data...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 310, 3,
                                120, 24, frame, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kExchange)),
                                instance, nullptr);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return button;
}

bool OnExchangeCommand(int id, IUnknown* host) {
  if (id != kExchange) return false;
  HMODULE swapkit = LoadLibraryA(kSwapkitPath);
  if (!swapkit) {
    std::fprintf(stderr, "qarn_desktop: %s does not load\n", kSwapkitPath);
    // True says that the command was this button's, not that the wizard ran.
    return true;
  }
  if (auto run = reinterpret_cast<RunSwapkitardFunction>(GetProcAddress(swapkit, "RunSwapkitard"))) run(host);
  // Only after run has returned, since its code lives in the library.
  FreeLibrary(swapkit);
  return true;
}

}  // namespace hostapp
