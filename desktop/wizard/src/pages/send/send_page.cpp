// What every send page shares: the last control used, the pending action,
// layout in the page's coordinates, and the folder browser of the file
// pages.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/classlib/file.h"
#include "platform/files.h"
#include "platform/shellfolders.h"
#include "platform/shelllink.h"
#include "platform/sound.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/send_pages.h"
#include "wizard/send_resources.h"
#include "wizard/transfer_wizard.h"

namespace wizard {

// The base class takes the title by move, so `title` is empty from here on. `actionId` names the
// one button whose click counts as this page's action in OnCommand(), IsActionPending() and
// RunPendingAction().
SendPage::SendPage(IUnknown* host, TransferWizard& wizard, int templateId, int actionId, std::string title)
    : PageBase(host, templateId, std::move(title)), wizard_(wizard), actionId_(actionId) {
  SendResources();
}

void SendPage::OnInitDialog() {
  // Setting a control's text from code raises the same change notices as typing does. The guard
  // covers the whole build, so that OnCommand() does not take them for the user's last control.
  Filling filling(*this);
  Build();
}

void SendPage::OnShown() {
  Filling filling(*this);
  Refresh();
}

// Routes a command in three steps: the action button, then the inputs, then any other button
// through OnButton(). `inputs_` maps a control to the one notification code that counts as a
// change of it; other codes are reported as not handled.
bool SendPage::OnCommand(int id, int code, HWND) {
  if (id == actionId_) {
    if (code != BN_CLICKED) return false;
    Action();
    // Set after Action(), so that inputs changed while it runs cannot leave the action looking
    // pending.
    lastControl_ = actionId_;
    return true;
  }
  const auto input = inputs_.find(id);
  if (input != inputs_.end()) {
    if (code != input->second) return false;
    // A change made while the page fills itself is still handled, but not remembered as the
    // user's.
    if (!filling_) lastControl_ = id;
    return true;
  }
  return code == BN_CLICKED && OnButton(id);
}

// Pending means that something other than the action button was used last and that the button
// could be pressed now.
bool SendPage::IsActionPending() { return lastControl_ != actionId_ && ControlEnabled(hwnd(), actionId_); }

bool SendPage::RunPendingAction() {
  if (!ControlEnabled(hwnd(), actionId_)) return false;
  Action();
  return true;
}

// Gives an all-zero rectangle when the control does not exist.
RECT SendPage::Place(int id) const {
  RECT r{};
  HWND control = GetDlgItem(hwnd(), id);
  if (!control) return r;
  GetWindowRect(control, &r);
  // The rectangle is mapped from the screen as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void SendPage::Move(int id, const RECT& r) {
  if (HWND control = GetDlgItem(hwnd(), id))
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SendPage::Show(int id, bool show) {
  if (HWND control = GetDlgItem(hwnd(), id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void SendPage::ShowAll(std::initializer_list<int> ids, bool show) {
  for (int id : ids) Show(id, show);
}

// Dialog units scale with the dialog's font, so distances given in them keep their proportion to
// the controls.
int SendPage::UnitsX(int units) const {
  RECT r{0, 0, units, 0};
  MapDialogRect(hwnd(), &r);
  return r.right;
}

int SendPage::UnitsY(int units) const {
  RECT r{0, 0, 0, units};
  MapDialogRect(hwnd(), &r);
  return r.bottom;
}

// Moves only the vertical position; left, right and height stay. With the group's bottom at 200, a
// button 23 high and UnitsY(8) giving 13, the button runs from 213 to 236.
void SendPage::PlaceActionBelow(int groupId) {
  RECT button = Place(actionId_);
  const int height = button.bottom - button.top;
  button.top = Place(groupId).bottom + UnitsY(8);
  button.bottom = button.top + height;
  Move(actionId_, button);
}

void SendPage::SetText(int id, const std::string& text) { SetDlgItemTextA(hwnd(), id, text.c_str()); }

std::string SendPage::Text(int id) const {
  // Longer text is cut to 511 characters, as the last byte holds the terminator.
  char buffer[512] = {};
  GetDlgItemTextA(hwnd(), id, buffer, sizeof buffer);
  return buffer;
}

namespace {

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // With the error code overload a missing or unreadable path gives false instead of an exception.
  return std::filesystem::is_directory(platform::MapPath(classlib::DesktopPath(path)), ec);
}

// The target of the shortcut at `path`; false when it is no shortcut.
bool ShortcutTarget(const std::string& path, std::string& target) {
  // COM must be initialised on the calling thread; otherwise creation fails and every path counts
  // as no shortcut.
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  bool found = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    const std::u16string wide = classlib::DesktopPath(path);
    // Copied unit by unit because char16_t and OLECHAR are different types. The copy leaves out
    // the terminator, which is added afterwards.
    std::vector<OLECHAR> name(wide.begin(), wide.end());
    name.push_back(0);
    char resolved[MAX_PATH] = {};
    // Load() fails for an ordinary folder, which is the usual way to false. GetPath() answers
    // S_FALSE when the link has no path, and SUCCEEDED would let that through, hence the
    // comparison with S_OK.
    if (SUCCEEDED(file->Load(name.data(), 0)) &&
        link->GetPath(resolved, MAX_PATH, nullptr, SLGP_UNCPRIORITY) == S_OK) {
      target = resolved;
      found = true;
    }
    file->Release();
  }
  link->Release();
  return found;
}

}  // namespace

bool ChooseFolder(HWND owner, const char* title, std::string& folder) {
  // Asks again until a real folder is chosen or the user cancels. `folder` is written only on
  // success, so a cancel keeps the caller's value.
  for (;;) {
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;  // 17
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (!list) return false;
    // Stays empty for an item without a file system path, which the test below then refuses.
    char path[MAX_PATH] = {};
    SHGetPathFromIDListA(list, path);
    IMalloc* malloc = nullptr;
    if (SUCCEEDED(SHGetMalloc(&malloc))) {
      // The item list belongs to the caller and comes from the shell's allocator. It is freed
      // before the checks, so each further round starts without the previous one's list.
      malloc->Free(list);
      malloc->Release();
    }
    std::string chosen = path;
    std::string target;
    // Resolved before the folder test, so a shortcut to a folder is accepted as that folder and a
    // shortcut to a file is refused.
    if (ShortcutTarget(chosen, target)) chosen = target;
    if (!chosen.empty() && IsFolder(chosen)) {
      folder = chosen;
      return true;
    }
    MessageBeep(MB_ICONQUESTION);
  }
}

// Creates the page for a dialog template. An unknown template gives a null pointer, which the
// caller has to expect.
std::unique_ptr<PageBase> MakeSendPage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title) {
  switch (templateId) {
    case IDD_SEND_DRAW_LAYER:
      return std::make_unique<SendDrawFilePage>(host, wizard, std::move(title));
    case IDD_SEND_ROUTE_POINTS:
      return std::make_unique<SendRoutePointsPage>(host, wizard, std::move(title));
    case IDD_SEND_ROUTE_DIRECTIONS:
      return std::make_unique<SendRouteDirectionsPage>(host, wizard, std::move(title));
    case IDD_SEND_HANDHELD_MAP:
      return std::make_unique<SendDeviceMapPage>(host, wizard, std::move(title));
    case IDD_SEND_GPS_LOG:
      return std::make_unique<SendGpsLogPage>(host, wizard, std::move(title));
    case IDD_SEND_CUT_MAP:
    case IDD_SEND_POINT_GROUP_ROUTE:
    case IDD_SEND_POINT_GROUP:
      // These three templates share one class, so it is told which of them to use.
      return std::make_unique<SendProbePage>(host, wizard, templateId, std::move(title));
    default:
      return nullptr;
  }
}

}  // namespace wizard
