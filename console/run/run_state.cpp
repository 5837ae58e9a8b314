#include "console/run/run_state.h"

#include "common/protocol/drive_protocol.h"

namespace qlx {

bool WriteRunState(DriveLink& link, RunState state) {
  return link.WriteRegister(link.DriveAddressByte(), reg::kStartStop,
                            static_cast<std::uint16_t>(state));
}

bool EmergencyStop(DriveLink& link) {
  if (!link.ProbeDrive()) return false;
  return link.SendCommand(link.DriveAddressByte(), code::kEmergencyStop);
}

bool EmergencyStopAll(DriveLink& link) {
  return link.SendCommand(kBroadcastAddress, code::kEmergencyStop);
}

}  // namespace qlx
