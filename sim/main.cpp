// qlx-drivesim: serves a virtual bus of drives on a pseudo-terminal until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/options/option_parser.h"
#include "qlx_version.h"
#include "sim/drivesim.h"
#include "sim/sim_options.h"

int main(int argc, char** argv) {
  qlx::sim::CommandLine line;
  try {
    line = qlx::sim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n",
                 qlx::options::UsageErrorLine("qlx-drivesim", error.what()).c_str());
    return 2;
  }
  if (line.help) {
    std::fputs(qlx::sim::HelpText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(qlx::VersionText("qlx-drivesim").c_str(), stdout);
    return 0;
  }

  // Block the stop signals before any thread starts, then wait for one here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    qlx::sim::DriveSim sim(line.bus);
    sim.Start();
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    sim.Stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qlx-drivesim: %s\n", error.what());
    return 1;
  }
  return 0;
}
