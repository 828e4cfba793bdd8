// Label text writers (see text.h).
#include "tiles/text.h"

#include <cmath>
#include <vector>

#include "display/display.h"

namespace maplib::tiles {
namespace {

// Draws byte strings as wide text on the context that display::DrawDC returns, either level with
// an optional shadow or turned along a line. Both writers widen the text first and return before
// touching the context if there is none or the text is empty. A TextScope then holds the font and
// background mode for the length of the call.
std::vector<WCHAR> Widen(const char* text, Int16 length) {
  std::vector<WCHAR> wide;
  if (!text || length <= 0) return wide;
  wide.reserve(static_cast<std::size_t>(length));
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (Int16 i = 0; i < length; ++i) wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(text[i])));
  return wide;
}

// Selects a fresh font and transparent mode; puts both back and deletes the
// font when it goes.
class TextScope {
 public:
  TextScope(HDC dc, display::TextFont kind, LONG escapement) : dc_(dc) {
    font_ = display::CreateTextFont(kind, escapement);
    if (font_) oldFont_ = SelectObject(dc_, font_);
    oldMode_ = SetBkMode(dc_, TRANSPARENT);
  }
  ~TextScope() {
    if (oldMode_) SetBkMode(dc_, oldMode_);
    if (font_) {
      // The old font goes back first, since GDI fonts must not be deleted while selected into a
      // context.
      if (oldFont_) SelectObject(dc_, oldFont_);
      DeleteObject(font_);
    }
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  int oldMode_ = 0;
};

}  // namespace

void TextDrawPlain(const char* text, Int16 length, Int32 x, Int32 y, bool shadow) {
  HDC dc = display::DrawDC();
  const std::vector<WCHAR> wide = Widen(text, length);
  if (!dc || wide.empty()) return;
  TextScope scope(dc, display::TextFont::Plain, 0);
  const UINT n = static_cast<UINT>(wide.size());
  // The shadow goes down first, one pixel right and down, so the text lands on top. Without it the
  // context's current text colour is used.
  if (shadow) {
    SetTextColor(dc, kTextShadow);
    ExtTextOutW(dc, x + 1, y + 1, ETO_OPAQUE, nullptr, wide.data(), n, nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ExtTextOutW(dc, x, y, ETO_OPAQUE, nullptr, wide.data(), n, nullptr);
}

LONG TextAngleTenths(devPoint start, devPoint end) {
  // Device y grows downward, hence start.y - end.y: from (0, 0) to (10, 10) the angle is -45
  // degrees, -450 tenths, returned as 3150.
  const double a = std::atan2(static_cast<double>(start.y) - end.y, static_cast<double>(end.x) - start.x);
  LONG tenths = static_cast<LONG>(a * 57.29577951308232 * 10);
  if (tenths < 0) tenths += 3600;
  return tenths;
}

void TextDrawRotated(const char* text, Int16 length, devPoint start, devPoint end) {
  HDC dc = display::DrawDC();
  const std::vector<WCHAR> wide = Widen(text, length);
  if (!dc || wide.empty()) return;
  TextScope scope(dc, display::TextFont::Turned, TextAngleTenths(start, end));
  ExtTextOutW(dc, start.x, start.y, ETO_OPAQUE, nullptr, wide.data(), static_cast<UINT>(wide.size()), nullptr);
}

}  // namespace maplib::tiles
