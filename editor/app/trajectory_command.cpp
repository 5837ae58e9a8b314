#include "editor/app/trajectory_command.h"

#include <exception>
#include <new>

#include "editor/generation/trajectory_job.h"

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

int RunTrajectoryCommand(const CommandLine& command, std::ostream& err) {
  return RunReportingFailure([&] { qlx::RunTrajectoryJob(command.trajectory); }, err);
}
