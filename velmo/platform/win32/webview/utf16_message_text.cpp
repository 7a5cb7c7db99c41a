#include "velmo/platform/win32/webview/utf16_message_text.h"

#include <algorithm>

#include "velmo/platform/win32/wide_text.h"

namespace velmo::platform::win32 {

Utf16MessageText::Utf16MessageText(CoTaskText text, std::size_t offset, std::size_t length)
    : text_(std::move(text)), offset_(offset), length_(length) {}

std::string Utf16MessageText::head(std::size_t count) const {
  // `count` bytes never need more than `count` units.
  const std::size_t units = std::min(count, length_);
  std::string text = utf8(std::wstring_view(text_.get() + offset_, units));
  if (text.size() > count) text.resize(count);
  return text;
}

std::optional<std::string> Utf16MessageText::take() {
  std::string text = utf8(std::wstring_view(text_.get() + offset_, length_));
  text_ = CoTaskText();
  length_ = 0;
  return text;
}

void Utf16MessageText::read(std::move_only_function<void(std::string)> done) {
  done(*take());
}

}  // namespace velmo::platform::win32
