/*
 * Sizes owner-drawn menu items and answers their mnemonic keys. Both jobs read the fixed-size text
 * buffer in the item data and stop at its end if it holds no terminator.
 */
#include "export/pages/owner_menu.h"

#include <cctype>
#include <cstring>

namespace owner_menu {

std::vector<char> MeasuredText(const char* text) {
  std::vector<char> out;
  for (std::size_t i = 0; i < sizeof(OwnerMenuItemData::text) && text[i] != '\0'; ++i)
    if (text[i] != '&' && text[i] != '\t') out.push_back(text[i]);
  return out;
}

void Measure(HDC dc, HFONT font, const OwnerMenuItemData& data, MEASUREITEMSTRUCT* measure) {
  const std::vector<char> text = MeasuredText(data.text);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  if (old != nullptr) SelectObject(dc, old);
  // A title gets its bare text size; in another item a text of 50 by 13 measures 88 by 15.
  const bool title = (data.flags & kCentredTitle) != 0;
  measure->itemWidth = static_cast<UINT>(size.cx + (title ? 0 : 38));
  measure->itemHeight = static_cast<UINT>(size.cy + (title ? 0 : 2));
}

LRESULT MenuChar(char typed, const std::vector<Item>& items) {
  const int want = std::tolower(static_cast<unsigned char>(typed));
  for (std::size_t position = 0; position < items.size(); ++position) {
    const Item& item = items[position];
    if (item.id == 0 || item.data == nullptr) continue;
    const char* text = item.data->text;
    const std::size_t length = strnlen(text, sizeof(OwnerMenuItemData::text));
    int mnemonic = -1;
    // The last '&' with a character after it wins, and one that ends the text is ignored. Without
    // a match mnemonic stays -1, which no typed character equals.
    for (std::size_t i = 0; i + 1 < length; ++i)
      if (text[i] == '&') mnemonic = std::tolower(static_cast<unsigned char>(text[i + 1]));
    if (mnemonic == want) return MAKELRESULT(position, MNC_EXECUTE);
  }
  return 0;
}

}  // namespace owner_menu
