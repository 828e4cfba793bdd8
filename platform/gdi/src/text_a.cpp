// The 8-bit text calls of the desktop's code: fonts from LOGFONTA, text,
// extents and metrics of 8-bit strings (each byte widened to the character
// of the same number), outline metrics, and the enumeration of the font
// families the stand-in loads.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "internal.h"

namespace platform::gdi {
namespace {

// A short string widened on the stack; long ones on the heap.
class Wide {
 public:
  Wide(const char* text, int count) {
    // A null text or a negative count gives an empty string, so the loop below never reads through
    // a null pointer.
    n_ = text == nullptr || count < 0 ? 0 : static_cast<std::size_t>(count);
    // Exactly 256 characters still fit stack_; from 257 on the vector holds them.
    if (n_ > kStack) heap_.resize(n_);
    WCHAR* out = n_ > kStack ? heap_.data() : stack_;
    // The cast to unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, where a
    // signed char would widen to 0xFFE9.
    for (std::size_t i = 0; i < n_; ++i) out[i] = static_cast<unsigned char>(text[i]);
    // The pointer leads into this object or its vector, so what data() returns is good only while
    // the Wide lives.
    data_ = out;
  }
  const WCHAR* data() const { return data_; }
  int size() const { return static_cast<int>(n_); }

 private:
  static constexpr std::size_t kStack = 256;
  WCHAR stack_[kStack];
  std::vector<WCHAR> heap_;
  const WCHAR* data_ = nullptr;
  std::size_t n_ = 0;
};

LOGFONTW Widen(const LOGFONTA& a) {
  LOGFONTW w{};
  w.lfHeight = a.lfHeight;
  w.lfWidth = a.lfWidth;
  w.lfEscapement = a.lfEscapement;
  w.lfOrientation = a.lfOrientation;
  w.lfWeight = a.lfWeight;
  w.lfItalic = a.lfItalic;
  w.lfUnderline = a.lfUnderline;
  w.lfStrikeOut = a.lfStrikeOut;
  w.lfCharSet = a.lfCharSet;
  w.lfOutPrecision = a.lfOutPrecision;
  w.lfClipPrecision = a.lfClipPrecision;
  w.lfQuality = a.lfQuality;
  w.lfPitchAndFamily = a.lfPitchAndFamily;
  // Copying stops at the first zero or after LF_FACESIZE - 1 characters; w starts zeroed, so the
  // name stays terminated either way.
  for (int i = 0; i < LF_FACESIZE - 1 && a.lfFaceName[i]; ++i)
    w.lfFaceName[i] = static_cast<unsigned char>(a.lfFaceName[i]);
  return w;
}

// Pitch and family of the metrics: an outline (TrueType) face, variable
// pitch unless monospaced, and the font's family.
BYTE PitchAndFamily(const LOGFONTW& lf, bool mono) {
  // TMPF_FIXED_PITCH works against its name: the bit set means variable pitch. FF_SWISS (0x20) on
  // a proportional face gives 0x27, FF_MODERN (0x30) on a monospaced one 0x36. The caller's own
  // low four bits are dropped.
  return static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH));
}

TEXTMETRICA Narrow(const TEXTMETRICW& w, const LOGFONTW& lf, bool mono) {
  TEXTMETRICA a{};
  a.tmHeight = w.tmHeight;
  a.tmAscent = w.tmAscent;
  a.tmDescent = w.tmDescent;
  a.tmInternalLeading = w.tmInternalLeading;
  a.tmExternalLeading = w.tmExternalLeading;
  a.tmAveCharWidth = w.tmAveCharWidth;
  a.tmMaxCharWidth = w.tmMaxCharWidth;
  a.tmWeight = w.tmWeight;
  a.tmOverhang = w.tmOverhang;
  a.tmDigitizedAspectX = w.tmDigitizedAspectX;
  a.tmDigitizedAspectY = w.tmDigitizedAspectY;
  // The four character fields are set for 8-bit text, not narrowed from w.
  a.tmFirstChar = 0x20;
  a.tmLastChar = 0xFF;
  a.tmDefaultChar = '?';
  a.tmBreakChar = ' ';
  // Style flags and character set come from the LOGFONT the font was made with, not from w.
  a.tmItalic = lf.lfItalic ? 1 : 0;
  a.tmUnderlined = lf.lfUnderline ? 1 : 0;
  a.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  a.tmPitchAndFamily = PitchAndFamily(lf, mono);
  a.tmCharSet = lf.lfCharSet;
  return a;
}

