// The host program's message boxes (hostapp/message_boxes.h).
#include "hostapp/message_boxes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/own_component.h"
#include "hostapp/hostapp.h"
#include "platform/comobject.h"
#include "platform/resources.h"
#include "platform/ui_screen.h"
#include "platform/variant.h"
#include "platform/wtext.h"

namespace hostapp {

// Answers a component's message box calls, either with the system's own box or with a dialog drawn
// here that adds a check box. BoxComponent is the COM side; it reaches the owner window and the
// log through this state, which MessageBoxes owns and the component holds only weakly. For the
// check-box variant a CheckBox record travels by pointer into CheckProc: Layout builds the
// controls, Paint draws the background and the caption, and WM_COMMAND writes the check state back
// before the dialog ends. Once MessageBoxes is gone, calls that reach a surviving component return
// E_UNEXPECTED.
struct MessageBoxes::State {
  HWND owner = nullptr;
  std::function<void(const std::string&)> log;
};

namespace {

using platform::com::NarrowFromBstr;

constexpr int kCheckDialog = 1;
constexpr UINT kButtonsMask = 0x0F;
constexpr UINT kYesNoCancel = 0x03;
constexpr int kWidth = 380;
constexpr int kMargin = 14;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A value's text as the box shows it; the conversion's failure when it has
// none.
HRESULT BoxText(const VARIANT& v, std::string* out) {
  // VariantChangeType clears its target first, so the target must be initialised. On failure
  // nothing has been allocated and *out keeps its old value.
  VARIANT text;
  VariantInit(&text);
  if (HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR); FAILED(hr)) return hr;
  *out = NarrowFromBstr(text.bstrVal);
  VariantClear(&text);
  return S_OK;
}

// What the log shows of a value: a text quoted, a number as it is.
std::string Shown(const VARIANT& v) {
  std::string text;
  // Logging must not fail the call, so a value without a text form is shown by its type number:
  // one with vt 10 that won't convert becomes "<type 10>".
  if (FAILED(BoxText(v, &text))) return "<type " + std::to_string(v.vt) + ">";
  return v.vt == VT_BSTR ? Quote(text) : text;
}

std::string HrText(HRESULT hr) {
  char text[16];
  // Going through 32 bits first keeps a negative HRESULT from being sign-extended where long has
  // 64 bits. E_FAIL prints as 0x80004005, 10 characters plus the terminator.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
  return text;
}

platform::ui::ResourceModule& Dialogs() {
  // Built and registered on the first call only. The module is never deleted, so its instance
  // stays valid for later boxes.
  static auto* module = [] {
    auto* m = new platform::ui::ResourceModule("qarn_host_boxes");
    platform::ui::DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME;
    // Placeholder size; Layout sets the real one in pixels once the text has been measured.
    t.cx = 10;
    t.cy = 10;
    t.fontName = u"Arial";
    t.exStyle = WS_EX_CONTROLPARENT;
    m->AddDialog(kCheckDialog, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

// The check-box box while it runs.
struct CheckBox {
  // The record lives on the stack of MessageBox_ShowWithCheck, which outlasts the modal dialog
  // that points to it.
  std::u16string text, caption, checkText;
  UINT style = 0;
  // Carries the initial state in and the state at the closing button press out.
  bool checked = false;
  // The fonts come from Layout and the brush from the first colour message;
  // MessageBox_ShowWithCheck deletes all three after the dialog has ended.
  HFONT font = nullptr;
  HFONT bold = nullptr;
  HBRUSH ground = nullptr;
};

// The buttons of a style, left to right, the first the default.
std::vector<std::pair<int, const char16_t*>> Buttons(UINT style) {
  // Only the low four bits choose the buttons, so icon and default-button flags don't matter here:
  // MB_YESNO | MB_ICONQUESTION is 0x24 and masks to 0x04. A set not listed, such as
  // MB_RETRYCANCEL, gets a single OK.
  switch (style & kButtonsMask) {
    case MB_OKCANCEL:
      return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case kYesNoCancel:
      return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
      return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default:
      return {{IDOK, u"OK"}};
  }
}

HFONT Font(int weight) {
  LOGFONTW lf{};
  lf.lfHeight = kSchemeFontHeight;
  lf.lfWeight = weight;
  const char16_t face[] = u"Arial";
  // std::end of the array includes the terminating zero, so the name is copied complete.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

void Layout(HWND dialog, CheckBox& box) {
  box.font = Font(FW_NORMAL);
  box.bold = Font(FW_BOLD);
  SetWindowTextW(dialog, box.caption.c_str());
  // The text's height as it wraps in the box's width.
  RECT measure{0, 0, kWidth - 2 * kMargin, 0};
  HDC dc = GetDC(dialog);
  // The measurement is only right with the font the control will use. The old font goes back
  // before the DC is released, so that box.font can be deleted later.
  HGDIOBJ old = SelectObject(dc, box.font);
  DrawTextW(dc, box.text.c_str(), -1, &measure, DT_WORDBREAK | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  // Leaves room for one line even when the text is empty.
  const int textHeight = std::max<int>(16, measure.bottom + 2);
  auto child = [&](const char16_t* cls, const std::u16string& label, DWORD style, int id, int x, int y, int w, int h) {
    HWND c = CreateWindowExW(0, cls, label.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), 0);
    return c;
  };
  // Starts 12 pixels under the 24-pixel strip that Paint draws. With a text height of 16 the text
  // sits at 36, the check box at 62 and the buttons at 94, which makes the box 132 high.
  int y = 24 + 12;
  child(u"STATIC", box.text, SS_LEFT, kBoxText, kMargin, y, kWidth - 2 * kMargin, textHeight);
  y += textHeight + 10;
  HWND check = child(u"BUTTON", box.checkText, BS_AUTOCHECKBOX | WS_TABSTOP, kBoxCheck, kMargin, y,
                     kWidth - 2 * kMargin, 18);
  SendMessageW(check, BM_SETCHECK, box.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  y += 18 + 14;
  const auto buttons = Buttons(box.style);
  // Right-aligns the row; the final 8 takes back the gap after the last button. Two buttons start
  // at 190 and 282, and the second ends at 366, the right margin.
  int x = kWidth - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 8;
  HWND first = nullptr;
  for (const auto& [id, label] : buttons) {
    HWND b = child(u"BUTTON", label, (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON) | WS_TABSTOP, id, x, y,
                   kButtonWidth, kButtonHeight);
    if (!first) first = b;
    x += kButtonWidth + 8;
  }
  const int height = y + kButtonHeight + kMargin;
  RECT over{0, 0, platform::ui::Screen::Width(), platform::ui::Screen::Height()};
  // For this popup GetParent gives the owner window. Without one the box is centred on the screen,
  // and the lower bound of 0 keeps its top left corner visible.
  if (HWND owner = GetParent(dialog); owner && IsWindow(owner)) GetWindowRect(owner, &over);
  SetWindowPos(dialog, HWND_TOP, std::max(0, static_cast<int>(over.left + over.right - kWidth) / 2),
               std::max(0, static_cast<int>(over.top + over.bottom - height) / 2), kWidth, height, 0);
  SetFocus(first);
}

void Paint(HWND dialog, const CheckBox& box) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(dialog, &ps);
  RECT all{};
  GetClientRect(dialog, &all);
  HBRUSH ground = CreateSolidBrush(kSchemeColours[1]);
  FillRect(dc, &all, ground);
  DeleteObject(ground);
  HBRUSH strip = CreateSolidBrush(kSchemeColours[5]);
  RECT top{0, 0, all.right, 24};
  FillRect(dc, &top, strip);
  FrameRect(dc, &all, strip);
  DeleteObject(strip);
  // The popup style has no title bar, so the caption is drawn here by hand.
  HGDIOBJ old = SelectObject(dc, box.bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  RECT text{8, 0, all.right - 8, 24};
  DrawTextW(dc, box.caption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  EndPaint(dialog, &ps);
}

INT_PTR CheckProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_INITDIALOG find no pointer and fall through to the default
  // handling below.
  if (msg == WM_INITDIALOG) SetWindowLongPtr(hwnd, DWL_USER, lParam);
  auto* box = reinterpret_cast<CheckBox*>(GetWindowLongPtr(hwnd, DWL_USER));
  if (!box) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      Layout(hwnd, *box);
      return FALSE;  // the focus is set
    case WM_PAINT:
      Paint(hwnd, *box);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The text and the check box stand on the box's ground.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, kSchemeColours[1]);
      SetTextColor(dc, kSchemeColours[4]);
      // Made once and kept, because the control paints with the brush after this handler has
      // returned.
      if (!box->ground) box->ground = CreateSolidBrush(kSchemeColours[1]);
      return reinterpret_cast<INT_PTR>(box->ground);
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // The check box toggles itself (BS_AUTOCHECKBOX), so a click on it must not reach the button
      // handling.
      if (id == kBoxCheck) return FALSE;
      // Escape and a close without Cancel among the buttons answer as the
      // box's last button would not: IDCANCEL only where it is offered.
      const auto buttons = Buttons(box->style);
      const bool offered = std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b.first == id; });
      // Escape arrives as IDCANCEL even in a Yes/No box; there it is swallowed and the box stays
      // open.
      if (!offered) return TRUE;
      // Read now, since the controls no longer exist when DialogBoxParamW returns.
      box->checked = SendDlgItemMessageW(hwnd, kBoxCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
      EndDialog(hwnd, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The weak reference lets a component outlive MessageBoxes without keeping its state alive. Each
// call locks it for its whole length, so the state stays valid while a modal box is open.
class BoxComponent final : public platform::com::ComObject<IVantrel_MessageBox> {
 public:
  BoxComponent(IUnknown* outer, std::weak_ptr<MessageBoxes::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  HRESULT MessageBox_Show(VARIANT text, VARIANT caption, LONG style, LONG* answer) override {
    if (!answer) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // The arguments are put into words before the box opens; the answer or the error code is
    // appended afterwards, giving one log entry per call.
    const std::string line =
        "MessageBox(" + Shown(text) + ", " + Shown(caption) + ", " + std::to_string(style) + ") = ";
    std::string shownText, shownCaption;
    HRESULT hr = BoxText(text, &shownText);
    if (SUCCEEDED(hr)) hr = BoxText(caption, &shownCaption);
    // A text or caption that can't be converted fails the call before a box appears, and *answer
    // is left unwritten.
    if (FAILED(hr)) {
      s->log(line + HrText(hr));
      return hr;
    }
    *answer = MessageBoxW(s->owner, platform::FromUtf8(shownText).c_str(), platform::FromUtf8(shownCaption).c_str(),
                          static_cast<UINT>(style));
    s->log(line + std::to_string(*answer));
    return S_OK;
  }

  HRESULT MessageBox_ShowWithCheck(BSTR text, BSTR caption, BSTR checkText, LONG style, LONG* answer,
                                   VARIANT_BOOL* checked) override {
    if (!answer || !checked) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    CheckBox box;
    box.text = platform::FromUtf8(NarrowFromBstr(text));
    box.caption = platform::FromUtf8(NarrowFromBstr(caption));
    box.checkText = platform::FromUtf8(NarrowFromBstr(checkText));
    box.style = static_cast<UINT>(style);
    // *checked is both input and output; any nonzero value ticks the box at the start.
    box.checked = *checked != VARIANT_FALSE;
    // Built before the dialog runs because *checked is overwritten later and the log should show
    // the value passed in.
    const std::string line = "MessageBoxWithCheck(" + Quote(NarrowFromBstr(text)) + ", " +
                             Quote(NarrowFromBstr(caption)) + ", " + Quote(NarrowFromBstr(checkText)) + ", " +
                             std::to_string(style) + ", " + std::to_string(*checked) + ") = ";
    const INT_PTR result = DialogBoxParamW(Dialogs().instance(), MAKEINTRESOURCE(kCheckDialog), s->owner,
                                           &CheckProc, reinterpret_cast<LPARAM>(&box));
    // Only now are the windows that used these objects gone. Any of them may be null if the dialog
    // failed early.
    for (HGDIOBJ o : {box.font, box.bold, box.ground})
      if (o) DeleteObject(o);
    // Button ids are positive, while DialogBoxParamW reports failure as 0 or -1, so the two can't
    // be confused. Neither output is written in that case.
    if (result <= 0) {
      s->log(line + HrText(E_FAIL));
      return E_FAIL;
    }
    *answer = static_cast<LONG>(result);
    *checked = box.checked ? VARIANT_TRUE : VARIANT_FALSE;
    // VARIANT_TRUE is -1, so Yes with the box ticked is logged as "6 checked -1".
    s->log(line + std::to_string(*answer) + " checked " + std::to_string(*checked));
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_MessageBox, static_cast<IVantrel_MessageBox*>(this)}});
  }

 private:
  std::weak_ptr<MessageBoxes::State> state_;
};

}  // namespace

MessageBoxes::MessageBoxes(host::HostFramework& framework, HWND owner)
    : framework_(framework), state_(std::make_shared<State>()) {
  // The state is filled before the component is listed, so a component created from the listing
  // finds the owner and the log in place.
  state_->owner = owner;
  state_->log = host::OwnComponent::Logger(framework);
  host::OwnComponent::ListComponent<BoxComponent>(framework, kMessageBoxesCookie, state_, {});
  // The framework object's own boxes answer as scripted: nobody meets them
  // in the program.
  framework.Withhold(0, IID_IVantrel_MessageBox);
}

MessageBoxes::~MessageBoxes() { host::OwnComponent::Unlist(framework_, kMessageBoxesCookie, {}); }

// The owner is read at each call, so the change applies to the next box and not to one already
// open.
void MessageBoxes::SetOwner(HWND owner) { state_->owner = owner; }

}  // namespace hostapp
