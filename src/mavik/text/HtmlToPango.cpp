/*
 * Converts HTML in one pass from left to right, keeping the markup balanced whatever the input.
 * convert hands each '<' to tagAt and each '&' to entityAt; when either finds nothing well-formed,
 * that one character is escaped and the scan goes on behind it. Opening tags that are understood
 * go on a stack of Open records, which closing tags and the end of the input unwind. Attribute
 * values are decoded while parsing, so text taken from them must be checked or escaped again
 * before it is written.
 */
#include "mavik/text/HtmlToPango.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The cast matters here and in the calls below: the bytes of non-ASCII UTF-8 are negative where
// char is signed, and the cctype functions are undefined for those.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes one to four bytes, with six bits in each continuation byte: U+00A0 becomes C2 A0. The
// range is not checked here; entityAt rejects or drops surrogates and values above 0x10FFFF first.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A character reference at s[i] ('&'): its decoded text and length, or none.
std::optional<std::pair<std::string, size_t>> entityAt(std::string_view s, size_t i) {
  size_t semi = s.find(';', i + 1);
  // The limit leaves at most 11 characters for the name, so a plain '&' is not paired with a
  // semicolon far along in the sentence.
  if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
  std::string_view name = s.substr(i + 1, semi - i - 1);
  size_t len = semi - i + 1;
  static const std::pair<std::string_view, std::string_view> named[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00A0"}};
  for (auto& [n, v] : named)
    if (name == n) return std::make_pair(std::string(v), len);
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  // For "#x41" the digits are "41" and cp becomes 4 * 16 + 1 = 65, the letter A; "#65" gives the
  // same in base 10.
  bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t cp = 0;
  for (char c : digits) {
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : hex && std::isxdigit(static_cast<unsigned char>(c))
                ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                : -1;
    if (v < 0) return std::nullopt;
    cp = cp * (hex ? 16 : 10) + v;
    // Tested after each digit, so cp is at most 0x10FFFF before the next multiplication and can
    // not overflow 32 bits, however many zeros lead.
    if (cp > 0x10FFFF) return std::nullopt;
  }
  // Characters markup cannot carry are dropped.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || (cp < 0x20 && cp != '\t' && cp != '\n'))
    return std::make_pair(std::string(), len);
  std::string out;
  appendUtf8(out, cp);
  return std::make_pair(out, len);
}

std::string decodeEntities(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (auto e = entityAt(s, i)) {
        out += e->first;
        // One less than the length, as the loop's ++i takes the last character. The decoded text
        // is not scanned again: "&amp;lt;" gives "&lt;", not "<".
        i += e->second - 1;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded
  size_t length = 0;
};

// A complete tag at s[i] ('<'), or none when the '<' does not open one.
std::optional<Tag> tagAt(std::string_view s, size_t i) {
  Tag tag;
  size_t p = i + 1;
  if (p < s.size() && s[p] == '/') tag.closing = true, ++p;
  size_t start = p;
  while (p < s.size() && isNameChar(s[p])) ++p;
  // A name must start with a letter, so "<3" and "< b" stay text.
  if (p == start || !std::isalpha(static_cast<unsigned char>(s[start]))) return std::nullopt;
  tag.name = lower(s.substr(start, p - start));
  auto skipSpace = [&] {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
  };
  // Each turn reads one attribute. Both exits leave p on the '>', and "/>" counts the same as ">",
  // so "<br/>" equals "<br>".
  for (;;) {
    skipSpace();
    if (p >= s.size()) return std::nullopt;
    if (s[p] == '>') break;
    if (s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>') {
      ++p;
      break;
    }
    size_t nameStart = p;
    while (p < s.size() && (isNameChar(s[p]) || s[p] == '-' || s[p] == '_')) ++p;
    // Besides refusing stray characters, this makes each turn consume at least one character, so
    // the loop can not stall.
    if (p == nameStart) return std::nullopt;
    std::string attr = lower(s.substr(nameStart, p - nameStart));
    skipSpace();
    // Stays empty for an attribute without '='.
    std::string value;
    if (p < s.size() && s[p] == '=') {
      ++p;
      skipSpace();
      if (p >= s.size()) return std::nullopt;
      if (s[p] == '\'' || s[p] == '"') {
        char quote = s[p++];
        // Searching for the matching quote lets a value contain '>' or the other kind of quote
        // without ending the tag.
        size_t end = s.find(quote, p);
        if (end == std::string_view::npos) return std::nullopt;
        value = decodeEntities(s.substr(p, end - p));
        p = end + 1;
      } else {
        size_t vs = p;
        while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])) && s[p] != '>' &&
               s[p] != '<' && s[p] != '\'' && s[p] != '"')
          ++p;
        if (p == vs) return std::nullopt;
        value = decodeEntities(s.substr(vs, p - vs));
      }
    }
    tag.attributes.emplace_back(std::move(attr), std::move(value));
  }
  tag.length = p - i + 1;
  return tag;
}

