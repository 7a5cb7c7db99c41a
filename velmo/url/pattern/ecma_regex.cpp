/*
 * Rewrites an ECMAScript regular expression, with its Unicode rules and class set operations, into
 * the syntax of the matching engine, and counts its capture groups. Translator makes one pass over
 * the source: run() handles groups, quantifiers and assertions and appends to out_, while escape()
 * and character_class() return pieces for it to place. Both read from the shared position pos_ and
 * leave it after what they took. The first error ends the translation with a message that quotes
 * the pattern. Class set operations become lookaheads in front of a one-character match.
 */
#include "velmo/url/pattern/ecma_regex.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "velmo/url/pattern/utf8.h"

namespace velmo::url {

namespace {

// ECMAScript's "." excludes exactly the four line terminators; no engine newline mode says so.
constexpr std::string_view kDot = "[^\\n\\r\\x{2028}\\x{2029}]";
// The inline flag lets "." match line terminators too, whatever options the engine runs with.
// Negated classes need this, since "[^a]" matches a newline.
constexpr std::string_view kAnyChar = "(?s:.)";
// ECMAScript's \s: the white space and line terminator code points.
constexpr std::string_view kSpaceBody =
    "\\t\\n\\x{B}\\f\\r\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}";

// Writing a code point as a number means it can't act as syntax in the output: an escaped "-"
// becomes \x{2D}, which is never a range sign. The longest result, \x{10FFFF}, fits the buffer.
std::string hex_escape(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(cp));
  return buffer;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// These may follow a backslash anywhere and then stand for themselves; other punctuation may not
// be escaped outside a class.
bool is_syntax_char(char c) {
  switch (c) {
    case '^':
    case '$':
    case '\\':
    case '.':
    case '*':
    case '+':
    case '?':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '|':
    case '/': return true;
    default: return false;
  }
}
bool is_class_reserved_punctuator(char c) {
  switch (c) {
    case '&':
    case '-':
    case '!':
    case '#':
    case '%':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '@':
    case '`':
    case '~': return true;
    default: return false;
  }
}
// Two of the same in a row are reserved inside a class, so "[!!]" is an error while "[!]" is fine.
bool is_double_punctuator_char(char c) {
  switch (c) {
    case '&':
    case '!':
    case '#':
    case '$':
    case '%':
    case '*':
    case '+':
    case ',':
    case '.':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '^':
    case '`':
    case '~': return true;
    default: return false;
  }
}

// One class operand: either a single code point (which may end a range), a piece of class
// body, or a whole expression that matches one code point.
struct ClassItem {
  // cp has a meaning only for code_point, text only for the other two. A body such as \d can sit
  // inside brackets next to other members; an expression such as [^...] can't, and has to become
  // an alternative.
  enum class Kind { code_point, body, expression } kind;
  char32_t cp = 0;
  std::string text;
};

class Translator {
 public:
  explicit Translator(std::string_view src) : src_(src) {}

