#pragma once

// A call's arguments as the bridge hands them on: decoded from the page's JSON text, with the
// repeated keys that the decoded value no longer shows.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "velmo/ipc/request.h"

namespace velmo::plugins::notification {

inline ipc::Request page_arguments(std::string_view arguments) {
  const std::string text = R"({"cmd":"plugin:notification|notify","callback":1,"error":2,)"
                           R"("payload":)" +
                           std::string(arguments) + "}";
  auto request = ipc::decode_request_body(text);
  if (!request) {
    ADD_FAILURE() << "not a page request: " << arguments << ": " << request.error().message;
    return {};
  }
  return std::move(*request);
}

}  // namespace velmo::plugins::notification
