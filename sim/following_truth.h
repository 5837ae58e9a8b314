// The true following error of a drive: for every QLX period in which a point is executed, the
// commanded position of that point minus the actual position, integrated exactly over the
// motion steps, so a host's sampled estimate can be checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/sim_clock.h"

namespace qlx::sim {

// One QLX period: from the tick that applied a point to the next tick (or to a stop or pause).
struct PeriodError {
  TimePoint start;
  std::uint64_t point = 0;  // the point executed, counted from the drive's first one
  double ms = 0;            // length of the period
  double startError = 0;    // right after the point was applied, pulses
  double endError = 0;
  double mean = 0;        // time average over the period
  double meanSquare = 0;  // time average of the square
  double peak = 0;        // the error of largest magnitude within the period, signed
  TimePoint peakAt;
};

struct FollowingSummary {
  std::uint64_t periods = 0;
  double totalMs = 0;
  double maxAbs = 0;
  std::optional<TimePoint> maxAt;  // empty before the first period
  std::uint64_t maxPoint = 0;
  double rms = 0;  // time-weighted over all periods
  double mean = 0;
};

class FollowingTruth {
 public:
  explicit FollowingTruth(std::size_t keepEachEnd = 1000) : keep_(keepEachEnd) {}

  // A point was applied at `at`: ends the open period and opens the next one.
  void Begin(TimePoint at, std::uint64_t point, double error);
  // Motion stopped or paused: ends the open period.
  void End();
  bool Open() const { return open_.has_value(); }

  // The error decays as error0 * exp(-t / lagMs) for dtMs (first-order lag, constant target).
  void AddLagStep(double error0, double dtMs, double lagMs, TimePoint end);
  // The error changes linearly from error0 to error1 over dtMs (constant speed).
  void AddLinearStep(double error0, double error1, double dtMs, TimePoint end);

  // Over every period so far, the open one included.
  FollowingSummary Summary() const;
  // The first and the last periods, the open one last.
  std::vector<PeriodError> Kept() const;
  // Kept() holds every period.
  bool Complete() const;

 private:
  struct Running {
    PeriodError period;
    double integral = 0;
    double integralSquare = 0;
  };
  struct Totals {
    std::uint64_t periods = 0;
    double totalMs = 0;
    double integral = 0;
    double integralSquare = 0;
    double maxAbs = -1;
    TimePoint maxAt;
    std::uint64_t maxPoint = 0;
    void Fold(const PeriodError& period);
  };
  void Step(double integral, double integralSquare, double endError, double dtMs, TimePoint end);
  static PeriodError Finished(const Running& running);
  void Keep(const PeriodError& period);

  std::size_t keep_;
  std::optional<Running> open_;
  Totals closed_;
  std::vector<PeriodError> first_;
  std::deque<PeriodError> last_;
};

}  // namespace qlx::sim