  PatternResult<TranslatedRegexp> run() {
    struct Open {
      bool quantifiable;
    };
    // One entry for each group still open, telling whether a quantifier may follow its ")".
    // Lookaheads and lookbehinds may not be repeated.
    std::vector<Open> open;
    // True only when the output ends in something that can be repeated. It starts false, so a
    // leading "*" is refused.
    bool can_quantify = false;
    while (pos_ < src_.size()) {
      const char c = src_[pos_];
      switch (c) {
        case '|':
        case '^':
        case '$':
          out_ += c;
          ++pos_;
          can_quantify = false;
          break;
        case '.':
          out_ += kDot;
          ++pos_;
          can_quantify = true;
          break;
        case '(': {
          ++pos_;
          bool quantifiable = true;
          if (peek() == '?') {
            ++pos_;
            const char k = peek();
            if (k == ':' || k == '=' || k == '!') {
              out_ += "(?";
              out_ += k;
              ++pos_;
              quantifiable = k == ':';
            } else if (k == '<' && (peek(1) == '=' || peek(1) == '!')) {
              out_ += "(?<";
              out_ += peek(1);
              pos_ += 2;
              quantifiable = false;
            } else if (k == '<') {
              ++pos_;
              auto name = group_name();
              if (!name) return std::unexpected(name.error());
              out_ += "(?<" + *name + ">";
              ++groups_;
            } else {
              // Other "(?" forms, such as inline flags, are refused here so that the engine never
              // gets to read them its own way.
              return error("invalid group");
            }
          } else {
            out_ += '(';
            ++groups_;
          }
          open.push_back({quantifiable});
          can_quantify = false;
          break;
        }
        case ')':
          if (open.empty()) return error("unmatched ')'");
          can_quantify = open.back().quantifiable;
          open.pop_back();
          out_ += ')';
          ++pos_;
          break;
        case '[': {
          auto cls = character_class();
          if (!cls) return std::unexpected(cls.error());
          out_ += *cls;
          can_quantify = true;
          break;
        }
        case '\\': {
          ++pos_;
          const char e = peek();
          if (e == 'b' || e == 'B') {
            out_ += '\\';
            out_ += e;
            ++pos_;
            can_quantify = false;
            break;
          }
          if (e >= '1' && e <= '9') {
            // All the digits belong to the number, so "\12" becomes \g{12}, a form that can't be
            // taken for an octal escape.
            std::string number;
            while (is_digit(peek())) number += src_[pos_++];
            out_ += "\\g{" + number + "}";
          } else if (e == 'k') {
            ++pos_;
            if (peek() != '<') return error("invalid named reference");
            ++pos_;
            auto name = group_name();
            if (!name) return std::unexpected(name.error());
            out_ += "\\k<" + *name + ">";
          } else {
            auto item = escape(false);
            if (!item) return std::unexpected(item.error());
            out_ += item_as_atom(*item);
          }
          can_quantify = true;
          break;
        }
        case '*':
        case '+':
        case '?':
        case '{': {
          if (!can_quantify) return error("nothing to repeat");
          if (c == '{') {
            auto q = braced_quantifier();
            if (!q) return std::unexpected(q.error());
            out_ += *q;
          } else {
            out_ += c;
            ++pos_;
          }
          if (peek() == '?') {
            out_ += '?';
            ++pos_;
          }
          // One "?" after a quantifier makes it lazy, but a second quantifier is an error. Passed
          // on, "a++" could be read by an engine as a possessive quantifier, which ECMAScript does
          // not have.
          const char n = peek();
          if (n == '*' || n == '+' || n == '?' || n == '{') return error("nothing to repeat");
          can_quantify = false;
          break;
        }
        case '}':
        case ']': return error("lone quantifier bracket");
        default:
          // Characters with a meaning in the syntax were taken by the cases above; what is left is
          // copied as it stands, one whole code point at a time.
          literal();
          can_quantify = true;
          break;
      }
    }
    if (!open.empty()) return error("unterminated group");
    return TranslatedRegexp{std::move(out_), groups_};
  }

 private:
  // Gives NUL past the end, so callers can look ahead without a length check. A NUL in the pattern
  // looks the same; use at_end() where the difference matters.
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }
  bool at_end(std::size_t ahead = 0) const { return pos_ + ahead >= src_.size(); }

  std::unexpected<UrlPatternError> error(std::string_view what) const {
    return pattern_fail(
        UrlPatternErrorKind::regex,
        "invalid regular expression /" + message_excerpt(src_) + "/: " + std::string(what));
  }

  void literal() {
    const pattern_detail::DecodedCodePoint d = pattern_detail::decode_at(src_, pos_);
    out_.append(src_.substr(pos_, d.length));
    pos_ += d.length;
  }