// The first of repeated attributes wins. The pointer leads into tag and is valid only as long as
// tag is.
const std::string* attribute(const Tag& tag, std::string_view name) {
  for (auto& [n, v] : tag.attributes)
    if (n == name) return &v;
  return nullptr;
}

// Accepts exactly "#rrggbb". convert writes the colour into the markup unescaped and relies on
// this check to keep quotes and brackets out.
bool isHexColor(const std::string& v) {
  return v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// "+4", "-2", "20": the sign says relative.
std::optional<std::pair<double, bool>> parseSize(const std::string& v) {
  if (v.empty()) return std::nullopt;
  size_t p = 0;
  bool relative = v[0] == '+' || v[0] == '-';
  if (relative) ++p;
  // Needs one to four digits after the sign; a lone "+" or "12345" is no size, and the attribute
  // is then ignored.
  if (p >= v.size() || v.size() - p > 4) return std::nullopt;
  double n = 0;
  for (; p < v.size(); ++p) {
    if (!std::isdigit(static_cast<unsigned char>(v[p]))) return std::nullopt;
    n = n * 10 + (v[p] - '0');
  }
  return std::make_pair(v[0] == '-' ? -n : n, relative);
}

// What it takes to close an element and open it again; size is the font size in pixels in force
// inside it.
struct Open {
  std::string name, open, close;
  double size;
};

}  // namespace

// Works byte by byte, which leaves UTF-8 intact: the bytes of multi-byte characters are all 0x80
// or above and match none of the cases.
std::string HtmlToPango::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlToPango::convert(std::string_view s, double baseSize, double pointScale) {
  std::string out;
  out.reserve(s.size() + 32);
  std::vector<Open> stack;
  auto currentSize = [&] { return stack.empty() ? baseSize : stack.back().size; };

  auto openTag = [&](const Tag& tag) -> std::optional<Open> {
    const std::string& n = tag.name;
    if (n == "u" || n == "b" || n == "i")
      return Open{n, "<" + n + ">", "</" + n + ">", currentSize()};
    if (n != "font") return std::nullopt;
    // A font tag without a usable attribute still yields a bare span, so that its closing tag
    // finds its own stack entry rather than an outer font's.
    Open o{n, "<span", "</span>", currentSize()};
    if (auto* c = attribute(tag, "color"); c && isHexColor(*c))
      o.open += " foreground=\"" + *c + "\"";
    if (auto* z = attribute(tag, "size")) {
      if (auto sz = parseSize(*z)) {
        // With a current size of 20 and a pointScale of 2, "+4" gives 28 and "10" gives 20.
        double px = sz->second ? o.size + sz->first * pointScale : sz->first * pointScale;
        o.size = std::max(1.0, px);
        // Pango takes a bare number in 1024ths, so 28 is written as 28672.
        o.open += " size=\"" + std::to_string(std::lround(o.size * 1024)) + "\"";
      }
    }
    if (auto* f = attribute(tag, "face"); f && !f->empty())
      o.open += " font_family=\"" + escape(*f) + "\"";
    o.open += ">";
    return o;
  };

  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '<') {
      auto tag = tagAt(s, i);
      if (!tag) {
        out += "&lt;";
        continue;
      }
      i += tag->length - 1;
      if (tag->name == "br") {
        out += '\n';
      } else if (!tag->closing) {
        // A tag openTag does not know gives nothing and is not pushed; the text inside it is still
        // converted.
        if (auto o = openTag(*tag)) {
          out += o->open;
          stack.push_back(std::move(*o));
        }
      } else {
        // Closing an element closes what was opened inside it and opens it again after.
        auto it = std::find_if(stack.rbegin(), stack.rend(),
                               [&](const Open& o) { return o.name == tag->name; });
        // Nothing of that name is open, so writing a closing tag would unbalance the markup.
        if (it == stack.rend()) continue;
        // Turns the reverse position into an index. With font, b, i open and "</b>" read, the
        // distance is 1 and at is 3 - 1 - 1 = 1; the output is "</i></b><i>".
        size_t at = stack.size() - 1 - static_cast<size_t>(it - stack.rbegin());
        for (size_t k = stack.size(); k-- > at;) out += stack[k].close;
        // Copied before resize drops them. Reopened elements keep the opening text and size worked
        // out the first time, so a relative font size is not added twice.
        std::vector<Open> inner(stack.begin() + at + 1, stack.end());
        stack.resize(at);
        for (auto& o : inner) {
          out += o.open;
          stack.push_back(o);
        }
      }
    } else if (c == '&') {
      if (auto e = entityAt(s, i)) {
        // Decoded and escaped anew because Pango's parser knows only the five basic named
        // entities: "&nbsp;" goes out as the character itself, "&lt;" as "&lt;" again.
        out += escape(e->first);
        i += e->second - 1;
      } else {
        out += "&amp;";
      }
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else {
      out += c;
    }
  }
  // Closes what the input left open, innermost first.
  for (size_t k = stack.size(); k-- > 0;) out += stack[k].close;
  return out;
}
