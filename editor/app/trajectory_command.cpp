#include "trajectory_command.h"

#include <exception>
#include <new>

#include "trajectory_job.h"

int RunTrajectoryCommand(const CommandLine& command, std::ostream& err) {
  try {
    qlx::RunTrajectoryJob(command.trajectory);
    return 0;
  } catch (const std::bad_alloc&) {
    err << "plotwick: out of memory (try a smaller --count)\n";
  } catch (const std::exception& e) {
    err << "plotwick: " << e.what() << '\n';
  }
  return 1;
}
