#include "console/run/run_state.h"

#include "console/comm/drive_codes.h"

namespace qlx {

bool WriteRunState(DriveLink& link, std::uint8_t station, RunState state) {
  return link.WriteRegister(station, Reg::StartStop, static_cast<std::uint16_t>(state));
}

bool EmergencyStop(DriveLink& link, std::uint8_t station) {
  if (!link.ProbeStation(station)) return false;
  return link.SendCommand(station, Code::EmergencyStop);
}

bool EmergencyStopAll(DriveLink& link) {
  return link.SendCommand(kBroadcastAddress, Code::EmergencyStop);
}

}  // namespace qlx
