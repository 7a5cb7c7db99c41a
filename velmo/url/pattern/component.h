#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/url/pattern/part.h"
#include "velmo/url/pattern/part_parser.h"
#include "velmo/url/pattern/regex_engine.h"

namespace velmo::url {

struct ComponentResult {
  std::string input;
  // Group name and value, in group order; nullopt for a group that took no part.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

// One compiled component of a URL pattern. Immutable; safe to match from any thread.
class Component {
 public:
  static PatternResult<Component> compile(std::string_view input, const EncodingCallback& encode,
                                          const PartOptions& options);

  const std::string& pattern_string() const noexcept { return pattern_string_; }
  // The expression as the standard writes it, and its rendering for the engine.
  const std::string& regexp_text() const noexcept { return regexp_text_; }
  const std::string& engine_text() const noexcept { return engine_text_; }
  const std::vector<std::string>& group_names() const noexcept { return group_names_; }
  bool has_regexp_groups() const noexcept { return has_regexp_groups_; }
  // Whether matching runs the regex engine (it does not for "*" and for plain text).
  bool uses_engine() const noexcept { return kind_ == Kind::engine; }

  bool test(std::string_view input) const;
  std::optional<ComponentResult> exec(std::string_view input) const;

  // Whether any of the special schemes matches this (protocol) component.
  bool matches_special_scheme() const;

 private:
  enum class Kind { engine, anything, fixed };

  std::string pattern_string_;
  std::string regexp_text_;
  std::string engine_text_;
  std::vector<std::string> group_names_;
  std::vector<int> group_numbers_;
  std::vector<bool> empty_is_unset_;
  bool has_regexp_groups_ = false;
  Kind kind_ = Kind::engine;
  std::string fixed_text_;
  std::optional<CompiledRegex> regex_;
};

}  // namespace velmo::url
