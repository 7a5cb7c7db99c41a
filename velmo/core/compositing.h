#pragma once

#include <optional>
#include <string_view>

#include "velmo/diag/error.h"
#include "velmo/platform/backend.h"

namespace velmo {

// What the application asks of the web views' compositing; `automatic` lets the machine decide.
enum class CompositingRequest { automatic, on, off };

// "auto", "on" or "off", exactly; anything else is refused with a text naming the three (and
// not the value, which the caller quotes as it sees fit).
Result<CompositingRequest> parse_compositing_request(std::string_view text);

// True when GL would run on the CPU here: no render node, only render nodes without rendering
// hardware behind them, or the GL library told to use its software renderer.
bool renders_in_software(const platform::GraphicsFacts& facts);

// Accelerated compositing through a software GL renderer costs start-up time and memory and
// gains nothing, so `automatic` turns it off there and leaves the engine's choice elsewhere, and
// wherever the backend cannot tell.
platform::CompositingPolicy choose_compositing(CompositingRequest request,
                                               const std::optional<platform::GraphicsFacts>& facts);

}  // namespace velmo
