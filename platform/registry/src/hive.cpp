// The text form of a hive: writing and strict parsing.
#include "hive.h"

#include <cstdio>

#include "platform/wtext.h"

namespace platform::registry {

// The returned pointer is borrowed from the child's shared_ptr. Code that must keep the key alive
// after it leaves the tree has to hold the shared_ptr itself.
Key* Key::FindChild(std::u16string_view child) const {
  for (const auto& c : children)
    if (WideEqualsNoCase(c->name, child)) return c.get();
  return nullptr;
}

// The pointer goes into the `values` vector, so adding or erasing a value can leave it dangling.
Value* Key::FindValue(std::u16string_view value_name) {
  for (auto& v : values)
    if (WideEqualsNoCase(v.name, value_name)) return &v;
  return nullptr;
}

namespace {

constexpr std::string_view kHeader = "qarn-registry 1";
constexpr char kHex[] = "0123456789abcdef";

void Quote(std::u16string_view text, std::string* out) {
  out->push_back('"');
  for (char16_t c : text) {
    if (c == u'\\') {
      *out += "\\\\";
    } else if (c == u'"') {
      *out += "\\\"";
    } else if (c >= 0x20 && c <= 0x7E) {
      out->push_back(static_cast<char>(c));
    } else {
      *out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(c >> shift) & 0xF]);
    }
  }
  out->push_back('"');
}

// The types are REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ. A string value with an odd number of bytes
// has no whole last unit, so it goes out as hex and loses nothing; empty data counts as text.
bool IsText(const Value& v) {
  return (v.type == 1 || v.type == 2 || v.type == 7) && v.data.size() % 2 == 0;
}

void WriteKey(const Key& key, const std::u16string& path, std::string* out) {
  *out += "key ";
  Quote(path, out);
  out->push_back('\n');
  for (const Value& v : key.values) {
    *out += "value ";
    Quote(v.name, out);
    *out += ' ' + std::to_string(v.type) + ' ';
    if (IsText(v)) {
      std::u16string units;
      // Low byte first, the order in which ReadHive splits the units again: bytes E9 00 join to
      // 0x00E9.
      for (std::size_t i = 0; i < v.data.size(); i += 2)
        units.push_back(static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8)));
      *out += "text:";
      Quote(units, out);
    } else {
      *out += "hex:";
      for (std::uint8_t b : v.data) {
        out->push_back(kHex[b >> 4]);
        out->push_back(kHex[b & 0xF]);
      }
    }
    out->push_back('\n');
  }
  // The root's path is empty, so its children get their bare name without a leading backslash,
  // which MakePath would refuse as an empty part.
  for (const auto& child : key.children)
    WriteKey(*child, path.empty() ? child->name : path + u"\\" + child->name, out);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cursor over one line.
struct Line {
  std::string_view rest;

  // Consumes `word` only on a full match. On a mismatch the cursor stays put, so ReadHive can try
  // "value " after "key ".
  bool Word(std::string_view word) {
    if (rest.substr(0, word.size()) != word) return false;
    rest.remove_prefix(word.size());
    return true;
  }
  // On failure the cursor and `out` may be left part-way, so the caller has to give up the line.
  // Reaching the end without a closing quote is a failure.
  bool Quoted(std::u16string* out) {
    if (!Word("\"")) return false;
    while (!rest.empty()) {
      char c = rest.front();
      rest.remove_prefix(1);
      if (c == '"') return true;
      if (c == '\\') {
        if (rest.empty()) return false;
        char e = rest.front();
        rest.remove_prefix(1);
        if (e == '\\' || e == '"') {
          out->push_back(static_cast<char16_t>(e));
        } else if (e == 'u') {
          if (rest.size() < 4) return false;
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            int d = HexDigit(rest[i]);
            if (d < 0) return false;
            unit = unit << 4 | static_cast<unsigned>(d);
          }
          rest.remove_prefix(4);
          out->push_back(static_cast<char16_t>(unit));
        } else {
          return false;
        }
      } else if (c >= 0x20 && c <= 0x7E) {
        out->push_back(static_cast<char16_t>(c));
      } else {
        return false;
      }
    }
    return false;
  }
  bool Number(std::uint32_t* out) {
    std::uint64_t n = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      n = n * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
      // Checked at every digit, so `n` stays below 2^32 before each multiplication and cannot
      // overflow its 64 bits; 4294967296 is refused at its last digit.
      if (n > 0xFFFFFFFFu) return false;
      ++digits;
    }
    if (digits == 0) return false;
    rest.remove_prefix(digits);
    *out = static_cast<std::uint32_t>(n);
    return true;
  }
  // Takes the whole rest of the line, so the caller needs no check for trailing text. An empty
  // rest is valid and gives no bytes; "b4" gives 11 << 4 | 4 = 180.
  bool Hex(std::vector<std::uint8_t>* out) {
    if (rest.size() % 2) return false;
    for (std::size_t i = 0; i < rest.size(); i += 2) {
      int hi = HexDigit(rest[i]), lo = HexDigit(rest[i + 1]);
      if (hi < 0 || lo < 0) return false;
      out->push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    rest = {};
    return true;
  }
};

