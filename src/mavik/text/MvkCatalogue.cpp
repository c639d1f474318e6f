/*
 * Reads gettext .po text into entries and looks translations up by context, source text and count.
 * Parsing goes line by line: a keyword line starts or extends the current entry, a bare quoted
 * line continues the latest text, and a finished entry goes to the list or, with empty id and
 * context, becomes the header. The header's plural rule is kept as text, tried once while parsing,
 * and evaluated again by a small recursive-descent evaluator whenever a plural entry is looked up.
 */
#include "mavik/text/MvkCatalogue.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A C string literal's contents, escapes read.
std::string unquote(std::string_view s, int line) {
  // The outermost quotes delimit the text, so a lone quote gives b == a and is refused; quotes
  // between them must be escaped, which the loop checks.
  size_t a = s.find('"'), b = s.rfind('"');
  if (a == std::string_view::npos || b == a) fail(line, "a quoted text was expected");
  for (char c : s.substr(b + 1))
    if (!std::isspace(static_cast<unsigned char>(c))) fail(line, "text after the closing quote");
  std::string out;
  for (size_t i = a + 1; i < b; ++i) {
    char c = s[i];
    if (c == '"') fail(line, "an unescaped quote inside a text");
    if (c != '\\') {
      out += c;
      continue;
    }
    // The closing quote sits at b, so a backslash just before it has escaped that quote and the
    // text has no real end.
    if (++i >= b) fail(line, "a text ends with a backslash");
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        fail(line, std::string("unknown escape \\") + s[i]);
    }
  }
  return out;
}

// Evaluates the C expression of a Plural-Forms rule for a count n: the
// operators gettext allows (?:, ||, &&, comparisons, + - * / %, !, parentheses).
class PluralRule {
 public:
  // Keeps a view of the rule, so the string behind text must outlive this object.
  PluralRule(std::string_view text, long n) : s_(text), n_(n) {}

  // Works once per object, because i_ is not rewound. Anything left after a complete expression,
  // such as the second number in "1 2", makes the rule unreadable.
  long value() {
    long v = ternary();
    skip();
    if (i_ != s_.size()) throw std::runtime_error("unreadable plural rule");
    return v;
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // On a match the position moves past op; on a mismatch only blanks are skipped, so callers can
  // try one operator after another.
  bool eat(std::string_view op) {
    skip();
    if (s_.substr(i_, op.size()) != op) return false;
    // "<" must not take the first half of "<=", nor "!" of "!=".
    if (op.size() == 1 && i_ + 1 < s_.size() && s_[i_ + 1] == '=' &&
        std::string_view("<>!=").find(op[0]) != std::string_view::npos)
      return false;
    if ((op == "|" || op == "&") && i_ + 1 < s_.size() && s_[i_ + 1] == op[0]) return false;
    i_ += op.size();
    return true;
  }
  // Both branches are evaluated whatever c is, as evaluating is what moves the position past them.
  // The recursion groups to the right: "n==1 ? 0 : n==2 ? 1 : 2" gives 1 for n = 2.
  long ternary() {
    long c = orOp();
    if (!eat("?")) return c;
    long a = ternary();
    if (!eat(":")) throw std::runtime_error("unreadable plural rule");
    long b = ternary();
    return c ? a : b;
  }
  // The right operand is called before v is looked at: with v first, C++ would short-circuit,
  // leave the operand unread and break the parse. andOp does the same.
  long orOp() {
    long v = andOp();
    while (eat("||")) v = (andOp() || v) ? 1 : 0;
    return v;
  }
  long andOp() {
    long v = equality();
    while (eat("&&")) v = (equality() && v) ? 1 : 0;
    return v;
  }
  // Each level first calls the one that binds tighter, then loops, so equal operators group to the
  // left and a comparison yields 1 or 0 as in C.
  long equality() {
    long v = relation();
    for (;;) {
      if (eat("=="))
        v = v == relation();
      else if (eat("!="))
        v = v != relation();
      else
        return v;
    }
  }
  long relation() {
    long v = additive();
    for (;;) {
      if (eat("<="))
        v = v <= additive();
      else if (eat(">="))
        v = v >= additive();
      else if (eat("<"))
        v = v < additive();
      else if (eat(">"))
        v = v > additive();
      else
        return v;
    }
  }
  long additive() {
    long v = term();
    for (;;) {
      if (eat("+"))
        v += term();
      else if (eat("-"))
        v -= term();
      else
        return v;
    }
  }
  long term() {
    long v = unary();
    for (;;) {
      // The !mul and !div guards stop further eat calls after a match, so one pass consumes a
      // single operator.
      bool mul = eat("*"), div = !mul && eat("/"), mod = !mul && !div && eat("%");
      if (!mul && !div && !mod) return v;
      long r = unary();
      // Integer division by zero is undefined in C++, so it becomes an exception here.
      if ((div || mod) && r == 0) throw std::runtime_error("plural rule divides by zero");
      v = mul ? v * r : div ? v / r : v % r;
    }
  }
  long unary() {
    if (eat("!")) return !unary();
    if (eat("(")) {
      long v = ternary();
      if (!eat(")")) throw std::runtime_error("unreadable plural rule");
      return v;
    }
    skip();
    if (i_ < s_.size() && s_[i_] == 'n') {
      ++i_;
      return n_;
    }
    size_t start = i_;
    long v = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))
      v = v * 10 + (s_[i_++] - '0');
    // No digit was read, so neither a number nor n stands where an operand must.
    if (i_ == start) throw std::runtime_error("unreadable plural rule");
    return v;
  }

  std::string_view s_;
  size_t i_ = 0;
  long n_;
};

}  // namespace

