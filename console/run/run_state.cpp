#include "run_state.h"

#include "drive_codes.h"
#include "drive_commands.h"
#include "drive_transact.h"
#include "link_state.h"

namespace qlx {

bool WriteRunState(RunState state) {
  return WriteRegister(DriveAddressByte(), Reg::StartStop, static_cast<std::uint16_t>(state));
}

bool EmergencyStop() {
  if (!ProbeDrive()) return false;
  return SendCommand(DriveAddressByte(), Code::EmergencyStop);
}

bool EmergencyStopAll() { return SendCommand(kBroadcastAddress, Code::EmergencyStop); }

}  // namespace qlx
