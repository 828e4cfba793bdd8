// Texts, lists, controls and centring for every window of the wizard.
#include "wizard/helpers.h"

#include <cstring>

#include "wizard/resources.h"

namespace wizard {
namespace {

// Small helpers that load resource texts, put them into controls, and fill and read lists. The
// lists are combo boxes, since all their messages are CB_ ones. The list functions check the
// window first and answer -1 if it is gone. An entry carries an integer beside its text, so
// callers select and read by that code and not by position.
bool IsList(HWND list) { return list && IsWindow(list); }

}  // namespace

// The old buffer is released only when the new one is ready. A missing string leaves an empty
// text, not a null pointer.
void LoadTextBuffer(int id, std::unique_ptr<char[]>& holder) {
  constexpr int kSize = 256;
  auto buffer = std::make_unique<char[]>(kSize);
  buffer[0] = 0;
  LoadStringA(Instance(), static_cast<UINT>(id), buffer.get(), kSize);
  holder = std::move(buffer);
}

std::string LoadText(int id) {
  char buffer[kLongestText + 1] = {};
  const int n = LoadStringA(Instance(), static_cast<UINT>(id), buffer, sizeof buffer);
  // LoadStringA returns the length without the terminator, and 0 for a missing string, which gives
  // an empty text.
  return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

void LoadText(int id, CtcBasicString* out) {
  if (out) *out = LoadText(id);
}

void LoadText(int id, CString* out) {
  if (out) *out = CString(LoadText(id).c_str());
}

// Replaces the first %s alone and is no printf: "No %s (100%)" with "link" gives "No link (100%)".
// Without a %s the argument is dropped.
std::string FormatText(const std::string& format, const std::string& argument) {
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + argument + format.substr(at + 2);
}

void SetControlText(HWND dialog, int control, int id) { SetDlgItemTextA(dialog, control, LoadText(id).c_str()); }

void SetControlTextPair(HWND dialog, int control, int first, int second) {
  SetDlgItemTextA(dialog, control, (LoadText(first) + LoadText(second)).c_str());
}

void SetControlTextFormat(HWND dialog, int control, int format, int argument) {
  SetDlgItemTextA(dialog, control, FormatText(LoadText(format), LoadText(argument)).c_str());
}

int ListAddString(HWND list, int id, int data) {
  if (!IsList(list)) return -1;
  std::unique_ptr<char[]> text;
  LoadTextBuffer(id, text);
  const int index = ListAddText(list, text.get(), data);
  text.reset();  // freed at once
  return index;
}

int ListAddText(HWND list, const char* text, int data) {
  if (!IsList(list)) return -1;
  const auto index = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : "")));
  // The index is the one the list returned, which in a sorted list need not be the end. A negative
  // one is an error and goes back to the caller.
  if (index >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  return index;
}

int ListSelectData(HWND list, int data) {
  if (!IsList(list)) return -1;
  const auto count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
      // The first match wins. Setting the selection this way sends no CBN_SELCHANGE, so the dialog
      // does not hear of it.
      SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  }
  return -1;
}

int ListSelection(HWND list, int* data) {
  if (!IsList(list)) return -1;
  const auto index = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
  // With nothing selected data is left untouched, so a caller can set a default beforehand.
  if (index >= 0 && data)
    *data = static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  return index < 0 ? -1 : index;
}

void EnableControl(HWND dialog, int control, bool enable) {
  HWND c = GetDlgItem(dialog, control);
  if (c && IsWindow(c)) EnableWindow(c, enable ? TRUE : FALSE);
}

bool ControlEnabled(HWND dialog, int control) {
  HWND c = GetDlgItem(dialog, control);
  return c && IsWindow(c) && IsWindowEnabled(c);
}

// On a desktop 1280 wide, a window of 400 starts at 440. The size stays as it is.
void CentreOnDesktop(HWND window) {
  RECT desktop{}, own{};
  if (!GetWindowRect(window, &own)) return;
  GetClientRect(GetDesktopWindow(), &desktop);
  const int width = own.right - own.left, height = own.bottom - own.top;
  SetWindowPos(window, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
               desktop.top + (desktop.bottom - desktop.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace wizard
