#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::plugins::single_instance {

// A trace for watching many copies at once, for development builds: the facility reads
// VELMO_SINGLE_INSTANCE_LOG only when its options turn the trace on, and traces when it names a
// file. Every copy appends to that file one line per hand-off it sends or takes:
//   sent outcome=<answered|timed_out|failed|not_found> searches=<n> ms=<n>
//   received arguments=<n>
// Each line goes out in one append, so lines of several processes never interleave. A file that
// cannot be written is skipped without a word: the trace must never change what a copy does.
class HandOffLog {
 public:
  static std::optional<HandOffLog> from_environment();

  void write(std::string_view line) const;

 private:
  explicit HandOffLog(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace velmo::plugins::single_instance