// The key at `path` below `root`, created with its parents when missing;
// null for a path with an empty part or more than kMaxKeyDepth parts.
Key* MakePath(Key* root, std::u16string_view path) {
  Key* key = root;
  if (path.empty()) return key;
  std::size_t start = 0;
  for (std::size_t depth = 1;; ++depth) {
    if (depth > kMaxKeyDepth) return nullptr;
    std::size_t end = path.find(u'\\', start);
    std::u16string_view part =
        path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    // Catches a leading, doubled or trailing backslash. Keys made for earlier parts stay in the
    // tree, which is harmless because ReadHive then drops the whole tree.
    if (part.empty()) return nullptr;
    // The lookup ignores letter case, so the spelling that came first in the text is kept.
    Key* child = key->FindChild(part);
    if (!child) {
      auto made = std::make_shared<Key>();
      made->name = std::u16string(part);
      made->parent = key;
      child = made.get();
      key->children.push_back(std::move(made));
    }
    key = child;
    if (end == std::u16string_view::npos) return key;
    start = end + 1;
  }
}

}  // namespace

std::string WriteHive(const Key& root) {
  std::string out(kHeader);
  out.push_back('\n');
  WriteKey(root, u"", &out);
  return out;
}

std::shared_ptr<Key> ReadHive(std::string_view text) {
  auto root = std::make_shared<Key>();
  Key* current = nullptr;
  bool header = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The last line may lack its LF; then everything left is consumed.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (!header) {
      // Nothing may come before the header, not even a blank line or a "#" line, since those are
      // skipped only further down.
      if (raw != kHeader) return nullptr;
      header = true;
      continue;
    }
    if (raw.empty() || raw.front() == '#') continue;
    Line line{raw};
    if (line.Word("key ")) {
      std::u16string path;
      if (!line.Quoted(&path) || !line.rest.empty()) return nullptr;
      // A path listed twice leads to the same key, so later values join the earlier ones.
      current = MakePath(root.get(), path);
      if (!current) return nullptr;
    } else if (line.Word("value ")) {
      Value v;
      if (!current || !line.Quoted(&v.name) || !line.Word(" ") || !line.Number(&v.type) ||
          !line.Word(" "))
        return nullptr;
      if (line.Word("text:")) {
        std::u16string units;
        if (!line.Quoted(&units) || !line.rest.empty()) return nullptr;
        for (char16_t u : units) {
          v.data.push_back(static_cast<std::uint8_t>(u & 0xFF));
          v.data.push_back(static_cast<std::uint8_t>(u >> 8));
        }
      } else if (!line.Word("hex:") || !line.Hex(&v.data)) {
        return nullptr;
      }
      // Names differing only in letter case clash: "x" and then "X" under one key refuses the
      // text.
      if (current->FindValue(v.name)) return nullptr;
      current->values.push_back(std::move(v));
    } else {
      return nullptr;
    }
  }
  // Only an empty text gets here without a header.
  return header ? root : nullptr;
}

}  // namespace platform::registry
