#pragma once

// Several calls in one message: "<key>\n[<request>,<request>,...]", each element the JSON text
// of a request as a message of one call carries it. The bridge script sends this way the calls a
// page makes in one turn, so that a burst of calls costs the engine one message, not hundreds.

#include <string_view>
#include <vector>

#include "velmo/ipc/request.h"

namespace velmo::ipc {

// Calls one batch may hold. The bridge script keeps a batch within 4,096 UTF-16 units, which
// holds fewer than a hundred of the shortest requests.
inline constexpr std::size_t max_batch_calls = 256;

// The calls of one message, in the order the page made them.
struct PageMessage {
  std::vector<Request> calls;
  bool batched = false;  // a batch is answered as one, whatever number of calls it holds
};

// The texts of a batch body's elements: the body is a JSON array, split where a comma stands
// outside every string and bracket. Each element still has to decode as a request on its own.
Result<std::vector<std::string_view>> batch_elements(std::string_view body);

// A whole message (the key first, then the bound): a batch when its body is an array, else one
// request. A batch decodes only if every element does; the bridge script never sends a bad one.
Result<PageMessage> decode_message(std::string_view text, std::string_view bridge_key);

}  // namespace velmo::ipc
