#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "velmo/url/pattern/pattern_error.h"

struct pcre2_real_code_8;

namespace velmo::url {

// The compiled form of a component's expression, in PCRE2.
//
// Why PCRE2: it is packaged, has a JIT, speaks UTF-8 natively and accepts everything the
// generated expressions need (lookaround, named groups, lazy quantifiers). std::regex has no
// Unicode mode and measured slower per match. Differences from ECMAScript ("." and \s, class set
// operations, engine-only syntax) are removed by translate_ecma_regexp before compiling, so UCP
// stays off: \d, \w and \b keep their ASCII meaning, as with ECMAScript's "u"/"v" flags.
//
// Immutable after compile; match() may be called from any thread at once (each thread keeps its
// own match data).
class CompiledRegex {
 public:
  static PatternResult<CompiledRegex> compile(std::string_view engine_text, bool ignore_case);

  // Whether the whole subject (valid UTF-8) matches. When `captures` is given, it receives
  // groups 1..N (nullopt for a group that took no part).
  bool match(std::string_view subject,
             std::vector<std::optional<std::string_view>>* captures = nullptr) const;

  int capture_count() const noexcept { return capture_count_; }

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const noexcept;
  };
  std::shared_ptr<pcre2_real_code_8> code_;
  int capture_count_ = 0;
};

}  // namespace velmo::url
