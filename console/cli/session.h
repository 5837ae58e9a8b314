// Opening the line for one qlxctl command and making sure the drive answers.
#pragma once

#include <filesystem>
#include <string>

#include "console/cli/cli_options.h"
#include "console/comm/drive_link.h"
#include "console/comm/session_settings.h"
#include "console/run/speed_position_file.h"

namespace qlx::cli {

// Opens --port at --baud and sets up the command's link: drive address, timing and (with
// --check) the check mode. Closes on scope exit.
class Session {
 public:
  explicit Session(const Invocation& inv);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Probes the drive (finding its check mode unless --check named it); throws when silent.
  void RequireDrive() const;
  const Invocation& Inv() const { return inv_; }
  DriveLink& Link() const { return link_; }
  // What the command runs with: --address, and the stream's write mode and feed.
  SessionSettings& Settings() const { return settings_; }
  std::uint8_t Station() const { return settings_.DriveAddressByte(); }
  std::string DriveName() const;
  // Throws the vanished-port error when the port failed under the link.
  void ThrowIfPortLost() const;
  // What that error says: a device gone, or a network connection closed.
  std::string PortLostText() const;

 private:
  const Invocation& inv_;
  mutable DriveLink link_;
  mutable SessionSettings settings_;
};

// How a speed-position file with text that is not a number ("abc;1") is taken: read as the
// console has always read it, with a warning naming its lines on stderr, or refused (--strict).
enum class TrajectoryReading { Warn, Strict };

// Reads a speed-position file for streaming or flashing: it must open, be no larger than
// kLargestTrajectoryFileBytes, hold points and pass the console's count check.
SpeedPositionData LoadTrajectory(const std::string& path, TrajectoryReading reading);

// The same with the reading qlxctl's command line chose (SetTrajectoryReading; Warn until then).
SpeedPositionData LoadTrajectory(const std::string& path);
void SetTrajectoryReading(TrajectoryReading reading);

std::string CheckName(int mode);

}  // namespace qlx::cli
