// MessageBoxA: the 8-bit form the desktop's code calls; text and caption
// bytes are widened one by one.
#include <string>

#include "platform/ui.h"

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  auto widen = [](const char* s) {
    std::u16string w;
    for (; s != nullptr && *s != 0; ++s) w.push_back(static_cast<unsigned char>(*s));
    return w;
  };
  const std::u16string wideText = widen(text), wideCaption = widen(caption);
  return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr, type);
}
