// What every window of the wizard shares (the frame, the pages and the
// setup dialogs): the host's colour scheme, the colouring of the controls,
// flat owner-drawn push buttons, and the keyboard table by which Tab walks
// the window's controls and hands the focus to the host at either end.
//
// A window object is made before its window; the derived class's dialog
// procedure calls Attach at WM_INITDIALOG and passes every message through
// HandleCommon first.
#pragma once

#include <string>
#include <vector>

#include "hostcom/hostcom.h"
#include "platform/ui.h"

namespace wizard {

// The host's colour scheme: items 1 to 10 of its framework items. Without
// the interface every item is 0 and the system's colours apply.
class ColourScheme {
 public:
  void Read(IUnknown* host);
  bool fromHost() const { return fromHost_; }
  LONG_PTR item(int i) const { return i >= 1 && i <= 10 ? items_[i] : 0; }
  HBRUSH buttonBrush() const;
  HBRUSH dialogBrush() const;
  COLORREF buttonColour() const;
  COLORREF dialogColour() const;
  COLORREF textColour() const;

 private:
  bool fromHost_ = false;
  LONG_PTR items_[11] = {};
};

// One entry of a window's keyboard table: a control, whether Tab stops on
// it, and its kind: a plain control, or the edit or the combo part of an
// extended combo box (ComboBoxEx).
struct KeyEntry {
  int id = 0;
  bool tabStop = true;
  int kind = 0;
};
inline constexpr int kKeyPlain = 0;
inline constexpr int kKeyComboExEdit = 1;
inline constexpr int kKeyComboExCombo = 2;

// Draws an owner-drawn push button flat in the scheme's colours.
void DrawFlatButton(const DRAWITEMSTRUCT& item, const ColourScheme& colours);

class WindowBase {
 public:
  // Takes a reference on the host (may be null) and reads the scheme.
  explicit WindowBase(IUnknown* host);
  virtual ~WindowBase();
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  HWND hwnd() const { return hwnd_; }
  IUnknown* host() const { return host_; }
  const ColourScheme& colours() const { return colours_; }
  const std::vector<KeyEntry>& keyTable() const { return keys_; }
  void SetKeyTable(std::vector<KeyEntry> table) { keys_ = std::move(table); }

  // A key pressed in one of the window's subclassed controls: Tab and
  // Shift+Tab walk the table and, past either end, go on in the window's
  // neighbour (a page's frame, the frame's page) or round to the table's
  // other end; Ctrl+Tab, Enter and Escape do nothing; Down on a control that
  // starts a group clicks the next item of the group. True when consumed.
  //
  // The wizard's windows are modal: the host's windows behind them are
  // disabled, so the focus is never handed to the host (its tab strip
  // would take the keys, and Ctrl+Tab would switch its tabs behind the
  // wizard).
  bool OnControlKey(HWND control, WPARAM key);
  // Gives the focus to the first (or last) control of the table that Tab
  // could reach (an edit with its text selected); false when there is none.
  bool FocusFirstControl() { return FocusEnd(false); }
  bool FocusLastControl() { return FocusEnd(true); }

 protected:
  // Keeps the window and subclasses the controls of the keyboard table.
  void Attach(HWND hwnd);
  // Colours and owner-drawn buttons; true when the message was answered
  // (with *result).
  bool HandleCommon(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR* result);
  // The answer to WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT and
  // WM_CTLCOLORLISTBOX for `control`; null leaves the control's own look.
  virtual HBRUSH ColourControl(UINT msg, HDC hdc, HWND control);
  // Tab past the table's last entry (Shift+Tab past its first: `backwards`):
  // the focus to the neighbouring window's first (last) control; false when
  // there is none, and the walk goes round the window's own table.
  virtual bool FocusPastEnd(bool /*backwards*/) { return false; }

 private:
  void Subclass(HWND control);
  bool Reachable(const KeyEntry& entry) const;
  HWND Target(const KeyEntry& entry) const;
  int EntryOf(HWND control) const;
  bool FocusEnd(bool last);

  HWND hwnd_ = nullptr;
  IUnknown* host_ = nullptr;
  ColourScheme colours_;
  std::vector<KeyEntry> keys_;
  std::vector<HWND> subclassed_;
};

// The frame's and the setup dialogs' base: statics in the dialog's
// colours, or in the buttons' for those the dialog names.
class ColouredDialog : public WindowBase {
 public:
  using WindowBase::WindowBase;

 protected:
  virtual bool IsButtonColouredStatic(int /*id*/) const { return false; }
  HBRUSH ColourControl(UINT msg, HDC hdc, HWND control) override;
};

}  // namespace wizard
