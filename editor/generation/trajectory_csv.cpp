#include "editor/generation/trajectory_csv.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace qlx {

namespace {

constexpr std::size_t kLongestLine = 24 + 3 * 15 + 4;  // a double and three floats, shortest
constexpr std::string_view kHeader = kTrajectoryCsvHeader;

template <typename T>
void AppendShortest(std::string& out, T value) {
  char buffer[32];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, res.ptr);
}

// Lines go into one small buffer that is handed on whenever it fills, so a table of a million
// lines never sits in memory as a whole.
class TableBuffer {
 public:
  explicit TableBuffer(const std::function<void(std::string_view)>& write) : write_(write) {}

  template <typename T>
  void Number(T value) {
    const auto res = std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value);
    used_ = static_cast<std::size_t>(res.ptr - buffer_);
  }
  void Char(char c) { buffer_[used_++] = c; }
  // Called between lines: hands the buffer on when another line might not fit.
  void EndLine() {
    buffer_[used_++] = '\n';
    if (sizeof buffer_ - used_ < kLongestLine) Flush();
  }
  void Flush() {
    if (used_ > 0) write_(std::string_view(buffer_, used_));
    used_ = 0;
  }

 private:
  const std::function<void(std::string_view)>& write_;
  char buffer_[1 << 16];
  std::size_t used_ = 0;
};

}  // namespace

void AppendTrajectoryCsvLine(std::string& out, double t, float position, float velocity,
                             float acceleration) {
  AppendShortest(out, t);
  out.push_back(',');
  AppendShortest(out, position);
  out.push_back(',');
  AppendShortest(out, velocity);
  out.push_back(',');
  AppendShortest(out, acceleration);
  out.push_back('\n');
}

void CheckTrajectoryCsv(const GeneratedTrajectory& trajectory) {
  const auto& p = trajectory.samples.positions;
  const auto& v = trajectory.samples.velocities;
  const auto& a = trajectory.accelerations;
  if (v.size() != p.size() || a.size() != p.size())
    throw TrajectoryError("positions, velocities and accelerations differ in number");
  for (std::size_t c = 0; c < p.size(); ++c) {
    const double t = static_cast<double>(c) * trajectory.period;
    if (!std::isfinite(t) || !std::isfinite(p[c]) || !std::isfinite(v[c]) || !std::isfinite(a[c]))
      throw TrajectoryError("cannot write the table: sample " + std::to_string(c) +
                            " holds a value that is not a finite number");
  }
}

void WriteTrajectoryCsv(const GeneratedTrajectory& trajectory,
                        const std::function<void(std::string_view)>& write) {
  CheckTrajectoryCsv(trajectory);
  const auto& p = trajectory.samples.positions;
  const auto& v = trajectory.samples.velocities;
  const auto& a = trajectory.accelerations;
  write(kHeader);
  auto buffer = std::make_unique<TableBuffer>(write);
  for (std::size_t c = 0; c < p.size(); ++c) {
    buffer->Number(static_cast<double>(c) * trajectory.period);
    buffer->Char(',');
    buffer->Number(p[c]);
    buffer->Char(',');
    buffer->Number(v[c]);
    buffer->Char(',');
    buffer->Number(a[c]);
    buffer->EndLine();
  }
  buffer->Flush();
}

std::string TrajectoryCsvText(const GeneratedTrajectory& trajectory) {
  // Room for the longest lines up front: growing a table of a million lines would copy it.
  std::string out;
  out.reserve(kHeader.size() + trajectory.samples.positions.size() * kLongestLine);
  WriteTrajectoryCsv(trajectory, [&out](std::string_view piece) { out += piece; });
  return out;
}

}  // namespace qlx
