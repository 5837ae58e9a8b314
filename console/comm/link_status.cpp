/*
 * Refreshes the status bar from the drive: the probe decides the link part, and only an answered
 * probe leads to reading the enable registers, where a nonzero first value counts as enabled.
 */
#include "console/comm/link_status.h"

#include "common/protocol/drive_protocol.h"

namespace qlx {

LinkAndEnableState RefreshLinkAndEnableState(DriveLink& link, std::uint8_t station) {
  LinkAndEnableState state;
  if (!link.ProbeStation(station)) {
    state.status.push_back({status_part::kLink, std::string(kLinkDownText), kRed});
    // Taken from the link so a lost port can be told from a silent drive.
    state.portLost = link.PortLost();
    return state;
  }
  state.status.push_back({status_part::kLink, std::string(kLinkUpText), kGreen});
  const auto enable = link.ReadPair(station, reg::kEnableState, reg::kEnablePartner);
  state.portLost = link.PortLost();
  // A failed read leaves motorEnabled empty and adds no enable part.
  if (!enable) return state;
  state.motorEnabled = enable->first != 0;
  state.status.push_back(*state.motorEnabled
                             ? StatusText{status_part::kEnable, std::string(kEnabledText), kGreen}
                             : StatusText{status_part::kEnable, std::string(kReleasedText), kRed});
  return state;
}

}  // namespace qlx
