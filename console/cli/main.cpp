// qlxctl: the console's drive operations from the command line.
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "common/options/option_parser.h"
#include "common/printable_text.h"
#include "console/cli/cli_options.h"
#include "console/cli/commands.h"
#include "console/cli/session.h"
#include "qlx_version.h"

namespace qlx::cli {

int RunCommand(const Invocation& inv) {
  // The table is static, so it is built once, on the first call. Several names share one handler,
  // and the handler reads inv.command to tell them apart.
  static const std::map<std::string, std::function<int(const Invocation&)>> kCommands{
      {"probe", CmdProbe},     {"detect", CmdDetect},   {"read", CmdRead},
      {"write", CmdWrite},     {"params", CmdParams},   {"update", CmdUpdate},
      {"enable", CmdEnable},   {"release", CmdRelease}, {"clear-fault", CmdClearFault},
      {"save", CmdSave},       {"run", CmdRunState},    {"stop", CmdRunState},
      {"pause", CmdRunState},  {"estop", CmdEstop},     {"move-rel", CmdMove},
      {"move-abs", CmdMove},   {"stream", CmdStream},   {"flash", CmdFlash},
      {"monitor", CmdMonitor}, {"backup", CmdBackup},   {"restore", CmdRestore},
      {"check", CmdCheck}};
  const auto found = kCommands.find(inv.command);
  if (found == kCommands.end()) {
    throw UsageError("unknown command '" + inv.command + "' (qlxctl --help lists them)");
  }
  return found->second(inv);
}

// Messages quote arguments, file names and port paths as given.
std::string Printable(const std::exception& error) {
  return qlx::PrintableText(error.what(), qlx::LineBreaks::Keep);
}

}  // namespace qlx::cli

int main(int argc, char** argv) {
  using namespace qlx::cli;
  try {
    const Invocation inv = ParseInvocation(argc, argv);
    // This is set once before any command is dispatched, so --strict governs every trajectory read
    // in the run.
    SetTrajectoryReading(inv.strict ? TrajectoryReading::Strict : TrajectoryReading::Warn);
    // When both options are given, --help wins over --version.
    if (inv.version && !inv.help) {
      std::fputs(qlx::VersionText("qlxctl").c_str(), stdout);
      return 0;
    }
    // With no arguments at all, the usage goes to stderr with exit code 2. With --help, it goes to
    // stdout with exit code 0.
    if (inv.help || (argc == 1)) {
      std::fputs(UsageText().data(), inv.help ? stdout : stderr);
      return inv.help ? 0 : kExitUsage;
    }
    // Global options alone leave the command empty, for example "qlxctl --port X".
    if (inv.command.empty()) throw UsageError("no command given (qlxctl --help lists them)");
    return RunCommand(inv);
  } catch (const qlx::options::OptionError& error) {
    // stdout is flushed before the message goes to stderr, so output already printed comes before
    // the error when both reach one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", qlx::options::UsageErrorLine("qlxctl", error.what()).c_str());
    return kExitUsage;
  } catch (const CliError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "qlxctl: %s\n", Printable(error).c_str());
    // The code is carried by the error itself: 1 by default, 2 for usage errors and 130 for an
    // interrupted run.
    return error.code;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "qlxctl: %s\n", Printable(error).c_str());
    return kExitFailure;
  }
}
