// Text layout shared by the controls, message boxes and the screen's bars.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

// Splits text into lines that fit `width` with the context's font: at
// line breaks, then between words; a word wider than the line is cut.
std::vector<std::u16string> WrapText(HDC hdc, const std::u16string& text, int width);
// Draws wrapped lines from the top of the box; align 0 left, 1 centre, 2 right.
// Returns the height used.
int DrawWrapped(HDC hdc, const std::u16string& text, const RECT& box, int align);
// One line in the box; `middle` centres it vertically. `cutAtSides` cuts
// what runs past the box's left and right (a closed combo's text must stop
// short of its arrow).
void DrawOneLine(HDC hdc, const std::u16string& text, const RECT& box, int align, bool middle,
                 bool cutAtSides = false);
int LineHeight(HDC hdc);

}  // namespace platform::ui
