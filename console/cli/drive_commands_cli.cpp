// Commands of one or a few exchanges: probe, detect, registers, motion and drive state.
#include <cstdint>
#include <cstdio>

#include "console/cli/commands.h"
#include "console/cli/session.h"
#include "console/comm/drive_link.h"
#include "console/run/run_state.h"

namespace qlx::cli {

namespace {

// Only whole text from 0 to 65535 is taken, so the cast to 16 bits never loses anything. Text such
// as "70000" or "5x" throws options::OptionError before any port is opened.
std::uint16_t RegisterArg(const std::string& text) {
  return static_cast<std::uint16_t>(ParseInteger(text, 0, 65535, "a register"));
}

}  // namespace

// Succeeds only when RequireDrive finds the drive answering. It then prints the check mode the
// link ended up with.
int CmdProbe(const Invocation& inv) {
  ExpectNoArguments(inv);
  Session session(inv);
  session.RequireDrive();
  std::printf("%s answers (check %s)\n", session.DriveName().c_str(),
              CheckName(session.Link().CheckMode()).c_str());
  return 0;
}

int CmdDetect(const Invocation& inv) {
  ExpectNoArguments(inv);
  Session session(inv);
  // Unlike probe, it does not require the drive first, because DetectCheckMode tries the checks
  // itself. A false result ends the command with exit code 1.
  if (!session.Link().DetectCheckMode(session.Station())) {
    throw CliError(session.DriveName() + " answers in neither check on " + inv.port);
  }
  std::printf("%s\n", CheckName(session.Link().CheckMode()).c_str());
  return 0;
}

int CmdRead(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(1, 2, "read R1 [R2]");
  // Every argument is parsed before Session opens the port, so a bad register number never touches
  // the line.
  const std::uint16_t first = RegisterArg(args.Positional()[0]);
  // With one register, second repeats first, so ReadPair reads the same register twice and only
  // one line is printed. For example, "read 40" prints "40=..." and "read 40 41" prints two lines.
  const std::uint16_t second =
      args.Positional().size() > 1 ? RegisterArg(args.Positional()[1]) : first;
  Session session(inv);
  session.RequireDrive();
  const auto values = session.Link().ReadPair(session.Station(), first, second);
  if (!values) {
    throw CliError(session.DriveName() + " did not answer the read of registers " +
                   std::to_string(first) + " and " + std::to_string(second));
  }
  std::printf("%u=%u\n", first, values->first);
  if (args.Positional().size() > 1) std::printf("%u=%u\n", second, values->second);
  return 0;
}

int CmdWrite(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(2, 2, "write R V");
  const std::uint16_t reg = RegisterArg(args.Positional()[0]);
  // Values from -32768 to 65535 are accepted, and only the low 16 bits are kept. A negative value
  // is therefore written in two's complement: -1 becomes 65535 and -32768 becomes 32768. The
  // printed value is the masked one.
  const auto value = static_cast<std::uint16_t>(
      ParseInteger(args.Positional()[1], -32768, 65535, "the value") & 0xFFFF);
  Session session(inv);
  session.RequireDrive();
  if (!session.Link().WriteRegister(session.Station(), reg, value)) {
    throw CliError(session.DriveName() + " did not confirm register " + std::to_string(reg) +
                   " := " + std::to_string(value) + " (no answer or a wrong echo)");
  }
  std::printf("%u=%u\n", reg, value);
  return 0;
}

int CmdRunState(const Invocation& inv) {
  ExpectNoArguments(inv);
  // Any command other than run or stop becomes Pause. RunCommand routes only run, stop and pause
  // to this function.
  const RunState state = inv.command == "run"    ? RunState::Run
                         : inv.command == "stop" ? RunState::Stop
                                                 : RunState::Pause;
  Session session(inv);
  session.RequireDrive();
  if (!WriteRunState(session.Link(), session.Station(), state)) {
    throw CliError(session.DriveName() +
                   " did not confirm register 316 := " + std::to_string(static_cast<int>(state)));
  }
  std::printf("316=%d\n", static_cast<int>(state));
  return 0;
}

int CmdEstop(const Invocation& inv) {
  ExpectNoArguments(inv);
  Session session(inv);
  // EmergencyStop probes first, as the Escape key does; finding the check mode first makes
  // that probe succeed on a drive that speaks the other check.
  if (!inv.checkMode) session.Link().DetectCheckMode(session.Station());
  if (!EmergencyStop(session.Link(), session.Station())) {
    throw CliError(session.DriveName() + " did not answer; emergency stop not confirmed");
  }
  std::printf("emergency stop sent\n");
  return 0;
}

int CmdMove(const Invocation& inv) {
  const bool relative = inv.command == "move-rel";
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(1, 1, relative ? "move-rel DISTANCE" : "move-abs POSITION");
  // The bounds are those of int32, so the cast that follows is exact.
  const auto value = static_cast<std::int32_t>(ParseInteger(
      args.Positional()[0], INT32_MIN, INT32_MAX, relative ? "the distance" : "the position"));
  Session session(inv);
  // As in estop, without --check the check mode is found first. The result of that step is
  // ignored, because a drive that does not answer shows up as DriveSilent below.
  if (!inv.checkMode) session.Link().DetectCheckMode(session.Station());
  // Every outcome other than Started throws with exit code 1. The printed "started" therefore
  // means only that the start was answered, not that the move has ended.
  switch (relative ? MoveRelative(session.Link(), session.Station(), value)
                   : MoveAbsolute(session.Link(), session.Station(), value)) {
    case MoveOutcome::DriveSilent:
      throw CliError(session.DriveName() + " does not answer; nothing moved");
    case MoveOutcome::MoveRejected:
      throw CliError(session.DriveName() + " did not answer the move request");
    case MoveOutcome::StartRejected:
      throw CliError(session.DriveName() + " took the move but did not answer the start");
    case MoveOutcome::Started: break;
  }
  std::printf("%s %d started\n", relative ? "move by" : "move to", value);
  return 0;
}

}  // namespace qlx::cli
