// The host program's progress dialog: the window the export services'
// progress dialog {602FDBD1} shows in (host/export_services.h). A modeless
// dialog over the frame with the caption ("Exporting Data") in its title
// strip, the title, two lines of text, a bar from the range's low to high,
// a Cancel button and, while an animation is set, a still picture in its
// place (the program plays no animations).
//
// It pumps only its own messages (the dialog's and its controls'): the
// export page's pump during a run passes its Exchange button's messages
// alone, so without this the Cancel button would never hear its click.
//
// Apartment-threaded: the thread that opens it.
#pragma once

#include <string>

#include "host/export_services.h"
#include "platform/ui.h"

namespace hostapp {

// The dialog's controls.
inline constexpr int kProgressTitle = 1001;
inline constexpr int kProgressLine1 = 1002;
inline constexpr int kProgressLine2 = 1003;
inline constexpr int kProgressBar = 1004;
inline constexpr int kProgressPicture = 1005;
// Cancel is IDCANCEL.

class ProgressWindow final : public host::ExportServices::ProgressWindow {
 public:
  // `owner`: the window the dialog stands over (null: the screen).
  explicit ProgressWindow(HWND owner) : owner_(owner) {}
  ~ProgressWindow() override;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Open(const host::ExportServices::Progress& progress) override;
  void Show(const host::ExportServices::Progress& progress) override;
  bool Pump() override;
  void Close() override;

  // The dialog while it is open, else null.
  HWND window() const { return dialog_; }
  void SetOwner(HWND owner) { owner_ = owner; }

  // The dialog procedure's half.
  INT_PTR Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void Paint(HWND hwnd);

  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bold_ = nullptr;
  HBRUSH ground_ = nullptr;
  std::u16string caption_;
  bool picture_ = false;
  bool cancelled_ = false;
};

}  // namespace hostapp
