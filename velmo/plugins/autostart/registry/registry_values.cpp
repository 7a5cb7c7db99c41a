#include "velmo/plugins/autostart/registry/registry_values.h"

#include <algorithm>

#include "velmo/text/utf8.h"

namespace velmo::plugins::autostart::registry {
namespace {

void append_le(std::vector<std::uint8_t>& out, std::u16string_view units) {
  for (char16_t unit : units) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto point = text::next_code_point(text, pos);
    if (!point) {
      out.push_back(u'\uFFFD');
      ++pos;
      continue;
    }
    if (*point < 0x10000) {
      out.push_back(static_cast<char16_t>(*point));
    } else {
      const char32_t rest = *point - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (rest >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (rest & 0x3FF)));
    }
  }
  return out;
}

std::vector<std::uint8_t> start_value_data(const Entry& entry) {
  std::u16string line = u"\"" + to_utf16(entry.program) + u"\" ";
  for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
    if (i > 0) line += u' ';
    line += to_utf16(entry.arguments[i]);
  }
  line += u'\0';
  std::vector<std::uint8_t> data;
  data.reserve(line.size() * 2);
  append_le(data, line);
  return data;
}

bool approval_withheld(std::span<const std::uint8_t> data) {
  if (data.size() < 8) return false;
  const auto last = data.last(8);
  return std::any_of(last.begin(), last.end(), [](std::uint8_t byte) { return byte != 0; });
}

bool is_valid_utf16le(std::span<const std::uint8_t> data) {
  if (data.size() % 2 != 0) return false;
  std::size_t units = data.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  };
  while (units > 0 && unit(units - 1) == 0) --units;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) return false;
      const char16_t next = unit(i + 1);
      if (next < 0xDC00 || next > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::int32_t hresult_from_win32(Win32Error error) {
  return static_cast<std::int32_t>(0x80070000u + (error & 0xFFFFu));
}

ListError registry_error(Registry& registry, Win32Error error) {
  const std::int32_t number = hresult_from_win32(error);
  std::string message;
  if (auto text = registry.system_message(number)) {
    message = std::move(*text);
    while (!message.empty() && is_space(message.back())) message.pop_back();
  } else {
    message = "OS Error " + std::to_string(number) + " (FormatMessageW() returned error " +
              std::to_string(text.error()) + ")";
  }
  return ListError{.access_denied = number == hresult_from_win32(error_access_denied),
                   .text = message + " (os error " + std::to_string(number) + ")"};
}

}  // namespace velmo::plugins::autostart::registry
