#pragma once

#include <string>
#include <variant>

#include "velmo/url/url.h"

namespace orvanel::config {

// An absolute http or https address, loaded unchanged.
struct ExternalUrl {
  velmo::url::Url url;
};

// A path inside the application, resolved against the base address; "index.html" stands for
// the base address itself.
struct AppPath {
  std::string path;
};

// An absolute address of any other scheme, loaded unchanged.
struct CustomProtocolUrl {
  velmo::url::Url url;
};

using WindowUrl = std::variant<ExternalUrl, AppPath, CustomProtocolUrl>;

}  // namespace orvanel::config
