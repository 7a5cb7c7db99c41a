// Arbitrary bytes as a constructor string; whatever compiles is matched against a few addresses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmo/url/pattern/tokenizer.h"
#include "velmo/url/pattern/url_pattern.h"

namespace {

constexpr std::string_view kAddresses[] = {
    "https://crm.example.com/deals/42?tab=notes#top",
    "http://user:pw@[::1]:8080/a/b/../c?x#y",
    "file:///C:/dir/file.txt",
    "data:text/plain,hello",
    "foo://h\xC3\xA9st/p%41th",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)velmo::url::tokenize(input, velmo::url::TokenizePolicy::lenient);

  auto pattern = velmo::url::UrlPattern::create(input, "https://base.example/dir/");
  if (pattern) {
    for (std::string_view address : kAddresses) {
      const bool matched = pattern->test(address);
      const auto result = pattern->exec(address);
      // test and exec decide alike, or one of them is wrong.
      if (matched != result.has_value()) __builtin_trap();
    }
    (void)pattern->test(input);
  }
  (void)velmo::url::compile_origin_pattern(input);
  return 0;
}
