/*
 * Compiles one pattern component into a matcher and runs it. compile() parses the text into parts,
 * turns them into an expression with its group tables, then looks for shapes that plain string
 * work can answer; test() and exec() both branch on the kind chosen there. The regex engine is set
 * up for the engine kind alone, so the other kinds leave regex_ empty.
 */
#include "velmo/url/pattern/component.h"

#include <array>

#include "velmo/url/pattern/regex_text.h"

namespace velmo::url {

namespace {

// "." stops at a line terminator, so "*" does too; canonical components never hold one, but
// an init dictionary given as the pattern's input is matched as written.
bool has_line_terminator(std::string_view text) {
  if (text.find_first_of("\n\r") != std::string_view::npos) return true;
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8, so the search goes from one E2 byte to
  // the next and checks the two bytes after it.
  for (std::size_t i = text.find('\xE2'); i != std::string_view::npos;
       i = text.find('\xE2', i + 1)) {
    if (i + 2 < text.size() && text[i + 1] == '\x80' &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      return true;
    }
  }
  return false;
}

}  // namespace

PatternResult<Component> Component::compile(std::string_view input, const EncodingCallback& encode,
                                            const PartOptions& options) {
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return std::unexpected(parts.error());
  auto generated = generate_regular_expression(*parts, options);
  if (!generated) return std::unexpected(generated.error());

  Component c;
  c.pattern_string_ = generate_pattern_string(*parts, options);
  c.regexp_text_ = std::move(generated->text);
  c.engine_text_ = std::move(generated->engine_text);
  c.group_names_ = std::move(generated->names);
  c.group_numbers_ = std::move(generated->group_numbers);
  c.empty_is_unset_ = std::move(generated->empty_is_unset);
  for (const Part& part : *parts) {
    if (part.kind == PartKind::regexp) c.has_regexp_groups_ = true;
  }

  // The shortcuts need the component to be one part or none; two or more parts go to the engine.
  // An empty part list is a fixed text that stays empty, so it matches empty input alone.
  const Part* only = parts->size() == 1 ? &parts->front() : nullptr;
  if (parts->empty()) {
    c.kind_ = Kind::fixed;
  } else if (only == nullptr) {
    c.kind_ = Kind::engine;
  } else if (only->kind == PartKind::full_wildcard && only->modifier == PartModifier::none &&
             only->prefix.empty() && only->suffix.empty()) {
    c.kind_ = Kind::anything;
  } else if (only->kind == PartKind::fixed_text && only->modifier == PartModifier::none &&
             !options.ignore_case) {
    // Equality compares bytes exactly, so text under ignore_case stays with the engine. A single
    // part that fits neither shortcut does too, because kind_ starts out as engine.
    c.kind_ = Kind::fixed;
    c.fixed_text_ = only->value;
  }
  if (c.kind_ == Kind::engine) {
    auto regex = CompiledRegex::compile(c.engine_text_, options.ignore_case);
    if (!regex) return std::unexpected(regex.error());
    c.regex_ = std::move(*regex);
  }
  return c;
}

bool Component::test(std::string_view input) const {
  switch (kind_) {
    case Kind::anything: return !has_line_terminator(input);
    case Kind::fixed: return input == fixed_text_;
    case Kind::engine: return regex_->match(input);
  }
  return false;
}

std::optional<ComponentResult> Component::exec(std::string_view input) const {
  ComponentResult result;
  result.input = std::string(input);
  switch (kind_) {
    case Kind::anything:
      if (has_line_terminator(input)) return std::nullopt;
      result.groups.emplace_back(group_names_.front(), std::string(input));
      return result;
    case Kind::fixed:
      if (input != fixed_text_) return std::nullopt;
      return result;
    case Kind::engine: break;
  }
  std::vector<std::optional<std::string_view>> captures;
  if (!regex_->match(input, &captures)) return std::nullopt;
  // Group numbers count from 1 and captures from 0, so group 2 is read from captures[1]. A number
  // outside the captures, a group that took no part, or an empty capture marked in empty_is_unset_
  // gives nullopt, but the name is still listed.
  for (std::size_t i = 0; i < group_names_.size(); ++i) {
    const auto number = static_cast<std::size_t>(group_numbers_[i]);
    std::optional<std::string> value;
    if (number >= 1 && number <= captures.size() && captures[number - 1] &&
        !(captures[number - 1]->empty() && empty_is_unset_[i])) {
      value = std::string(*captures[number - 1]);
    }
    result.groups.emplace_back(group_names_[i], std::move(value));
  }
  return result;
}

bool Component::matches_special_scheme() const {
  static constexpr std::array<std::string_view, 6> kSpecial = {"ftp",   "file", "http",
                                                               "https", "ws",   "wss"};
  for (std::string_view scheme : kSpecial) {
    if (test(scheme)) return true;
  }
  return false;
}

}  // namespace velmo::url
