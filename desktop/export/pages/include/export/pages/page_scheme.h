// The host's colour scheme as a page (and the control's composite base)
// keeps it: six colours, the two background brushes and the two fonts,
// fetched from the host's framework object, and the colour answers of the
// page's WM_CTLCOLOR... messages.
//
// Colours: [0] control background, [1] dialog background, [2] line (the
// owner-drawn frames), [3], [4] text, [5].
#pragma once

#include "export/pages/owner_draw.h"
#include "hostcom/hostcom.h"
#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/ui.h"

// The host's framework items {28114D8D} (1 normal font, 2 bold font, 3
// control background brush, 4 dialog background brush, 5-10 colours
// [0]-[5]) and its keyboard focus {8DB69C02} are the host interfaces of
// hostcom/hostcom.h: IVantrel_FrameworkItems and IVantrel_KeyboardFocus.
// Both are looked up with QueryHostInterface: on the framework object
// itself, then on the components of its list.

// Hands the focus to the host: direction -1 back, 0 forward; mode -1
// switches the host's tabs, 0 leaves the tab area. False, and nothing
// happens, without a framework or its focus interface.
bool HandFocusToHost(IUnknown* framework, LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie);

// A WM_CTLCOLOR... answer: the colours to set on the context and the brush
// to return; `handled` false passes the message on.
struct ColourAnswer {
  bool handled = false;
  COLORREF background = 0;
  bool setsText = false;
  COLORREF text = 0;
  HBRUSH brush = nullptr;
  // Sets the colours on `dc`; the brush as the message's result (0 when
  // not handled).
  LRESULT Apply(HDC dc) const;
};

enum class ColourMessage { Dialog, Button, Static, Edit };

class PageScheme {
 public:
  // A page starts with everything 0; the composite base with white, white
  // and four 0s (black text) and the stock white brush as brush [0].
  enum class Start { Page, Composite };
  explicit PageScheme(Start start);

  // Fetches the ten items; false, nothing changed, when the framework is
  // null or lacks the items interface.
  bool Fetch(IUnknown* framework);
  // The composite base's SetColors: stores the six, then fetches from the
  // framework, so the framework's colours win.
  void SetColors(const COLORREF (&colours)[6], IUnknown* framework);

  // A page's answers.
  ColourAnswer PageAnswer(ColourMessage message, bool buttonColouredStatic, bool keepsEditColours) const;
  // The composite base's answers (static controls always on [1]).
  ColourAnswer CompositeAnswer(ColourMessage message, bool keepsEditColours) const;
  // A subclassed child's WM_CTLCOLOREDIT.
  ColourAnswer ChildEditAnswer(bool whiteEdit) const;

  // What the owner-drawn painters read.
  OwnerDrawScheme Painting(HWND defaultButton, HINSTANCE module) const;

  COLORREF colours[6] = {};
  HBRUSH brushes[6] = {};
  HFONT font = nullptr;
  HFONT boldFont = nullptr;
};

// A page's default button: on a change both the old and the new button are
// redrawn, at once (RDW_INVALIDATE | RDW_UPDATENOW) with `now`, else
// invalidated.
class DefaultButton {
 public:
  void Set(HWND window, bool now);
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};
