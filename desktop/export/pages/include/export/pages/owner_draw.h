// The export pages' owner-drawn controls. Each page class keeps a static
// table of rows; on WM_DRAWITEM the page looks the control up and one of
// nine painters draws it in the host's colour scheme. A control without a
// row (or with a row of kind 0 or an unknown kind) is left to the page
// template, which paints its buttons as plain text buttons.
//
// The tables are static per page class, so two pages of one class share
// their toggle states.
#pragma once

#include <cstddef>

#include "platform/gdi.h"
#include "platform/ui.h"

// One control's drawing: which painter, its images and its flags.
struct OwnerDrawRow {
  int kind = 0;  // painter 1-9; 0 marks an unused row
  int controlId = 0;
  int image1 = 0;  // normal look
  int image2 = 0;  // toggled look
  int image3 = 0;  // disabled look
  COLORREF mask = 0;  // the bitmap colour that becomes the scheme's background
  int width = 0;
  int height = 0;
  DWORD flags = 0;
  int toggle = 0;  // 0 or 1: the pressed look of a toggle button
};

namespace owner_draw {
inline constexpr DWORD kDrawText = 0x1;              // draw the window text
inline constexpr DWORD kPressedFollowsToggle = 0x2;
inline constexpr DWORD kSecondFontPressed = 0x4;
inline constexpr DWORD kSecondFontReleased = 0x8;
inline constexpr DWORD kNoFocusRect = 0x10;
inline constexpr DWORD kWholeRect = 0x100;        // no one-pixel inset for the fill
inline constexpr DWORD kOutlineOnParent = 0x200;  // kind 3
inline constexpr DWORD kHighlightPressed = 0x400;   // kind 3
inline constexpr DWORD kHighlightReleased = 0x800;  // kind 3
inline constexpr DWORD kWrapCentred = 0x1000;       // kind 3
inline constexpr DWORD kLabelSecondFont = 0x2000;   // kind 9
inline constexpr DWORD kAlwaysSecondFont = 0x4000;
inline constexpr DWORD kDisabledSecondFont = 0x8000;
inline constexpr DWORD kArrowRight = 0x10000;  // kind 3
inline constexpr DWORD kArrowLeft = 0x20000;   // kind 3
inline constexpr DWORD kSolidBackground = 0x40000;  // kind 3
}  // namespace owner_draw

// What the painters read from the page template: the framework's fonts and
// colours and the current default button.
//
// From the template's six framework colours: background = [0] (control
// background), line = [2], text = [4], template background = [1]; brush =
// brush [0], highlighted brush = brush [1] (the dialog background). Colour
// [2] is the line colour: [3] and [5] are not used by the painters.
struct OwnerDrawScheme {
  HFONT font = nullptr;        // the first (normal) font
  HFONT secondFont = nullptr;  // the second (bold) font
  HWND defaultButton = nullptr;
  COLORREF background = 0;
  COLORREF line = 0;
  COLORREF text = 0;
  COLORREF templateBackground = 0;
  HBRUSH brush = nullptr;
  HBRUSH highlightBrush = nullptr;
  HINSTANCE module = nullptr;  // where the images are
};

// The nine painters over one page class's table.
class OwnerDrawPainter {
 public:
  OwnerDrawPainter(OwnerDrawRow* rows, std::size_t count) : rows_(rows), count_(count) {}

  // Paints the item when its control has a row of a known kind; false when
  // the template is to paint it.
  bool Draw(const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) const;

  // The row's toggle state; false without a row.
  bool Toggle(int controlId) const;
  // Sets the row's toggle state and invalidates the control (with erasing);
  // nothing without a row.
  void SetToggle(HWND dialog, int controlId, bool on);

  // The template's standard owner-drawn text button (kind 1 without a row).
  static void DrawTextButton(const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme);

 private:
  OwnerDrawRow* Find(int controlId) const;

  OwnerDrawRow* rows_;
  std::size_t count_;
};
