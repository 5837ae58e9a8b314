/*
 * Turns sampled positions and velocities into the console's speed-position file text and writes
 * it. TrajectoryFileLines holds the header and the running state (next sample index and last
 * position), so a caller can emit lines one sample at a time. TrajectoryFileText checks the mode,
 * that a relative save has samples and that both lists match, then feeds every sample through one
 * TrajectoryFileLines in order. SaveTrajectory builds the full text first, so any TrajectoryError
 * is thrown before platform::ReplaceFileAtomically is called.
 */
#include "editor/generation/trajectory_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/atomic_file.h"

namespace qlx {

namespace {

// Every line, the header included, ends in CR LF.
constexpr std::string_view kLineEnd = "\r\n";

void RequireSingleLine(std::string_view text, const char* what) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throw TrajectoryError(std::string("the ") + what + " text must not contain a line break");
}

void RequireFinite(float value, std::size_t c, const char* what) {
  if (std::isfinite(value)) return;
  throw TrajectoryError("cannot save: the " + std::string(what) + " of sample " +
                        std::to_string(c) + " is not a finite number");
}

// The header count as the console reads it: leading blanks, a sign, then the run of digits
// that follows; no digits read 0, and values beyond its 32-bit range stop at the top.
bool ConsoleReadsCount(std::string_view text, std::size_t points) {
  // The largest 32-bit int; clamping at each digit keeps a long run of digits from overflowing.
  constexpr std::uint64_t kTop = 2147483647;
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  // Empty or all-blank text reads 0, so it matches only when there are no points.
  if (i == std::string_view::npos) return points == 0;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[i] - '0'), kTop);
  // A negative non-zero count never matches a point count, while "-0" reads 0. Example: "  12abc"
  // with 12 points is true, so the typed text is kept.
  if (negative && value != 0) return false;
  return value == points;
}

void AppendWhole(std::string& out, float value) {
  char buf[64];
  // %.0f rounds to the nearest whole number, so -0.4 prints "-0"; 64 bytes hold the widest float
  // printed this way.
  const int n = std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

TrajectoryFileLines::TrajectoryFileLines(MotionMode mode, std::string_view countText,
                                         std::string_view periodText, std::size_t points)
    : mode_(mode) {
  if (mode != MotionMode::Relative && mode != MotionMode::Absolute)
    throw TrajectoryError("unknown motion mode " + std::to_string(static_cast<int>(mode)));
  if (mode == MotionMode::Relative && points == 0)
    throw TrajectoryError("nothing to save: draw a trajectory first");
  RequireSingleLine(countText, "point count");
  RequireSingleLine(periodText, "period");
  // Example: "1000 pts" with 1000 points is kept as typed; "500" with 1000 points becomes "1000".
  if (ConsoleReadsCount(countText, points))
    header_.append(countText);
  else
    header_.append(std::to_string(points));
  header_.append(";").append(periodText).append(kLineEnd);
}

void TrajectoryFileLines::Append(std::string& out, float position, float velocity) {
  // In relative mode the first sample is written as an absolute position and each later one as its
  // difference from the previous position, computed in float.
  const bool change = mode_ == MotionMode::Relative && c_ > 0;
  const float q = change ? position - previous_ : position;
  RequireFinite(q, c_, change ? "position change" : "position");
  RequireFinite(velocity, c_, "velocity");
  AppendWhole(out, q);
  out.append(";");
  AppendWhole(out, velocity);
  out.append(kLineEnd);
  // The raw position is kept, not the difference, so each difference is taken against the true
  // previous sample; Append must be called once per sample, in order.
  previous_ = position;
  ++c_;
}

std::string TrajectoryFileText(const TrajectorySamples& samples, MotionMode mode,
                               std::string_view countText, std::string_view periodText) {
  const std::vector<float>& p = samples.positions;
  const std::vector<float>& v = samples.velocities;
  if (mode != MotionMode::Relative && mode != MotionMode::Absolute)
    throw TrajectoryError("unknown motion mode " + std::to_string(static_cast<int>(mode)));
  if (mode == MotionMode::Relative && p.empty())
    throw TrajectoryError("nothing to save: draw a trajectory first");
  if (p.size() != v.size()) throw TrajectoryError("positions and velocities differ in number");
  TrajectoryFileLines lines(mode, countText, periodText, p.size());
  std::string out = lines.Header();
  // Sixteen bytes per line is only an estimate; the string still grows for longer lines.
  out.reserve(out.size() + p.size() * 16);
  for (std::size_t c = 0; c < p.size(); ++c) lines.Append(out, p[c], v[c]);
  return out;
}

void SaveTrajectory(const std::string& path, const TrajectorySamples& samples, MotionMode mode,
                    std::string_view countText, std::string_view periodText) {
  platform::ReplaceFileAtomically(path, TrajectoryFileText(samples, mode, countText, periodText));
}

}  // namespace qlx
