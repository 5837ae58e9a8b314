/*
 * Runs the headless trajectory command. Warnings go out first; then the job runs inside
 * RunReportingFailure, which turns an escaping exception into one "plotwick: " line and status 1.
 */
#include "editor/app/trajectory_command.h"

#include <exception>
#include <new>

#include "editor/generation/trajectory_job.h"
#include "editor/math/formula_compiled.h"

int RunReportingFailure(const std::function<void()>& work, std::ostream& err) {
  try {
    work();
    return 0;
  } catch (const std::bad_alloc&) {
    err << "plotwick: out of memory (try a smaller --count)\n";
  } catch (const std::exception& e) {
    err << "plotwick: " << e.what() << '\n';
  }
  return 1;
}

void WarnAboutTheFormula(const CommandLine& command, std::ostream& err) {
  for (const std::string& warning : qlx::JobWarnings(command.trajectory))
    err << "plotwick: warning: " << warning << '\n';
  // A keypoint job has no formula, so only the job warnings apply to it.
  if (!command.trajectory.formula) return;
  const std::string& formula = *command.trajectory.formula;
  const std::size_t at = TrailingOperator(formula);
  // npos means the formula does not end in an operator.
  if (at == std::string::npos) return;
  err << "plotwick: warning: the formula ends in the operator \"" << formula[at] << "\" (character "
      << CharacterNumber(formula, at) << "): its missing operand counts as 0\n";
}

int RunTrajectoryCommand(const CommandLine& command, std::ostream& err) {
  WarnAboutTheFormula(command, err);
  return RunReportingFailure([&] { qlx::WriteTrajectoryJob(command.trajectory); }, err);
}