MvkCatalogue MvkCatalogue::parse(std::string_view text) {
  MvkCatalogue cat;
  Entry cur;
  std::string* last = nullptr;  // the text a continuation line adds to
  bool started = false, fuzzyNext = false;
  int startLine = 0;
  // Closes the entry being read, if there is one. It runs before each new entry and once after the
  // last line, as nothing else marks an entry's end.
  auto finish = [&] {
    if (!started) return;
    if (cur.translations.empty()) fail(cur.line, "an entry without msgstr");
    if (cur.id.empty() && cur.context.empty())
      cat.header_ = cur.translations[0];
    else
      cat.entries_.push_back(cur);
    // A fresh entry and a null last keep a stray quoted line from extending an entry already
    // stored.
    cur = Entry{};
    started = false;
    last = nullptr;
  };
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without a final newline end is text.size(), so pos passes it and the loop stops.
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line[0] == '#') {
      if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) fuzzyNext = true;
      continue;  // obsolete entries (#~) and comments
    }
    if (line[0] == '"') {
      if (!last) fail(lineNo, "a continued text with nothing to continue");
      *last += unquote(line, lineNo);
      continue;
    }
    size_t space = line.find_first_of(" \t");
    std::string_view word = line.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? "" : line.substr(space);
    auto begin = [&] {
      finish();
      started = true;
      cur.line = startLine = lineNo;
      // The fuzzy flag comes from a comment above the entry, so it is held until the entry begins
      // and then cleared for the next one.
      cur.fuzzy = fuzzyNext;
      fuzzyNext = false;
    };
    if (word == "msgctxt") {
      begin();
      cur.context = unquote(rest, lineNo);
      last = &cur.context;
    } else if (word == "msgid") {
      // After msgctxt the entry is already open with no id or translation, so msgid joins it;
      // otherwise msgid opens a new one.
      if (!started || !cur.id.empty() || !cur.translations.empty()) begin();
      cur.id = unquote(rest, lineNo);
      last = &cur.id;
    } else if (word == "msgid_plural") {
      if (!started) fail(lineNo, "msgid_plural without msgid");
      cur.idPlural = unquote(rest, lineNo);
      last = &cur.idPlural;
    } else if (word == "msgstr" || word.starts_with("msgstr[")) {
      if (!started) fail(lineNo, "msgstr without msgid");
      size_t index = 0;
      if (word != "msgstr") {
        // For "msgstr[0]", 9 characters long, this takes 1 character from position 7: "0". For a
        // bare "msgstr[" it is empty and refused below.
        std::string_view digits = word.substr(7, word.size() - 8);
        if (word.back() != ']' || digits.empty()) fail(lineNo, "unreadable " + std::string(word));
        index = std::stoul(std::string(digits));
      }
      // Forms must come as 0, 1, 2 without gaps, since their position in translations is their
      // index. A plain msgstr counts as 0, so a second one in the same entry fails too.
      if (index != cur.translations.size()) fail(lineNo, "plural forms out of order");
      cur.translations.push_back(unquote(rest, lineNo));
      // Set anew after each push_back, which may move the strings and leave an older pointer
      // dangling.
      last = &cur.translations.back();
    } else {
      fail(lineNo, "unknown keyword " + std::string(word));
    }
  }
  finish();
  (void)startLine;

  std::string rule = cat.header("Plural-Forms");
  if (!rule.empty()) {
    size_t np = rule.find("nplurals="),
           pl = rule.find("plural=", np == std::string::npos ? 0 : np + 9);
    if (np == std::string::npos || pl == std::string::npos)
      throw std::runtime_error("unreadable Plural-Forms: " + rule);
    cat.nplurals_ = std::atoi(rule.c_str() + np + 9);
    // From "nplurals=2; plural=(n != 1);" this leaves "(n != 1)" once the semicolon is cut.
    std::string expr = rule.substr(pl + 7);
    if (size_t semi = expr.find(';'); semi != std::string::npos) expr.resize(semi);
    cat.plural_ = expr;
    if (cat.nplurals_ < 1) throw std::runtime_error("unreadable Plural-Forms: " + rule);
    PluralRule(cat.plural_, 1).value();  // throws now on a rule that can not be read
  }
  return cat;
}

