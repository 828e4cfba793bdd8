// The export's message boxes through the host's.
#include "component/message_box.h"

#include <string>

#include "component/app.h"
#include "component/host_lookup.h"
#include "platform/comptr.h"
#include "platform/ui.h"
#include "platform/variant.h"

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// The pointer comes back null when the host lookup fails; both callers test it before showing
// anything.
ComPtr<IVantrel_MessageBox> HostBox(IUnknown* framework) {
  ComPtr<IVantrel_MessageBox> box;
  void* p = nullptr;
  if (QueryHostInterface(framework, IID_IVantrel_MessageBox, &p)) box.Adopt(static_cast<IVantrel_MessageBox*>(p));
  return box;
}

// A string of the component's own table (at most 255 characters).
std::string ComponentString(UINT id) {
  char text[256] = {};
  // An id with no string leaves the zero-filled buffer as it was, so the box gets empty text
  // instead of failing.
  LoadStringA(CKelvoExportApp::Instance(), id, text, sizeof text);
  return text;
}

}  // namespace

// True means the host showed the box. The answer is written only then, so on failure the caller's
// variable keeps its old value. Null text or caption is shown as empty.
bool ShowMessage(IUnknown* framework, const char* text, const char* caption, LONG style, LONG* answer) {
  auto box = HostBox(framework);
  if (!box) return false;
  Variant t = Variant::NarrowText(text ? text : "");
  Variant c = Variant::NarrowText(caption ? caption : "");
  LONG a = 0;
  if (FAILED(box->MessageBox_Show(t, c, style, &a))) return false;
  if (answer) *answer = a;
  return true;
}

bool ShowMessage(IUnknown* framework, const CtcBasicString& text, const CtcBasicString& caption, LONG style,
                 LONG* answer) {
  return ShowMessage(framework, text.c_str(), caption.c_str(), style, answer);
}

bool ShowMessage(IUnknown* framework, UINT textId, UINT captionId, LONG style, LONG* answer) {
  // The two temporary strings live until the end of this full expression, so their c_str pointers
  // stay valid throughout the call.
  return ShowMessage(framework, ComponentString(textId).c_str(), ComponentString(captionId).c_str(), style, answer);
}

// Caption comes before text here, the reverse of ShowMessage. A box that can't be shown gives
// false, the same as a No.
bool AskYesNo(IUnknown* framework, const char* caption, const char* text) {
  LONG answer = 0;
  if (!ShowMessage(framework, text, caption, kBoxYesNoQuestion, &answer)) return false;
  return answer != kAnswerNo;
}

bool ShowMessageWithCheck(IUnknown* framework, UINT textId, UINT captionId, UINT checkId, LONG style, bool initial,
                          bool* final) {
  if (final) *final = false;
  auto box = HostBox(framework);
  if (!box) return false;
  BSTR text = platform::com::BstrFromNarrow(ComponentString(textId));
  BSTR caption = platform::com::BstrFromNarrow(ComponentString(captionId));
  BSTR check = platform::com::BstrFromNarrow(ComponentString(checkId));
  LONG answer = 0;
  VARIANT_BOOL checked = initial ? VARIANT_TRUE : VARIANT_FALSE;
  // The checked variable carries the initial tick in and the user's choice out.
  const HRESULT hr = box->MessageBox_ShowWithCheck(text, caption, check, style, &answer, &checked);
  // The strings are freed before the result is tested, so success and failure both release them.
  SysFreeString(text);
  SysFreeString(caption);
  SysFreeString(check);
  if (FAILED(hr)) return false;
  if (final) *final = checked == VARIANT_TRUE;
  return true;
}
