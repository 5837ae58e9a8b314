// The function page's draw: a formula in x sampled for position, and its first and second
// derivatives for velocity and acceleration.
#pragma once

#include <memory>
#include <string>

#include "editor/generation/sample_stream.h"
#include "editor/generation/trajectory_types.h"

namespace qlx {

// out is emptied first; inputs beyond the limits of input_limits.h throw TrajectoryError before
// anything is sampled. Three passes over c = 0 .. N-1 at t_c = c * T: the formula gives the
// positions, its derivative (of the normalised formula) the velocities and the derivative of
// that the accelerations; each text is read once (CompiledFormula). Throws TrajectoryError, with
// out emptied, when the evaluator rejects a sample
// ("<error> at t = <t> ms: <word and place> (<pass>: <formula>)", without the time when the part
// fails at every time) or a sample is not a finite number.
void GenerateFromFormula(const std::string& formula, double period, int count,
                         GeneratedTrajectory& out);

// The same draw one sample at a time, for N samples; Next throws the failure GenerateFromFormula
// would report (which may be one of a later sample or a later pass).
std::unique_ptr<SampleStream> FormulaSampleStream(const std::string& formula, double period,
                                                  int count);

// Throws the TrajectoryError GenerateFromFormula reports for the formula, T and N, without keeping
// any sample; returns when the draw goes through.
void ThrowFirstFormulaFailure(const std::string& formula, double period, int count);

// The texts of the velocity and acceleration passes: the derivative of the normalised position
// formula, and the derivative of that. Throw TrajectoryError when the engine's limits are hit.
std::string VelocityFormula(const std::string& position);
std::string AccelerationFormula(const std::string& velocity);

}  // namespace qlx
