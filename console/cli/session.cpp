#include "session.h"

#include <kolvane.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "drive_transact.h"
#include "link_state.h"
#include "port_name.h"

namespace qlx::cli {

std::string CheckName(int mode) { return mode == 0 ? "crc" : "xor"; }

Session::Session(const Invocation& inv) : inv_(inv) {
  if (inv.port.empty()) throw UsageError("no port given (--port PATH or --port COMn)");
  if (!ComPortNumber(inv.port)) {
    std::error_code error;
    if (!std::filesystem::exists(inv.port, error)) throw CliError("no such port: " + inv.port);
    // The usual first hurdle with a USB adapter: the device belongs to a group the user is not in.
    if (::access(inv.port.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
      throw CliError("permission denied on " + inv.port +
                     ": add your user to the group that owns it (usually dialout) and log in again");
    }
  }
  InitLib();
  if (!OpenDrivePort(inv.port, inv.baud)) {
    ExitLib();
    throw CliError("cannot open " + inv.port + " at " + std::to_string(inv.baud) +
                   " baud (not a serial device, in use, or an unsupported baud rate)");
  }
  DriveAddress = inv.address;
  if (inv.checkMode) CheckMode = *inv.checkMode;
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
  const bool answers = inv_.checkMode ? ProbeDrive() : DetectCheckMode();
  if (answers) return;
  if (inv_.checkMode) {
    throw CliError(DriveName() + " does not answer on " + inv_.port + " (check " +
                   CheckName(*inv_.checkMode) + ", " + std::to_string(inv_.baud) + " baud)");
  }
  throw CliError(DriveName() + " does not answer on " + inv_.port + " at " +
                 std::to_string(inv_.baud) + " baud (tried crc and xor checks)");
}

SpeedPositionData LoadTrajectory(const std::string& path) {
  SpeedPositionData data;
  SpeedPositionReadReport report;
  if (!ReadSpeedPositionFile(path, data, &report)) throw CliError("cannot read " + path);
  if (!report.headerFound) {
    throw CliError(path + ": the first line is not a header 'count;period'");
  }
  if (!PassesCountCheck(data)) {
    throw CliError(path + ": the header says " + std::to_string(data.headerCount) +
                   " points but the file has " + std::to_string(data.positions.size()));
  }
  if (data.positions.empty()) throw CliError(path + " has no points");
  if (report.saturatedFields > 0) {
    std::fprintf(stderr, "qlxctl: warning: %zu numbers in %s lie beyond 32 bits and were clipped\n",
                 report.saturatedFields, path.c_str());
  }
  return data;
}

}  // namespace qlx::cli
