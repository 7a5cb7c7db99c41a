// Parsing cost of page addresses, which the command bridge parses for every page command.

#include <benchmark/benchmark.h>

#include "velmo/url/url.h"

namespace {

using velmo::url::Url;

void BM_ParsePageAddress(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse("https://crm.example.com/some/page?x=1#y");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParsePageAddress);

void BM_ParseAndSerialise(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse("https://crm.example.com/some/page?x=1#y");
    std::string href = url->href();
    benchmark::DoNotOptimize(href);
  }
}
BENCHMARK(BM_ParseAndSerialise);

void BM_ParseRelative(benchmark::State& state) {
  const auto base = Url::parse("https://crm.example.com/app/index.html");
  for (auto _ : state) {
    auto url = Url::parse("../assets/./logo.png?v=2", &*base);
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParseRelative);

void BM_ParseUnicodeHost(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse(
        "https://b\xC3\xBC"
        "cher.example/");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParseUnicodeHost);

// The same host as written in links: ASCII, so only lowercased.
void BM_ParseAceHost(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse("https://xn--bcher-kva.example/");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParseAceHost);

}  // namespace
