#define PCRE2_CODE_UNIT_WIDTH 8
#include "velmo/url/pattern/regex_engine.h"

#include <pcre2.h>

#include <string>

namespace velmo::url {

namespace {

// A pattern from a page's grant could backtrack for ever on a hostile address; past this
// many steps the match counts as failed.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kOvectorPairs = 32;

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const noexcept {
    pcre2_match_context_free(context);
  }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* context) const noexcept {
    pcre2_compile_context_free(context);
  }
};
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;
using CompileContextPtr = std::unique_ptr<pcre2_compile_context, CompileContextDeleter>;

// Set once and only read after: every thread shares it. Match data is made per match, not kept
// per thread: where threads' storage is emulated (mingw-w64), a thread's destructors run after
// that storage is freed.
pcre2_match_context* match_context() {
  static const MatchContextPtr context = [] {
    MatchContextPtr made(pcre2_match_context_create(nullptr));
    if (made) pcre2_set_match_limit(made.get(), kMatchLimit);
    return made;
  }();
  return context.get();
}

}  // namespace

void CompiledRegex::CodeDeleter::operator()(pcre2_real_code_8* code) const noexcept {
  pcre2_code_free(code);
}

PatternResult<CompiledRegex> CompiledRegex::compile(std::string_view engine_text,
                                                    bool ignore_case) {
  // UTF: subjects and patterns are UTF-8 code points, as with "u"/"v". MATCH_UNSET_BACKREF: a
  // reference to a group that took no part matches empty, as in ECMAScript. DOLLAR_ENDONLY:
  // "$" never matches before a final newline. ALT_BSUX is not needed: the translation writes
  // every \u and \x escape as \x{...}.
  uint32_t options =
      PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  if (ignore_case) options |= PCRE2_CASELESS;
  CompileContextPtr context(pcre2_compile_context_create(nullptr));
  if (!context) return pattern_fail(UrlPatternErrorKind::regex, "out of memory");
  // ECMAScript has no newline setting; "$" is only the end here (DOLLAR_ENDONLY).
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(engine_text.data()), engine_text.size(), options,
                    &error_code, &error_offset, context.get());
  if (code == nullptr) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error_code, buffer, sizeof buffer);
    return pattern_fail(
        UrlPatternErrorKind::regex,
        "invalid regular expression: " + std::string(reinterpret_cast<const char*>(buffer)));
  }
  CompiledRegex result;
  result.code_.reset(code, CodeDeleter{});
  // Without the JIT the interpreter still matches correctly, only slower.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  result.capture_count_ = static_cast<int>(captures);
  return result;
}

bool CompiledRegex::match(std::string_view subject,
                          std::vector<std::optional<std::string_view>>* captures) const {
  const uint32_t pairs = std::max<uint32_t>(kOvectorPairs, capture_count_ + 1);
  const MatchDataPtr owned(pcre2_match_data_create(pairs, nullptr));
  pcre2_match_data* data = owned.get();
  pcre2_match_context* context = match_context();
  if (data == nullptr || context == nullptr) return false;
  const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), 0, PCRE2_NO_UTF_CHECK, data, context);
  if (rc < 0) return false;
  if (captures != nullptr) {
    captures->clear();
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (int i = 1; i <= capture_count_; ++i) {
      const PCRE2_SIZE start = ovector[2 * i];
      const PCRE2_SIZE end = ovector[2 * i + 1];
      if (i >= rc || start == PCRE2_UNSET) {
        captures->push_back(std::nullopt);
      } else {
        captures->push_back(subject.substr(start, end - start));
      }
    }
  }
  return true;
}

}  // namespace velmo::url
