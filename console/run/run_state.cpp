/*
 * Writes the run-state register and sends emergency stops through the drive link, either to one
 * station or by broadcast to all.
 */
#include "console/run/run_state.h"

#include "common/protocol/drive_protocol.h"

namespace qlx {

bool WriteRunState(DriveLink& link, std::uint8_t station, RunState state) {
  return link.WriteRegister(station, reg::kStartStop, static_cast<std::uint16_t>(state));
}

bool EmergencyStop(DriveLink& link, std::uint8_t station) {
  // A station that does not answer the probe gets no stop command.
  if (!link.ProbeStation(station)) return false;
  return link.SendCommand(station, code::kEmergencyStop);
}

bool EmergencyStopAll(DriveLink& link) {
  return link.SendCommand(kBroadcastAddress, code::kEmergencyStop);
}

}  // namespace qlx