std::optional<MvkCatalogue> MvkCatalogue::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "can not be read";
    return std::nullopt;
  }
  // The file is opened in binary mode, so Windows line ends arrive unchanged and parse strips the
  // '\r'.
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return parse(text.str());
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

const MvkCatalogue::Entry* MvkCatalogue::findEntry(std::string_view context,
                                                   std::string_view id) const {
  // A linear search in file order: of duplicate entries the first wins.
  for (auto& e : entries_)
    if (e.context == context && e.id == id) return &e;
  return nullptr;
}

const std::string* MvkCatalogue::find(std::string_view context, std::string_view id, long n) const {
  const Entry* e = findEntry(context, id);
  if (!e || e->fuzzy) return nullptr;
  // An entry without msgid_plural has the single form 0, whatever n is. A form the entry doesn't
  // list gives null below.
  size_t form = e->idPlural.empty() ? 0 : static_cast<size_t>(pluralIndex(n));
  if (form >= e->translations.size() || e->translations[form].empty()) return nullptr;
  return &e->translations[form];
}

std::string MvkCatalogue::header(std::string_view field) const {
  // The colon keeps "Language" from matching a "Language-Team:" line. The match is case-sensitive
  // and must start the line.
  std::string key = std::string(field) + ":";
  size_t pos = 0;
  while (pos < header_.size()) {
    size_t end = header_.find('\n', pos);
    if (end == std::string::npos) end = header_.size();
    std::string_view line(header_.data() + pos, end - pos);
    if (line.starts_with(key)) {
      line.remove_prefix(key.size());
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      return std::string(line);
    }
    pos = end + 1;
  }
  return "";
}

int MvkCatalogue::pluralIndex(long n) const {
  // With the default rule n = 1 gives form 0 and n = 5 gives form 1. A result outside 0 to
  // nplurals_ - 1 falls back to form 0.
  long v = PluralRule(plural_, n).value();
  return v < 0 || v >= nplurals_ ? 0 : static_cast<int>(v);
}
