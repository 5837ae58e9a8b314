#include "formula_sampling.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "formula.h"
#include "trajectory_generation.h"

namespace qlx {

namespace {

std::string TimeText(double t)
{
    // 32 decimals of a double can take over 340 characters.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 32);
    return std::string(buf, res.ptr);
}

std::string ShortNumber(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The formula cut at each lower-case x, so every sample only joins the pieces.
class TimeTemplate {
public:
    explicit TimeTemplate(std::string_view formula)
    {
        std::size_t start = 0;
        for (std::size_t i = formula.find('x'); i != std::string_view::npos; i = formula.find('x', start)) {
            pieces_.emplace_back(formula.substr(start, i - start));
            start = i + 1;
        }
        pieces_.emplace_back(formula.substr(start));
    }

    const std::string& With(double t)
    {
        const std::string time = TimeText(t);
        text_.clear();
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            if (k > 0) text_ += time;
            text_ += pieces_[k];
        }
        return text_;
    }

private:
    std::vector<std::string> pieces_;
    std::string text_;
};

// One pass: evaluates the formula at every sample time and hands each value on.
template <typename Sink>
void EvaluatePass(const std::string& formula, const char* pass, double T, int N, GeneratedTrajectory& out,
                  Sink&& sink)
{
    TimeTemplate tmpl(formula);
    for (int c = 0; c < N; ++c) {
        const double t = static_cast<double>(c) * T;
        double value = 0.0;
        const int code = EvaluateFormula(tmpl.With(t), value);
        if (code != 0) {
            out.Clear();
            throw TrajectoryError(ErrorText(code) + " at t = " + ShortNumber(t) + " ms (" + pass + ": " + formula
                                  + ")");
        }
        sink(static_cast<float>(t), static_cast<float>(value));
    }
}

// Only the engine's limits (length, nesting) can fail here: an error in a constant part of the
// formula has already stopped the position pass.
std::string NormalisedFormula(const std::string& formula, GeneratedTrajectory& out)
{
    int code = 0;
    std::string text = NormaliseFormula(formula, 1, code);
    if (code != 0) {
        out.Clear();
        throw TrajectoryError(ErrorText(code) + " (normalising: " + formula + ")");
    }
    return text;
}

std::string Derivative(const std::string& formula, GeneratedTrajectory& out)
{
    int code = 0;
    std::string text = DifferentiateFormula(formula, 1, code);
    if (code != 0) {
        out.Clear();
        throw TrajectoryError(ErrorText(code) + " (differentiating: " + formula + ")");
    }
    return text;
}

}  // namespace

std::string SubstituteTime(std::string_view formula, double t)
{
    TimeTemplate tmpl(formula);
    return tmpl.With(t);
}

void GenerateFromFormula(const std::string& formula, double T, int N, GeneratedTrajectory& out)
{
    out.Clear();
    out.period = T;
    // Room for the usual counts up front; a huge count grows the stores as it goes.
    const auto n = static_cast<std::size_t>(std::clamp(N, 0, 1 << 20));
    out.samples.positions.reserve(n);
    out.pos.reserve(n);

    EvaluatePass(formula, "position", T, N, out, [&](float t, float v) {
        out.samples.positions.push_back(v);
        out.pos.push_back({t, v});
    });

    const std::string velocity = Derivative(NormalisedFormula(formula, out), out);
    out.samples.velocities.reserve(n);
    out.vel.reserve(n);
    EvaluatePass(velocity, "velocity", T, N, out, [&](float t, float v) {
        out.samples.velocities.push_back(v);
        out.vel.push_back({t, v});
    });

    const std::string acceleration = Derivative(velocity, out);
    out.accelerations.reserve(n);
    out.acc.reserve(n);
    EvaluatePass(acceleration, "acceleration", T, N, out, [&](float t, float v) {
        out.accelerations.push_back(v);
        out.acc.push_back({t, v});
    });

    RequireFiniteSamples(out);
}

}  // namespace qlx
