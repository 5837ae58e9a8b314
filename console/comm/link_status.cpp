#include "console/comm/link_status.h"

#include "console/comm/drive_codes.h"

namespace qlx {

LinkAndEnableState RefreshLinkAndEnableState(DriveLink& link, std::uint8_t station) {
  LinkAndEnableState state;
  if (!link.ProbeStation(station)) {
    state.status.push_back({StatusPart::Link, std::string(kLinkDownText), kRed});
    state.portLost = link.PortLost();
    return state;
  }
  state.status.push_back({StatusPart::Link, std::string(kLinkUpText), kGreen});
  const auto enable = link.ReadPair(station, Reg::EnableState, Reg::EnablePartner);
  state.portLost = link.PortLost();
  if (!enable) return state;
  state.motorEnabled = enable->first != 0;
  state.status.push_back(*state.motorEnabled
                             ? StatusText{StatusPart::Enable, std::string(kEnabledText), kGreen}
                             : StatusText{StatusPart::Enable, std::string(kReleasedText), kRed});
  return state;
}

}  // namespace qlx
