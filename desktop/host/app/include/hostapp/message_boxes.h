// The host program's message box {67610805}: real boxes on the screen,
// modal over the program's frame, answered by whoever sits at it (or a
// test driver). Both forms: a box with a text and a caption (the window
// system's message box with the style's buttons and icon), and a box with
// a check box as well (a dialog of the program's own with the text, the
// check box in the state given, and the style's buttons).
//
// It is one of the host's own components in the framework's list (cookie
// kMessageBoxesCookie); while it lives the framework object gives the
// interface to nobody, so every lookup, which asks the framework object
// first and then the list, meets these boxes and not the scripted ones.
// Every box goes to the framework's log as the scripted ones do
// ("MessageBox(\"text\", \"caption\", 36) = 6").
//
// Apartment-threaded: the framework's thread.
#pragma once

#include "host/framework.h"
#include "platform/ui.h"

namespace hostapp {

inline constexpr SHORT kMessageBoxesCookie = 1007;
// The check-box dialog's controls (its buttons are IDOK, IDCANCEL, IDYES
// and IDNO as the style has them).
inline constexpr int kBoxText = 1101;
inline constexpr int kBoxCheck = 1102;

class MessageBoxes {
 public:
  MessageBoxes(host::HostFramework& framework, HWND owner);
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  void SetOwner(HWND owner);

  struct State;

 private:
  host::HostFramework& framework_;
  std::shared_ptr<State> state_;
};

}  // namespace hostapp
