#include "fault_injector.h"

namespace qlx::sim {

FaultInjector::FaultInjector(const FaultOptions& options) : options_(options), random_(options.seed) {}

double FaultInjector::Draw() {
  // 53 random bits into [0, 1), independent of the library's distribution algorithms.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

FaultDecision FaultInjector::Decide(bool echoCode) {
  const double drop = Draw();
  const double wrongEcho = Draw();
  const double corrupt = Draw();
  const double delay = Draw();
  const std::uint64_t where = random_();
  FaultDecision decision;
  decision.drop = drop < options_.drop;
  decision.wrongEcho = echoCode && wrongEcho < options_.wrongEcho;
  decision.corrupt = corrupt < options_.corrupt;
  decision.corruptByte = static_cast<int>(where % 8);
  decision.corruptBit = static_cast<int>((where / 8) % 8);
  decision.delay = delay < options_.delay;
  return decision;
}

bool FaultInjector::Silent(std::uint64_t frameNumber) const {
  return options_.silentAfter >= 0 && frameNumber > static_cast<std::uint64_t>(options_.silentAfter);
}

}  // namespace qlx::sim
