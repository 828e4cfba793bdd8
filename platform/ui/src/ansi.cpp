// The desktop's 8-bit calls: bytes widen to the character of the same
// number, characters narrow to their low byte; then the wide call.
#include <algorithm>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/desktopctl.h"

namespace platform::ui {
namespace {

// A null pointer gives an empty string. The cast to unsigned char keeps bytes from 0x80 up from
// being sign-extended: byte 0xE9 becomes U+00E9, not U+FFE9.
std::u16string Widen(const char* s) {
  std::u16string w;
  for (; s != nullptr && *s != 0; ++s) w.push_back(static_cast<unsigned char>(*s));
  return w;
}

// Copies at most count - 1 characters and a zero; answers the characters copied.
int Narrow(const std::u16string& w, char* out, int count) {
  // With no room even for the terminator, the buffer is left untouched.
  if (!out || count <= 0) return 0;
  // One place is kept for the zero: for "abcdef" and a count of 4, n is 3, so "abc" is copied and
  // the zero goes to out[3].
  const int n = std::min<int>(count - 1, static_cast<int>(w.size()));
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(w[static_cast<std::size_t>(i)] & 0xFF);
  out[n] = 0;
  return n;
}

// A name or a number, as the calls take either.
class Name {
 public:
  explicit Name(const char* s) {
    // This test comes before any read through the pointer: a resource number or atom is a small
    // integer in pointer form, not an address, so it passes on unchanged.
    if (s != nullptr && IS_INTRESOURCE(s)) {
      ptr_ = reinterpret_cast<LPCWSTR>(s);
    } else if (s != nullptr) {
      text_ = Widen(s);
      // The pointer leads into this object's own text_, so the Name must outlive the call that
      // uses get(). Don't copy one: the copy would still point at the first object's text.
      ptr_ = text_.c_str();
    }
  }
  LPCWSTR get() const { return ptr_; }

 private:
  std::u16string text_;
  LPCWSTR ptr_ = nullptr;
};

// A text that is a pointer to characters, not a marker or a resource id.
bool IsText(const char* s) { return s != nullptr && s != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(s); }

// The widened text is stored in the caller's string and the result points into it, so that string
// must stay alive and unchanged until the message has been sent.
TOOLINFOW WidenTool(const TOOLINFOA& a, std::u16string* text) {
  TOOLINFOW w{};
  w.cbSize = sizeof w;
  w.uFlags = a.uFlags;
  w.hwnd = a.hwnd;
  w.uId = a.uId;
  w.rect = a.rect;
  w.hinst = a.hinst;
  w.lParam = a.lParam;
  if (IsText(a.lpszText)) {
    *text = Widen(a.lpszText);
    w.lpszText = text->data();
  } else {
    // Null, the callback marker and resource ids hold no characters to widen, so the value itself
    // is carried over.
    w.lpszText = reinterpret_cast<LPWSTR>(a.lpszText);
  }
  return w;
}

}  // namespace
}  // namespace platform::ui

using namespace platform::ui;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return RegisterClassW(nullptr);
  const Name name(wc->lpszClassName);
  WNDCLASSW w{wc->style,       wc->lpfnWndProc, wc->cbClsExtra,   wc->cbWndExtra, wc->hInstance,
              wc->hIcon,       wc->hCursor,     wc->hbrBackground, nullptr,       name.get()};
  return RegisterClassW(&w);
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  const Name cls(className);
  const std::u16string text = Widen(windowName);
  // A reference to shared state, so setting it here is seen by code that runs inside the wide
  // call. The earlier value is put back afterwards, not plain false: when a window procedure
  // creates another window through this function, the outer creation still finds true.
  bool& flag = CreatingAnsi();
  const bool was = flag;
  flag = true;
  // A null window name stays null instead of turning into an empty string.
  HWND h = CreateWindowExW(exStyle, cls.get(), windowName ? text.c_str() : nullptr, style, x, y, width, height,
                           parent, menuOrId, instance, param);
  flag = was;
  return h;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  const std::u16string w = Widen(text);
  return SetWindowTextW(hwnd, w.c_str());
}

int GetWindowTextA(HWND hwnd, char* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  std::u16string w(static_cast<std::size_t>(count), u'\0');
  const int n = GetWindowTextW(hwnd, w.data(), count);
  // Cuts the string to the characters really copied, without the zero padding; a negative answer
  // counts as none.
  w.resize(static_cast<std::size_t>(std::max(0, n)));
  return Narrow(w, buffer, count);
}

