/*
 * Builds the commanded positions of one pass through a file, adding increments up in relative
 * mode, and answers for points beyond that pass by repeating it. Each repeat is shifted by the
 * pass's net travel. Size can exceed one pass when the setup names more points, and file lines
 * repeat by the same modulo.
 */
#include "console/analysis/streamed_trajectory.h"

#include <stdexcept>

namespace qlx::analysis {
namespace {

// The position as the drive reads it from a 0x7A request: the low 16 bits, signed.
double AsShortWrite(std::int32_t position) {
  // E.g. 70000 keeps 70000 - 65536 = 4464, while 40000 reads as 40000 - 65536 = -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(position & 0xFFFF));
}

}  // namespace

StreamedTrajectory::StreamedTrajectory(std::vector<double> commanded,
                                       std::vector<std::size_t> fileLines, double periodMs)
    : pass_(std::move(commanded)),
      lines_(std::move(fileLines)),
      size_(pass_.size()),
      periodMs_(periodMs) {
  if (!lines_.empty() && lines_.size() != pass_.size()) {
    throw std::invalid_argument("a file line is needed for every point, or none");
  }
}

StreamedTrajectory StreamedTrajectory::FromFile(const SpeedPositionData& data,
                                                const StreamSetup& setup) {
  if (data.positions.empty()) throw std::invalid_argument("the trajectory has no points");
  std::vector<double> pass;
  pass.reserve(data.positions.size());
  double set = setup.origin;
  for (const std::int32_t position : data.positions) {
    const double value =
        setup.write == QueueWrite::Short7A ? AsShortWrite(position) : static_cast<double>(position);
    set = setup.motion == MotionMode::Relative ? set + value : value;
    pass.push_back(set);
  }
  std::vector<std::size_t> lines;
  if (data.lines.size() == data.positions.size()) lines = data.lines;
  StreamedTrajectory trajectory(std::move(pass), std::move(lines), setup.periodMs);
  if (setup.motion == MotionMode::Relative) {
    // The net travel of one pass; e.g. three increments of 10 from origin 100 end pass_ at 130, so
    // each further pass adds 30.
    trajectory.passShift_ = trajectory.pass_.back() - setup.origin;
  }
  if (setup.points != 0) trajectory.size_ = setup.points;
  return trajectory;
}

double StreamedTrajectory::Commanded(std::size_t point) const {
  const std::size_t n = pass_.size();
  if (point >= size_ || n == 0) {
    throw std::out_of_range("point " + std::to_string(point) + " was not streamed (" +
                            std::to_string(size_) + " points)");
  }
  // E.g. with a pass of 3 points, point 7 is pass_[1] + 2 * passShift_.
  return pass_[point % n] + static_cast<double>(point / n) * passShift_;
}

std::size_t StreamedTrajectory::FileLine(std::size_t point) const {
  if (lines_.empty() || point >= size_) return 0;
  return lines_[point % lines_.size()];
}

}  // namespace qlx::analysis
