#include <benchmark/benchmark.h>

#include "velmo/url/pattern/url_pattern.h"
#include "velmo/url/url.h"

namespace {

void BM_CompileCrmOriginPattern(benchmark::State& state) {
  for (auto _ : state) {
    auto pattern = velmo::url::compile_origin_pattern("https://crm.example.com/");
    benchmark::DoNotOptimize(pattern);
  }
}
BENCHMARK(BM_CompileCrmOriginPattern);

// The context build compiles the pattern once per granted command.
void BM_Compile112CrmOriginPatterns(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 112; ++i) {
      auto pattern = velmo::url::compile_origin_pattern("https://crm.example.com/");
      benchmark::DoNotOptimize(pattern);
    }
  }
}
BENCHMARK(BM_Compile112CrmOriginPatterns)->Unit(benchmark::kMicrosecond);

// An address the page really loads, tested against a compiled `pattern`.
void test_page_address(benchmark::State& state,
                       const velmo::url::PatternResult<velmo::url::UrlPattern>& pattern) {
  auto url = velmo::url::Url::parse("https://crm.example.com/deals/42?tab=notes");
  if (!pattern || !url) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    bool admitted = pattern->test(*url);
    benchmark::DoNotOptimize(admitted);
  }
}

void BM_TestParsedPageAddress(benchmark::State& state) {
  test_page_address(state, velmo::url::compile_origin_pattern("https://crm.example.com/"));
}
BENCHMARK(BM_TestParsedPageAddress);

// For comparison: a pattern whose path needs the regex engine.
void BM_TestParsedPageAddressRegexPath(benchmark::State& state) {
  test_page_address(state,
                    velmo::url::UrlPattern::create("https://crm.example.com/deals/:id(\\d+)"));
}
BENCHMARK(BM_TestParsedPageAddressRegexPath);

}  // namespace
