/*
 * Opens the drive's port for one command, turns a failed open into one line of advice, and checks
 * that the drive answers; the constructor must succeed before RequireDrive or any use of the link,
 * and the destructor closes the port, then the library. It also loads speed-position files,
 * checking size, header, point count and emptiness in that order. A process-wide choice made with
 * SetTrajectoryReading decides whether lines that are not numbers only raise a warning or refuse
 * the file. Warnings go to stderr, and every refusal is a CliError whose text names the path.
 */
#include "console/cli/session.h"

#include <kolvane.h>

#include <cstdio>

#include "common/file_limits.h"
#include "common/printable_text.h"
#include "console/comm/port_name.h"

namespace qlx::cli {

// Mode 0 is named crc and every other value xor; RequireDrive uses the name to repeat the --check
// the user gave.
std::string CheckName(int mode) { return mode == 0 ? "crc" : "xor"; }

namespace {

// The one line qlxctl ends with when --port would not open: what the user can do about it.
std::string OpenFailureText(const Invocation& inv, const PortOpenFailure& failure) {
  // A port given in TCP form gets network wording, and anything else is treated as a local device;
  // problems without their own message fall back to the failure's detail text in brackets.
  const std::string& port = inv.port;
  if (IsTcpPortText(port)) {
    const std::string cannot = "cannot connect to " + port;
    switch (failure.problem) {
      case PortOpenProblem::Busy:
        // ser2net closes a second client's connection at once ("Port already in use").
        return "the serial server at " + port +
               " closed the connection at once: its line is in use by another client (close " +
               "that one first)";
      case PortOpenProblem::UnknownHost:
        return cannot + ": unknown host (check the name, or give its address)";
      case PortOpenProblem::Refused:
        return cannot + ": no network serial server listens on that port";
      case PortOpenProblem::Unreachable:
        return cannot + ": the host cannot be reached (network down, or no route to it)";
      case PortOpenProblem::TimedOut:
        return cannot + ": the host does not answer (switched off, or a firewall drops the " +
               "connection)";
      default: return cannot + " (" + failure.detail + ")";
    }
  }
  switch (failure.problem) {
    case PortOpenProblem::NoSuchDevice: return "no such port: " + port;
    case PortOpenProblem::PermissionDenied:
      // The usual first hurdle with a USB adapter: the device belongs to a group the user is
      // not in.
      return "permission denied on " + port +
             ": add your user to the group that owns it (usually dialout) and log in again";
    case PortOpenProblem::Busy: return port + " is in use by another program (close it first)";
    case PortOpenProblem::NotSerialDevice:
      return "cannot open " + port + ": it is not a serial device";
    case PortOpenProblem::UnsupportedSetting:
      // The baud rate comes from the invocation, because the failure carries only the problem and
      // its detail.
      return "cannot open " + port + " at " + std::to_string(inv.baud) +
             " baud: the device does not take that baud rate";
    default: return "cannot open " + port + " (" + failure.detail + ")";
  }
}

}  // namespace

Session::Session(const Invocation& inv) : inv_(inv) {
  // The TCP form is checked before InitLib, so a malformed address fails as a usage error without
  // touching the library.
  if (inv.port.empty()) throw UsageError("no port given (--port PATH or --port COMn)");
  if (IsTcpPortText(inv.port) && !TcpPort(inv.port)) {
    throw UsageError("--port " + inv.port + " is not tcp://HOST:PORT (PORT 1..65535; an IPv6 " +
                     "address in brackets: tcp://[::1]:2000)");
  }
  InitLib();
  PortOpenFailure failure;
  // ExitLib has to undo InitLib here, because a destructor never runs for a constructor that
  // throws.
  if (!OpenDrivePort(inv.port, inv.baud, &failure)) {
    ExitLib();
    throw CliError(OpenFailureText(inv, failure));
  }
  link_.LineOpened();
  settings_.driveAddress = inv.address;
  // Only the quiet gap and the late-answer bound are overridden; every other timing value stays as
  // Timing() returned it.
  settings_.feed = inv.exactFeed ? FeedMode::Exact : FeedMode::Fast;
  if (inv.checkMode) link_.SetCheckMode(*inv.checkMode);
  LinkTiming timing = link_.Timing();
  timing.quietGap = std::chrono::microseconds(inv.gapUs);
  timing.lateAnswerBound = std::chrono::milliseconds(inv.lateAnswerMs);
  link_.SetTiming(timing);
}

void Session::ThrowIfPortLost() const {
  if (link_.PortLost()) throw CliError(PortLostText());
}

std::string Session::PortLostText() const {
  if (IsTcpPortText(inv_.port)) {
    return "the connection to " + inv_.port + " was closed or lost (the serial server stopped, " +
           "or the network failed)";
  }
  return "the port " + inv_.port + " failed (device unplugged, or the drive simulator was stopped)";
}

Session::~Session() {
  CloseCom();
  ExitLib();
}

std::string Session::DriveName() const {
  // Every drive hears the broadcast address and one answers for them, so its messages speak of
  // the address, in the singular, as they speak of one drive.
  return inv_.address == 255 ? "broadcast address 255" : "drive " + std::to_string(inv_.address);
}

void Session::RequireDrive() const {
  // With --check given, the drive is probed once in that mode; without it, DetectCheckMode
  // searches, which is why the error below says both checks were tried.
  const bool answers =
      inv_.checkMode ? link_.ProbeStation(Station()) : link_.DetectCheckMode(Station());
  if (answers) return;
  // A lost port is reported first, because silence on a dead port says nothing about the drive.
  ThrowIfPortLost();
  if (inv_.checkMode) {
    throw CliError(DriveName() + " does not answer on " + inv_.port + " (check " +
                   CheckName(*inv_.checkMode) + ", " + std::to_string(inv_.baud) + " baud)");
  }
  throw CliError(DriveName() + " does not answer on " + inv_.port + " at " +
                 std::to_string(inv_.baud) + " baud (tried crc and xor checks)");
}

namespace {

// Shared by every one-argument LoadTrajectory call; it stays Warn until SetTrajectoryReading
// changes it.
TrajectoryReading chosenReading = TrajectoryReading::Warn;

void JudgeNotNumbers(const std::string& path, const SpeedPositionReadReport& report,
                     TrajectoryReading reading) {
  // One offending line reads "line " plus the listing; several add the total in brackets after the
  // listing.
  if (report.notNumberLines == 0) return;
  const std::string where =
      path + ": text that is not a number on " +
      (report.notNumberLines == 1 ? "line " + ListedNotNumberLines(report)
                                  : "lines " + ListedNotNumberLines(report) + " (" +
                                        std::to_string(report.notNumberLines) + " in all)");
  if (reading == TrajectoryReading::Strict) throw CliError(where + "; refused (--strict)");
  // The message goes through PrintableText before it reaches the terminal, since the path and
  // listing come from the user and the file.
  std::fprintf(stderr,
               "qlxctl: warning: %s, read as the number each value starts with (0 for none); "
               "--strict refuses such a file\n",
               PrintableText(where).c_str());
}

}  // namespace

void SetTrajectoryReading(TrajectoryReading reading) { chosenReading = reading; }

SpeedPositionData LoadTrajectory(const std::string& path) {
  return LoadTrajectory(path, chosenReading);
}

SpeedPositionData LoadTrajectory(const std::string& path, TrajectoryReading reading) {
  SpeedPositionData data;
  SpeedPositionReadReport report;
  // A file that is too large gets its own message, with the limit shown in whole MB by integer
  // division.
  if (!ReadSpeedPositionFile(path, data, &report)) {
    if (report.tooLarge) {
      throw CliError(path + " is larger than " +
                     std::to_string(kLargestTrajectoryFileBytes / kBytesPerMegabyte) +
                     " MB: no speed-position file is that large");
    }
    throw CliError("cannot read " + path);
  }
  // Non-number lines are judged before the header and count checks, so under Strict such a file is
  // refused for that reason even when its header is also wrong.
  JudgeNotNumbers(path, report, reading);
  if (!report.headerFound) {
    throw CliError(path + ": the first line is not a header 'count;period'");
  }
  if (!PassesCountCheck(data)) {
    throw CliError(path + ": the header says " + std::to_string(data.headerCount) +
                   " points but the file has " + std::to_string(data.positions.size()));
  }
  // A file that passes the count check but holds no points is still refused here.
  if (data.positions.empty()) throw CliError(path + " has no points");
  // Clipped numbers only raise a warning; the data is still returned and used.
  if (report.saturatedFields > 0) {
    std::fprintf(stderr, "qlxctl: warning: %zu numbers in %s lie beyond 32 bits and were clipped\n",
                 report.saturatedFields, PrintableText(path).c_str());
  }
  return data;
}

}  // namespace qlx::cli
