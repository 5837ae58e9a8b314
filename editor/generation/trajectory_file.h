// The speed-position file the console loads: "count;period", then "position;speed" per sample,
// every line ending in CR LF.
#pragma once

#include <string>
#include <string_view>

#include "editor/generation/trajectory_types.h"

namespace qlx {

// File text for the samples. The header holds the period text exactly as typed, and the count
// text as typed when the console reads it as the number of points written; otherwise (a count
// that is not a positive whole number, or one edited since the draw) it holds that number, so
// the console's count check passes. Positions (relative: the first position, then differences
// in single precision; absolute: as sampled) and velocities are printed as whole numbers, so a
// value just below zero reads -0. Throws TrajectoryError for a relative-mode save without
// samples, a header text with a line break (it would turn into extra lines), and a value that
// is not a finite number.
std::string TrajectoryFileText(const TrajectorySamples& samples, MotionMode mode,
                               std::string_view countText, std::string_view periodText);

// The same text a sample at a time, for files too large to hold: the header first, then one
// line per sample appended to `out`.
class TrajectoryFileLines {
 public:
  // Throws TrajectoryError for an unknown mode, a relative-mode file without samples and a
  // header text with a line break.
  TrajectoryFileLines(MotionMode mode, std::string_view countText, std::string_view periodText,
                      std::size_t points);
  const std::string& Header() const { return header_; }
  // The line of the next sample. Throws TrajectoryError for a value that is not a finite number.
  void Append(std::string& out, float position, float velocity);

 private:
  MotionMode mode_;
  std::string header_;
  std::size_t c_ = 0;
  float previous_ = 0.0f;
};

// Writes TrajectoryFileText to path, replacing an existing file only once the new one is
// complete. Throws TrajectoryError (nothing written) or platform::FileWriteError.
void SaveTrajectory(const std::string& path, const TrajectorySamples& samples, MotionMode mode,
                    std::string_view countText, std::string_view periodText);

}  // namespace qlx