  // Starts just after "<" and leaves pos_ after ">". Names are limited to ASCII letters, digits
  // and "_", with no digit first.
  PatternResult<std::string> group_name() {
    std::string name;
    while (!at_end() && peek() != '>') {
      const char c = peek();
      const bool ok = is_alpha(c) || c == '_' || (!name.empty() && is_digit(c));
      if (!ok) return error("invalid group name");
      name += c;
      ++pos_;
    }
    // The loop also stops at the end of the source, so a name without its ">" is refused here.
    if (name.empty() || at_end()) return error("invalid group name");
    ++pos_;  // '>'
    return name;
  }

  PatternResult<std::string> braced_quantifier() {
    const std::size_t start = pos_;
    ++pos_;  // '{'
    std::string low;
    std::string high;
    while (is_digit(peek())) low += src_[pos_++];
    if (peek() == ',') {
      ++pos_;
      while (is_digit(peek())) high += src_[pos_++];
    }
    // The lower bound is required: "{2}", "{2,}" and "{2,5}" pass, "{,5}" does not.
    if (low.empty() || peek() != '}') return error("incomplete quantifier");
    ++pos_;
    // The bounds are compared as text, so long digit runs can't overflow: "{12,9}" is refused by
    // length, "{21,12}" by text order.
    if (!high.empty() && (high.size() < low.size() || (high.size() == low.size() && high < low))) {
      return error("numbers out of order in quantifier");
    }
    if (low.size() > 5 || high.size() > 5) return error("quantifier too large");
    return std::string(src_.substr(start, pos_ - start));
  }

  // Takes exactly count digits, so "\x4" fails. Setting bit 0x20 turns "A" to "F" into lower case,
  // and "F" gives 15.
  PatternResult<char32_t> hex_digits(std::size_t count) {
    char32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = peek();
      if (!is_hex(c)) return error("invalid escape");
      value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      ++pos_;
    }
    return value;
  }

