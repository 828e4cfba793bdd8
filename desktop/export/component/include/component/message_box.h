// The export's message boxes, all shown by the host's message box
// {67610805} (the framework's, or a component's of its list). Each returns
// false, having shown nothing, when the host has no such box; a box whose
// call fails counts as not shown.
#pragma once

#include "handheld/ctcbasicstring.h"
#include "hostcom/hostcom.h"

// Message-box styles the export uses (the platform's flags).
inline constexpr LONG kBoxYesNoQuestion = 36;  // Yes and No, question icon
inline constexpr LONG kBoxInformation = 64;    // OK, information icon
inline constexpr LONG kBoxExclamation = 48;    // OK, exclamation icon

// One box with `text` and `caption` in `style`; its answer (6 Yes, 7 No ...)
// into `answer` when given. The texts come as plain strings, string
// objects, or ids of the component's string table.
bool ShowMessage(IUnknown* framework, const char* text, const char* caption, LONG style, LONG* answer);
bool ShowMessage(IUnknown* framework, const CtcBasicString& text, const CtcBasicString& caption, LONG style,
                 LONG* answer);
bool ShowMessage(IUnknown* framework, UINT textId, UINT captionId, LONG style, LONG* answer);

// A yes-no question (kBoxYesNoQuestion): false only when the answer is No,
// and when there is no box.
bool AskYesNo(IUnknown* framework, const char* caption, const char* text);

// A box with a check box, all three texts from the string table; the check
// box starts in `initial`. `final` becomes true only when the box reports
// the check box as VARIANT_TRUE (-1); false when nothing was shown.
bool ShowMessageWithCheck(IUnknown* framework, UINT textId, UINT captionId, UINT checkId, LONG style, bool initial,
                          bool* final);
