#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "velmo/platform/backend.h"

namespace velmo::platform::gtk {

// Engine settings that hold for the whole process and must be chosen before its first web
// context: the engine reads them once.
//
// Without accelerated compositing the engine's DMA-BUF renderer has nothing to carry, yet
// setting it up has this process start a GL driver before the page's process is launched; on a
// machine that renders in software that is the longest step of start-up. A user's own setting of
// the engine's renderer switches wins.
void choose_engine_renderer(CompositingPolicy compositing);

// Asks the engine for the address of the page's host, which starts its network process now,
// beside the page's process, instead of when the page's process first needs it.
void start_network_early(WebKitWebContext* context, std::string_view url);

}  // namespace velmo::platform::gtk
