/*
 * Measures text with the font selected in the device context, breaks it into lines and draws it.
 * DrawWrapped takes its lines from WrapText and stacks them by LineHeight, while DrawOneLine
 * places a single line without breaking it. Nothing is kept between calls, so the caller must
 * select the font first and keep the same one for measuring and drawing.
 */
#include "text.h"

#include <algorithm>

namespace platform::ui {
namespace {

int Width(HDC hdc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

}  // namespace

int LineHeight(HDC hdc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  return tm.tmHeight;
}

std::vector<std::u16string> WrapText(HDC hdc, const std::u16string& text, int width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // The <= lets empty text, or text ending in a line break, still yield a final empty line.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string para = text.substr(start, end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    std::u16string line;
    std::size_t i = 0;
    while (i < para.size()) {
      std::size_t j = para.find(u' ', i);
      if (j == std::u16string::npos) j = para.size();
      std::u16string word = para.substr(i, j - i);
      std::u16string candidate = line.empty() ? word : line + u' ' + word;
      // The second test accepts the empty word that a leading space produces, whatever the width,
      // so the space is dropped and the scan moves on.
      if (Width(hdc, candidate) <= width || (line.empty() && word.empty())) {
        line = candidate;
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        continue;  // the word starts the next line
      } else {
        // One word wider than the line: cut it where it stops fitting.
        std::size_t n = 1;
        while (n < word.size() && Width(hdc, word.substr(0, n + 1)) <= width) ++n;
        // At least one character is taken even if it does not fit, so the loop always advances. If
        // three fit, "abcdefg" gives "abc" and "def", and "g" stays in para to share its line with
        // the next word.
        lines.push_back(word.substr(0, n));
        para.replace(i, n, u"");
        continue;
      }
      i = j + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Lines are neither clipped nor stopped at the bottom of the box, so the returned height can
// exceed the box's.
int DrawWrapped(HDC hdc, const std::u16string& text, const RECT& box, int align) {
  int h = LineHeight(hdc);
  int y = box.top;
  for (const auto& line : WrapText(hdc, text, box.right - box.left)) {
    int w = Width(hdc, line);
    int x = align == 1 ? box.left + (box.right - box.left - w) / 2 : align == 2 ? box.right - w : box.left;
    TextOutW(hdc, x, y, line.c_str(), static_cast<int>(line.size()));
    y += h;
  }
  return y - box.top;
}

void DrawOneLine(HDC hdc, const std::u16string& text, const RECT& box, int align, bool middle, bool cutAtSides) {
  int w = Width(hdc, text);
  int h = LineHeight(hdc);
  int x = align == 1 ? box.left + (box.right - box.left - w) / 2 : align == 2 ? box.right - w : box.left;
  // A line taller than the box starts above it: height 14 in a box of 10 gives top - 2.
  int y = middle ? box.top + (box.bottom - box.top - h) / 2 : box.top;
  if (!cutAtSides) {
    TextOutW(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    return;
  }
  // Above and below, the line keeps its full height: boxes are often
  // shorter than a line.
  const RECT clip{box.left, std::min<LONG>(box.top, y), box.right, std::max<LONG>(box.bottom, y + h)};
  ExtTextOutW(hdc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace platform::ui
