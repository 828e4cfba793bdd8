// Owner-drawn popup menus of the composite control: measuring an item and
// answering a typed mnemonic (WM_MENUCHAR). The export control keeps them
// off; they are here for the control base and tested on their own.
#pragma once

#include <vector>

#include "platform/gdi.h"
#include "platform/ui.h"

// An owner-drawn item's data.
struct OwnerMenuItemData {
  DWORD flags = 0;  // 4 centred title, 8 full-width background, 1|2 image
  char text[128] = {};
  int image = 0;
};

namespace owner_menu {
inline constexpr DWORD kCentredTitle = 0x4;
inline constexpr DWORD kFullWidth = 0x8;

// One item of the popup as WM_MENUCHAR sees it, by position.
struct Item {
  UINT id = 0;
  const OwnerMenuItemData* data = nullptr;
};

// The item text without '&' and tab characters.
std::vector<char> MeasuredText(const char* text);

// The item's size: its measured text in `font` plus 38 by 2, or exactly
// the text's size for a centred title.
void Measure(HDC dc, HFONT font, const OwnerMenuItemData& data, MEASUREITEMSTRUCT* measure);

// The answer to a typed character: MNC_EXECUTE with the position of the
// first item (nonzero id, with data) whose mnemonic, the character after
// the last '&', is the typed one, both lower-cased; 0 without a match.
LRESULT MenuChar(char typed, const std::vector<Item>& items);
}  // namespace owner_menu
