#include "velmo/plugins/single_instance/facility.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "velmo/core/app.h"
#include "velmo/plugins/single_instance/hand_off_log.h"
#include "velmo/plugins/single_instance/protocol/hand_off.h"
#include "velmo/plugins/single_instance/protocol/sender.h"

namespace velmo::plugins::single_instance {
namespace {

// Lets the receiver's thread wait for the loop to take a hand-off, and lets the exit clean-up,
// which runs on the loop, call every such wait off: nothing then waits for a loop that has
// stopped.
class LoopGate {
 public:
  // One per hand-off; set once the loop has run the callback.
  using Ticket = std::shared_ptr<bool>;

  Ticket ticket() { return std::make_shared<bool>(false); }
  void finish(const Ticket& ticket) {
    {
      std::lock_guard lock(mutex_);
      *ticket = true;
    }
    changed_.notify_all();
  }
  void wait(const Ticket& ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return *ticket || stopped_; });
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

std::string_view outcome_name(const std::optional<SendOutcome>& outcome) {
  if (!outcome) return "not_found";
  switch (*outcome) {
    case SendOutcome::answered: return "answered";
    case SendOutcome::timed_out: return "timed_out";
    case SendOutcome::failed: return "failed";
  }
  return "failed";
}

std::optional<HandOffLog> hand_off_log(const FacilityOptions& options) {
  return options.hand_off_log ? HandOffLog::from_environment() : std::nullopt;
}

void hand_off_and_end(InstancePlatform& platform, const AppHandle& app,
                      const FacilityOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::uint8_t> payload =
      encode_hand_off(platform.current_directory(), platform.arguments());
  auto sender = platform.sender();
  // Whatever came of it, this copy is done.
  const SendReport report = send_hand_off(*sender, payload);
  if (auto log = hand_off_log(options)) {
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    log->write("sent outcome=" + std::string(outcome_name(report.outcome)) + " searches=" +
               std::to_string(report.searches) + " ms=" + std::to_string(took.count()));
  }
  if (options.end_second_copy) {
    options.end_second_copy(app);
  } else {
    // Still inside the build, before any window exists: the core's exit clean-up releases the
    // resources registered so far, then the process ends.
    app.end_process(0);
  }
}

}  // namespace

PluginParts single_instance_facility(SecondInstanceCallback callback, FacilityOptions options) {
  auto setup = [callback = std::move(callback),
                options = std::move(options)](App& app) -> Result<void> {
    const InstanceNames names = instance_names(app.context().identifier);
    std::unique_ptr<InstancePlatform> platform = make_instance_platform(names, options.platform);
    if (platform->another_copy_running()) {
      hand_off_and_end(*platform, app.handle(), options);
      return {};
    }

    auto gate = std::make_shared<LoopGate>();
    // Weak, so that the receiver, which lives in the application's resources, keeps no cycle.
    std::weak_ptr<detail::AppCore> weak_core = app.handle().core();
    const std::optional<HandOffLog> log = hand_off_log(options);
    Delivery delivery = [weak_core, callback, gate, log](std::uint64_t tag,
                                                         std::span<const std::uint8_t> payload) {
      std::optional<HandOff> hand_off = decode_hand_off(tag, payload);
      if (!hand_off) return hand_off_answer;
      auto core = weak_core.lock();
      if (!core || gate->stopped()) return hand_off_answer;
      const LoopGate::Ticket ticket = gate->ticket();
      // Finishes the ticket when the task is gone, whether the loop ran it or dropped it.
      struct Finisher {
        std::shared_ptr<LoopGate> gate;
        LoopGate::Ticket ticket;
        Finisher(std::shared_ptr<LoopGate> g, LoopGate::Ticket t)
            : gate(std::move(g)), ticket(std::move(t)) {}
        Finisher(Finisher&&) = default;
        ~Finisher() {
          if (gate) gate->finish(ticket);
        }
      };
      auto posted = AppHandle(core).post([weak_core, callback, log,
                                          finisher = Finisher(gate, ticket),
                                          hand_off = std::move(*hand_off)]() mutable {
        if (auto core = weak_core.lock()) {
          const std::size_t count = hand_off.arguments.size();
          callback(AppHandle(core), std::move(hand_off.arguments), std::move(hand_off.directory));
          if (log) log->write("received arguments=" + std::to_string(count));
        }
      });
      core.reset();
      // As a sent window message: answered once the loop has run the callback.
      if (posted) gate->wait(ticket);
      return hand_off_answer;
    };
    // Not finding a receiver later is the second copy's concern; this copy runs on regardless.
    (void)platform->open_receiver(std::move(delivery));

    app.handle().resources().add(make_resource([gate, platform = std::move(platform)]() mutable {
      gate->stop();
      platform.reset();
    }));
    return {};
  };
  return PluginParts{
      .name = std::string(facility_name),
      .commands = {},
      .page_script = {},
      .setup = std::move(setup),
      .on_event = {},
  };
}

}  // namespace velmo::plugins::single_instance
