// The wizard's reading of the desktop's settings over hives read from the
// input (the bytes before the first zero byte are the current user's hive
// file, the rest the machine's; values of any type and size): the transfer
// paths a new wizard hands its driver, and the start page filled for every
// kind and direction an entry point can preset. The route and GPS folders
// must end with a backslash, the wizard's kind must be one the page lists
// or the GPS receiver, and no key may stay open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"
#include "wizard/codes.h"
#include "wizard/resource_ids.h"
#include "wizard/start_page.h"
#include "wizard/transfer_wizard.h"

namespace {

void Put(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Check(bool ok) {
  if (!ok) std::abort();
}

bool EndsWithBackslash(const std::string& s) { return !s.empty() && s.back() == '\\'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool screen = platform::ui::Screen::UseDesktop(640, 480);
  Check(screen);
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  platform::RegistryUnload();
  std::filesystem::remove_all(root.path());
  Put(platform::RegistryHivePath(HKEY_CURRENT_USER), input.substr(0, cut));
  if (cut != std::string_view::npos) Put(platform::RegistryHivePath(HKEY_LOCAL_MACHINE), input.substr(cut + 1));

  {
    // No host: every host lookup finds nothing, as for a host that offers
    // none of its interfaces. The wizard is made anew for each input (its
    // making reads the transfer paths) in the same place, so the one start
    // page, whose window is what costs here, serves every input.
    static std::optional<wizard::TransferWizard> w;
    w.emplace(nullptr, "Swapkit", nullptr);
    Check(EndsWithBackslash(w->driver().GetRouteFolder()));
    Check(EndsWithBackslash(w->driver().GetGpsLogFolder()));
    Check(EndsWithBackslash(w->PalmDatabaseFolder()));
    static HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    static wizard::StartPage* page = [] {
      auto* p = new wizard::StartPage(nullptr, *w, "");
      Check(parent != nullptr && p->Create(parent));
      return p;
    }();
    HWND devices = GetDlgItem(page->hwnd(), IDC_START_DEVICE);
    for (int kind : {wizard::kGpsReceiver, wizard::kPalmOS, wizard::kPocketPC}) {
      for (int direction : {wizard::kSend, wizard::kReceive}) {
        w->SetState(wizard::StateOfRunSwapkitard3(kind, direction, 8, 4, -1));
        page->FillLists();
        const int now = w->deviceKind();
        Check(now == wizard::kGpsReceiver || now == wizard::kPalmOS || now == wizard::kPocketPC);
        int listed = 0;
        const int count = static_cast<int>(SendMessageW(devices, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
          listed |= static_cast<int>(SendMessageW(devices, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        Check(now == wizard::kGpsReceiver || (listed & now) != 0);
        page->StoreChoices();
      }
    }
    // The wizard goes (and its settings' keys with it) before the count.
    w.reset();
  }
  Check(platform::RegistryOpenKeyCount() == 0);
  return 0;
}
