// Keyboard behaviour shared by the export pages and the control's own
// base inside the host's tab: the page's tab-stop children are subclassed
// so the page sees Tab, Enter and Escape; Tab and Shift+Tab walk the
// controls and leave the page into the host, Ctrl+Tab switches the host's
// tabs, Enter and Escape go to the page, Down clicks through a radio group.
#pragma once

#include <vector>

#include "platform/com.h"
#include "platform/ui.h"

class PageScheme;

// Hands mouse message `msg` of window `from` to tooltip window `tip`
// (TTM_RELAYEVENT): a tooltip sees only the mouse moves relayed to it.
void RelayToTooltip(HWND tip, HWND from, UINT msg, WPARAM wParam, LPARAM lParam);

class PageKeys {
 public:
  // A page template, or the control's composite base (which asks
  // PreTranslateKey after Enter and Escape, leaves backwards to the host at
  // once and asks OnLeave before leaving forwards).
  enum class Base { Page, Composite };
  explicit PageKeys(Base base) : base_(base) {}
  virtual ~PageKeys();
  PageKeys(const PageKeys&) = delete;
  PageKeys& operator=(const PageKeys&) = delete;

  // Subclasses every direct child of `dialog` with WS_TABSTOP, in found
  // order.
  void SubclassChildren(HWND dialog);
  const std::vector<HWND>& Children() const { return children_; }

  // WM_KEYDOWN on a subclassed child; true when consumed. Shift and Ctrl
  // are read with GetKeyState by the subclass procedure.
  bool KeyDown(HWND child, int key, bool shift, bool ctrl);

  // --- What a page may change ---------------------------------------------------
  virtual bool OnEnterKey() { return true; }
  virtual bool OnEscapeKey() { return true; }
  virtual bool PreTranslateKey(HWND, int) { return false; }
  virtual bool WantsTabKey() { return true; }
  virtual bool IsHostTab() { return true; }
  virtual void OnControlFocused(HWND) {}
  virtual HWND NextControl(HWND control) { return GetNextDlgTabItem(dialog_, control, FALSE); }
  virtual HWND PreviousControl(HWND control) { return GetNextDlgTabItem(dialog_, control, TRUE); }
  // Hand the focus to the host forward (0, 0) or back (-1, 0); true. When
  // one answers false the key's own direction goes to the host with mode 0.
  virtual bool LeaveForward();
  virtual bool LeaveBackward();
  // The composite base: true keeps the key instead of leaving.
  virtual bool OnLeave(bool /*backward*/) { return false; }
  // The first and last enabled and visible subclassed child, or null.
  virtual HWND FirstControl();
  virtual HWND LastControl();
  // The composite base: the focus went from a subclassed child to a window
  // outside the control.
  virtual void OnFocusLeft() {}
  // The tooltip window the children's mouse messages are relayed to.
  virtual HWND Tooltip() { return nullptr; }
  // The colours a subclassed child's WM_CTLCOLOREDIT is answered with
  // (null: passed on), and whether the child is a white edit.
  virtual const PageScheme* ChildScheme() { return nullptr; }
  virtual bool IsWhiteEdit(HWND) { return false; }
  virtual SHORT GetWindowCookie() { return static_cast<SHORT>(0xFFFF); }
  virtual SHORT GetComponentCookie() { return static_cast<SHORT>(0xFFFF); }
  virtual IUnknown* GetFramework() { return nullptr; }

 protected:
  void HandFocus(LONG direction, LONG mode);
  // Focus, select all, OnControlFocused.
  void MoveTo(HWND control);
  HWND dialog() const { return dialog_; }

 private:
  static LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HostPresent() { return IsHostTab() && GetFramework() != nullptr; }

  Base base_;
  HWND dialog_ = nullptr;
  std::vector<HWND> children_;
};
