// The wizard's frame and its pages.
//
// WizardFrame is a modal dialog (template 101) holding up to 20 pages, each
// a modeless child dialog, one shown at a time above the Back, Next (or
// Finish, or OK) and Cancel buttons. The frame and its pages talk by two
// messages: kPageShown (1 in wParam) when a page is being shown, kPageLeaving
// (1 accept, 0 cancel) when the frame leaves a page or closes.
#pragma once

#include <string>
#include <vector>

#include "wizard/window_base.h"

namespace wizard {

inline constexpr UINT kPageShown = WM_USER + 255;    // 1279
inline constexpr UINT kPageLeaving = WM_USER + 200;  // 1224

class WizardFrame;

// A page: a child dialog of the frame made from its template, coloured by
// the host's scheme; its input controls (its combo boxes and edit boxes)
// white with black text.
class PageBase : public WindowBase {
 public:
  PageBase(IUnknown* host, int templateId, std::string title = {});
  ~PageBase() override;

  int templateId() const { return templateId_; }
  const std::string& title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  WizardFrame* frame() const { return frame_; }
  void SetFrame(WizardFrame* frame) { frame_ = frame; }

  // Makes the page's window inside `parent` (hidden); false when the
  // template is missing.
  bool Create(HWND parent);

  // What Finish asks of an object page: whether its action is still to be
  // carried out, and carrying it out (true when it ran).
  virtual bool IsActionPending() { return false; }
  virtual bool RunPendingAction() { return false; }

 protected:
  virtual void OnInitDialog() {}
  virtual void OnShown() {}
  virtual void OnLeaving(bool /*accept*/) {}
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  // Whether `control` is one of the page's input controls; by default every
  // combo box and edit box of the page.
  virtual bool IsInputControl(HWND control) const;
  HBRUSH ColourControl(UINT msg, HDC hdc, HWND control) override;
  // Past either end of the page's controls: the frame's buttons.
  bool FocusPastEnd(bool backwards) override;

 private:
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  int templateId_;
  std::string title_;
  WizardFrame* frame_ = nullptr;
};

class WizardFrame : public ColouredDialog {
 public:
  static constexpr int kMaxPages = 20;

  // `title` is kept to 255 characters; `owner` may be null (the active
  // window then owns the frame).
  WizardFrame(IUnknown* host, const char* title, HWND owner);
  ~WizardFrame() override;

  // Appends a page and gives it its back pointer: its index from 1, or 0
  // when 20 pages are held already. A header page is shown above the others.
  int AddPage(PageBase* page, bool header = false);
  // Runs the frame modally; 0. finished() then tells Finish from Cancel.
  int RunModal();
  bool finished() const { return finished_; }

  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentIndex() const { return current_; }
  PageBase* page(int index) const;
  const std::string& title() const { return title_; }
  // Scroll mode: the first page scrolls inside a box 100 pixels high.
  void SetScrollMode(bool on) { scrollMode_ = on; }

  // Shows or hides the current page (nothing for an index out of range).
  void ShowCurrentPage();
  void HideCurrentPage();

 protected:
  virtual void OnBack();
  virtual void OnNext();
  void OnCancel();
  void SetCurrentIndex(int index) { current_ = index; }
  int firstSelectable() const { return header_ ? 2 : 1; }
  void SetFinished(bool finished) { finished_ = finished; }
  void SendToEveryPage(UINT msg, WPARAM wParam);
  // The host's modal-window register: its value (null when it has none or
  // the host lacks it), and setting it.
  HWND ModalWindow();
  void SetModalWindow(HWND window);
  // Past either end of the buttons: the shown page's controls.
  bool FocusPastEnd(bool backwards) override;

 private:
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void Layout();
  void OnScroll(WORD code, int thumb);

  std::string title_;
  HWND owner_;
  std::vector<PageBase*> pages_;
  int current_ = 1;
  bool header_ = false;
  bool scrollMode_ = false;
  bool finished_ = false;
  bool measured_ = false;
  int minWidth_ = 0, minHeight_ = 0, marginX_ = 0, marginBottom_ = 0;
  int scrollRange_ = 0, scrollMax_ = 0, scrollPos_ = 0;
};

}  // namespace wizard
