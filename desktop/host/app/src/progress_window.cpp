// The host program's progress dialog (hostapp/progress_window.h).
#include "hostapp/progress_window.h"

#include <algorithm>
#include <iterator>

#include "hostapp/hostapp.h"
#include "platform/resources.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"

namespace hostapp {
namespace {

// Shows an export's progress in a modeless dialog built from an almost empty template. Open
// creates the window and its controls, Show brings texts and bar up to date, Pump handles waiting
// input and reports whether Cancel was pressed, and Close destroys the window and its drawing
// objects. The dialog keeps a raw pointer to its ProgressWindow, through which DialogProc forwards
// messages to Message and from there to Paint. Because the dialog has no modal loop of its own,
// Cancel is noticed only when messages are dispatched, as Pump does.
constexpr int kDialogId = 1;
// The dialog in pixels: a title strip, the picture at the left of the
// texts, the bar across, Cancel under it at the right.
constexpr int kWidth = 380;
constexpr int kHeight = 156;
constexpr int kStrip = 24;
constexpr RECT kPictureRect{14, kStrip + 12, 14 + 48, kStrip + 12 + 48};
// 14 pixels right of the picture, whose right edge is at 62.
constexpr int kTextLeft = 76;
constexpr COLORREF kStripColour = RGB(0x2F, 0x6F, 0xB0);

platform::ui::ResourceModule& Dialogs() {
  // Created and registered once, then kept for the life of the process, so each Open can use the
  // same instance.
  static auto* module = [] {
    auto* m = new platform::ui::ResourceModule("qarn_host_dialogs");
    platform::ui::DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME;
    // The size is set in pixels when it opens.
    t.cx = 10;
    t.cy = 10;
    t.fontName = u"Arial";
    t.exStyle = WS_EX_CONTROLPARENT;
    m->AddDialog(kDialogId, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // CreateDialogParamW hands over the ProgressWindow here. Earlier messages find a null pointer
  // and get the default handling.
  if (msg == WM_INITDIALOG) SetWindowLongPtr(hwnd, DWL_USER, lParam);
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtr(hwnd, DWL_USER));
  return self ? self->Message(hwnd, msg, wParam, lParam) : FALSE;
}

HFONT Font(int weight) {
  LOGFONTW lf{};
  lf.lfHeight = kSchemeFontHeight;
  lf.lfWeight = weight;
  const char16_t face[] = u"Arial";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

std::u16string Wide(const std::string& text) { return platform::FromUtf8(text); }

// The still picture shown in place of the animation: a map sheet, an arrow
// and a handheld, in the program's colours.
void DrawPicture(HDC dc, const RECT& r) {
  HBRUSH paper = CreateSolidBrush(RGB(0xFB, 0xF8, 0xEF));
  HPEN line = CreatePen(PS_SOLID, 1, RGB(0x5A, 0x6E, 0x86));
  HPEN road = CreatePen(PS_SOLID, 2, RGB(0xE0, 0x8A, 0x3C));
  HBRUSH device = CreateSolidBrush(RGB(0x1C, 0x24, 0x30));
  HBRUSH screen = CreateSolidBrush(RGB(0xA8, 0xD0, 0x8C));
  HBRUSH arrow = CreateSolidBrush(kStripColour);
  // The DC's original pen and brush are remembered and put back at the end, because a GDI object
  // must not be deleted while it is selected.
  HGDIOBJ oldPen = SelectObject(dc, line);
  HGDIOBJ oldBrush = SelectObject(dc, paper);
  // The sheet, with two roads.
  Rectangle(dc, r.left, r.top + 4, r.left + 26, r.top + 34);
  SelectObject(dc, road);
  MoveToEx(dc, r.left + 3, r.top + 28, nullptr);
  LineTo(dc, r.left + 12, r.top + 16);
  LineTo(dc, r.left + 23, r.top + 12);
  MoveToEx(dc, r.left + 8, r.top + 7, nullptr);
  LineTo(dc, r.left + 16, r.top + 31);
  // The arrow.
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With the null pen selected just before, the arrow and the handheld are drawn without outlines.
  SelectObject(dc, arrow);
  const POINT a[] = {{r.left + 22, r.top + 36}, {r.left + 30, r.top + 36}, {r.left + 30, r.top + 32},
                     {r.left + 37, r.top + 39}, {r.left + 30, r.top + 46}, {r.left + 30, r.top + 42},
                     {r.left + 22, r.top + 42}};
  Polygon(dc, a, static_cast<int>(std::size(a)));
  // The handheld.
  SelectObject(dc, device);
  RoundRect(dc, r.left + 32, r.top + 8, r.right, r.top + 36, 4, 4);
  SelectObject(dc, screen);
  Rectangle(dc, r.left + 35, r.top + 11, r.right - 3, r.top + 29);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(paper), static_cast<HGDIOBJ>(line), static_cast<HGDIOBJ>(road),
                    static_cast<HGDIOBJ>(device), static_cast<HGDIOBJ>(screen), static_cast<HGDIOBJ>(arrow)})
    DeleteObject(o);
}

}  // namespace

// The window holds a raw pointer to this object, so it has to go first.
ProgressWindow::~ProgressWindow() { Close(); }

void ProgressWindow::Open(const host::ExportServices::Progress& progress) {
  // Opening again replaces the earlier dialog and frees its fonts, so no window or font is left
  // behind.
  Close();
  cancelled_ = false;
  caption_ = Wide(progress.caption);
  // The picture needs both the animation part in the list and an actual animation, given by number
  // or by file; otherwise the texts move left into its place.
  picture_ = std::find(progress.parts.begin(), progress.parts.end(), kProgressPartAnimation) != progress.parts.end() &&
             (progress.animation != 0 || !progress.animationFile.empty());
  const bool text = std::find(progress.parts.begin(), progress.parts.end(), kProgressPartText) != progress.parts.end();
  const bool cancel =
      std::find(progress.parts.begin(), progress.parts.end(), kProgressPartCancel) != progress.parts.end();
  // The caption, picture flag and fonts are set before the window is created, since its messages
  // lead back into this object and Paint uses them.
  font_ = Font(FW_NORMAL);
  bold_ = Font(FW_BOLD);
  dialog_ = CreateDialogParamW(Dialogs().instance(), MAKEINTRESOURCE(kDialogId), owner_, &DialogProc,
                               reinterpret_cast<LPARAM>(this));
  // After a failure dialog_ is null: Show does nothing, Pump returns false, and the next Close
  // frees the fonts.
  if (!dialog_) return;
  SetWindowTextW(dialog_, caption_.c_str());
  // With the picture the texts start at 76 and are 290 wide; without it they start at 14 and are
  // 352 wide.
  const int left = picture_ ? kTextLeft : 14;
  auto child = [&](const char16_t* cls, const std::u16string& label, DWORD style, int id, int x, int y, int w, int h,
                   HFONT font) {
    HWND c = CreateWindowExW(0, cls, label.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog_,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return c;
  };
  child(u"STATIC", Wide(progress.title), SS_LEFT, kProgressTitle, left, kStrip + 10, kWidth - left - 14, 16, bold_);
  HWND line1 = child(u"STATIC", Wide(progress.lines[0]), SS_LEFT, kProgressLine1, left, kStrip + 32,
                     kWidth - left - 14, 16, font_);
  HWND line2 = child(u"STATIC", Wide(progress.lines[1]), SS_LEFT, kProgressLine2, left, kStrip + 50,
                     kWidth - left - 14, 16, font_);
  // The lines are created even when they aren't wanted and merely hidden, so Show can set them by
  // id without a special case.
  if (!text) {
    ShowWindow(line1, SW_HIDE);
    ShowWindow(line2, SW_HIDE);
  }
  child(PROGRESS_CLASS, u"", 0, kProgressBar, 14, kStrip + 76, kWidth - 28, 16, font_);
  HWND button = child(u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, kWidth - 14 - 84,
                      kHeight - 14 - 24, 84, 24, font_);
  if (!cancel) ShowWindow(button, SW_HIDE);
  // Centred over the owner, or the screen.
  RECT over{0, 0, platform::ui::Screen::Width(), platform::ui::Screen::Height()};
  // An owner that is null or already destroyed leaves the screen as the area to centre in.
  if (owner_ && IsWindow(owner_)) GetWindowRect(owner_, &over);
  const int x = std::max(0, (over.left + over.right - kWidth) / 2);
  const int y = std::max(0, (over.top + over.bottom - kHeight) / 2);
  SetWindowPos(dialog_, HWND_TOP, x, y, kWidth, kHeight, 0);
  // Fills in the bar's range and position while the dialog is still hidden, so it first appears
  // with the right values.
  Show(progress);
  ShowWindow(dialog_, SW_SHOW);
  // Paints the dialog at once instead of waiting for the next Pump.
  UpdateWindow(dialog_);
}

void ProgressWindow::Show(const host::ExportServices::Progress& progress) {
  // Makes an update harmless after a failed Open, after Close, or once the window has been
  // destroyed from elsewhere.
  if (!dialog_ || !IsWindow(dialog_)) return;
  auto set = [&](int id, const std::string& text) {
    const std::u16string wide = Wide(text);
    char16_t now[512] = {};
    GetDlgItemTextW(dialog_, id, now, static_cast<int>(std::size(now)));
    // Setting a text repaints the control, so an unchanged one is skipped to avoid flicker on
    // frequent updates. The buffer holds 511 characters; a longer text compares unequal and is set
    // each time.
    if (wide != now) SetDlgItemTextW(dialog_, id, wide.c_str());
  };
  set(kProgressTitle, progress.title);
  set(kProgressLine1, progress.lines[0]);
  set(kProgressLine2, progress.lines[1]);
  const std::u16string caption = Wide(progress.caption);
  if (caption != caption_) {
    caption_ = caption;
    SetWindowTextW(dialog_, caption_.c_str());
    // The caption is painted by Paint and not by a control, so a new one shows only after the
    // dialog is invalidated.
    InvalidateRect(dialog_, nullptr, TRUE);
  }
  HWND bar = GetDlgItem(dialog_, kProgressBar);
  // The range goes first because the bar clamps a position to its current range.
  SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(progress.low), progress.high);
  // Only the newest position counts: for 10, 20, 30 the bar goes to 30. An empty list leaves it
  // where it was.
  if (!progress.positions.empty()) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress.positions.back()), 0);
}

