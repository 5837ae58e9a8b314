// Backup files of a drive's QLX parameters, and restoring them.
//
// The file is UTF-8 text. Lines starting with '#' are comments; the backup's own header names
// the drive's address, the port and the time the backup was taken in comments of the form
// "# address=1". Then one line KEY=VALUE per parameter, with the keys and texts `qlxctl params`
// prints, in the order "更新参数" writes them:
//
//   # QLX parameter backup
//   # address=1
//   # port=/dev/ttyUSB0
//   # time=2025-06-01 14:03:22 +0200
//   baud=115200
//   operation-mode=网络模式
//   ...
//   filter=0
//
// A restore reads the whole file before it writes anything. It refuses a file with a key no
// parameter has, a value the parameter cannot take, a parameter given twice or one missing.
// The other keys `params` prints (port, queue-tail, queue-state, address, enabled) are taken
// and left alone, so the output of `qlxctl params` restores too.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/comm/param_table.h"

namespace qlx {

struct ParamBackup {
  // From the header, when it names them.
  std::optional<int> address;
  std::string port;
  std::string time;
  // Every written row with its cell text, in the order "更新参数" writes them.
  std::vector<std::pair<int, std::string>> cells;
};

// A file that cannot be restored; the message names the line and the reason.
class ParamBackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's text for the written rows of `model` as they are now.
std::string FormatParamBackup(const ParamTable& model, int address, std::string_view port,
                              std::string_view time);

// Reads a backup (or `qlxctl params` output). Throws ParamBackupError.
ParamBackup ParseParamBackup(std::string_view text);

// Reads and parses the file at `path` (at most 64 KiB: a backup is a few hundred bytes).
// Throws ParamBackupError, also when the file cannot be read.
ParamBackup LoadParamBackup(const std::filesystem::path& path);

// The local time as the header shows it: "2025-06-01 14:03:22 +0200".
std::string BackupTimeNow();

struct ParamChange {
  int row = 0;
  std::string before;  // what the drive held
  std::string after;   // what the backup holds
};

struct RestoreOutcome {
  ParamActionResult result;          // of the writes and the read-back; !ok says why
  std::vector<ParamChange> changes;  // rows whose value the restore changed
};

// Reads the drive's parameters, writes the backup's cells in the order "更新参数" writes them
// (stopping at the first refused write), and reads them back to confirm the drive holds them.
// The run state (start-stop) is never restored: the drive's present state is written in its
// place, so a restore neither starts nor stops motion.
// The model's cells show the drive's values afterwards.
RestoreOutcome RestoreParams(ParamTable& model, const ParamBackup& backup);

}  // namespace qlx
