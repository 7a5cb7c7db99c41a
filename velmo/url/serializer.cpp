#include <string>

#include "velmo/url/url.h"

namespace velmo::url {

std::string Url::serialize(bool exclude_fragment) const {
  std::string out;
  out.reserve(scheme_.size() + username_.size() + password_.size() +
              (host_ ? host_->serialized.size() : 0) + path_.size() +
              (query_ ? query_->size() : 0) + (fragment_ ? fragment_->size() : 0) + 16);
  out += scheme_;
  out += ':';
  if (host_) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += host_->serialized;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[1] == '/') {
    // Keeps "/.//x" from reading back as a host.
    out += "/.";
  }
  out += path_;
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (!exclude_fragment && fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::href() const {
  return serialize();
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    auto inner = Url::parse(path_);
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
      scheme_ == "ftp") {
    std::string out = scheme_ + "://" + (host_ ? host_->serialized : std::string());
    if (port_) out += ":" + std::to_string(*port_);
    return out;
  }
  return "null";
}

std::string Url::protocol() const {
  return scheme_ + ":";
}

std::string Url::host() const {
  if (!host_) return {};
  if (!port_) return host_->serialized;
  return host_->serialized + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
  return host_ ? host_->serialized : std::string();
}

std::string Url::port() const {
  return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::pathname() const {
  return path_;
}

std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

}  // namespace velmo::url
