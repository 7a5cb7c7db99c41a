#include "velmo/core/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace velmo {
namespace {

using platform::Accelerator;
using Key = Accelerator::Key;

struct Modifier {
  std::string_view name;
  std::uint8_t bit;
};
constexpr std::array<Modifier, 13> modifiers{{
    {"ctrl", Accelerator::control},
    {"control", Accelerator::control},
    {"cmdorctrl", Accelerator::control},
    {"cmdorcontrol", Accelerator::control},
    {"commandorcontrol", Accelerator::control},
    {"cmd", Accelerator::control},
    {"command", Accelerator::control},
    {"shift", Accelerator::shift},
    {"alt", Accelerator::alt},
    {"option", Accelerator::alt},
    {"altgr", Accelerator::alt},
    {"super", Accelerator::super},
    {"meta", Accelerator::super},
}};

struct NamedKey {
  std::string_view name;
  Key key;
  std::uint32_t code = 0;
};
constexpr std::array<NamedKey, 26> named_keys{{
    {"plus", Key::character, '+'},
    {"minus", Key::character, '-'},
    {"space", Key::character, ' '},
    {"enter", Key::enter},
    {"return", Key::enter},
    {"esc", Key::escape},
    {"escape", Key::escape},
    {"tab", Key::tab},
    {"backspace", Key::backspace},
    {"delete", Key::delete_key},
    {"del", Key::delete_key},
    {"insert", Key::insert},
    {"home", Key::home},
    {"end", Key::end},
    {"pageup", Key::page_up},
    {"page_up", Key::page_up},
    {"pagedown", Key::page_down},
    {"page_down", Key::page_down},
    {"up", Key::up},
    {"arrowup", Key::up},
    {"down", Key::down},
    {"arrowdown", Key::down},
    {"left", Key::left},
    {"arrowleft", Key::left},
    {"right", Key::right},
    {"arrowright", Key::right},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// "F1" to "F24".
bool read_function_key(std::string_view name, Accelerator& out) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return false;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size() || name[1] == '0') return false;
  if (number < 1 || number > 24) return false;
  out.key = Key::function;
  out.code = number;
  return true;
}

bool read_key(std::string_view part, Accelerator& out) {
  if (part.size() == 1) {
    const auto c = static_cast<unsigned char>(part[0]);
    if (c <= 0x20 || c >= 0x7f) return false;
    out.key = Key::character;
    out.code = static_cast<std::uint32_t>(std::tolower(c));
    return true;
  }
  const std::string name = lower(part);
  if (read_function_key(name, out)) return true;
  const auto* named = std::ranges::find(named_keys, name, &NamedKey::name);
  if (named == named_keys.end()) return false;
  out.key = named->key;
  out.code = named->code;
  return true;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  auto refuse = [&](std::string why) {
    return fail(ErrorKind::invalid, "invalid accelerator `" + std::string(text) + "`: " + why);
  };
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '+') {
      parts.emplace_back();
    } else if (c != ' ') {
      parts.back().push_back(c);
    }
  }
  if (parts.size() == 1 && parts[0].empty()) return refuse("it is empty");
  Accelerator out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) return refuse("it has an empty part");
    if (i + 1 == parts.size()) break;
    const std::string name = lower(parts[i]);
    const auto* modifier = std::ranges::find(modifiers, name, &Modifier::name);
    if (modifier == modifiers.end()) return refuse("`" + parts[i] + "` is not a modifier");
    out.modifiers |= modifier->bit;
  }
  if (!read_key(parts.back(), out)) return refuse("`" + parts.back() + "` is not a key");
  return out;
}

}  // namespace velmo
