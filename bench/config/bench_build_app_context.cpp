#include <benchmark/benchmark.h>

#include "config/app_context_builder.h"

namespace {

// The whole start-up build: catalogue, 112 grant keys with their compiled patterns, icon decode.
void bench_build_app_context(benchmark::State& state) {
  for (auto _ : state) {
    orvanel::config::AppContext context =
        orvanel::config::build_app_context(orvanel::config::AssetTable{});
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK(bench_build_app_context)->Unit(benchmark::kMicrosecond);

}  // namespace
