#include "velmo/url/pattern/regex_text.h"

#include "velmo/url/pattern/ecma_regex.h"
#include "velmo/url/pattern/tokenizer.h"
#include "velmo/url/pattern/utf8.h"

namespace velmo::url {

namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

char32_t first_code_point(std::string_view text) {
  return text.empty() ? 0 : pattern_detail::decode_at(text, 0).value;
}

}  // namespace

std::string escape_regexp_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    switch (c) {
      case '.':
      case '+':
      case '*':
      case '?':
      case '^':
      case '$':
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case '|':
      case '/':
      case '\\': out += '\\'; break;
      default: break;
    }
    out += c;
  }
  return out;
}

std::string escape_pattern_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    switch (c) {
      case '+':
      case '*':
      case '?':
      case ':':
      case '{':
      case '}':
      case '(':
      case ')':
      case '\\': out += '\\'; break;
      default: break;
    }
    out += c;
  }
  return out;
}

std::string segment_wildcard_regexp(const PartOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PartOptions& options) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.kind == PartKind::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier_text(part.modifier);
      }
      continue;
    }
    const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    if (!needs_grouping && custom_name && part.kind == PartKind::segment_wildcard &&
        part.modifier == PartModifier::none && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->kind == PartKind::fixed_text) {
        needs_grouping = is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        needs_grouping = !next->name.empty() && is_ascii_digit(next->name[0]);
      }
    }
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->kind == PartKind::fixed_text && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix.back()) {
      needs_grouping = true;
    }
    if (needs_grouping) result += '{';
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.kind == PartKind::regexp) {
      result += "(" + part.value + ")";
    } else if (part.kind == PartKind::segment_wildcard && !custom_name) {
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.kind == PartKind::full_wildcard) {
      if (!custom_name &&
          (previous == nullptr || previous->kind == PartKind::fixed_text ||
           previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty())) {
        result += '*';
      } else {
        result += "(" + std::string(kFullWildcardRegexp) + ")";
      }
    }
    if (part.kind == PartKind::segment_wildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += '\\';
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += '}';
    result += modifier_text(part.modifier);
  }
  return result;
}

PatternResult<GeneratedRegex> generate_regular_expression(const std::vector<Part>& parts,
                                                          const PartOptions& options) {
  GeneratedRegex out;
  out.text = "^";
  out.engine_text = "^";
  int next_group = 1;
  const std::string segment = segment_wildcard_regexp(options);
  // The wildcards' engine forms; the usual delimiters' are translated once per process.
  static const std::string kFullEngine = translate_ecma_regexp(kFullWildcardRegexp).value().text;
  static const std::string kSegmentEngines[3] = {
      translate_ecma_regexp(segment_wildcard_regexp(PartOptions::defaults())).value().text,
      translate_ecma_regexp(segment_wildcard_regexp(PartOptions::hostname())).value().text,
      translate_ecma_regexp(segment_wildcard_regexp(PartOptions::pathname())).value().text,
  };
  std::string segment_engine;
  if (options.delimiter.empty())
    segment_engine = kSegmentEngines[0];
  else if (options.delimiter == ".")
    segment_engine = kSegmentEngines[1];
  else if (options.delimiter == "/")
    segment_engine = kSegmentEngines[2];
  const std::string& full_engine = kFullEngine;
  // Both texts grow in step; only custom regexps and "." differ between the two syntaxes.
  const auto both = [&](std::string_view piece) {
    out.text += piece;
    out.engine_text += piece;
  };
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.kind == PartKind::fixed_text) {
      const std::string escaped = escape_regexp_string(part.value);
      if (part.modifier == PartModifier::none) {
        both(escaped);
      } else {
        both("(?:" + escaped + ")");
        both(modifier);
      }
      continue;
    }
    std::string value;
    std::string engine_value;
    int inner_groups = 0;
    if (part.kind == PartKind::segment_wildcard) {
      value = segment;
      if (segment_engine.empty()) segment_engine = translate_ecma_regexp(segment).value().text;
      engine_value = segment_engine;
    } else if (part.kind == PartKind::full_wildcard) {
      value = kFullWildcardRegexp;
      engine_value = full_engine;
    } else {
      auto translated = translate_ecma_regexp(part.value);
      if (!translated) return std::unexpected(translated.error());
      value = part.value;
      engine_value = std::move(translated->text);
      inner_groups = translated->capture_groups;
    }
    out.names.push_back(part.name);
    out.group_numbers.push_back(next_group);
    out.empty_is_unset.push_back(part.modifier == PartModifier::optional && part.prefix.empty() &&
                                 part.suffix.empty());
    next_group += 1 + inner_groups;
    const auto emit = [&](std::string_view regexp, std::string& target) {
      const std::string prefix = escape_regexp_string(part.prefix);
      const std::string suffix = escape_regexp_string(part.suffix);
      const bool single =
          part.modifier == PartModifier::none || part.modifier == PartModifier::optional;
      if (part.prefix.empty() && part.suffix.empty()) {
        if (single) {
          target += "(" + std::string(regexp) + ")" + std::string(modifier);
        } else {
          target += "((?:" + std::string(regexp) + ")" + std::string(modifier) + ")";
        }
        return;
      }
      if (single) {
        target +=
            "(?:" + prefix + "(" + std::string(regexp) + ")" + suffix + ")" + std::string(modifier);
        return;
      }
      target += "(?:" + prefix + "((?:" + std::string(regexp) + ")(?:" + suffix + prefix +
                "(?:" + std::string(regexp) + "))*)" + suffix + ")";
      if (part.modifier == PartModifier::zero_or_more) target += '?';
    };
    emit(value, out.text);
    emit(engine_value, out.engine_text);
    // A repeated part copies its regexp twice, and with it any inner groups.
    if (part.modifier == PartModifier::zero_or_more || part.modifier == PartModifier::one_or_more) {
      if (!part.prefix.empty() || !part.suffix.empty()) next_group += inner_groups;
    }
  }
  both("$");
  return out;
}

}  // namespace velmo::url