  PatternResult<char32_t> unicode_escape() {
    if (peek() == '{') {
      ++pos_;
      char32_t value = 0;
      std::size_t digits = 0;
      while (is_hex(peek())) {
        const char c = src_[pos_++];
        value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        // Checking after each digit also keeps value from overflowing, however many digits follow.
        if (value > 0x10FFFF) return error("invalid Unicode escape");
        ++digits;
      }
      if (digits == 0 || peek() != '}') return error("invalid Unicode escape");
      ++pos_;
      // Surrogates are not characters and have no UTF-8 form, so no input could match one.
      if (value >= 0xD800 && value <= 0xDFFF) return error("lone surrogate");
      return value;
    }
    auto high = hex_digits(4);
    if (!high) return high;
    if (*high >= 0xD800 && *high <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
      const std::size_t save = pos_;
      pos_ += 2;
      auto low = hex_digits(4);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
      }
      pos_ = save;
    }
    if (*high >= 0xD800 && *high <= 0xDFFF) return error("lone surrogate");
    return high;
  }

  // The escape after "\" (already taken), other than back references and \b \B outside a class.
  PatternResult<ClassItem> escape(bool in_class) {
    if (at_end()) return error("\\ at end of pattern");
    const char e = src_[pos_++];
    using K = ClassItem::Kind;
    switch (e) {
      // These stay escapes, which work both alone and inside brackets. \s is spelled out from
      // kSpaceBody instead, and \S is a bracket of its own, hence an expression.
      case 'd':
      case 'D':
      case 'w':
      case 'W': return ClassItem{K::body, 0, std::string("\\") + e};
      case 's': return ClassItem{K::body, 0, std::string(kSpaceBody)};
      case 'S': return ClassItem{K::expression, 0, "[^" + std::string(kSpaceBody) + "]"};
      case 'f': return ClassItem{K::code_point, 0x0C};
      case 'n': return ClassItem{K::code_point, 0x0A};
      case 'r': return ClassItem{K::code_point, 0x0D};
      case 't': return ClassItem{K::code_point, 0x09};
      case 'v': return ClassItem{K::code_point, 0x0B};
      // Inside a class \b is a backspace. Outside, run() has already taken it as a word boundary.
      case 'b':
        if (in_class) return ClassItem{K::code_point, 0x08};
        break;
      case 'c':
        // The remainder by 32 gives the control code for either case: "J" is 74 and "j" is 106,
        // and both give 10, the newline.
        if (is_alpha(peek()))
          return ClassItem{K::code_point, static_cast<char32_t>(src_[pos_++] % 32)};
        return error("invalid control escape");
      case '0':
        // "\0" is NUL only when no digit follows, so "\01" is an error rather than an octal
        // escape.
        if (is_digit(peek())) return error("invalid decimal escape");
        return ClassItem{K::code_point, 0};
      case 'x': {
        auto v = hex_digits(2);
        if (!v) return std::unexpected(v.error());
        return ClassItem{K::code_point, *v};
      }
      case 'u': {
        auto v = unicode_escape();
        if (!v) return std::unexpected(v.error());
        return ClassItem{K::code_point, *v};
      }
      case 'p':
      case 'P': {
        if (peek() != '{') return error("invalid property name");
        ++pos_;
        const std::size_t start = pos_;
        // Only the characters a property name may use are let through, since the name is copied
        // into the output between braces.
        while (!at_end() && peek() != '}') {
          const char c = peek();
          if (!is_alpha(c) && !is_digit(c) && c != '_' && c != '=') {
            return error("invalid property name");
          }
          ++pos_;
        }
        if (at_end() || pos_ == start) return error("invalid property name");
        auto name = property_name(src_.substr(start, pos_ - start));
        ++pos_;  // '}'
        if (!name) return std::unexpected(name.error());
        return ClassItem{K::body, 0, std::string("\\") + e + "{" + *name + "}"};
      }
      default: break;
    }
    if (is_syntax_char(e)) return ClassItem{K::code_point, static_cast<unsigned char>(e)};
    if (in_class && is_class_reserved_punctuator(e)) {
      return ClassItem{K::code_point, static_cast<unsigned char>(e)};
    }
    return error("invalid escape");
  }

  // The engine knows general categories by their short names only, and has no
  // "General_Category=" form; scripts and binary properties it takes as written.
  PatternResult<std::string> property_name(std::string_view text) const {
    static constexpr std::pair<std::string_view, std::string_view> kCategories[] = {
        {"Cased_Letter", "LC"},
        {"Close_Punctuation", "Pe"},
        {"Combining_Mark", "M"},
        {"Connector_Punctuation", "Pc"},
        {"Control", "Cc"},
        {"Currency_Symbol", "Sc"},
        {"Dash_Punctuation", "Pd"},
        {"Decimal_Number", "Nd"},
        {"Enclosing_Mark", "Me"},
        {"Final_Punctuation", "Pf"},
        {"Format", "Cf"},
        {"Initial_Punctuation", "Pi"},
        {"Letter", "L"},
        {"Letter_Number", "Nl"},
        {"Line_Separator", "Zl"},
        {"Lowercase_Letter", "Ll"},
        {"Mark", "M"},
        {"Math_Symbol", "Sm"},
        {"Modifier_Letter", "Lm"},
        {"Modifier_Symbol", "Sk"},
        {"Nonspacing_Mark", "Mn"},
        {"Number", "N"},
        {"Open_Punctuation", "Ps"},
        {"Other", "C"},
        {"Other_Letter", "Lo"},
        {"Other_Number", "No"},
        {"Other_Punctuation", "Po"},
        {"Other_Symbol", "So"},
        {"Paragraph_Separator", "Zp"},
        {"Private_Use", "Co"},
        {"Punctuation", "P"},
        {"Separator", "Z"},
        {"Space_Separator", "Zs"},
        {"Spacing_Mark", "Mc"},
        {"Surrogate", "Cs"},
        {"Symbol", "S"},
        {"Titlecase_Letter", "Lt"},
        {"Unassigned", "Cn"},
        {"Uppercase_Letter", "Lu"},
        {"cntrl", "Cc"},
        {"digit", "Nd"},
        {"punct", "P"},
    };
    std::string_view value = text;
    // "gc=Letter" is cut down to "Letter" and then becomes "L". With any other key the whole text
    // is returned, so "Script=Greek" stays as it is.
    if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
      const std::string_view key = text.substr(0, eq);
      value = text.substr(eq + 1);
      if (value.empty() || value.find('=') != std::string_view::npos) {
        return error("invalid property name");
      }
      if (key != "General_Category" && key != "gc") return std::string(text);
    }
    for (const auto& [long_name, short_name] : kCategories) {
      if (value == long_name) return std::string(short_name);
    }
    // A name that is not in the table goes on as written, without a general category key; short
    // names such as "Lu" take this way.
    return std::string(value == text ? text : value);
  }

  // Makes an item usable on its own in the output. A body gets brackets here, since a run of code
  // points like that of \s would otherwise match as a sequence.
  static std::string item_as_atom(const ClassItem& item) {
    switch (item.kind) {
      case ClassItem::Kind::code_point: return hex_escape(item.cp);
      case ClassItem::Kind::body: return "[" + item.text + "]";
      case ClassItem::Kind::expression: return item.text;
    }
    return {};
  }

  // A class operand: a nested class, an escape or one code point.
  PatternResult<ClassItem> class_operand() {
    if (at_end()) return error("unterminated character class");
    const char c = peek();
    if (c == '[') {
      // Nested brackets are translated first and come back as one expression, because the output
      // does not rely on the engine to nest classes.
      auto nested = character_class();
      if (!nested) return std::unexpected(nested.error());
      return ClassItem{ClassItem::Kind::expression, 0, std::move(*nested)};
    }
    if (c == '\\') {
      ++pos_;
      // "\q{...}" can match strings of several characters, while everything a class turns into
      // here matches one code point.
      if (peek() == 'q') return error("class string disjunctions are not supported");
      return escape(true);
    }
    switch (c) {
      case '(':
      case ')':
      case ']':
      case '{':
      case '}':
      case '/':
      case '-':
      case '|': return error("unescaped syntax character in character class");
      default: break;
    }
    // "&&" between operands is taken by character_class_body(), so a pair seen here stands where
    // an operand should be, as in "[&&a]".
    if (is_double_punctuator_char(c) && peek(1) == c) return error("reserved double punctuator");
    const pattern_detail::DecodedCodePoint d = pattern_detail::decode_at(src_, pos_);
    pos_ += d.length;
    return ClassItem{ClassItem::Kind::code_point, d.value};
  }

  // Translates "[...]" at pos_ into an expression that matches one code point.
  PatternResult<std::string> character_class() {
    // Nested classes recurse; a hostile pattern must not exhaust the stack.
    if (++class_depth_ > kMaxClassDepth) return error("character classes nested too deeply");
    auto result = character_class_body();
    // The count covers only the classes now open, so classes side by side do not add up.
    --class_depth_;
    return result;
  }

  PatternResult<std::string> character_class_body() {
    ++pos_;  // '['
    bool negated = false;
    if (peek() == '^') {
      negated = true;
      ++pos_;
    }
    std::string expression;
    // An empty class is valid in ECMAScript: "[]" matches nothing, written as a lookahead that
    // always fails, and "[^]" matches any character.
    if (peek() == ']') {
      ++pos_;
      return std::string(negated ? kAnyChar : "(?!)");
    }
    auto first = class_operand();
    if (!first) return std::unexpected(first.error());
    // The operator after the first operand settles what the class is. One class can't mix
    // operators, so "[a&&b--c]" is an error; a nested class has to separate them.
    if ((peek() == '&' && peek(1) == '&') || (peek() == '-' && peek(1) == '-')) {
      const bool intersection = peek() == '&';
      std::vector<std::string> operands{item_as_atom(*first)};
      while ((intersection && peek() == '&' && peek(1) == '&') ||
             (!intersection && peek() == '-' && peek(1) == '-')) {
        pos_ += 2;
        auto next = class_operand();
        if (!next) return std::unexpected(next.error());
        operands.push_back(item_as_atom(*next));
      }
      if (peek() != ']') return error("mixed class set operators");
      ++pos_;
      // Every operand but the last becomes a lookahead at the same position, and the last one
      // takes the character: "[\w&&\d]" becomes (?:(?=[\w])[\d]).
      if (intersection) {
        for (std::size_t i = 0; i + 1 < operands.size(); ++i)
          expression += "(?=" + operands[i] + ")";
        expression += operands.back();
      } else {
        // What is subtracted is ruled out first, then the first operand takes the character:
        // "[\w--\d]" becomes (?:(?![\d])[\w]).
        for (std::size_t i = 1; i < operands.size(); ++i) expression += "(?!" + operands[i] + ")";
        expression += operands.front();
      }
      expression = "(?:" + expression + ")";
    } else {
      // A union: plain members gather into one bracket, nested expressions become alternatives.
      std::string body;
      std::vector<std::string> alternatives;
      std::optional<ClassItem> item = std::move(*first);
      for (;;) {
        // Only a single code point can begin a range. A "-" right before "]" is not taken as one,
        // and is then refused as an unescaped character.
        if (item->kind == ClassItem::Kind::code_point && peek() == '-' && peek(1) != ']' &&
            !at_end(1)) {
          ++pos_;
          auto high = class_operand();
          if (!high) return std::unexpected(high.error());
          if (high->kind != ClassItem::Kind::code_point) return error("invalid class range");
          if (high->cp < item->cp) return error("range out of order in character class");
          // Both ends are written as numbers, so "a-z" becomes \x{61}-\x{7A}.
          body += hex_escape(item->cp) + "-" + hex_escape(high->cp);
        } else if (item->kind == ClassItem::Kind::code_point) {
          body += hex_escape(item->cp);
        } else if (item->kind == ClassItem::Kind::body) {
          body += item->text;
        } else {
          alternatives.push_back(item->text);
        }
        if (peek() == ']') {
          ++pos_;
          break;
        }
        if ((peek() == '&' && peek(1) == '&') || (peek() == '-' && peek(1) == '-')) {
          return error("mixed class set operators");
        }
        auto next = class_operand();
        if (!next) return std::unexpected(next.error());
        item = std::move(*next);
      }
      // With plain members only, the class stays one bracket and "^" can negate it directly:
      // "[^a\d]" becomes [^\x{61}\d].
      if (alternatives.empty()) return std::string(negated ? "[^" : "[") + body + "]";
      // The gathered members form one more alternative: "[\S0]" becomes the bracket for \S, then
      // "|", then [\x{30}].
      if (!body.empty()) alternatives.push_back("[" + body + "]");
      for (std::size_t i = 0; i < alternatives.size(); ++i) {
        if (i > 0) expression += '|';
        expression += alternatives[i];
      }
      // The group keeps "|" from splitting the pattern around it and lets a quantifier apply to
      // the class as a whole.
      expression = "(?:" + expression + ")";
    }
    // An expression has no bracket to put "^" in. The lookahead checks that the class does not
    // match here, then any one character is taken.
    if (negated) return "(?:(?!" + expression + ")" + std::string(kAnyChar) + ")";
    return expression;
  }

  // The 65th level of nesting is refused; brackets up to 64 deep are translated.
  static constexpr int kMaxClassDepth = 64;

  std::string_view src_;
  std::size_t pos_ = 0;
  int class_depth_ = 0;
  std::string out_;
  // Counts named and plain capturing groups alike; "(?:" and the lookarounds add nothing.
  int groups_ = 0;
};

}  // namespace

// Each call needs a new Translator, since run() moves its output away and leaves pos_ at the end.
PatternResult<TranslatedRegexp> translate_ecma_regexp(std::string_view source) {
  return Translator(source).run();
}

}  // namespace velmo::url
