// The help viewer's page reader: the small part of HTML the help pages use,
// read forgivingly (a page is shown as far as it can be read; nothing in it
// stops the reader).
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/helpview.h"
#include "platform/wtext.h"

namespace platform::shell {
namespace {

// ASCII letters only, whatever the locale; bytes of UTF-8 sequences pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The no-break space (0xA0) is left out on purpose of folding: text from "&nbsp;" is kept as
// written, not merged with its neighbours.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

void AppendCodePoint(std::u16string* out, std::uint32_t cp) {
  // Zero, surrogate halves and values past the Unicode range become the replacement character, so
  // the output stays well-formed UTF-16.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp >= 0x10000) {
    // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and
    // lower ten bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

// Decodes the entities of a piece of text; an unknown or unfinished one
// stays as written.
std::u16string Decode(std::string_view raw) {
  std::u16string out;
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    // Converts everything up to the next "&" in one go. Cutting there cannot split a UTF-8
    // sequence, as "&" is a single byte that never occurs inside one.
    out += platform::FromUtf8(raw.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
    if (amp == std::string_view::npos) break;
    const std::size_t semi = raw.find(';', amp);
    i = amp + 1;
    // A name of more than 9 characters is taken for ordinary text with a semicolon further on. As
    // i already stands after the "&", only that sign is written and the rest is read again as
    // text.
    if (semi == std::string_view::npos || semi - amp > 10) {
      out.push_back(u'&');
      continue;
    }
    // Lowering the case lets "&AMP;" and "&#X41;" be read too.
    const std::string name = LowerAscii(raw.substr(amp + 1, semi - amp - 1));
    std::uint32_t cp = 0;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name == "nbsp") cp = 0xA0;
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string digits = name.substr(hex ? 2 : 1);
      bool ok = !digits.empty();
      std::uint32_t v = 0;
      for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        // Testing v before it grows keeps the sum within 32 bits: at most 0x10FFFF * 16 + 15.
        if (d < 0 || v > 0x10FFFF) {
          ok = false;
          break;
        }
        v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      // Zero marks an unknown entity below, so a written "&#0;" is turned into the replacement
      // character here.
      if (ok) cp = v == 0 ? 0xFFFD : v;
    }
    if (cp == 0) {
      out.push_back(u'&');
      continue;
    }
    AppendCodePoint(&out, cp);
    i = semi + 1;
  }
  return out;
}

struct Tag {
  std::string name;  // lower case, without '/'
  bool closing = false;
  std::string href;
};

// Reads the tag between '<' and '>' (both excluded).
Tag ReadTag(std::string_view body) {
  Tag t;
  std::size_t i = 0;
  if (i < body.size() && body[i] == '/') {
    t.closing = true;
    ++i;
  }
  const std::size_t start = i;
  while (i < body.size() && body[i] != ' ' && body[i] != '\t' && body[i] != '\n' && body[i] != '\r' &&
         body[i] != '/' && body[i] != '>')
    ++i;
  t.name = LowerAscii(body.substr(start, i - start));
  // Attributes: only href matters.
  while (i < body.size()) {
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r' || body[i] == '/'))
      ++i;
    const std::size_t nameStart = i;
    while (i < body.size() && body[i] != '=' && body[i] != ' ' && body[i] != '\t' && body[i] != '\n' && body[i] != '\r')
      ++i;
    const std::string attr = LowerAscii(body.substr(nameStart, i - nameStart));
    std::string value;
    if (i < body.size() && body[i] == '=') {
      ++i;
      if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
        const char quote = body[i++];
        // A quote that is never closed takes the rest of the tag. That puts i one past the end,
        // which is why the loops test i against the size before reading.
        const std::size_t end = std::min(body.find(quote, i), body.size());
        value = std::string(body.substr(i, end - i));
        i = end + 1;
      } else {
        const std::size_t vs = i;
        while (i < body.size() && body[i] != ' ' && body[i] != '\t' && body[i] != '\n' && body[i] != '\r') ++i;
        value = std::string(body.substr(vs, i - vs));
      }
    }
    if (attr == "href") t.href = value;
    // Moves on when neither a name nor "=" was read, so the loop cannot stand still.
    if (attr.empty() && i == nameStart) ++i;
  }
  return t;
}

