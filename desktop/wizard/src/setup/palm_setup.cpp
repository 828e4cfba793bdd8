// Palm Device Setup: the install aide's users, sorted, with the default
// user selected each time the dialog opens.
#include "wizard/palm_setup.h"

#include <cstring>
#include <string>
#include <vector>

#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/resources.h"
#include "wizard/transfer_wizard.h"

namespace wizard {

PalmDeviceSetupDialog::PalmDeviceSetupDialog(IUnknown* host, TransferWizard& wizard)
    : ColouredDialog(host), wizard_(wizard) {
  SetKeyTable({{IDC_PALM_USERS, true, kKeyPlain}, {IDOK_PALM, true, kKeyPlain}, {IDCANCEL_PALM, true, kKeyPlain}});
}

// Returns 1 when a user was stored and 0 on Cancel; `this` travels to Proc() as the creation
// parameter.
int PalmDeviceSetupDialog::RunModal(HWND owner) {
  return static_cast<int>(DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_PALM_SETUP), owner,
                                          &PalmDeviceSetupDialog::Proc, reinterpret_cast<LPARAM>(this)));
}

void PalmDeviceSetupDialog::OnInitDialog() {
  SetControlText(hwnd(), IDC_PALM_HELP, IDS_PALM_SETUP_HELP);
  HWND users = GetDlgItem(hwnd(), IDC_PALM_USERS);
  std::vector<std::string> names;
  PalmUserNames(names);
  // The item data is a plain 0, as a user is identified by name; OK reads the text back from the
  // list.
  for (const std::string& name : names) ListAddText(users, name.c_str(), 0);
  const std::string& user = wizard_.DefaultPalmUser();
  // Starting at -1 searches the list from its top. If nothing matches, no user is selected and OK
  // stays disabled.
  if (!user.empty())
    SendMessageA(users, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(user.c_str()));
  CentreOnDesktop(hwnd());
  // Selecting from code sends no CBN_SELCHANGE, so the button's first state has to be set here.
  UpdateOk();
}

void PalmDeviceSetupDialog::UpdateOk() {
  // Index 0 is a valid choice; only a negative index means that no user is selected.
  EnableControl(hwnd(), IDOK_PALM, ListSelection(GetDlgItem(hwnd(), IDC_PALM_USERS)) >= 0);
}

INT_PTR PalmDeviceSetupDialog::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<PalmDeviceSetupDialog*>(lParam);
    // Kept with the window so that later messages find their object; until then the null check
    // below turns them away.
    SetWindowLongW(hwnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    self->Attach(hwnd);
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<PalmDeviceSetupDialog*>(GetWindowLongW(hwnd, DWL_USER));
  if (!self) return FALSE;
  INT_PTR result = 0;
  if (self->HandleCommon(msg, wParam, lParam, &result)) return result;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_PALM_USERS:
      if (HIWORD(wParam) == CBN_SELCHANGE) self->UpdateOk();
      return TRUE;
    case IDOK_PALM: {
      HWND users = GetDlgItem(hwnd, IDC_PALM_USERS);
      const int index = ListSelection(users);
      // The command can arrive without a selection, and the dialog then stays open.
      if (index < 0) return TRUE;
      // CB_GETLBTEXT takes no buffer size, so the length is asked for first. A failure reports a
      // negative length, which is held to 0. "Anna" gives 4, a buffer of 5 with the terminator,
      // and is cut back to 4 afterwards.
      const auto length = SendMessageA(users, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
      std::string name(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
      SendMessageA(users, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.data()));
      name.resize(std::strlen(name.c_str()));
      // The only place where the dialog changes the wizard's user, so Cancel keeps the previous
      // one.
      self->wizard_.SetPalmUser(name);
      EndDialog(hwnd, 1);
      return TRUE;
    }
    case IDCANCEL_PALM:
    // Covers Esc and the close box, which send this id instead of the button's own.
    case IDCANCEL:
      EndDialog(hwnd, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void TransferWizard::RunPalmDeviceSetup() {
  PalmDeviceSetupDialog dialog(host(), *this);
  dialog.RunModal(hwnd());
}

}  // namespace wizard