bool ProgressWindow::Pump() {
  MSG msg{};
  // Takes messages for the dialog and its children only, leaving those of other windows queued,
  // and returns as soon as there are none. The window is checked on each round because a
  // dispatched message may have closed it.
  while (dialog_ && IsWindow(dialog_) && PeekMessageW(&msg, dialog_, 0, 0, PM_REMOVE)) {
    // Handles the dialog keys such as Tab and Escape; what it has processed must not be dispatched
    // again.
    if (!IsDialogMessageW(dialog_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Stays true once Cancel was pressed, even after Close, until the next Open resets it.
  return cancelled_;
}

void ProgressWindow::Close() {
  // The window may already have been destroyed along with its owner. It goes before the fonts and
  // the brush, which its controls still use.
  if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
  dialog_ = nullptr;
  // Clearing each handle lets Close run repeatedly, as it does from Open and from the destructor.
  for (HGDIOBJ* o : {&font_, &bold_, &ground_}) {
    if (*o) DeleteObject(*o);
    *o = nullptr;
  }
}

INT_PTR ProgressWindow::Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // Leaves the initial focus to the dialog manager; Open adds the controls only after this
      // message.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // Once: the run stops at its next step and closes the dialog.
        cancelled_ = true;
        // The window stays open here, and the greyed button shows that the request was taken.
        EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT:
      Paint(hwnd);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // The texts stand on the dialog's ground.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, kSchemeColours[1]);
      SetTextColor(dc, kSchemeColours[4]);
      // Created on first use and kept until Close, because the controls paint with it after this
      // returns.
      if (!ground_) ground_ = CreateSolidBrush(kSchemeColours[1]);
      return reinterpret_cast<INT_PTR>(ground_);
    }
    default:
      return FALSE;
  }
}

void ProgressWindow::Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT all{};
  GetClientRect(hwnd, &all);
  HBRUSH ground = CreateSolidBrush(kSchemeColours[1]);
  // Painted back to front: the ground, then the strip and frame, then the caption and the picture
  // on top.
  FillRect(dc, &all, ground);
  DeleteObject(ground);
  // The frame and the title strip with the caption.
  HBRUSH strip = CreateSolidBrush(kStripColour);
  RECT top{0, 0, all.right, kStrip};
  FillRect(dc, &top, strip);
  FrameRect(dc, &all, strip);
  DeleteObject(strip);
  // Uses the bold font from Open, which must be deselected again before EndPaint so that Close can
  // delete it.
  HGDIOBJ oldFont = SelectObject(dc, bold_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  RECT text{8, 0, all.right - 8, kStrip};
  DrawTextW(dc, caption_.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  if (picture_) DrawPicture(dc, kPictureRect);
  EndPaint(hwnd, &ps);
}

}  // namespace hostapp