// "h2" gives 2; 0 means the tag is no heading, as for "hr".
int HeadingLevel(const std::string& name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

// Turns the page into blocks of runs in one pass: Text adds characters to the last block, and
// OnTag changes the state that later text takes on. Read moves the page out, so one Reader serves
// one page.
class Reader {
 public:
  HelpPage Read(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
      const std::size_t lt = html.find('<', i);
      // Text before the tag goes in first, so it still gets the link and boldness that held before
      // the tag.
      Text(html.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i));
      if (lt == std::string_view::npos) break;
      if (html.substr(lt, 4) == "<!--") {
        // A comment may hold "<" and ">", so it is skipped by its own end mark; one without an end
        // hides the rest of the page.
        const std::size_t end = html.find("-->", lt + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t gt = html.find('>', lt + 1);
      if (gt == std::string_view::npos) break;  // an unfinished tag ends the page
      const Tag tag = ReadTag(html.substr(lt + 1, gt - lt - 1));
      i = gt + 1;
      if (!tag.closing && (tag.name == "head" || tag.name == "script" || tag.name == "style" || tag.name == "title")) {
        // Skipped whole up to its end tag; the title is kept.
        const std::string close = "</" + tag.name;
        std::size_t end = i;
        while (end < html.size()) {
          end = html.find('<', end);
          if (end == std::string_view::npos) break;
          // Other "<" signs, as in a script's comparisons, are stepped over. Only the start of the
          // end tag is compared, so "</script >" matches too.
          if (LowerAscii(html.substr(end, close.size())) == close) break;
          ++end;
        }
        if (end == std::string_view::npos) end = html.size();
        if (tag.name == "title") page_.title = Fold(Decode(html.substr(i, end - i)));
        if (tag.name == "head") {
          // The title lies inside the head.
          const std::string head = LowerAscii(html.substr(i, end - i));
          // Each search starts where the last ended, and a miss is handed on to t2.
          const std::size_t t0 = head.find("<title");
          const std::size_t t1 = t0 == std::string::npos ? t0 : head.find('>', t0);
          const std::size_t t2 = t1 == std::string::npos ? t1 : head.find("</title", t1);
          // Offsets found in the lower-cased copy also hold in html, as lowering keeps the length.
          // For "<title>Map</title>" t1 = 6 and t2 = 10, so 10 - 6 - 1 = 3 bytes are taken, in
          // their written case.
          if (t2 != std::string::npos) page_.title = Fold(Decode(html.substr(i + t1 + 1, t2 - t1 - 1)));
        }
        const std::size_t gt2 = end < html.size() ? html.find('>', end) : std::string_view::npos;
        i = gt2 == std::string_view::npos ? html.size() : gt2 + 1;
        continue;
      }
      OnTag(tag);
    }
    // Closes the last block before the title is sought, so an empty heading left open is gone by
    // then.
    EndBlock();
    if (page_.title.empty()) {
      for (const HelpBlock& b : page_.blocks)
        if (b.kind == HelpBlock::Kind::kHeading) {
          for (const HelpRun& r : b.runs) page_.title += r.text;
          break;
        }
    }
    return std::move(page_);
  }

 private:
  // Makes each stretch of white space one space and drops it at both ends: "  Map \n Help " gives
  // "Map Help".
  static std::u16string Fold(const std::u16string& s) {
    std::u16string out;
    for (char16_t c : s) {
      if (IsSpace(c)) {
        if (!out.empty() && out.back() != u' ') out.push_back(u' ');
      } else {
        out.push_back(c);
      }
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
  }

  void Text(std::string_view raw) {
    if (raw.empty()) return;
    const std::u16string text = Decode(raw);
    for (char16_t c : text) {
      if (IsSpace(c)) {
        // Only noted, and written when another character follows, so a block never ends in a
        // space. The note outlasts the call, which keeps the space in "Open <b>Maps</b>".
        pendingSpace_ = true;
        continue;
      }
      // White space alone never gets here and so opens no block; StartBlock also forgets a space
      // noted before it.
      if (!open_) StartBlock(HelpBlock::Kind::kParagraph, 0, 0);
      HelpBlock& b = page_.blocks.back();
      const bool bold = bold_ > 0 || b.kind == HelpBlock::Kind::kHeading;
      // A run has one link and one boldness, so a change in either starts a new one. A space
      // between two runs goes to the later: "Open" and then " Maps".
      if (b.runs.empty() || b.runs.back().href != href_ || b.runs.back().bold != bold) {
        b.runs.push_back({u"", href_, bold});
        if (pendingSpace_ && b.runs.size() > 1) b.runs.back().text.push_back(u' ');
      } else if (pendingSpace_ && !b.runs.back().text.empty()) {
        b.runs.back().text.push_back(u' ');
      }
      pendingSpace_ = false;
      b.runs.back().text.push_back(c);
    }
  }

  void StartBlock(HelpBlock::Kind kind, int level, int number) {
    EndBlock();
    HelpBlock b;
    b.kind = kind;
    b.level = level;
    b.number = number;
    page_.blocks.push_back(std::move(b));
    open_ = true;
    pendingSpace_ = false;
  }

  void EndBlock() {
    // Blocks without text are dropped, except list items, which keep their place and number. While
    // open_ is set, the open block is the last one.
    if (open_ && page_.blocks.back().runs.empty() && page_.blocks.back().kind != HelpBlock::Kind::kItem)
      page_.blocks.pop_back();
    open_ = false;
    pendingSpace_ = false;
  }

  // Paragraph tags and line breaks only close the block; the next text opens a paragraph itself.
  // Unknown tags change nothing, and their text is still read.
  void OnTag(const Tag& tag) {
    const std::string& n = tag.name;
    if (const int level = HeadingLevel(n)) {
      if (tag.closing) EndBlock();
      else StartBlock(HelpBlock::Kind::kHeading, level, 0);
    } else if (n == "p" || n == "div" || n == "br") {
      // <br> starts a fresh paragraph of the same kind of text.
      EndBlock();
    } else if (n == "ul" || n == "ol") {
      EndBlock();
      if (tag.closing) {
        if (!lists_.empty()) lists_.pop_back();
      } else if (lists_.size() < 8) {
        lists_.push_back(n == "ol" ? 1 : 0);
      }
    } else if (n == "li") {
      if (tag.closing) {
        EndBlock();
        return;
      }
      int number = 0;
      // An <ol> starts at 1, so its items get 1, 2 and so on; a <ul> holds 0 and its items stay
      // unnumbered.
      if (!lists_.empty() && lists_.back() > 0) number = lists_.back()++;
      // An item outside any list is given level 1.
      StartBlock(HelpBlock::Kind::kItem, std::max<int>(1, static_cast<int>(lists_.size())), number);
    } else if (n == "a") {
      // The link stays in force across blocks until the next <a> or </a>. Entities are decoded,
      // since an address may contain "&amp;".
      href_ = tag.closing ? std::u16string() : Decode(tag.href);
    } else if (n == "b" || n == "strong") {
      // Counted, so that text in nested <b> and <strong> stays bold until both close; a stray end
      // tag cannot take it below 0.
      bold_ = std::max(0, bold_ + (tag.closing ? -1 : 1));
    }
  }

  HelpPage page_;
  bool open_ = false;
  bool pendingSpace_ = false;
  int bold_ = 0;
  std::u16string href_;
  std::vector<int> lists_;  // next number of each open <ol>, 0 for a <ul>
};

}  // namespace

HelpPage ParseHelpPage(std::string_view html) { return Reader().Read(html); }

std::vector<std::u16string> HelpPageLinks(const HelpPage& page) {
  std::vector<std::u16string> out;
  for (const HelpBlock& b : page.blocks) {
    // One link may be several runs (bold inside it, say).
    const std::u16string* previous = nullptr;
    for (const HelpRun& r : b.runs) {
      // Neighbouring runs with the same target count as one link. Plain text between them resets
      // the comparison, so two links to one page are then listed twice.
      if (!r.href.empty() && (!previous || *previous != r.href)) out.push_back(r.href);
      previous = &r.href;
    }
  }
  return out;
}

// Gives the bare file name of a page in the same folder: "file:palm.html#top" gives "palm.html".
// Links within the page ("#top"), paths and other schemes give an empty text, as what is left is
// empty or holds a separator or colon.
std::u16string HelpLinkPage(std::u16string_view href) {
  std::u16string_view page = href.substr(0, href.find(u'#'));
  if (page.substr(0, 5) == u"file:") page = page.substr(5);
  if (page.empty() || page == u"." || page == u".." || page.find_first_of(u"\\/:") != std::u16string_view::npos)
    return {};
  return std::u16string(page);
}

}  // namespace platform::shell
