// The wizard's frame: the modal run, the layout, the page flow's defaults.
#include <algorithm>

#include "hostlink/host_interface.h"
#include "wizard/frame.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/resources.h"

namespace wizard {
namespace {

// Runs a set of pages as one modal dialog with Back, Next and Cancel. Pages are added first;
// RunModal then opens the dialog, and OnInitDialog creates the page windows, lays them out and
// shows the current one. Proc finds its frame through the window's user data and passes the
// buttons to OnBack, OnNext and OnCancel, which a derived wizard can replace. Pages are counted
// from 1, and current_ names the one shown. Whether the user completed the run is kept in
// finished_, not in RunModal's result.
constexpr std::size_t kLongestTitle = 255;
// The first page's box in scroll mode, and the steps that scroll it.
constexpr int kScrollBoxHeight = 100;
constexpr int kScrollLine = 5;
constexpr int kScrollPage = 20;

// GetWindowRect answers in screen coordinates; mapping both corners gives the parent's client
// coordinates, which Place needs for a child.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Leaves the z-order alone, and with it the tab order of the controls.
void Place(HWND window, int x, int y, int width, int height) {
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

WizardFrame::WizardFrame(IUnknown* host, const char* title, HWND owner)
    : ColouredDialog(host), title_(title ? title : ""), owner_(owner) {
  if (title_.size() > kLongestTitle) title_.resize(kLongestTitle);
  SetKeyTable({{IDC_WIZARD_BACK, true, kKeyPlain},
               {IDC_WIZARD_NEXT, true, kKeyPlain},
               {IDC_WIZARD_CANCEL, true, kKeyPlain}});
}

WizardFrame::~WizardFrame() = default;

// Returns the page's number from 1, or 0 if it was refused. The frame does not own the page, so
// the caller keeps it alive until the dialog has ended. A header page must be added first, because
// Layout takes page 1 as the header.
int WizardFrame::AddPage(PageBase* page, bool header) {
  if (!page || pageCount() >= kMaxPages) return 0;
  pages_.push_back(page);
  page->SetFrame(this);
  if (header) header_ = true;
  return pageCount();
}

PageBase* WizardFrame::page(int index) const {
  return index >= 1 && index <= pageCount() ? pages_[static_cast<std::size_t>(index - 1)] : nullptr;
}

HWND WizardFrame::ModalWindow() {
  auto modal = HostInterface<IVantrel_ModalWindow>(host(), IID_IVantrel_ModalWindow);
  if (!modal) return nullptr;
  HWND window = nullptr;
  return SUCCEEDED(modal->ModalWindow_Operate(kModalWindowGet, &window)) ? window : nullptr;
}

void WizardFrame::SetModalWindow(HWND window) {
  auto modal = HostInterface<IVantrel_ModalWindow>(host(), IID_IVantrel_ModalWindow);
  if (modal) modal->ModalWindow_Operate(kModalWindowSet, &window);
}

int WizardFrame::RunModal() {
  // Read before the dialog opens, because OnInitDialog names the frame as the host's modal window.
  HWND kept = ModalWindow();
  DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_WIZARD_FRAME), owner_ ? owner_ : GetActiveWindow(),
                  &WizardFrame::Proc, reinterpret_cast<LPARAM>(this));
  if (kept) SetModalWindow(kept);
  return 0;
}

INT_PTR WizardFrame::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WizardFrame*>(lParam);
    SetWindowLongW(hwnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    self->Attach(hwnd);
    self->OnInitDialog();
    // The shown page has the focus already (the dialog's own choice would
    // be the first tab stop, Back, disabled on the first page).
    return FALSE;
  }
  auto* self = reinterpret_cast<WizardFrame*>(GetWindowLongW(hwnd, DWL_USER));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no frame is stored yet.
  if (!self) return FALSE;
  INT_PTR result = 0;
  // The shared handling goes first; what it takes does not reach the switch below.
  if (self->HandleCommon(msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WIZARD_BACK:
          self->OnBack();
          return TRUE;
        case IDC_WIZARD_NEXT:
          self->OnNext();
          return TRUE;
        case IDC_WIZARD_CANCEL:
          self->OnCancel();
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // The dialog's own commands (Cancel is the close box's): the frame
          // ends at once, telling no page and leaving `finished` as it is.
          EndDialog(hwnd, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    case WM_VSCROLL:
      self->OnScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    default:
      return FALSE;
  }
}

void WizardFrame::OnInitDialog() {
  SetWindowTextA(hwnd(), title_.c_str());
  // The windows must exist before Layout, which measures them and skips a page without one. A page
  // whose window is still alive is not created twice.
  for (PageBase* p : pages_)
    if (!p->hwnd() || !IsWindow(p->hwnd())) p->Create(hwnd());
  Layout();
  // Follows Layout because centring needs the final size.
  CentreOnDesktop(hwnd());
  ShowCurrentPage();
  SetModalWindow(hwnd());
  finished_ = false;
  ShowWindow(GetDlgItem(hwnd(), IDC_WIZARD_SCROLL), scrollMode_ ? SW_SHOW : SW_HIDE);
}

void WizardFrame::Layout() {
  HWND frame = hwnd();
  HWND back = GetDlgItem(frame, IDC_WIZARD_BACK), next = GetDlgItem(frame, IDC_WIZARD_NEXT);
  HWND cancel = GetDlgItem(frame, IDC_WIZARD_CANCEL), line = GetDlgItem(frame, IDC_WIZARD_BUTTON_LINE);
  HWND headerLine = GetDlgItem(frame, IDC_WIZARD_HEADER_LINE), scroll = GetDlgItem(frame, IDC_WIZARD_SCROLL);
  // All positions are read before anything moves, so the gaps between the buttons can be carried
  // over from the old layout.
  const RECT rBack = ChildRect(frame, back), rNext = ChildRect(frame, next), rCancel = ChildRect(frame, cancel);
  const RECT rLine = ChildRect(frame, line), rHeaderLine = ChildRect(frame, headerLine);
  const RECT rScroll = ChildRect(frame, scroll);
  RECT client{};
  GetClientRect(frame, &client);
  // Margins and smallest size are taken from the untouched template once. Measured again later,
  // the enlarged frame would become its own minimum.
  if (!measured_) {
    marginX_ = rLine.left;
    marginBottom_ = client.bottom - rBack.bottom;
    minWidth_ = client.right;
    minHeight_ = client.bottom;
    measured_ = true;
  }
  const int x = marginX_, m = marginBottom_;

  // The largest page; a header page is laid out on its own.
  PageBase* headerPage = header_ ? page(1) : nullptr;
  int boxWidth = 0, boxHeight = 0;
  for (PageBase* p : pages_) {
    if (p == headerPage || !p->hwnd()) continue;
    RECT r{};
    GetWindowRect(p->hwnd(), &r);
    boxWidth = std::max(boxWidth, Width(r));
    boxHeight = std::max(boxHeight, Height(r));
  }
  int fullPageHeight = 0;
  if (scrollMode_ && !pages_.empty() && pages_.front()->hwnd()) {
    RECT r{};
    GetWindowRect(pages_.front()->hwnd(), &r);
    // The full height is kept for the scroll range, as the box itself shrinks to kScrollBoxHeight.
    fullPageHeight = Height(r);
    boxHeight = kScrollBoxHeight;
  }
  RECT rHeader{};
  if (headerPage && headerPage->hwnd()) GetWindowRect(headerPage->hwnd(), &rHeader);

  // The frames's size. Our windows have no caption bar, so the window's
  // size is its client area's: the caption's allowance is not added.
  int width = std::max(minWidth_, boxWidth + 2 * x);
  if (scrollMode_) width += x + Width(rScroll);
  // One margin lies above the box, one below it and one under the buttons; with several pages the
  // line adds its height and a fourth. With a margin of 10, buttons of 25, a line of 2 and a box
  // of 200 this gives 255 for one page and 267 for more.
  int height = pageCount() == 1 ? Height(rBack) + 3 * m + boxHeight
                                : Height(rBack) + 4 * m + Height(rLine) + boxHeight;
  // Must match boxTop below, which moves down by this same amount, the 8 pixels included.
  if (headerPage) height += 2 * m + Height(rHeaderLine) + Height(rHeader) - 8;
  height = std::max(minHeight_, height);
  SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // The buttons along the bottom, Cancel at the right, with their gaps.
  const int buttonTop = height - m - Height(rBack);
  const int cancelLeft = width - x - Width(rCancel);
  // The old gap is kept: with Cancel at 300, a gap of 6 and Next 75 wide, Next starts at 219.
  const int nextLeft = cancelLeft - (rCancel.left - rNext.right) - Width(rNext);
  const int backLeft = nextLeft - (rNext.left - rBack.right) - Width(rBack);
  Place(cancel, cancelLeft, buttonTop, Width(rCancel), Height(rCancel));
  Place(next, nextLeft, buttonTop, Width(rNext), Height(rNext));
  Place(back, backLeft, buttonTop, Width(rBack), Height(rBack));
  Place(line, x, buttonTop - m - Height(rLine), width - 2 * x, Height(rLine));
  if (pageCount() == 1) {
    ShowWindow(back, SW_HIDE);
    ShowWindow(line, SW_HIDE);
  }

  // The pages, each centred in the box below the header page.
  int boxTop = m;
  if (headerPage) {
    Place(headerPage->hwnd(), x, m, Width(rHeader), Height(rHeader));
    const int lineTop = m + Height(rHeader) + m;
    Place(headerLine, x, lineTop, width - 2 * x, Height(rHeaderLine));
    ShowWindow(headerLine, SW_SHOW);
    boxTop = lineTop + Height(rHeaderLine) + m - 8;
  } else {
    ShowWindow(headerLine, SW_HIDE);
  }
  for (PageBase* p : pages_) {
    if (p == headerPage || !p->hwnd()) continue;
    RECT r{};
    GetWindowRect(p->hwnd(), &r);
    // A page 260 wide in a box of 300 starts 20 to the right of the margin.
    Place(p->hwnd(), x + (boxWidth - Width(r)) / 2, boxTop + (boxHeight - Height(r)) / 2, Width(r), Height(r));
  }
  // Comes after the loop, which has centred the first page at its full height; here it is cut to
  // the box.
  if (scrollMode_ && !pages_.empty() && pages_.front()->hwnd()) {
    Place(pages_.front()->hwnd(), x, boxTop, boxWidth, kScrollBoxHeight);
    scrollRange_ = fullPageHeight;
    // A page 260 high can scroll by 160; one that fits in the box gives 0 and does not move.
    scrollMax_ = std::max(0, fullPageHeight - kScrollBoxHeight);
    scrollPos_ = 0;
    Place(scroll, x + boxWidth, boxTop, Width(rScroll), kScrollBoxHeight);
    SendMessageW(scroll, SBM_SETRANGE, 0, scrollMax_);
    SendMessageW(scroll, SBM_SETPOS, 0, 0);
  }
}

void WizardFrame::OnScroll(WORD code, int thumb) {
  if (!scrollMode_ || pages_.empty()) return;
  int pos = scrollPos_;
  switch (code) {
    case SB_LINEUP: pos -= kScrollLine; break;
    case SB_LINEDOWN: pos += kScrollLine; break;
    case SB_PAGEUP: pos -= kScrollPage; break;
    case SB_PAGEDOWN: pos += kScrollPage; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    // Other codes, such as SB_ENDSCROLL, carry no new position.
    default: return;
  }
  // At the top a line up gives -5, is clamped to 0 and ends at the next test without a repaint.
  pos = std::clamp(pos, 0, scrollMax_);
  if (pos == scrollPos_) return;
  // The page's contents move with its children.
  HWND p = pages_.front()->hwnd();
  // Scrolling from 20 to 40 gives -20, so the children move up.
  const int delta = scrollPos_ - pos;
  // Place keeps the z-order, so this walk along the siblings is not disturbed by the moves.
  for (HWND child = GetWindow(p, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = ChildRect(p, child);
    Place(child, r.left, r.top + delta, Width(r), Height(r));
  }
  scrollPos_ = pos;
  // A scroll bar control does not move its own thumb, so the new position has to be set.
  SendMessageW(GetDlgItem(hwnd(), IDC_WIZARD_SCROLL), SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
  InvalidateRect(p, nullptr, TRUE);
}

void WizardFrame::ShowCurrentPage() {
  PageBase* p = page(current_);
  if (!p || !p->hwnd()) return;
  // Sent while the page may still be hidden, so OnShown can prepare the controls before they are
  // seen.
  SendMessageW(p->hwnd(), kPageShown, 1, 0);
  ShowWindow(p->hwnd(), SW_SHOW);
  EnableWindow(GetDlgItem(hwnd(), IDC_WIZARD_BACK), current_ != firstSelectable());
  const char* label = pageCount() == 1 ? "OK" : current_ == pageCount() ? "&Finish" : "&Next";
  SetDlgItemTextA(hwnd(), IDC_WIZARD_NEXT, label);
  std::string caption = title_;
  // The dash appears only between two texts; if either title is empty the other stands alone.
  if (!title_.empty() && !p->title().empty()) caption += " - ";
  caption += p->title();
  SetWindowTextA(hwnd(), caption.c_str());
  // The keyboard starts on the page (its first control Tab reaches), else
  // on Next: the focus must not stay in the page just hidden, nor on Back
  // when the page disabled it.
  if (!p->FocusFirstControl()) SetFocus(GetDlgItem(hwnd(), IDC_WIZARD_NEXT));
}

// Takes the focus into the page, at its last control when going backwards. PageBase::FocusPastEnd
// leads the other way, so the focus can circle between page and buttons.
bool WizardFrame::FocusPastEnd(bool backwards) {
  PageBase* p = page(current_);
  return p && p->hwnd() && (backwards ? p->FocusLastControl() : p->FocusFirstControl());
}

void WizardFrame::HideCurrentPage() {
  PageBase* p = page(current_);
  if (p && p->hwnd()) ShowWindow(p->hwnd(), SW_HIDE);
}

void WizardFrame::SendToEveryPage(UINT msg, WPARAM wParam) {
  for (PageBase* p : pages_)
    if (p->hwnd()) SendMessageW(p->hwnd(), msg, wParam, 0);
}

// The page being left gets no kPageLeaving here; it is only hidden.
void WizardFrame::OnBack() {
  if (!page(current_) || current_ <= firstSelectable()) return;
  HideCurrentPage();
  --current_;
  ShowCurrentPage();
}

void WizardFrame::OnNext() {
  if (!page(current_)) return;
  if (current_ < pageCount()) {
    HideCurrentPage();
    ++current_;
    ShowCurrentPage();
    return;
  }
  // Pages hear of leaving at the end of the run and not at each turn, so the hidden ones have to
  // be told as well.
  SendToEveryPage(kPageLeaving, 1);
  finished_ = true;
  EndDialog(hwnd(), 1);
}

void WizardFrame::OnCancel() {
  // The 0 reaches each page as OnLeaving(false), which tells a cancelled run from a completed one.
  SendToEveryPage(kPageLeaving, 0);
  finished_ = false;
  // The dialog's result is 1 here as well as after Finish; only finished_ differs.
  EndDialog(hwnd(), 1);
}

}  // namespace wizard
