// Palette tables, palette files, the nearest colour and level lists.
#include <cstring>
#include <string>
#include <vector>

#include "export/colour.h"
#include "platform/classlib/file.h"

namespace {

// atoi: leading blanks, a sign, digits; anything else ends the number.
int ToInt(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  long long v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    if (v < 100000000000LL) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  if (v < -2147483648LL) v = -2147483648LL;
  return static_cast<int>(v);
}

// The fields of one line, split at ",".
struct Fields {
  std::vector<std::pair<const char*, const char*>> spans;
  int Int(std::size_t i) const { return i < spans.size() ? ToInt(spans[i].first, spans[i].second) : 0; }
};

Fields Split(const char* begin, const char* end) {
  Fields f;
  const char* start = begin;
  for (const char* p = begin; p <= end; ++p) {
    if (p == end || *p == ',') {
      f.spans.emplace_back(start, p);
      start = p + 1;
    }
  }
  return f;
}

constexpr std::size_t kMaxLine = 1023;

}  // namespace

int ParsePaletteText(const char* text, std::size_t length, RGBQUAD* palette, BYTE* colourList, int capacity) {
  if (text == nullptr || palette == nullptr) return 0;
  int count = 0;
  std::size_t pos = 0;
  while (pos < length && count < capacity) {
    std::size_t eol = pos;
    while (eol < length && text[eol] != '\n') ++eol;
    // The line as a 1024-byte line buffer holds it: at most 1023
    // characters. The rest of a longer line is skipped, not read as a
    // further entry.
    std::size_t lineEnd = eol;
    if (lineEnd - pos > kMaxLine) lineEnd = pos + kMaxLine;
    if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
    const char* line = text + pos;
    pos = eol < length ? eol + 1 : length;
    if (lineEnd > static_cast<std::size_t>(line - text) && line[0] == ';') continue;
    const Fields f = Split(line, text + lineEnd);
    RGBQUAD& e = palette[count];
    e.rgbRed = static_cast<BYTE>(f.Int(0));
    e.rgbGreen = static_cast<BYTE>(f.Int(1));
    e.rgbBlue = static_cast<BYTE>(f.Int(2));
    e.rgbReserved = 0;
    if (colourList != nullptr) colourList[count] = static_cast<BYTE>(f.Int(3));
    ++count;
  }
  return count;
}

int LoadPaletteFromFile(const char* path, RGBQUAD* palette, BYTE* colourList, int capacity) {
  if (path == nullptr || palette == nullptr) return 0;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) return 0;
  std::string text;
  try {
    char chunk[4096];
    for (UINT n; (n = file.Read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  } catch (CFileException&) {
    // What was read before the error counts, as a stream read would.
  }
  file.Abort();
  return ParsePaletteText(text.data(), text.size(), palette, colourList, capacity);
}

int BuildColorCube(RGBQUAD* palette) {
  for (int i = 0; i < 216; ++i) {
    palette[i].rgbRed = static_cast<BYTE>((i / 36) * 51);
    palette[i].rgbGreen = static_cast<BYTE>(((i / 6) % 6) * 51);
    palette[i].rgbBlue = static_cast<BYTE>((i % 6) * 51);
    palette[i].rgbReserved = 0;
  }
  return 217;
}

int BuildHandheldPalette(RGBQUAD* palette) {
  for (int i = 0; i < 215; ++i) {
    palette[i].rgbRed = static_cast<BYTE>(255 - ((i / 18) % 6) * 51);
    palette[i].rgbGreen = static_cast<BYTE>(255 - (i % 6) * 51);
    palette[i].rgbBlue = static_cast<BYTE>(255 - 51 * (3 * (i / 108) + ((i % 108) / 6) % 3));
    palette[i].rgbReserved = 0;
  }
  for (int i = 215; i < 225; ++i) {
    const BYTE grey = static_cast<BYTE>((i - 215) * 255 / 10);
    palette[i] = RGBQUAD{grey, grey, grey, 0};
  }
  return 225;
}

BYTE FindNearestColor(const RGBQUAD* palette, int count, COLORREF colour) {
  if (palette == nullptr) return 0;
  const int cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
  int best = 0;
  long bestD = 9999999;
  for (int i = 0; i < count; ++i) {
    const long db = cb - palette[i].rgbBlue, dg = cg - palette[i].rgbGreen, dr = cr - palette[i].rgbRed;
    const long d = db * db + dg * dg + dr * dr;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return static_cast<BYTE>(best);
}

void LookupMagMapEntry(const char* list, int level, int* value, char* text, std::size_t textSize) {
  if (level < 0 || level > 31 || list == nullptr || list[0] == '\0') {
    if (value != nullptr) *value = 0;
    return;
  }
  const Fields f = Split(list, list + std::strlen(list));
  auto copyText = [&](std::size_t i) {
    if (text == nullptr || textSize == 0) return;
    std::size_t n = 0;
    if (i < f.spans.size()) n = static_cast<std::size_t>(f.spans[i].second - f.spans[i].first);
    if (n > textSize - 1) n = textSize - 1;
    if (n > 0) std::memcpy(text, f.spans[i].first, n);
    text[n] = '\0';
  };
  // A list that never reaches to-level 32 would, read on past its end as
  // groups of empty fields, never stop for a level no group covers: the
  // scan ends with the list instead.
  for (std::size_t g = 0; g < f.spans.size(); g += 4) {
    const int from = f.Int(g), to = f.Int(g + 1);
    if (from <= level && level <= to) {
      if (value != nullptr) *value = f.Int(g + 2);
      copyText(g + 3);
      return;
    }
    if (to >= 32) {
      copyText(g + 3);
      return;
    }
  }
}
