#include "velmo/plugins/single_instance/protocol/hand_off.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmo/plugins/single_instance/protocol/names.h"
#include "velmo/plugins/single_instance/protocol/utf8_lossy.h"

namespace velmo::plugins::single_instance {
namespace {

using namespace std::string_literals;

std::vector<std::uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

const std::string fffd = "\xEF\xBF\xBD";

TEST(SingleInstanceNames, SuffixesFollowTheIdentifierDirectly) {
  const InstanceNames names = instance_names("com.quillmere.crm");
  EXPECT_EQ(names.lock, "com.quillmere.crm-sim");
  EXPECT_EQ(names.window_class, "com.quillmere.crm-sic");
  EXPECT_EQ(names.window_title, "com.quillmere.crm-siw");
}

struct DecodeCase {
  const char* name;
  std::uint64_t tag;
  std::string payload;
  std::optional<HandOff> expected;
};

TEST(SingleInstanceDecode, ReceiverTable) {
  const DecodeCase cases[] = {
      {"zero-separated form", 1543, "C:\\Work\0C:\\Apps\\client.exe\0--minimized"s,
       HandOff{"C:\\Work", {"C:\\Apps\\client.exe", "--minimized"}}},
      {"no zero byte is all directory", 1543, "/home/user", HandOff{"/home/user", {}}},
      {"empty payload", 1543, "", HandOff{"", {}}},
      {"trailing zero gives an empty last argument", 1543, "dir\0prog\0"s,
       HandOff{"dir", {"prog", ""}}},
      {"unreadable directory", 1543, "\0prog"s, HandOff{"", {"prog"}}},
      {"adjacent zeros give an empty argument", 1543, "dir\0\0b"s, HandOff{"dir", {"", "b"}}},
      {"bar is plain text in the zero form", 1543, "a|b\0c|d"s, HandOff{"a|b", {"c|d"}}},
      {"invalid UTF-8 becomes U+FFFD in place", 1543, "d\xFF\0a\xC3"s,
       HandOff{"d" + fffd, {"a" + fffd}}},
      {"encoded surrogate", 1543, "\xED\xA0\x80"s, HandOff{fffd + fffd + fffd, {}}},
      {"bar-joined form", 1542, "dir|prog|--minimized", HandOff{"dir", {"prog", "--minimized"}}},
      {"bar form ignores bytes after the first zero", 1542, "dir|a\0|b\0c"s, HandOff{"dir", {"a"}}},
      {"bar splits inside a directory", 1542, "C:\\My|Dir|x", HandOff{"C:\\My", {"Dir", "x"}}},
      {"bar at the end", 1542, "a|b|", HandOff{"a", {"b", ""}}},
      {"bar form without a bar", 1542, "just a directory", HandOff{"just a directory", {}}},
      {"bar form starting with zero", 1542, "\0dir|a"s, HandOff{"", {}}},
      {"invalid UTF-8 in the bar form", 1542, "\x80|\xF4\x90\x80\x80"s,
       HandOff{fffd, {fffd + fffd + fffd + fffd}}},
      {"unknown tag 0", 0, "dir\0a"s, std::nullopt},
      {"unknown tag 1544", 1544, "dir", std::nullopt},
      {"unknown tag beyond 32 bits", (std::uint64_t{1} << 32) | 1543, "dir", std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decode_hand_off(c.tag, bytes(c.payload)), c.expected) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  std::string directory;
  std::vector<std::string> arguments;
  std::string expected;
};

TEST(SingleInstanceEncode, PayloadForms) {
  const EncodeCase cases[] = {
      {"directory, program and flag",
       "C:\\Work",
       {"C:\\Apps\\client.exe", "--minimized"},
       "C:\\Work\0C:\\Apps\\client.exe\0--minimized"s},
      {"no arguments, no zero", "/srv", {}, "/srv"},
      {"empty directory starts with the zero", "", {"/usr/bin/app"}, "\0/usr/bin/app"s},
      {"empty argument stays a piece", "/", {"app", ""}, "/\0app\0"s},
      {"UTF-8 passes unchanged",
       "/home/\xE7\x94\xA8",
       {"\xF0\x9F\x98\x80"},
       "/home/\xE7\x94\xA8\0\xF0\x9F\x98\x80"s},
      {"invalid bytes are repaired",
       "/tmp/\xFF",
       {"a\xC0\x80"},
       "/tmp/" + fffd + "\0a"s + fffd + fffd},
  };
  for (const EncodeCase& c : cases) {
    const auto payload = encode_hand_off(c.directory, c.arguments);
    EXPECT_EQ(std::string(payload.begin(), payload.end()), c.expected) << c.name;
  }
}

TEST(SingleInstanceEncode, WhatOneCopySendsTheOtherReadsBack) {
  const std::vector<std::string> arguments = {"/opt/app", "", "--minimized", "a|b", "x y"};
  const auto payload = encode_hand_off("/home/u", arguments);
  EXPECT_EQ(decode_hand_off(tag_zero_separated, payload), (HandOff{"/home/u", arguments}));
}

TEST(SingleInstanceUtf8, LossyDecodingTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xC0\x80", fffd + fffd},                        // overlong lead bytes
      {"\xE0\x80\x80", fffd + fffd + fffd},             // overlong three-byte form
      {"\xE2\x82", fffd},                               // cut off at the end
      {"\xE2\x82x", fffd + "x"},                        // cut off before ASCII
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"\x80\xBF", fffd + fffd},                        // lone continuations
      {"\xF0\x9F\x98", fffd},                           // one maximal subpart
      {"\xFE\xFF", fffd + fffd},
  };
  for (const auto& [input, expected] : cases) {
    const std::vector<std::uint8_t> in(input.begin(), input.end());
    EXPECT_EQ(utf8_lossy(in), expected) << testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace velmo::plugins::single_instance
