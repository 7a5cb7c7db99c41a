#pragma once

#include <cstddef>
#include <string>

#include "velmo/platform/backend.h"
#include "velmo/platform/win32/com_ptr.h"
#include "velmo/platform/win32/webview/co_task_text.h"

namespace velmo::platform::win32 {

// A page message as the runtime handed it over (UTF-16), from `offset` on. Converted to UTF-8
// only as far as the core reads it, so a message refused by its size or its first bytes is never
// converted whole.
class Utf16MessageText final : public MessageText {
 public:
  Utf16MessageText(CoTaskText text, std::size_t offset, std::size_t length);

  // Every UTF-16 unit takes at least one byte of UTF-8.
  std::size_t size_floor() const override { return length_; }
  std::string head(std::size_t count) const override;
  void read(std::move_only_function<void(std::string)> done) override;
  // The runtime has handed the whole text over already.
  std::optional<std::string> take() override;

 private:
  CoTaskText text_;
  std::size_t offset_;
  std::size_t length_;
};

}  // namespace velmo::platform::win32
