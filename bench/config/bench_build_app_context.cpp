#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "config/app_context_builder.h"

namespace {

void build_once() {
  orvanel::config::AppContext context =
      orvanel::config::build_app_context(orvanel::config::AssetTable{});
  benchmark::DoNotOptimize(context);
}

// The whole start-up build: catalogue, 112 grant keys with their patterns, icon decode.
void bench_build_app_context(benchmark::State& state) {
  for (auto _ : state) build_once();
}
BENCHMARK(bench_build_app_context)->Unit(benchmark::kMicrosecond);

// One build per repetition, as a start-up does it: the spread of single builds, not an average.
void bench_build_app_context_single(benchmark::State& state) {
  for (auto _ : state) build_once();
}
BENCHMARK(bench_build_app_context_single)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(501)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::ranges::min_element(v); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::ranges::max_element(v); });

}  // namespace
