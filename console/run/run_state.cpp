#include "console/run/run_state.h"

#include "console/comm/drive_codes.h"

namespace qlx {

bool WriteRunState(DriveLink& link, RunState state) {
  return link.WriteRegister(link.DriveAddressByte(), Reg::StartStop,
                            static_cast<std::uint16_t>(state));
}

bool EmergencyStop(DriveLink& link) {
  if (!link.ProbeDrive()) return false;
  return link.SendCommand(link.DriveAddressByte(), Code::EmergencyStop);
}

bool EmergencyStopAll(DriveLink& link) {
  return link.SendCommand(kBroadcastAddress, Code::EmergencyStop);
}

}  // namespace qlx
