// The function page's draw: a formula in x sampled for position, and its first and second
// derivatives for velocity and acceleration.
#pragma once

#include <string>

#include "editor/generation/trajectory_types.h"

namespace qlx {

// out is emptied first. Three passes over c = 0 .. N-1 at t_c = c * T: the formula gives the
// positions, its derivative (of the normalised formula) the velocities and the derivative of
// that the accelerations; each text is read once (CompiledFormula). Throws TrajectoryError, with
// out emptied, when the evaluator rejects a sample
// ("<error> at t = <t> ms: <word and place> (<pass>: <formula>)", without the time when the part
// fails at every time) or a sample is not a finite number.
void GenerateFromFormula(const std::string& formula, double T, int N, GeneratedTrajectory& out);

// The texts of the velocity and acceleration passes: the derivative of the normalised position
// formula, and the derivative of that. Throw TrajectoryError when the engine's limits are hit.
std::string VelocityFormula(const std::string& position);
std::string AccelerationFormula(const std::string& velocity);

}  // namespace qlx