// The families the stand-in loads, and the names that load the same files.
constexpr const char* kFamilies[] = {"DejaVu Sans",     "DejaVu Serif", "DejaVu Sans Mono",
                                     "Times New Roman", "Courier New",  "Arial"};

// Folds only A to Z, so the result does not depend on the locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  const LOGFONTW w = Widen(*lf);
  return CreateFontIndirectW(&w);
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count) {
  // A null text is accepted with count 0. A negative count must be refused here, because Wide
  // would quietly turn it into an empty string.
  if (count < 0 || (count > 0 && !text)) return FALSE;
  const Wide w(text, count);
  return ExtTextOutW(hdc, x, y, 0, nullptr, w.data(), static_cast<UINT>(w.size()), nullptr);
}

int DrawTextA(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  // A negative count means zero-terminated text, measured before widening since Wide takes a
  // negative count as empty.
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const Wide w(text, count);
  return DrawTextW(hdc, w.data(), w.size(), rect, format);
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size) {
  if (count < 0 || (count > 0 && !text)) return FALSE;
  const Wide w(text, count);
  return GetTextExtentPoint32W(hdc, w.data(), w.size(), size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
  GDI_LOCK();
  TEXTMETRICW w{};
  if (!metrics || !GetTextMetricsW(hdc, &w)) return FALSE;
  // Looked up under the same lock that GetTextMetricsW has just succeeded under for this hdc.
  DC* dc = FindDC(hdc);
  *metrics = Narrow(w, dc->font->lf, FontIsMonospaced(dc->font));
  return TRUE;
}

UINT GetOutlineTextMetricsA(HDC hdc, UINT size, OUTLINETEXTMETRICA* otm) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return 0;
  FontFace* f = FaceOf(dc->font);
  if (!f) return 0;
  // A null otm asks for the size needed; it is answered only once the context and its face are
  // found.
  if (!otm) return sizeof(OUTLINETEXTMETRICA);
  if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
  TEXTMETRICA tm{};
  // Takes GDI_LOCK a second time on this thread, so the lock has to be re-entrant.
  if (!GetTextMetricsA(hdc, &tm)) return 0;
  *otm = OUTLINETEXTMETRICA{};
  otm->otmSize = sizeof(OUTLINETEXTMETRICA);
  otm->otmTextMetrics = tm;
  FaceOutlineMetrics(*f, otm);
  const LOGFONTW& lf = dc->font->lf;
  // An italic font of weight 700 gives 0x01 | 0x20 = 0x21; weights from 600 up count as bold.
  otm->otmfsSelection = (lf.lfItalic ? 0x01u : 0u) | (lf.lfUnderline ? 0x02u : 0u) | (lf.lfStrikeOut ? 0x10u : 0u) |
                        (lf.lfWeight >= 600 ? 0x20u : 0u);
  if (otm->otmfsSelection == 0) otm->otmfsSelection = 0x40;  // regular
  return sizeof(OUTLINETEXTMETRICA);
}

int EnumFontFamiliesA(HDC hdc, const char* family, FONTENUMPROCA proc, std::intptr_t user) {
  GDI_LOCK();
  if (!proc || !FindDC(hdc)) return 0;
  // Returned unchanged when no family matches, so 0 from a valid call means that the callback
  // stopped the enumeration.
  int last = 1;
  for (const char* name : kFamilies) {
    if (family != nullptr && !SameName(family, name)) continue;
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    const std::string_view n(name);
    // Mono is tested before the fallback, so "DejaVu Sans Mono" becomes FF_MODERN although its
    // name also holds "Sans".
    lf.lfPitchAndFamily = n.find("Mono") != n.npos || n.find("Courier") != n.npos ? FF_MODERN
                          : n.find("Serif") != n.npos || n.find("Roman") != n.npos ? FF_ROMAN
                                                                                     : FF_SWISS;
    // The terminator is not copied: lf is zeroed, and the longest name, 16 characters, leaves room
    // in lfFaceName.
    std::memcpy(lf.lfFaceName, name, n.size());
    TEXTMETRICA tm{};
    tm.tmWeight = FW_NORMAL;
    tm.tmPitchAndFamily = static_cast<BYTE>(lf.lfPitchAndFamily | TMPF_TRUETYPE | TMPF_VECTOR |
                                            (lf.lfPitchAndFamily == FF_MODERN ? 0 : TMPF_FIXED_PITCH));
    last = proc(&lf, &tm, TRUETYPE_FONTTYPE, user);
    if (last == 0) break;
  }
  return last;
}
