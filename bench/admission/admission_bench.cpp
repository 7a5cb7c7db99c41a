#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "config/grant_table.h"
#include "config/origin_patterns.h"
#include "velmo/ipc/access_authority.h"
#include "velmo/ipc/admission.h"
#include "velmo/url/url.h"

namespace {

using velmo::ipc::AccessAuthority;
using velmo::ipc::OriginContext;

velmo::url::Url must_parse(std::string_view text) {
  auto url = velmo::url::Url::parse(text);
  if (!url) std::abort();
  return std::move(*url);
}

AccessAuthority make_authority() {
  AccessAuthority authority;
  auto allowed = orvanel::config::build_allowed_table();
  if (!allowed) std::abort();
  authority.allowed = std::move(*allowed);
  return authority;
}

OriginContext make_context(std::string_view front_end) {
  return OriginContext{.local_protocol_host = "velmo.localhost",
                       .front_end = must_parse(front_end),
                       .custom_protocols = {},
                       .channel_fetch_command = "plugin:__channel__|fetch"};
}

std::string crm_page() {
  return std::string(orvanel::config::crm_root_address()) + "deals/42";
}

void run_check(benchmark::State& state, const OriginContext& context) {
  const AccessAuthority authority = make_authority();
  const velmo::url::Url page = must_parse(crm_page());
  const velmo::ipc::CallSite call{.command = "plugin:window|inner_size",
                                  .page = page,
                                  .webview_label = "main",
                                  .window_label = "main"};
  for (auto _ : state) {
    auto admitted = velmo::ipc::admit_call(authority, call, context);
    if (!admitted || admitted->size() != 1) state.SkipWithError("call was not admitted");
    benchmark::DoNotOptimize(admitted);
  }
}

// Release build: the CRM site is the front end, so its pages are the own origin.
void BM_AdmitCrmPageAsOwnOrigin(benchmark::State& state) {
  run_check(state, make_context(orvanel::config::crm_root_address()));
}
BENCHMARK(BM_AdmitCrmPageAsOwnOrigin);

// Development build: the CRM page is remote and goes through the compiled origin pattern.
void BM_AdmitCrmPageAsRemoteOrigin(benchmark::State& state) {
  run_check(state, make_context("http://localhost:5173/"));
}
BENCHMARK(BM_AdmitCrmPageAsRemoteOrigin);

void BM_BuildAllowedTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = orvanel::config::build_allowed_table();
    if (!table) state.SkipWithError("build failed");
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_BuildAllowedTable)->Unit(benchmark::kMicrosecond);

// The two parts of the table build, to see which one dominates.
void BM_ParseRemoteOriginPattern(benchmark::State& state) {
  for (auto _ : state) {
    auto pattern = orvanel::config::parse_crm_origin_pattern();
    if (!pattern) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(pattern);
  }
}
BENCHMARK(BM_ParseRemoteOriginPattern);

void BM_ParseMainWindowPattern(benchmark::State& state) {
  for (auto _ : state) {
    auto pattern = orvanel::config::parse_main_window_pattern();
    if (!pattern) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(pattern);
  }
}
BENCHMARK(BM_ParseMainWindowPattern);

}  // namespace

BENCHMARK_MAIN();
