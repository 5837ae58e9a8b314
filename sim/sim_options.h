// Command line of qlx-drivesim.
#pragma once

#include <string>
#include <vector>

#include "sim/bus_options.h"

namespace qlx::sim {

struct CommandLine {
  BusOptions bus;
  bool help = false;
  bool version = false;
};

// Throws options::OptionError (a std::invalid_argument) with a message naming the bad option,
// worded as for every program of the tool set (common/options).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText();

}  // namespace qlx::sim
