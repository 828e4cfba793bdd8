// The small helpers every window of the wizard uses: texts from the
// wizard's string table, control texts, drop-down lists by item data,
// enabling controls and centring a window. Texts are 8-bit.
//
// A list helper given no list, or a handle that is no window, does nothing
// and answers -1; so do the control helpers for a missing control.
#pragma once

#include <memory>
#include <string>

#include "handheld/ctcbasicstring.h"
#include "platform/classlib/cstring.h"
#include "platform/ui.h"

namespace wizard {

// The longest text the loaders below give, without its zero.
inline constexpr int kLongestText = 511;

// Loads string `id` into a new buffer of 256 characters that replaces the
// one `holder` had (an empty text when the string is missing).
void LoadTextBuffer(int id, std::unique_ptr<char[]>& holder);
// Loads string `id` (at most kLongestText characters); empty when missing.
std::string LoadText(int id);
void LoadText(int id, CtcBasicString* out);
void LoadText(int id, CString* out);

// `format` with `argument` in place of its first "%s", as text: whatever
// the argument holds ("%" included) and however long it is.
std::string FormatText(const std::string& format, const std::string& argument);

// A control's text: string `id`; string `first` directly followed by string
// `second`; string `format` with string `argument` in place of its "%s".
void SetControlText(HWND dialog, int control, int id);
void SetControlTextPair(HWND dialog, int control, int first, int second);
void SetControlTextFormat(HWND dialog, int control, int format, int argument);

// Drop-down lists. Adding answers the new item's index.
int ListAddString(HWND list, int id, int data);
int ListAddText(HWND list, const char* text, int data);
// Selects the first item carrying `data`: its index, or -1 (the selection
// is left as it was).
int ListSelectData(HWND list, int data);
// The selected index (-1 for none) and, when `data` is given, its item data.
int ListSelection(HWND list, int* data = nullptr);

void EnableControl(HWND dialog, int control, bool enable);
// Whether the control exists and is enabled.
bool ControlEnabled(HWND dialog, int control);

// Keeps the window's size and puts its centre on the centre of the
// desktop window's client area.
void CentreOnDesktop(HWND window);

}  // namespace wizard
