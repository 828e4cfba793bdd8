// vCard reading: logical lines first (unfolding, quoted-printable soft
// breaks), then each property's name, parameters and value.
#include "platform/vcard.h"

#include <cstdint>
#include <optional>

namespace platform::com {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One physical line and where the next starts; CRLF, LF and CR all end one.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  std::string_view line = text.substr(start, pos - start);
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return line;
}

bool IsQuotedPrintable(std::string_view head) {
  // The parameters of a property, upper or lower case, either
  // "ENCODING=QUOTED-PRINTABLE" or the bare 2.1 form.
  std::size_t i = 0;
  while (i <= head.size()) {
    std::size_t semi = head.find(';', i);
    if (semi == std::string_view::npos) semi = head.size();
    std::string_view p = Trim(head.substr(i, semi - i));
    if (const std::size_t eq = p.find('='); eq != std::string_view::npos) p = p.substr(eq + 1);
    if (EqualsNoCase(p, "QUOTED-PRINTABLE")) return true;
    i = semi + 1;
  }
  return false;
}

// The logical lines of a file: continuation lines (leading blank or tab)
// join the line before without that blank; a quoted-printable value ending
// in '=' goes on with the next physical line.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = NextLine(text, pos);
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
      lines.back().append(line.substr(1));
      continue;
    }
    std::string logical(line);
    const std::size_t colon = logical.find(':');
    if (colon != std::string::npos && IsQuotedPrintable(std::string_view(logical).substr(0, colon))) {
      while (!logical.empty() && logical.back() == '=' && pos < text.size()) {
        logical.pop_back();
        logical.append(NextLine(text, pos));
      }
    }
    lines.push_back(std::move(logical));
  }
  return lines;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '=' && i + 2 < v.size() && HexValue(v[i + 1]) >= 0 && HexValue(v[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(v[i + 1]) * 16 + HexValue(v[i + 2])));
      i += 2;
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}

// UTF-8 into 16-bit text, at most kVCardTextMax characters. A byte that
// starts no valid sequence stands for itself; characters beyond the basic
// plane become U+FFFD, which the handheld's 16-bit texts cannot hold whole.
std::u16string Utf8ToText(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < kVCardTextMax) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t cp = b;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    }
    const std::size_t n = static_cast<std::size_t>(extra);
    bool ok = extra > 0 && i + n < s.size();
    for (std::size_t k = 1; ok && k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      // Overlong forms and surrogates are no valid sequence.
      if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                 (cp >= 0xD800 && cp <= 0xDFFF)))
        ok = false;
    }
    if (ok) {
      out.push_back(cp > 0xFFFF ? u'\xFFFD' : static_cast<char16_t>(cp));
      i += static_cast<std::size_t>(extra) + 1;
    } else {
      out.push_back(static_cast<char16_t>(b));
      ++i;
    }
  }
  return out;
}

// A structured value split at unescaped ';', each component unescaped
// (\n, \N newline; \\ \, \; \: themselves).
std::vector<std::string> Components(std::string_view v) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      parts.back().push_back((n == 'n' || n == 'N') ? '\n' : n);
    } else if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

struct Property {
  std::string_view name;
  std::vector<std::string_view> params;
  std::string_view value;
};

std::optional<Property> ReadProperty(std::string_view line) {
  // The name and parameters end at the first ':' outside double quotes.
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property p;
  p.value = line.substr(colon + 1);
  std::string_view head = line.substr(0, colon);
  quoted = false;
  std::size_t start = 0;
  bool first = true;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      std::string_view part = Trim(head.substr(start, i - start));
      if (first) {
        // A group prefix ("item1.ADR") is no part of the name.
        if (const std::size_t dot = part.rfind('.'); dot != std::string_view::npos) part = part.substr(dot + 1);
        p.name = part;
        first = false;
      } else {
        p.params.push_back(part);
      }
      start = i + 1;
    }
  }
  return p;
}

// Whether the parameters type the address as work and as home: TYPE=a,b,
// TYPE="a,b", repeated TYPE parameters, and the bare 2.1 words.
void AddressTypes(const Property& p, bool& work, bool& home) {
  work = home = false;
  for (std::string_view param : p.params) {
    std::string_view values = param;
    if (const std::size_t eq = param.find('='); eq != std::string_view::npos) {
      if (!EqualsNoCase(Trim(param.substr(0, eq)), "TYPE")) continue;
      values = param.substr(eq + 1);
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= values.size(); ++i) {
      if (i == values.size() || values[i] == ',') {
        std::string_view v = Trim(values.substr(start, i - start));
        while (!v.empty() && v.front() == '"') v.remove_prefix(1);
        while (!v.empty() && v.back() == '"') v.remove_suffix(1);
        if (EqualsNoCase(v, "WORK")) work = true;
        if (EqualsNoCase(v, "HOME")) home = true;
        start = i + 1;
      }
    }
  }
}

std::vector<std::u16string> DecodedComponents(const Property& p) {
  std::string raw(p.value);
  bool qp = false;
  for (std::string_view param : p.params) {
    std::string_view v = param;
    if (const std::size_t eq = param.find('='); eq != std::string_view::npos) v = param.substr(eq + 1);
    if (EqualsNoCase(Trim(v), "QUOTED-PRINTABLE")) qp = true;
  }
  if (qp) raw = DecodeQuotedPrintable(raw);
  std::vector<std::u16string> out;
  for (const std::string& c : Components(raw)) out.push_back(Utf8ToText(c));
  return out;
}

std::u16string At(const std::vector<std::u16string>& v, std::size_t i) { return i < v.size() ? v[i] : u""; }

}  // namespace

std::vector<VCard> ParseVCards(std::string_view bytes) {
  std::vector<VCard> cards;
  std::optional<VCard> card;
  for (const std::string& line : LogicalLines(bytes)) {
    const std::optional<Property> p = ReadProperty(line);
    if (!p) continue;
    if (EqualsNoCase(p->name, "BEGIN") && EqualsNoCase(Trim(p->value), "VCARD")) {
      // A BEGIN inside a card that never ended drops the broken card.
      card.emplace();
    } else if (!card) {
      continue;
    } else if (EqualsNoCase(p->name, "END") && EqualsNoCase(Trim(p->value), "VCARD")) {
      cards.push_back(std::move(*card));
      card.reset();
    } else if (EqualsNoCase(p->name, "N")) {
      const auto parts = DecodedComponents(*p);
      card->last = At(parts, 0);
      card->first = At(parts, 1);
      card->middle = At(parts, 2);
    } else if (EqualsNoCase(p->name, "ADR")) {
      bool work = false, home = false;
      AddressTypes(*p, work, home);
      const bool untyped = !work && !home;
      if ((work && !card->hasBusiness) || ((home || untyped) && !card->hasHome)) {
        const auto parts = DecodedComponents(*p);
        const VCardAddress a{At(parts, 2), At(parts, 3), At(parts, 4), At(parts, 5)};
        if (work && !card->hasBusiness) {
          card->business = a;
          card->hasBusiness = true;
        }
        if ((home || untyped) && !card->hasHome) {
          card->home = a;
          card->hasHome = true;
        }
      }
    }
  }
  return cards;
}

}  // namespace platform::com
