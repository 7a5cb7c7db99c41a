#include "velmo/ipc/json_writer.h"

#include <optional>

#include "velmo/ipc/json_spans.h"

namespace velmo::ipc {
namespace {

using json = nlohmann::json;
using Serializer = nlohmann::detail::serializer<json>;

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void value(const json& value) {
    switch (value.type()) {
      case json::value_t::object: {
        out_.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
          if (!first) out_.push_back(',');
          first = false;
          string(key);
          out_.push_back(':');
          this->value(member);
        }
        out_.push_back('}');
        return;
      }
      case json::value_t::array: {
        out_.push_back('[');
        bool first = true;
        for (const json& element : value) {
          if (!first) out_.push_back(',');
          first = false;
          this->value(element);
        }
        out_.push_back(']');
        return;
      }
      case json::value_t::string: string(value.get_ref<const std::string&>()); return;
      default: library().dump(value, false, false, 0);
    }
  }

 private:
  // Text that is not valid UTF-8 is the library's to mend, as it always was.
  void string(const std::string& text) {
    if (!append_json_string(out_, text)) library().dump(json(text), false, false, 0);
  }

  // Made on first use: the library's writer allocates its adapter and a blank indent on its own,
  // which an answer of strings and objects never needs.
  Serializer& library() {
    if (!library_) {
      library_.emplace(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                       json::error_handler_t::replace);
    }
    return *library_;
  }

  std::string& out_;
  std::optional<Serializer> library_;
};

}  // namespace

void append_json(std::string& out, const json& value) {
  Writer(out).value(value);
}

}  // namespace velmo::ipc
