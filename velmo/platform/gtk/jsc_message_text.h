#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <memory>

#include "velmo/platform/backend.h"

namespace velmo::platform::gtk {

// Strings up to this many UTF-16 units are read whole at once.
inline constexpr std::size_t short_text_units = 4096;
// How many UTF-16 units of a long string are turned into UTF-8 at one turn of the loop.
inline constexpr std::size_t text_piece_units = std::size_t{1} << 20;

// The text of a script message. A longer string stays with the engine until it is read: its
// first bytes through a slice, the whole a piece per turn. Any other value carries no text,
// since the bridge script sends strings only and turning an object into JSON could take the
// loop as long as the page likes.
std::shared_ptr<MessageText> script_message_text(JSCValue* value);

}  // namespace velmo::platform::gtk