// Each character narrows to one byte, so the wide length is also the 8-bit length.
int GetWindowTextLengthA(HWND hwnd) { return GetWindowTextLengthW(hwnd); }

// What lParam means depends on the message, so only the messages listed here are converted; the
// rest pass through unchanged. Converted text lives in locals, which is enough because the wide
// send returns only once the message has been handled.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char*>(lParam);
  switch (msg) {
    case WM_SETTEXT:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      // Null is passed on as null, so the receiver can tell it from an empty string.
      if (!text) return SendMessageW(hwnd, msg, wParam, 0);
      const std::u16string w = Widen(text);
      return SendMessageW(hwnd, msg, wParam, reinterpret_cast<LPARAM>(w.c_str()));
    }
    case WM_GETTEXT: {
      const int count = static_cast<int>(wParam);
      auto* out = reinterpret_cast<char*>(lParam);
      if (!out || count <= 0) return 0;
      std::u16string w(static_cast<std::size_t>(count), u'\0');
      const auto n = SendMessageW(hwnd, WM_GETTEXT, wParam, reinterpret_cast<LPARAM>(w.data()));
      w.resize(static_cast<std::size_t>(std::max<LRESULT>(0, n)));
      return Narrow(w, out, count);
    }
    case CB_GETLBTEXT: {
      auto* out = reinterpret_cast<char*>(lParam);
      // This message carries no buffer size, so the entry's length is asked first. For 5
      // characters the wide buffer holds 6, and Narrow gets a count of 6, which fits the text and
      // its zero. The caller's buffer must have that room.
      const LRESULT len = SendMessageW(hwnd, CB_GETLBTEXTLEN, wParam, 0);
      if (len < 0 || !out) return len < 0 ? CB_ERR : 0;
      std::u16string w(static_cast<std::size_t>(len) + 1, u'\0');
      const LRESULT n = SendMessageW(hwnd, CB_GETLBTEXT, wParam, reinterpret_cast<LPARAM>(w.data()));
      if (n < 0) return n;
      w.resize(static_cast<std::size_t>(n));
      return Narrow(w, out, static_cast<int>(n) + 1);
    }
    case CBEM_INSERTITEMA: {
      const auto* a = reinterpret_cast<const COMBOBOXEXITEMA*>(lParam);
      if (!a) return SendMessageW(hwnd, CBEM_INSERTITEMW, wParam, 0);
      COMBOBOXEXITEMW w{a->mask,   a->iItem,   nullptr,   a->cchTextMax, a->iImage, a->iSelectedImage,
                        a->iOverlay, a->iIndent, a->lParam};
      std::u16string t;
      // The text pointer is read only when the mask declares it; otherwise the field may hold
      // anything and is handed on without being followed.
      if ((a->mask & CBEIF_TEXT) && IsText(a->pszText)) {
        t = Widen(a->pszText);
        w.pszText = t.data();
      } else {
        w.pszText = reinterpret_cast<LPWSTR>(a->pszText);
      }
      return SendMessageW(hwnd, CBEM_INSERTITEMW, wParam, reinterpret_cast<LPARAM>(&w));
    }
    case TTM_ADDTOOLA:
    case TTM_DELTOOLA: {
      const auto* a = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!a) return 0;
      std::u16string t;
      TOOLINFOW w = WidenTool(*a, &t);
      return SendMessageW(hwnd, msg == TTM_ADDTOOLA ? TTM_ADDTOOLW : TTM_DELTOOLW, wParam,
                          reinterpret_cast<LPARAM>(&w));
    }
    default:
      return SendMessageW(hwnd, msg, wParam, lParam);
  }
}

// The temporary Name lasts until the end of the full expression, so its text is still there while
// the wide call runs.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name) { return LoadBitmapW(instance, Name(name).get()); }
HICON LoadIconA(HINSTANCE instance, const char* name) { return LoadIconW(instance, Name(name).get()); }
HCURSOR LoadCursorA(HINSTANCE instance, const char* name) { return LoadCursorW(instance, Name(name).get()); }

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height, UINT flags) {
  return LoadImageW(instance, Name(name).get(), type, width, height, flags);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const std::u16string wideText = Widen(text), wideCaption = Widen(caption);
  // A null caption stays null, leaving the choice of title to the wide call, while a null text
  // becomes an empty message.
  return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr, type);
}
