#include "trajectory_csv.h"

#include <charconv>
#include <cmath>

namespace qlx {

namespace {

template <typename T>
void AppendShortest(std::string& out, T value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

}  // namespace

std::string TrajectoryCsvText(const GeneratedTrajectory& trajectory)
{
    const auto& p = trajectory.samples.positions;
    const auto& v = trajectory.samples.velocities;
    const auto& a = trajectory.accelerations;
    if (v.size() != p.size() || a.size() != p.size())
        throw TrajectoryError("positions, velocities and accelerations differ in number");

    // Room for the longest lines up front: growing a table of a million lines would copy it.
    // Only the pages actually written take memory.
    constexpr std::size_t kLongestLine = 24 + 3 * 15 + 4;  // a double and three floats, shortest
    std::string out = "t,position,velocity,acceleration\n";
    out.reserve(out.size() + p.size() * kLongestLine);
    for (std::size_t c = 0; c < p.size(); ++c) {
        const double t = static_cast<double>(c) * trajectory.period;
        if (!std::isfinite(t) || !std::isfinite(p[c]) || !std::isfinite(v[c]) || !std::isfinite(a[c]))
            throw TrajectoryError("cannot write the table: sample " + std::to_string(c)
                                  + " holds a value that is not a finite number");
        AppendShortest(out, t);
        out += ',';
        AppendShortest(out, p[c]);
        out += ',';
        AppendShortest(out, v[c]);
        out += ',';
        AppendShortest(out, a[c]);
        out += '\n';
    }
    return out;
}

}  // namespace qlx
