#include "velmo/plugins/single_instance/protocol/sender.h"

#include <gtest/gtest.h>

#include <vector>

#include "velmo/plugins/single_instance/protocol/hand_off.h"

namespace velmo::plugins::single_instance {
namespace {

using std::chrono::milliseconds;

struct SentMessage {
  std::uint64_t tag;
  std::vector<std::uint8_t> payload;
  milliseconds limit;
};

// A receiver that shows up on a given search and answers as told.
class FakePlatform final : public SenderPlatform {
 public:
  FakePlatform(int found_on_search, SendOutcome outcome)
      : found_on_search_(found_on_search), outcome_(outcome) {}

  std::unique_ptr<ReceiverLink> find_receiver() override {
    ++searches;
    if (found_on_search_ == 0 || searches < found_on_search_) return nullptr;
    return std::make_unique<Link>(*this);
  }
  void wait(milliseconds interval) override { waits.push_back(interval); }

  int searches = 0;
  std::vector<milliseconds> waits;
  std::vector<SentMessage> sent;

 private:
  struct Link final : ReceiverLink {
    explicit Link(FakePlatform& owner) : owner(owner) {}
    SendOutcome send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                     milliseconds limit) override {
      owner.sent.push_back({tag, {payload.begin(), payload.end()}, limit});
      return owner.outcome_;
    }
    FakePlatform& owner;
  };

  int found_on_search_;
  SendOutcome outcome_;
};

struct PolicyCase {
  const char* name;
  int found_on_search;  // 0: never
  SendOutcome link_answers;
  int searches;
  int waits;
  std::optional<SendOutcome> outcome;
};

TEST(SingleInstanceSender, SearchAndSendPolicy) {
  const PolicyCase cases[] = {
      {"found at once", 1, SendOutcome::answered, 1, 0, SendOutcome::answered},
      {"found on the third search", 3, SendOutcome::answered, 3, 2, SendOutcome::answered},
      {"found on the last search", 40, SendOutcome::answered, 40, 39, SendOutcome::answered},
      {"never found: 40 searches, each followed by its wait", 0, SendOutcome::answered, 40, 40,
       std::nullopt},
      {"receiver never answers", 2, SendOutcome::timed_out, 2, 1, SendOutcome::timed_out},
      {"link breaks", 1, SendOutcome::failed, 1, 0, SendOutcome::failed},
  };
  const std::vector<std::uint8_t> payload = {'d', 0, 'p'};
  for (const PolicyCase& c : cases) {
    FakePlatform platform(c.found_on_search, c.link_answers);
    const SendReport report = send_hand_off(platform, payload);
    EXPECT_EQ(report.searches, c.searches) << c.name;
    EXPECT_EQ(platform.searches, c.searches) << c.name;
    EXPECT_EQ(report.outcome, c.outcome) << c.name;
    ASSERT_EQ(platform.waits.size(), static_cast<std::size_t>(c.waits)) << c.name;
    for (milliseconds wait : platform.waits) EXPECT_EQ(wait, milliseconds(25)) << c.name;
    if (c.outcome) {
      ASSERT_EQ(platform.sent.size(), 1u) << c.name;
      EXPECT_EQ(platform.sent[0].tag, tag_zero_separated) << c.name;
      EXPECT_EQ(platform.sent[0].payload, payload) << c.name;
      EXPECT_EQ(platform.sent[0].limit, milliseconds(10'000)) << c.name;
    } else {
      EXPECT_TRUE(platform.sent.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace velmo::plugins::single_instance
