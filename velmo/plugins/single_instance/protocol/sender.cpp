#include "velmo/plugins/single_instance/protocol/sender.h"

#include "velmo/plugins/single_instance/protocol/hand_off.h"

namespace velmo::plugins::single_instance {

SendReport send_hand_off(SenderPlatform& platform, std::span<const std::uint8_t> payload) {
  SendReport report;
  for (int attempt = 0; attempt < search_attempts; ++attempt) {
    ++report.searches;
    if (auto link = platform.find_receiver()) {
      report.outcome = link->send(tag_zero_separated, payload, send_limit);
      return report;
    }
    // The last wait is kept too: a receiver that appears then is still too late.
    platform.wait(search_interval);
  }
  return report;
}

}  // namespace velmo::plugins::single_instance
