/*
 * Reads a trajectory file into the caller's data, then sets the status text and button state from
 * the count check. A file that does not open gets no status at all.
 */
#include "console/run/trajectory_load.h"

#include <string>

namespace qlx {

TrajectoryLoad LoadTrajectoryFile(const std::filesystem::path& path, SpeedPositionData& data) {
  TrajectoryLoad load;
  load.opened = ReadSpeedPositionFile(path, data, &load.report);
  if (!load.opened) return load;
  load.enableButtons = PassesCountCheck(data);
  load.status = load.enableButtons
                    ? StatusText{status_part::kMessage, std::string(kLoadedText), kGreen}
                    : StatusText{status_part::kMessage, std::string(kLoadLengthMismatchText), kRed};
  return load;
}

}  // namespace qlx
